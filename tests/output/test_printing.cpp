// Copying, printing and merging the plots, and the question asked when the
// magnitude window closes: what reaches the clipboard, a PDF page and the
// combined window, measured on the pictures themselves. PDF pages are read
// back as a viewer shows them, through poppler's pdftoppm and pdfinfo.
#include "AppCursor.h"
#include "Application.h"
#include "ModalHelper.h"
#include "PictureChecks.h"
#include "ProgramFixture.h"
#include "Printing.h"
#include "TFC_trans.h"
#include "TFL_mag_phase.h"
#include "TFL_module.h"
#include "TFL_phase.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <functional>
#include <memory>

namespace {

QImage Rgb(const QImage& im) { return im.convertToFormat(QImage::Format_RGB32); }
// What a widget shows, children included.
QImage Shown(QWidget* w) { return Rgb(w->grab().toImage()); }
QClipboard* Clipboard() { return QGuiApplication::clipboard(); }


std::string Size(QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

// A PDF file as a viewer at 96 dpi shows it.
struct Pdf {
    int pages = 0;
    QImage page; // the first page
};

Pdf Read(const QString& file) {
    Pdf pdf;
    QProcess info;
    info.start("pdfinfo", {file});
    if (!info.waitForFinished(30000) || info.exitCode() != 0) {
        ADD_FAILURE() << "pdfinfo cannot read " << file.toStdString() << ": " << info.readAllStandardError().toStdString();
        return pdf;
    }
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Pages:")) pdf.pages = line.mid(6).trimmed().toInt();
    const QString base = file + ".page";
    QProcess ppm;
    ppm.start("pdftoppm", {"-r", "96", "-png", "-f", "1", "-l", "1", "-singlefile", file, base});
    if (!ppm.waitForFinished(60000) || ppm.exitCode() != 0) {
        ADD_FAILURE() << "pdftoppm cannot render " << file.toStdString();
        return pdf;
    }
    pdf.page = Rgb(QImage(base + ".png"));
    return pdf;
}

// The smallest rectangle holding every pixel of the page that is not paper.
QRect Ink(const QImage& page) {
    QRect r;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if ((page.pixel(x, y) & 0xffffff) != 0xffffff) r |= QRect(x, y, 1, 1);
    return r;
}



// Answers every message box with the button that reads `answer`, keeping the
// text and the buttons of the last one.
struct Answerer {
    QString text;
    QStringList buttons;
    QString defaultButton;
    int seen = 0;
    QTimer timer;
};

std::shared_ptr<Answerer> AnswerWith(const QString& answer) {
    auto a = std::make_shared<Answerer>();
    a->timer.setInterval(5);
    Answerer* w = a.get();
    QObject::connect(&a->timer, &QTimer::timeout, [w, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        ++w->seen;
        w->text = box->text();
        w->buttons.clear();
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            w->buttons << b->text();
            if (b->text() == answer) chosen = b;
        }
        w->defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        if (chosen)
            chosen->click();
        else
            box->reject();
    });
    a->timer.start();
    return a;
}

// Runs `inside` on the first modal dialog that opens while `open` runs.
void WithDialog(const std::function<void()>& open, const std::function<void(QDialog*)>& inside) {
    bool ran = false;
    QTimer t;
    t.setInterval(5);
    QObject::connect(&t, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || ran) return;
        ran = true;
        inside(d);
        if (d->isVisible()) d->reject();
    });
    t.start();
    open();
    EXPECT_TRUE(ran) << "no dialog opened";
}

class Output : public ProgramFixture {
protected:
    void SetUp() override { Start(); }

    // The program as the user finds it after confirming the range.
    void Start() {
        ProgramFixture::Start();
        FC_trans->show();
        QTest::mouseClick(FC_trans->BTbornes, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FL_module));
        Settle(FL_module);
    }

    static QPrinter& PdfPrinter(const QString& file) {
        QPrinter& p = Printing::RunPrinter();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(file);
        p.setPageSize(QPageSize(QPageSize::A4));
        return p;
    }

    QTemporaryDir dir;
};

} // namespace

// ---------------------------------------------------------------------------
// Clipboard

TEST_F(Output, CopyPutsTheWindowPictureOnTheClipboard) {
    ASSERT_TRUE(FL_module->Copierdanslepressepapier1->isEnabled());
    FL_module->SetStatusText("Barre d'état sur le tracé");
    Clipboard()->setText("ancien contenu");
    FL_module->Copierdanslepressepapier1->trigger();

    const QImage held = Rgb(Clipboard()->image());
    EXPECT_FALSE(Clipboard()->mimeData()->hasText()) << "the old content stays beside the picture";
    const QImage shown = Shown(FL_module->Canvas());
    ASSERT_EQ(held.size(), QSize(800, 488));
    EXPECT_EQ(Differences(held, shown), 0);
    // The status bar lying over the plot is part of the picture, not only the plot's image.
    EXPECT_GT(Differences(held, Rgb(FL_module->Image())), 0);
}

// ---------------------------------------------------------------------------
// Printing to a PDF file

// The window's picture is the window drawn afresh: the legend a key drew and
// the readout's crosshairs are the screen's alone and stay out of the copy.
TEST_F(Output, CopyLeavesOutTheLegendOfAKeyAndTheReadoutsMarks) {
    const QImage plain = FL_module->Image();
    QTest::keyClick(FL_module->Canvas(), Qt::Key_L);
    FL_module->Afficherlesvaleurs1->trigger();
    QTest::mouseClick(FL_module->Canvas(), Qt::LeftButton, {}, QPoint(300, 100));
    QApplication::processEvents();
    ASSERT_GT(Differences(Rgb(FL_module->Image()), Rgb(plain)), 100) << "neither legend nor crosshair was drawn";
    FL_module->Copierdanslepressepapier1->trigger();
    const QImage held = Rgb(Clipboard()->image());
    // The readout ended by a double click: the canvas is repainted plainly,
    // the status bar keeps the last value read.
    QTest::mouseDClick(FL_module->Canvas(), Qt::LeftButton, {}, QPoint(300, 100));
    QApplication::processEvents();
    ASSERT_EQ(Differences(Rgb(FL_module->Image()), Rgb(plain)), 0);
    EXPECT_EQ(Differences(held, Shown(FL_module->Canvas())), 0);
}

// The placement alone, in round numbers: a sheet of 600 x 800 with margins
// of 10 left, 20 top, 30 right and 40 bottom leaves 560 x 740 from (10, 20).
TEST(PrintPlacement, AsLargeAsTheMarginsAllowAtTheTopAndInTheMiddle) {
    const QRectF paper(0, 0, 600, 800);
    const QMarginsF margins(10, 20, 30, 40);
    const struct {
        const char* what;
        QSizeF picture;
        QRectF place;
    } cases[] = {
        {"wider than the space: fills its width", {800, 400}, {10, 20, 560, 280}},
        {"small and wide: grows to the width", {280, 100}, {10, 20, 560, 200}},
        {"taller than the space: fills its height, in the middle", {100, 200}, {105, 20, 370, 740}},
        {"the space's own shape: fills it", {56, 74}, {10, 20, 560, 740}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRectF place = Printing::PicturePlace(paper, margins, c.picture);
        EXPECT_NEAR(place.left(), c.place.left(), 1e-9);
        EXPECT_NEAR(place.top(), c.place.top(), 1e-9);
        EXPECT_NEAR(place.width(), c.place.width(), 1e-9);
        EXPECT_NEAR(place.height(), c.place.height(), 1e-9);
    }
    // Nothing to place takes no room.
    EXPECT_TRUE(Printing::PicturePlace(paper, margins, QSizeF()).isEmpty());
}

// Prints on A4 at 1200 dpi, in the printer's own margins unless a case sets
// them, and reads the page back at 96 dpi.
TEST_F(Output, PrintFitsTheWholePictureInsideThePrintersMargins) {
    struct Case {
        const char* what;
        QSize client; // of the magnitude window; empty: the combined window after a merge
        QPageLayout::Orientation orientation;
        QPageSize::PageSizeId page;
        int resolution;    // printer dots per inch
        QMarginsF margins; // left by a page setup, in millimetres; none: the printer's own
    } cases[] = {
        {"magnitude on A4, portrait", {800, 488}, QPageLayout::Portrait, QPageSize::A4, 1200, {}},
        {"magnitude on A4, landscape", {800, 488}, QPageLayout::Landscape, QPageSize::A4, 1200, {}},
        {"a plot much wider than the page", {1440, 488}, QPageLayout::Portrait, QPageSize::A4, 1200, {}},
        {"a small plot on Letter, margins of a page setup", {500, 300}, QPageLayout::Portrait, QPageSize::Letter, 300,
         {25, 30, 25, 30}},
        {"landscape, wide margins: the height decides", {800, 488}, QPageLayout::Landscape, QPageSize::A4, 600,
         {20, 40, 20, 40}},
        {"combined window on A4, portrait", {}, QPageLayout::Portrait, QPageSize::A4, 1200, {}},
        {"combined window on A4, landscape", {}, QPageLayout::Landscape, QPageSize::A4, 1200, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* client = FL_module->Canvas();
        if (c.client.isEmpty()) {
            FL_module->Fusionnermagnitudeetphase1->trigger();
            client = FL_mag_phase->Client();
        } else {
            FL_module->SetClientSize(c.client.width(), c.client.height());
            Settle(FL_module);
            ASSERT_EQ(FL_module->maxX, c.client.width());
        }
        const QImage picture = Shown(client);

        const QString file = dir.filePath(QString("%1.pdf").arg(++n));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setResolution(c.resolution);
        printer.setPageSize(QPageSize(c.page));
        printer.setPageOrientation(c.orientation);
        if (!c.margins.isNull()) printer.setPageMargins(c.margins, QPageLayout::Millimeter);
        EXPECT_EQ(Printing::Print(printer, client), "");
        EXPECT_FALSE(printer.fullPage()) << "the printer's own setting is given back";

        // The paper and its margins as Qt lays them out, at 96 dpi.
        const QPageLayout layout = printer.pageLayout();
        const QRectF paper = layout.fullRect(QPageLayout::Point);
        const QRectF printable = paper.marginsRemoved(layout.margins(QPageLayout::Point));
        const double toPage = 96.0 / 72;
        const QRectF inside(printable.topLeft() * toPage, printable.size() * toPage);

        const Pdf pdf = Read(file);
        EXPECT_EQ(pdf.pages, 1);
        // The viewer rounds the paper up to whole pixels.
        ASSERT_NEAR(pdf.page.width(), paper.width() * toPage, 1) << Size(pdf.page.size());
        ASSERT_NEAR(pdf.page.height(), paper.height() * toPage, 1) << Size(pdf.page.size());
        const QRect ink = Ink(pdf.page);
        // The whole picture within the margins, as large as they allow, its
        // proportions kept, at the top and across the middle.
        const double scale = std::min(inside.width() / picture.width(), inside.height() / picture.height());
        EXPECT_GE(ink.left(), int(inside.left()));
        EXPECT_GE(ink.top(), int(inside.top()));
        EXPECT_LE(ink.right(), int(std::ceil(inside.right())));
        EXPECT_LE(ink.bottom(), int(std::ceil(inside.bottom())));
        EXPECT_NEAR(ink.width(), picture.width() * scale, 2);
        EXPECT_NEAR(ink.height(), picture.height() * scale, 2);
        EXPECT_NEAR(ink.top(), inside.top(), 1);
        EXPECT_NEAR(ink.center().x(), inside.center().x(), 1);
        // The picture itself, its last columns (the unit's box of the
        // magnitude plot) included.
        EXPECT_EQ(SameAsPictureIn(pdf.page, picture, ink), "");
        const QRect lastColumns(picture.width() - 40, 0, 40, picture.height());
        const QRectF lastOnPage(ink.left() + lastColumns.left() * scale, ink.top(), lastColumns.width() * scale,
                                ink.height());
        EXPECT_EQ(SameAsPictureIn(pdf.page, picture.copy(lastColumns), lastOnPage), "");
    }
}

// The print's picture carries the status bar, and the status bar says where
// the print went: the page names its own file, not the one printed before.
TEST_F(Output, APrintNamesItsOwnFileUnderThePlot) {
    const QString files[] = {dir.filePath("a.pdf"), dir.filePath("un-nom-de-fichier-bien-plus-long-que-le-premier.pdf"),
                             dir.filePath("b.pdf")};
    const QRect bar = FL_module->StatusBar1->geometry();
    // The rightmost column of the status bar's text, the strip's inner rows
    // of `im` given by where the window's picture lies on it.
    const auto textEnd = [&](const QImage& im, const QRectF& where) {
        const double s = where.width() / FL_module->ClientWidth();
        const QRect strip(int(where.left() + (bar.left() + 2) * s), int(where.top() + (bar.top() + 4) * s),
                          int((bar.width() - 4) * s), int((bar.height() - 8) * s));
        const QRgb background = im.pixel(strip.right() - 1, strip.center().y());
        int end = -1;
        for (int y = strip.top(); y <= strip.bottom(); ++y)
            for (int x = strip.left(); x <= strip.right(); ++x)
                if (!Near(im.pixel(x, y), background, 60)) end = std::max(end, x);
        return end;
    };
    const auto modals = AcceptModals();
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        PdfPrinter(file);
        FL_module->Impression1->trigger();
        ASSERT_EQ(FL_module->StatusText(), QString::fromUtf8("Imprimé dans « %1 »").arg(file));
        const QImage shown = Shown(FL_module->Canvas());
        const int shownEnd = textEnd(shown, QRectF(shown.rect()));
        ASSERT_GT(shownEnd, 0) << "no text in the status bar";

        const Pdf pdf = Read(file);
        const QRect ink = Ink(pdf.page);
        const double scale = ink.width() / double(shown.width());
        EXPECT_NEAR(textEnd(pdf.page, ink), ink.left() + (shownEnd + 1) * scale, 4)
            << "the status bar's text on the page does not end where it ends on the window";
        EXPECT_EQ(SameAsPictureIn(pdf.page, shown, ink), "");
    }
    EXPECT_EQ(modals->seen, 0) << modals->text.toStdString();
}

// A print to a file that cannot be written whole (a file-size limit here,
// as a full disk would do) says so and leaves the older file as it was; a
// print that succeeds replaces it with its permissions kept.
TEST_F(Output, APrintToAFileReplacesItWholeOrNotAtAll) {
    const QString file = dir.filePath("plot.pdf");
    QPrinter& printer = Printing::RunPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    ASSERT_EQ(Printing::Print(printer, FL_module->Canvas()), "");
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray old = f.readAll();
    f.close();
    {
        rlimit kept {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &kept), 0);
        const auto signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = kept;
        small.rlim_cur = 4096;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const auto watch = AcceptModals();
        Printing::PrintOnRunPrinter(FL_module->Canvas(), *FL_module);
        ::setrlimit(RLIMIT_FSIZE, &kept);
        std::signal(SIGXFSZ, signal);
        EXPECT_EQ(watch->seen, 1);
        EXPECT_TRUE(watch->text.contains(QString::fromUtf8("a échoué"))) << watch->text.toStdString();
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    f.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"plot.pdf"});
    FL_module->SetStatusText("autre");
    // The next print on the run's printer, to the same file, goes through.
    ASSERT_EQ(Printing::Print(Printing::RunPrinter(), FL_module->Canvas()).toStdString(), "");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_NE(f.readAll(), old);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Output, PrintWithoutPrinterOrFileSaysWhereToChoose) {
    QPrinter& p = PdfPrinter({});
    ASSERT_TRUE(FL_module->Impression1->isEnabled());
    Clipboard()->setText("inchangé");
    const auto modals = AcceptModals();
    FL_module->Impression1->trigger();
    EXPECT_EQ(modals->seen, 1);
    for (const char* part : {"imprimante", "fichier PDF", "Configurer l'impression"})
        EXPECT_TRUE(modals->text.contains(QString::fromUtf8(part))) << part << " in " << modals->text.toStdString();
    EXPECT_TRUE(p.outputFileName().isEmpty());
    EXPECT_EQ(p.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(Clipboard()->text(), QString::fromUtf8("inchangé"));
    // The direct call says the same, and the menu's message is that one.
    EXPECT_EQ(Printing::Print(p, FL_module->Canvas()), modals->text);
}

TEST_F(Output, FailedPrintSaysSoOnceAndLeavesNoFile) {
    const QString file = dir.filePath("absent/plot.pdf");
    QPrinter& p = PdfPrinter(file);
    FL_module->SetStatusText("avant l'impression");
    const auto modals = AcceptModals();
    FL_module->Impression1->trigger();
    QTest::qWait(50); // time for a retry to show itself
    EXPECT_EQ(FL_module->StatusText(), "avant l'impression") << "the status bar tells of a print that failed";
    EXPECT_EQ(modals->seen, 1);
    EXPECT_TRUE(modals->text.contains(QString::fromUtf8("échoué"))) << modals->text.toStdString();
    EXPECT_TRUE(modals->text.contains(file)) << modals->text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(p.outputFileName(), file);
}

TEST_F(Output, BothWindowsPrintOnTheOnePrinterWithoutDialog) {
    const QString magFile = dir.filePath("magnitude.pdf");
    PdfPrinter(magFile);
    const auto modals = AcceptModals();
    FL_module->Impression1->trigger();
    Pdf pdf = Read(magFile);
    EXPECT_EQ(pdf.pages, 1);
    // The picture as printed: the window's, its status bar saying where it went.
    EXPECT_EQ(SameAsPictureIn(pdf.page, Shown(FL_module->Canvas()), Ink(pdf.page)), "");
    // Nothing else shows where a PDF file went.
    EXPECT_EQ(FL_module->StatusText(), QString::fromUtf8("Imprimé dans « %1 »").arg(magFile));

    FL_module->Fusionnermagnitudeetphase1->trigger();
    const QString combinedFile = dir.filePath("combined.pdf");
    Printing::RunPrinter().setOutputFileName(combinedFile);
    FL_mag_phase->Iprimer1->trigger();
    pdf = Read(combinedFile);
    EXPECT_EQ(pdf.pages, 1);
    EXPECT_EQ(SameAsPictureIn(pdf.page, Shown(FL_mag_phase->Client()), Ink(pdf.page)), "");
    EXPECT_EQ(FL_module->StatusText(), QString::fromUtf8("Imprimé dans « %1 »").arg(combinedFile));
    EXPECT_EQ(modals->seen, 0) << modals->text.toStdString();
}

TEST_F(Output, PrintDialogCancelledChangesNothing) {
    const QString file = dir.filePath("kept.pdf");
    QPrinter& p = PdfPrinter(file);
    p.setPageSize(QPageSize(QPageSize::Letter));
    ASSERT_TRUE(FL_module->Configurerlimpression1->isEnabled());
    Plot::SetAppCursor(Qt::PointingHandCursor);
    bool arrow = false;
    QString kind;
    WithDialog([this] { FL_module->Configurerlimpression1->trigger(); },
               [&](QDialog* d) {
                   arrow = QApplication::overrideCursor() == nullptr;
                   kind = d->metaObject()->className();
                   if (auto* name = d->findChild<QLineEdit*>("filename")) name->setText(dir.filePath("other.pdf"));
                   d->reject();
               });
    EXPECT_TRUE(arrow) << "the mode's cursor is still in force over the dialog";
    EXPECT_EQ(kind, "QPrintDialog");
    EXPECT_EQ(p.outputFileName(), file);
    EXPECT_EQ(p.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(p.pageLayout().pageSize().id(), QPageSize::Letter);
}

TEST_F(Output, PdfFileChosenInTheDialogIsKeptForTheRun) {
    QPrinter& p = PdfPrinter({});
    const QString chosen = dir.filePath("chosen.pdf");
    // The combined window's dialog sets the printer the magnitude window prints on.
    FL_module->Fusionnermagnitudeetphase1->trigger();
    QString title, confirm;
    WithDialog([this] { FL_mag_phase->Configurerlimprimante1->trigger(); },
               [&](QDialog* d) {
                   auto* printers = d->findChild<QComboBox*>("printers");
                   auto* name = d->findChild<QLineEdit*>("filename");
                   auto* buttons = d->findChild<QDialogButtonBox*>();
                   ASSERT_TRUE(printers && name && buttons) << "Qt's print dialog has changed its parts";
                   title = d->windowTitle();
                   confirm = buttons->button(QDialogButtonBox::Ok)->text();
                   printers->setCurrentIndex(printers->count() - 1); // printing to a file comes last
                   name->setText(chosen);
                   // Accepted by its own button, as a user does.
                   QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
               });
    // The dialog chooses the printer; it prints nothing and does not say it will.
    EXPECT_EQ(title, QString::fromUtf8("Configurer l'impression"));
    EXPECT_EQ(confirm, "OK");
    EXPECT_FALSE(QFileInfo::exists(chosen)) << "the setup printed";
    EXPECT_EQ(p.outputFileName(), chosen);
    FL_mag_phase->Retour1->trigger();
    const auto modals = AcceptModals();
    FL_module->Impression1->trigger();
    EXPECT_EQ(modals->seen, 0) << modals->text.toStdString();
    EXPECT_EQ(Read(chosen).pages, 1);
}

// ---------------------------------------------------------------------------
// Merging magnitude and phase

TEST_F(Output, MergePutsBothPlotsAt680By360InTheCombinedWindow) {
    ASSERT_FALSE(FL_phase->isVisible());
    ASSERT_TRUE(FL_module->Fusionnermagnitudeetphase1->isEnabled());
    const QPoint place = FL_module->pos();
    FL_module->Fusionnermagnitudeetphase1->trigger();

    EXPECT_EQ(FL_module->pos(), place);
    EXPECT_EQ(QSize(FL_module->ClientWidth(), FL_module->ClientHeight()), QSize(680, 360));
    EXPECT_EQ(FL_module->maxX, 680);
    EXPECT_EQ(FL_module->maxY, 360);
    EXPECT_FALSE(FL_phase->isVisible());
    ASSERT_TRUE(FL_mag_phase->isVisible());
    EXPECT_EQ(FL_mag_phase->windowTitle(), "Magnitude et phase");
    QStringList items, printing;
    for (QAction* a : FL_mag_phase->menuBar()->actions()) items << a->text();
    for (QAction* a : FL_mag_phase->Impression1->actions()) printing << a->text();
    EXPECT_EQ(items, QStringList({"&Copier l'image", "Im&pression", "&Retour/ou corriger"}));
    EXPECT_EQ(printing, QStringList({"Con&figurer l'imprimante", "&Imprimer"}));
    EXPECT_EQ(FL_mag_phase->frameGeometry(), QRect(247, 0, 720, 780));

    const QImage magnitude = Rgb(FL_mag_phase->Image1->pixmap().toImage());
    const QImage phase = Rgb(FL_mag_phase->Image2->pixmap().toImage());
    ASSERT_EQ(magnitude.size(), QSize(680, 360));
    ASSERT_EQ(phase.size(), QSize(680, 360));
    EXPECT_EQ(Differences(Rgb(Clipboard()->image()), phase), 0) << "the phase plot is left on the clipboard";

    // The magnitude picture is the plot painted at its new size, not the old
    // plot cut down: painting it again changes nothing.
    FL_module->FormPaint();
    EXPECT_EQ(Differences(magnitude, Shown(FL_module->Canvas())), 0);
    // The phase picture was made without the window ever showing: it is what
    // the window shows once it does.
    FL_module->Phase1Click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FL_phase));
    Settle(FL_phase);
    EXPECT_EQ(Differences(phase, Shown(FL_phase->Canvas())), 0);

    // Each picture at its box's corner, unscaled; the box's last ten columns
    // show the window's background.
    EXPECT_EQ(FL_mag_phase->Image1->geometry(), QRect(4, 4, 690, 360));
    EXPECT_EQ(FL_mag_phase->Image2->geometry(), QRect(4, 368, 690, 360));
    const QImage client = Shown(FL_mag_phase->Client());
    const QRgb background = FL_mag_phase->Client()->palette().color(QPalette::Window).rgb() & 0xffffff;
    const struct {
        const char* name;
        int top;
        const QImage& picture;
    } boxes[] = {{"Image1", 4, magnitude}, {"Image2", 368, phase}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(Differences(client.copy(4, b.top, 680, 360), b.picture), 0);
        int strip = 0;
        for (int y = b.top; y < b.top + 360; ++y)
            for (int x = 684; x < 694; ++x) strip += (client.pixel(x, y) & 0xffffff) == background;
        EXPECT_EQ(strip, 10 * 360);
        EXPECT_NE(b.picture.pixel(679, 100) & 0xffffff, background) << "the strip would not show";
    }
}

TEST_F(Output, CombinedWindowCopiesItsPictureAndKeepsItUntilTheNextMerge) {
    FL_module->Fusionnermagnitudeetphase1->trigger();
    const QImage first = Rgb(FL_mag_phase->Image1->pixmap().toImage());
    FL_mag_phase->Copie1->trigger();
    EXPECT_EQ(Differences(Rgb(Clipboard()->image()), Shown(FL_mag_phase->Client())), 0);

    // "&Retour/ou corriger" brings the magnitude plot back; the combined window stays.
    FL_module->hide();
    FL_mag_phase->Retour1->trigger();
    EXPECT_TRUE(FL_module->isVisible());
    EXPECT_TRUE(FL_mag_phase->isVisible());

    // Its close box hides it; the pictures stay.
    FL_mag_phase->close();
    EXPECT_FALSE(FL_mag_phase->isVisible());
    EXPECT_EQ(Differences(Rgb(FL_mag_phase->Image1->pixmap().toImage()), first), 0);

    // The next merge replaces them.
    FL_module->Fondnoir1Click();
    FL_module->Fusionnermagnitudeetphase1->trigger();
    EXPECT_TRUE(FL_mag_phase->isVisible());
    const QImage second = Rgb(FL_mag_phase->Image1->pixmap().toImage());
    EXPECT_GT(Differences(second, first), 0);
    EXPECT_EQ(second.pixel(300, 100) & 0xffffff, 0u) << "the black background";
}

// ---------------------------------------------------------------------------
// The question when the magnitude window closes

TEST_F(Output, CloseQuestionCopiesUnlessAnsweredNo) {
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"close box", [this] { FL_module->close(); }},
        {"&Quitter", [this] { FL_module->Quitter1->trigger(); }},
    };
    const struct {
        const char* answer;
        bool copies;
    } answers[] = {{"&Oui", true}, {"&Non", false}};
    for (const auto& [way, close] : ways)
        for (const auto& a : answers) {
            SCOPED_TRACE(std::string(way) + ", " + a.answer);
            Start();
            FL_module->SetStatusText("avant de quitter");
            const QImage shown = Shown(FL_module->Canvas());
            Clipboard()->setText("texte d'avant");
            const auto answerer = AnswerWith(a.answer);
            close();
            EXPECT_EQ(answerer->seen, 1);
            EXPECT_EQ(answerer->text, "Voulez-vous copier l'image dans le presse-papier avant de quitter ?");
            QStringList buttons = answerer->buttons;
            buttons.sort();
            EXPECT_EQ(buttons, QStringList({"&Non", "&Oui"}));
            EXPECT_EQ(answerer->defaultButton, "&Oui");
            if (a.copies) {
                EXPECT_EQ(Differences(Rgb(Clipboard()->image()), shown), 0);
                EXPECT_FALSE(Clipboard()->mimeData()->hasText());
            } else {
                EXPECT_EQ(Clipboard()->text(), "texte d'avant");
                EXPECT_TRUE(Clipboard()->image().isNull());
            }
            // Closed whatever the answer, and the program with it.
            EXPECT_FALSE(FL_module->isVisible());
            EXPECT_FALSE(FC_trans->isVisible());
        }
}
