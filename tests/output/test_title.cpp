// The title block, its editor, the pictures on the plot and the description
// file, driven as the user drives them.
#include "Application.h"
#include "Description.h"
#include "PictureControl.h"
#include "ProgramFixture.h"
#include "RadioGroup.h"
#include "SceneOfPlot.h"
#include "TFLegend.h"
#include "Typing.h"
#include "UpDown.h"
#include "WindowImage.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QWindow>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace Plot;

namespace {
// The text in UTF-16 with its byte-order mark.
QByteArray Utf16(const char* utf8, bool littleEndFirst) {
    // Each QChar is one UTF-16 code unit, so a character outside the basic plane goes out as two
    // units, each in the chosen byte order.
    const QString text = QString::fromUtf8(utf8);
    QByteArray bytes = littleEndFirst ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (QChar c : text) {
        // For the code unit 0x1234, hi is 0x12 and lo is 0x34; little end first writes 34 12, big
        // end first writes 12 34.
        const char hi = static_cast<char>(c.unicode() >> 8), lo = static_cast<char>(c.unicode() & 0xff);
        bytes.append(littleEndFirst ? lo : hi);
        bytes.append(littleEndFirst ? hi : lo);
    }
    return bytes;
}
} // namespace

// Each case feeds raw bytes to Description::Parse and expects the value of the desc key in the
// Description section; an empty QString marks input that is refused or has no such key. The binary
// case passes its length explicitly so the byte array keeps the zero byte instead of stopping at
// it.
TEST(DescriptionFile, ValueAsWritten) {
    struct Case {
        const char* name;
        QByteArray text;
        QString value;
    } cases[] = {
        {"plain", "[Description]\ndesc=Ampli 50 W\n", "Ampli 50 W"},
        {"comma and quotes kept", "[Description]\ndesc=\"Ampli\", 50 W, 'essai'\n", "\"Ampli\", 50 W, 'essai'"},
        {"accents in UTF-8", "[Description]\r\ndesc = Réglé à l'été \r\n", QString::fromUtf8("Réglé à l'été")},
        {"western code page", "[Description]\ndesc=R\xe9gl\xe9\n", QString::fromUtf8("Réglé")},
        {"case of names", "[description]\nDESC=x\n", "x"},
        {"other section first", "[Autre]\ndesc=non\n[Description]\ndesc=oui\n", "oui"},
        {"key in another section", "[Autre]\ndesc=non\n", ""},
        {"comment and blank lines", "; titre\n\n[Description]\n;desc=non\ndesc=oui", "oui"},
        {"byte-order mark", "\xEF\xBB\xBF[Description]\ndesc=oui\n", "oui"},
        {"no key", "[Description]\nautre=1\n", ""},
        {"empty value", "[Description]\ndesc=\n", ""},
        {"binary", QByteArray("[Description]\ndesc=a\0b\n", 22), ""},
        {"empty file", "", ""},
        {"old line ends", "[Description]\rdesc=a\rb\r", "a"},
        {"control characters", "[Description]\ndesc=a\x01" "b\tc\n", "a b c"},
        {"unclosed section", "[Description\ndesc=x\n", ""},
        {"huge", "[Description]\ndesc=" + QByteArray(100000, 'a') + "\n", ""},
        {"UTF-16, little end first", Utf16("[Description]\r\ndesc=Réglé\r\n", true), QString::fromUtf8("Réglé")},
        {"UTF-16, big end first", Utf16("[Description]\ndesc=Réglé\n", false), QString::fromUtf8("Réglé")},
        {"UTF-16 cut in a character", Utf16("[Description]\ndesc=a\n", true) + "x", ""},
        {"marks that reorder text", "[Description]\ndesc=a\xE2\x80\xAE" "b\xE2\x81\xA6" "c\n", "a b c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SCOPED_TRACE puts the case name on any failure, since every case runs in this one test.
        EXPECT_EQ(Description::Parse(c.text), c.value);
    }
}

namespace {

// Fixture for the window captions. The description file sits beside the executable, where the
// started program looks for it.
class Captions : public ProgramFixture {
protected:
    QString file = QCoreApplication::applicationDirPath() + "/Titre.ini";
    // Each case starts its own program.
    void SetUp() override {}
    // The file is removed after the program is torn down so no later test starts with a
    // description it did not write.
    void TearDown() override {
        ProgramFixture::TearDown();
        QFile::remove(file);
    }
    // The ASSERT_TRUE inside this helper only returns from Write; the test goes on even if the
    // file could not be created.
    void Write(const QByteArray& text) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

} // namespace

TEST_F(Captions, WithAndWithoutArgumentAndFile) {
    struct Case {
        const char* name;
        bool argument;
        const char* file; // nullptr: no file
        QString magnitude, phase;
    } cases[] = {
        {"no argument, file present", false, "[Description]\ndesc=Essai, 2\n", "Magnitude de la transmittance",
         "Phase de la transmittance"},
        {"argument, no file", true, nullptr, "Magnitude de la transmittance --- ", "Phase de la transmittance"},
        {"argument and file", true, "[Description]\ndesc=Essai, 2\n", "Magnitude de la transmittance --- Essai, 2",
         "Phase de la transmittance --- Essai, 2"},
        // The caption's own placeholder, written in a description, shows as written.
        {"a modified mark in the text", true, "[Description]\ndesc=Essai [*] 2\n",
         "Magnitude de la transmittance --- Essai [*] 2", "Phase de la transmittance --- Essai [*] 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first so a case without a file does not see the one the previous case wrote.
        QFile::remove(file);
        if (c.file) Write(c.file);
        // The program is started only now, after the file is in place, because the fixture's SetUp
        // starts nothing.
        Start(c.argument);
        // What the window system is given to show.
        FL_module->winId();
        // winId makes each window native so windowHandle is not null and holds the title actually
        // handed to the window system.
        FL_phase->winId();
        EXPECT_EQ(FL_module->windowHandle()->title(), c.magnitude);
        EXPECT_EQ(FL_phase->windowHandle()->title(), c.phase);
    }
}

// What is not a regular settings file is not read, and never waited on.
TEST(DescriptionFile, OnlyARegularFileOfASettingsFilesSizeIsRead) {
    // The file lives in a fresh temporary folder so the special files made here never touch the
    // program's own folder.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("Titre.ini");
    // The path in local encoding, for the POSIX calls that take a C string.
    const QByteArray path = QFile::encodeName(file);
    struct Case {
        const char* name;
        std::function<bool()> make;
    } cases[] = {
        {"named pipe", [&] { return ::mkfifo(path.constData(), 0600) == 0; }},
        {"device", [&] { return QFile::link("/dev/zero", file); }},
        {"folder", [&] { return QDir().mkdir(file); }},
        {"larger than a settings file", [&] {
             QFile f(file);
             return f.open(QIODevice::WriteOnly) &&
                    f.write("[Description]\ndesc=oui\n" + QByteArray(70000, ';')) > 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(path.constData());
        ::rmdir(path.constData());
        // The unlink and rmdir above clear whatever the previous case left, whether pipe, link or
        // folder, each failing harmlessly on the wrong kind; make must then succeed on a free
        // path.
        ASSERT_TRUE(c.make());
        // The read runs on its own thread so a read that blocks opening the pipe cannot hang the
        // test; five seconds decides whether it waited.
        auto reading = std::async(std::launch::async, [&] { return Description::Read(dir.path()); });
        const bool done = reading.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        // With a reader blocked opening the pipe, a non-blocking open for writing succeeds and the
        // close gives the reader end of file; with no reader that open fails, hence the check
        // before close.
        if (!done) {
            // Let a reader stuck on the pipe go: a writer that opens and closes it.
            const int w = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
            if (w >= 0) ::close(w);
        }
        EXPECT_TRUE(done) << "the reader waited on it";
        // get waits for the thread's result; without the release above, a reader stuck on the pipe
        // would block here and in the future's destructor.
        EXPECT_EQ(reading.get(), "");
    }
    // A regular file beside them is read.
    ::unlink(path.constData());
    ::rmdir(path.constData());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Description]\ndesc=oui\n");
    f.close();
    // The same name in the same folder, now a small regular file, is read, so the empty results
    // above come from the kind and size of the file.
    EXPECT_EQ(Description::Read(dir.path()), "oui");
}

namespace {

class TitleBlock : public ProgramPlotFixture {
protected:
    // The editor's BitBtn1 is its confirm button; processing events lets the block take the new
    // settings before the test looks.
    void Confirm() {
        QTest::mouseClick(FLegend->BitBtn1, Qt::LeftButton);
        QApplication::processEvents();
    }
    static QPoint Global(QWidget* w, QPoint p) { return w->mapToGlobal(p); }
};

} // namespace

// The block's settings before the editor's first confirmation: hidden, 157 by 113 at (440, 200),
// centred.
TEST_F(TitleBlock, HiddenWithItsOwnLookUntilTheEditorIsConfirmed) {
    QTextEdit* block = FL_module->Memo1;
    EXPECT_FALSE(block->isVisible());
    EXPECT_EQ(block->geometry(), QRect(440, 200, 157, 113));
    EXPECT_EQ(block->palette().color(QPalette::Base), QColor(234, 249, 185));
    EXPECT_EQ(block->font().family(), "Verdana");
    EXPECT_EQ(block->document()->defaultTextOption().alignment(), Qt::AlignHCenter);
}

TEST_F(TitleBlock, ConfirmingTheEditorUnchangedGivesTheBlockAllItsSettings) {
    Click(FL_module, FL_module->Lgende1, FL_module->Crerlecartouche1);
    ASSERT_TRUE(FLegend->isVisible());
    Confirm();
    QTextEdit* block = FL_module->Memo1;
    EXPECT_FALSE(FLegend->isVisible());
    EXPECT_TRUE(block->isVisible());
    // Confirming keeps the corner and width but takes the editor's height of 35 and left
    // alignment.
    EXPECT_EQ(block->geometry(), QRect(440, 200, 157, 35));
    EXPECT_EQ(block->document()->defaultTextOption().alignment(), Qt::AlignLeft);
    EXPECT_EQ(block->toPlainText(), "");
    EXPECT_EQ(block->palette().color(QPalette::Base), FLegend->Memo1->palette().color(QPalette::Base));
    EXPECT_EQ(block->font(), PlotFont());
    // The block lies over the plot: the window's picture shows it.
    const QImage shown = FL_module->Canvas()->grab().toImage();
    // The point (520, 217) lies inside the block, which spans x 440 to 597 and y 200 to 235.
    EXPECT_EQ(QColor(shown.pixel(440 + 80, 200 + 17)), FLegend->Memo1->palette().color(QPalette::Base));
}

// The command line puts the block of the editor's OK with its settings left
// alone from data alone: the block the window then shows, read from its
// widget, is the same in every respect a picture shows.
TEST_F(TitleBlock, UnchangedEditorGivesTheBlockTheCommandLineDraws) {
    Click(FL_module, FL_module->Lgende1, FL_module->Crerlecartouche1);
    const QString text = QString::fromUtf8("Ampli à lampes\nTone stack");
    FLegend->Memo1->setPlainText(text);
    Confirm();
    // The scene is read from the window's widgets after the confirmation.
    const Render::PlotScene scene = Plot::SceneOf(*FL_module);
    ASSERT_TRUE(scene.titleBlock);
    const Render::TitleBlock shown = *scene.titleBlock;
    // Built from the typed text and the default place and settings alone, with no widget involved;
    // every field a picture shows must match the scene's.
    const Render::TitleBlock data =
        Scene::TitleBlockOf(text, Scene::TitleBlockPlace, Scene::DefaultTitleBlockSettings());
    EXPECT_EQ(shown.text, data.text);
    EXPECT_EQ(shown.rect, data.rect);
    EXPECT_EQ(shown.font, data.font);
    EXPECT_EQ(shown.alignment, data.alignment);
    EXPECT_EQ(shown.paper, data.paper);
    EXPECT_EQ(shown.ink, data.ink);
    EXPECT_EQ(shown.frame, data.frame);
    // And the status line under it, as the command line words and colours it.
    ASSERT_TRUE(scene.status);
    // StatusOf derives font, colours and height from the status text alone, so the window's status
    // must have the same derived look.
    const Render::StatusStrip status = Scene::StatusOf(scene.status->text);
    EXPECT_EQ(scene.status->font, status.font);
    EXPECT_EQ(scene.status->paper, status.paper);
    EXPECT_EQ(scene.status->ink, status.ink);
    EXPECT_EQ(scene.status->height, status.height);
}

// Each step types into the width box and checks the input zone: 0, letters and a negative number
// leave the last width, 1500 is taken though the arrows stop at 1000, and an empty box keeps 1500.
TEST_F(TitleBlock, SizeBoxesTakeWholeNumbersAboveZero) {
    struct Step {
        const char* text;
        int width; // of the input zone afterwards
    } steps[] = {{"0", 157}, {"5", 5}, {"abc", 5}, {"-3", 5}, {"1500", 1500}, {"", 1500}, {"200", 200}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        TypeInto(FLegend->EditL, s.text);
        EXPECT_EQ(FLegend->Memo1->width(), s.width);
    }
    TypeInto(FLegend->EditH, "60");
    EXPECT_EQ(FLegend->Memo1->height(), 60);
    // The arrows step by one and stop at 1000 and 0.
    TypeInto(FLegend->EditL, "999");
    // From 999 the first click gives 1000 and the second is held there.
    QTest::mouseClick(FLegend->UpDownL->UpButton(), Qt::LeftButton);
    QTest::mouseClick(FLegend->UpDownL->UpButton(), Qt::LeftButton);
    EXPECT_EQ(FLegend->EditL->text(), "1000");
    TypeInto(FLegend->EditH, "1");
    // The box can read 0 through the arrow, but the zone keeps its last height of 1.
    QTest::mouseClick(FLegend->UpDownH->DownButton(), Qt::LeftButton);
    EXPECT_EQ(FLegend->EditH->text(), "0");
    EXPECT_EQ(FLegend->Memo1->height(), 1); // 0 is not a size
    Confirm();
    // The block takes the 1000 from the width box and the height 1 the zone kept, not the 0 shown.
    EXPECT_EQ(FL_module->Memo1->size(), QSize(1000, 1));
}

TEST_F(TitleBlock, JustificationAndTextGoOntoTheBlockAndStayInTheEditor) {
    struct Case {
        int item;
        Qt::Alignment alignment;
    } cases[] = {{1, Qt::AlignHCenter}, {2, Qt::AlignRight}, {0, Qt::AlignLeft}};
    FLegend->show();
    FLegend->Memo1->setPlainText("Ampli\nTone stack");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        QTest::mouseClick(FLegend->RadioGroup1->Item(c.item), Qt::LeftButton);
        Confirm();
        EXPECT_EQ(FL_module->Memo1->document()->defaultTextOption().alignment(), c.alignment);
        EXPECT_EQ(FL_module->Memo1->toPlainText(), "Ampli\nTone stack");
        // Reopening the editor shows the same text, so confirming does not clear it.
        FLegend->show();
        EXPECT_EQ(FLegend->Memo1->toPlainText(), "Ampli\nTone stack");
    }
}

TEST_F(TitleBlock, PlacedByPressAndDragOnThePlot) {
    FLegend->show();
    Confirm();
    const QString before = Status(FL_module);
    Click(FL_module, FL_module->Lgende1, FL_module->Placerlecartouche1);
    // The menu item switches the window into its place mode, with a move cursor and a hint in the
    // status line.
    EXPECT_EQ(choix, place_cartouche);
    EXPECT_EQ(AppCursor(), Qt::DragMoveCursor);
    EXPECT_EQ(Status(FL_module), "Cliquer gauche sur le cartouche puis faire glisser");
    // The drag of the block holds the mouse first: moved past the drag
    // distance and let go over the plot, the block's corner lands there.
    QWidget* c = FL_module->Canvas();
    // The mouse is moved onto the plot first; the drags go without a button because the block's
    // drag already holds the mouse.
    QTest::mouseMove(c, {100, 100});
    DragTo(FL_module, {100, 100}, Qt::NoButton);
    // The move from (100, 100) to (130, 140) is past the drag distance, so the release drops the
    // block's corner at (130, 140).
    DragTo(FL_module, {130, 140}, Qt::NoButton);
    Release(FL_module, {130, 140});
    EXPECT_EQ(FL_module->Memo1->pos(), QPoint(130, 140));
    // The drop was taken by the block's drag, so the window is still in place mode.
    EXPECT_EQ(choix, place_cartouche); // the drop did not reach the window
    // Then pressing and dragging on the plot moves it again; the release ends the mode.
    Press(FL_module, {200, 60});
    DragTo(FL_module, {250, 80});
    EXPECT_EQ(FL_module->Memo1->pos(), QPoint(250, 80));
    Release(FL_module, {250, 80});
    EXPECT_EQ(choix, aucun);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Status(FL_module), "");
    Q_UNUSED(before);
}

TEST_F(TitleBlock, PicturesDropWhereTheButtonIsLetGo) {
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    QImage blue(20, 50, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 255));
    PictureControl* eq = FL_module->ImageEq;
    PictureControl* schem = FL_module->ImageSchem;
    EXPECT_EQ(eq->geometry(), QRect(52, 28, 17, 9));
    EXPECT_EQ(schem->geometry(), QRect(56, 4, 9, 13));
    eq->SetPicture(red);
    schem->SetPicture(blue);
    schem->move(300, 300);
    // SetPicture resizes the control to the picture, 40 by 30, and keeps its corner at (52, 28).
    EXPECT_EQ(eq->geometry(), QRect(52, 28, 40, 30)); // sized to its picture, corner kept
    FLegend->show();
    Confirm();
    struct Case {
        const char* name;
        // Each drag presses at (5, 5) and moves the corner by the release point, not by release
        // minus press: releasing at (200, 150) from (52, 28) gives (252, 178).
        QPoint release; // in the picture's own pixels
        QPoint where;   // the picture's corner afterwards
    } cases[] = {
        {"on the plot", {200, 150}, {52 + 200, 28 + 150}},
        {"over itself", {10, 10}, {252, 178}},
        {"over the other picture", {300 - 252 + 5, 300 - 178 + 5}, {252, 178}},
        {"over the title block", {440 - 252 + 20, 200 - 178 + 10}, {252, 178}},
        {"over the status bar", {0, FL_module->ClientHeight() - 5 - 178}, {252, 178}},
        {"outside the window", {-600, -600}, {252, 178}},
        {"back on the plot", {-200, -100}, {52, 78}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Press and release go to the picture itself, with the release point in its own pixels
        // even when far outside it.
        QTest::mousePress(eq, Qt::LeftButton, {}, {5, 5});
        QTest::mouseRelease(eq, Qt::LeftButton, {}, c.release);
        EXPECT_EQ(eq->pos(), c.where);
        // No drag cursor is left behind, whether the drop was taken or refused.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // Both show in the window's picture, over the plot.
    const QImage shown = FL_module->Canvas()->grab().toImage();
    // (55, 81) lies in the red picture, now at (52, 78) and 40 by 30; (303, 303) lies in the blue
    // one at (300, 300).
    EXPECT_EQ(QColor(shown.pixel(52 + 3, 78 + 3)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(shown.pixel(300 + 3, 300 + 3)), QColor(0, 0, 255));
}

// The window's picture draws the block, the pictures and the status line from
// what they hold, not from the widgets: it must still be what the screen shows.
TEST_F(TitleBlock, WindowPictureIsWhatTheScreenShows) {
    QImage square(24, 16, QImage::Format_RGB32);
    square.fill(QColor(200, 30, 30));
    FL_module->ImageEq->SetPicture(square);
    FL_module->ImageSchem->SetPicture(square.scaled(16, 30));
    // Placed at (430, 190), the picture is partly covered by the block at (440, 200), so the order
    // in which they are drawn shows in the result.
    FL_module->ImageSchem->move(430, 190); // under the block's corner
    struct Case {
        int item;
        const char* text;
        int width, height;
    } cases[] = {{0, "Ampli\nTone stack", 157, 35},
                 {1, "un texte bien plus long que le cartouche, coupé en bas", 120, 40},
                 {2, "droite\n\n\nbas", 200, 60}};
    // The window is shown so the widgets compared against are the ones on screen.
    FL_module->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FLegend->show();
        FLegend->Memo1->setPlainText(QString::fromUtf8(c.text));
        TypeInto(FLegend->EditL, QString::number(c.width));
        TypeInto(FLegend->EditH, QString::number(c.height));
        QTest::mouseClick(FLegend->RadioGroup1->Item(c.item), Qt::LeftButton);
        Confirm();
        FL_module->SetStatusText(QString::fromUtf8("Tracé ") + c.text);
        // The grab becomes an image in one 32-bit format and must equal WindowImage pixel for
        // pixel, status text included.
        const QImage screen = FL_module->Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(WindowImage(FL_module) == screen);
    }
}
