// Circuit files in the windows: the menus and the real file dialogs, a circuit
// saved and opened again, the files refused, the start with a file, and the
// file's text against Qt's own INI reader and writer in both directions.
#include "SchemaFixture.h"

#include "CircuitFile.h"
#include "CircuitFiles.h"
#include "DialogDriver.h"
#include "NumberText.h"
#include "UnitCases.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace SchemaTest;

// Builds the key QSettings uses for a field inside an INI section, joining the field's section and
// name with a slash; a field named R6 in section circuit gives "circuit/R6".
QString Key(CircuitFile::Field f) {
    const CircuitFile::Key& k = CircuitFile::Keys()[f];
    return QString::fromStdString(std::string(k.section) + "/" + std::string(k.name));
}

// Truncates so that a path a test reuses holds only the new bytes. The write must report the whole
// array, or the helper fails.
void Put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Gives an empty array when the file cannot be opened, so a missing file compares like an empty
// one.
QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Texts a box may hold, with every character QSettings quotes or escapes.
const char* const oddTexts[] = {"4k7", "0,1u", " 4k7", "4k7 ", "a;b", "a=b", "q\"q", "back\\", "t\tb", "n\nl",
                                "@at", "@@two", "\xc2\xb5" "F", "x\x01" "9", "", "#h", ";s", "[b]", "a,b,c", "\"",
                                "  ", "\\x41", "\xce\xa9\xe2\x84\xa6"};

// Goes from CircuitFile::Write to QSettings: every odd text must come back through Qt's INI reader
// as the same string in the same key.
TEST(CircuitFileAndQSettings, QSettingsReadsWhatTheWriterWrites) {
    QTemporaryDir dir;
    int n = 0;
    // Each text gets a fresh default set of texts, so only the three fields set below differ from
    // the defaults.
    for (const char* odd : oddTexts) {
        SCOPED_TRACE(odd);
        CircuitFile::Texts t = CircuitFile::Defaults();
        // The odd text is placed three ways: alone, followed by a letter and preceded by one. Its
        // leading and trailing characters are then tested at the value's edges and inside it.
        t.text[CircuitFile::R6] = odd;
        t.text[CircuitFile::C2] = std::string(odd) + "x";
        t.text[CircuitFile::LoadR] = std::string("L") + odd;
        // QSettings caches a file by name: each case gets its own.
        const QString path = dir.filePath(QString("w%1.tonestack").arg(n++));
        // Write returns the whole file as one string; Put stores it byte for byte, with no newline
        // conversion.
        const std::string text = CircuitFile::Write(t);
        Put(path, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
        QSettings s(path, QSettings::IniFormat);
        EXPECT_EQ(s.status(), QSettings::NoError);
        // The version is read back as text and compared with the number's decimal form.
        EXPECT_EQ(s.value("tonestack/version").toString(), QString::number(CircuitFile::Version));
        for (int f = 0; f < CircuitFile::Count; ++f) {
            const QVariant v = s.value(Key(static_cast<CircuitFile::Field>(f)));
            // The type matters as well as the text: QSettings reads an unquoted value that holds
            // commas as a string list. A QString here shows that the writer quoted what needed
            // quoting.
            EXPECT_EQ(v.typeId(), QMetaType::QString) << f;
            EXPECT_EQ(v.toString(), QString::fromStdString(t.text[f])) << f;
        }
        // Exactly one key per field plus the version key: the writer adds no other key, and no odd
        // text split a line into extra keys.
        EXPECT_EQ(s.allKeys().size(), CircuitFile::Count + 1);
    }
}

// The other direction: QSettings writes each field, and CircuitFile::Parse must give back the same
// texts. The switch and a taper get texts that are not valid values, which Parse still returns
// without a problem.
TEST(CircuitFileAndQSettings, TheReaderReadsWhatQSettingsWrites) {
    QTemporaryDir dir;
    int n = 0;
    for (const char* odd : oddTexts) {
        SCOPED_TRACE(odd);
        const QString path = dir.filePath(QString("q%1.tonestack").arg(n++));
        CircuitFile::Texts t = CircuitFile::Defaults();
        t.text[CircuitFile::R6] = odd;
        t.text[CircuitFile::Switch] = std::string(odd) + "9";
        t.text[CircuitFile::MidTaper] = std::string(odd) + "log";
        {
            QSettings s(path, QSettings::IniFormat);
            // The version is stored from an int; QSettings writes its decimal text, which Parse
            // must accept.
            s.setValue("tonestack/version", CircuitFile::Version);
            for (int f = 0; f < CircuitFile::Count; ++f)
                s.setValue(Key(static_cast<CircuitFile::Field>(f)), QString::fromStdString(t.text[f]));
            s.sync();
            ASSERT_EQ(s.status(), QSettings::NoError);
        }
        const QByteArray bytes = Contents(path);
        // The string_view points into `bytes`, which outlives the call.
        const CircuitFile::Parsed p = CircuitFile::Parse(std::string_view(bytes.constData(), bytes.size()));
        ASSERT_FALSE(p.problem) << bytes.toStdString();
        // Equality of the whole Texts value: every field, not just the three changed ones, must
        // come back as the exact text.
        EXPECT_EQ(p.texts, t) << bytes.toStdString();
    }
}

// --- in the windows --------------------------------------------------------

class CircuitFiles_ : public Schematic {
protected:
    // The real file dialog, a name typed and Return pressed.
    std::shared_ptr<DialogWatch> Answer(const QString& path, QString* caption = nullptr,
                                        QStringList* filters = nullptr) {
        // Arms a watch for the next modal QFileDialog and runs this on it. Callers check the
        // returned watch's `seen` after the action that opens the dialog. The lambda copies the
        // caption and filter pointers, so the caller's variables must outlive the dialog.
        return OnModal<QFileDialog>([=](QFileDialog* d) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
            if (caption) *caption = d->windowTitle();
            if (filters) *filters = d->nameFilters();
            // fileNameEdit is the name box of Qt's own (non-native) file dialog; without it the
            // test cannot type a name.
            auto* name = d->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(name) << "Qt's file dialog has changed its parts";
            name->setFocus();
            TypeInto(name, path);
            // Return accepts the typed name. If the dialog is still shown, it refused the name and
            // is rejected, so the modal loop ends and the test fails instead of waiting.
            QTest::keyClick(name, Qt::Key_Return);
            if (d->isVisible()) {
                ADD_FAILURE() << "the dialog did not take the name";
                d->reject();
            }
        });
    }
    // An item of the magnitude window's "Sauvegarder", clicked as a user does.
    void MenuItem(QAction* a) {
        // Clicks the centre of the "Sauvegarder" title in the menu bar to open its popup, as a
        // mouse would, rather than triggering the action directly.
        QMenuBar* mb = FL_module->menuBar();
        QTest::mouseClick(mb, Qt::LeftButton, {}, mb->actionGeometry(FL_module->Sauvegarder1->menuAction()).center());
        ASSERT_TRUE(FL_module->Sauvegarder1->isVisible());
        // Clicks the item at its own place in the open popup. The processEvents after it lets
        // queued work from the handler run before the caller checks anything.
        QTest::mouseClick(FL_module->Sauvegarder1, Qt::LeftButton, {},
                          FL_module->Sauvegarder1->actionGeometry(a).center());
        QApplication::processEvents();
    }
    // An item of the schematic's "Fichier" button: the button opens its menu,
    // whose item is then clicked.
    void ButtonItem(QAction* a) {
        // The item click is queued 50 ms ahead of the button click, so that it runs while the menu
        // the button opened is showing. If the menu is not visible it clicks nothing, and the
        // caller's check on the dialog count fails instead.
        QTimer::singleShot(50, FSchema, [a, this] {
            QMenu* m = FSchema->MenuFichier;
            if (!m->isVisible()) return;
            QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
        });
        QTest::mouseClick(FSchema->BtFichier, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Every value the schematic shows, as one list of strings: the 15 boxes, the three law combos,
    // the three pot captions, the three pot bars and the switch. One comparison then covers all of
    // them.
    QStringList Boxes() {
        QStringList t;
        for (QLineEdit* b : {FSchema->EditR1, FSchema->EditR21, FSchema->EditC2, FSchema->EditC3, FSchema->EditC4,
                             FSchema->EditRa, FSchema->EditRB, FSchema->EditRM, FSchema->EditR26, FSchema->EditPcA,
                             FSchema->EditPcB, FSchema->EditPcM, FSchema->EditRSource, FSchema->EditRCharge,
                             FSchema->EditCCharge})
            t << b->text();
        for (QComboBox* law : {FSchema->ComboLoiA, FSchema->ComboLoiB, FSchema->ComboLoiM})
            t << law->currentText();
        for (QLabel* caption : {FSchema->Label3, FSchema->Label4, FSchema->Label5}) t << caption->text();
        t << QString::number(FSchema->ScrollBarA->value()) << QString::number(FSchema->ScrollBarB->value())
          << QString::number(FSchema->ScrollBarM->value()) << QString::number(FSchema->RadioGroupSw->ItemIndex());
        return t;
    }
    // The gains of curve 1 at every column from 0 to maxX inclusive, so maxX + 1 values.
    std::vector<long double> Gains() {
        std::vector<long double> g;
        for (int c = 0; c <= FL_module->maxX; ++c) g.push_back(Model::Rows().curves[1].gain[c]);
        return g;
    }
    // A fresh temporary folder for each test, removed with the fixture.
    QTemporaryDir dir;
};

// The round trip: a circuit set through the real controls is saved from the magnitude window, the
// program is reset, and the file is opened from the schematic. Everything shown or computed must
// then match the snapshot taken before saving.
TEST_F(CircuitFiles_, ASavedCircuitOpensAgainWithItsValuesSettingsAndCurves) {
    // A circuit as a user makes it: values typed, pots moved, the switch closed, a range of its own.
    const QString sep = QLocale::system().decimalPoint();
    Type(FSchema->EditC2, "0" + sep + "5n");
    Type(FSchema->EditR1, "4k7");
    Type(FSchema->EditR21, "220k");
    Type(FSchema->EditRB, "1meg");
    // "Tracé" takes the typed values before the pots and the switch are moved.
    QTest::mouseClick(FSchema->BtTracC, Qt::LeftButton);
    // Two single steps on the bass bar. The asserts below pin the result: bassPc is 80, which the
    // file writes as the setting bass=8, a tenth of the percentage.
    Click(FSchema->ScrollBarB, QStyle::SC_ScrollBarAddLine);
    Click(FSchema->ScrollBarB, QStyle::SC_ScrollBarAddLine);
    Click(FSchema->ScrollBarM, QStyle::SC_ScrollBarAddPage);
    ClickSwitch(1);
    // The stage and two laws away from their defaults.
    Type(FSchema->EditRSource, "38k");
    Type(FSchema->EditRCharge, "1M");
    Type(FSchema->EditCCharge, "220p");
    // A second "Tracé" takes the source and load typed since the first.
    QTest::mouseClick(FSchema->BtTracC, Qt::LeftButton);
    // Combo indices follow the order lin, log10, log15, log20, revlog, so index 3 is log20 and
    // index 4 is revlog, as the asserts below check.
    for (const auto& [box, law] : {std::pair{FSchema->ComboLoiB, 3}, std::pair{FSchema->ComboLoiA, 4}}) {
        box->setCurrentIndex(law);
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice,
        // so the signal is sent by hand to reach the window's handler.
        emit box->activated(law); // as a choice in the list makes it
    }
    // The range is set through the model with both fit flags, so the plot is scaled as an opened
    // circuit's would be, and the image comparison after opening can be exact.
    Model::Change range;
    range.range = Model::Range{20, 20000};
    // Fitted as an opened circuit is, so that the pictures compare.
    range.fit = true;
    range.fitWhole = true;
    ASSERT_TRUE(Model::Apply(range).applied);
    // Snapshots of the boxes, the model's circuit, the gains and the plot, to compare after
    // reopening.
    const QStringList boxes = Boxes();
    const UserCircuit::Circuit circuit = Model::Circuit();
    const std::vector<long double> gains = Gains();
    const QImage plot = FL_module->Image();
    ASSERT_EQ(circuit.bassPc, 80);
    ASSERT_TRUE(circuit.switchClosed);
    ASSERT_EQ(circuit.loadR, 1e6L);
    ASSERT_EQ(circuit.bassTaper, Controls::Taper::log20);
    ASSERT_EQ(circuit.trebleTaper, Controls::Taper::revlog);

    // Saved from the magnitude window, without typing the suffix.
    QString caption;
    QStringList filters;
    {
        const auto dialog = Answer(dir.filePath("ampli"), &caption, &filters);
        MenuItem(FL_module->Enregistrerlecircuit1);
        EXPECT_EQ(dialog->seen, 1);
    }
    EXPECT_EQ(caption, "Enregistrer le circuit");
    EXPECT_EQ(filters, QStringList{"Circuits (*.tonestack)"});
    // The name was typed as "ampli" alone; the saved file carries the .tonestack suffix of the
    // filter.
    const QString file = dir.filePath("ampli.tonestack");
    const QByteArray text = Contents(file);
    // Each line is matched with a newline on both sides, so a key cannot match as the tail of
    // another key or the prefix of a longer value.
    EXPECT_TRUE(text.contains("\nR6=4k7\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nbass=8\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nfrom=20\n")) << text.toStdString();
    for (const char* line : {"\nsource-r=38k\n", "\nload-r=1M\n", "\nload-c=220p\n", "\ntreble-taper=revlog\n",
                             "\nbass-taper=log20\n", "\nmid-taper=log10\n"})
        EXPECT_TRUE(text.contains(line)) << line << " in\n" << text.toStdString();
    // QSettings reads what the window wrote.
    {
        // Qt's reader sees the keys under their sections, circuit and settings. The settings are
        // written as tenths: "9" for a pot at 90.
        QSettings s(file, QSettings::IniFormat);
        EXPECT_EQ(s.value("circuit/C2").toString(), "0" + sep + "5n");
        EXPECT_EQ(s.value("circuit/switch").toString(), "closed");
        EXPECT_EQ(s.value("settings/mid").toString(), "9");
        EXPECT_EQ(s.value("circuit/load-c").toString(), "220p");
        EXPECT_EQ(s.value("circuit/bass-taper").toString(), "log20");
    }

    // Everything back to the start, then opened from the schematic.
    FC_trans->BTbornesClick();
    ASSERT_NE(Boxes(), boxes);
    {
        // The same path, now opened through the schematic's "Fichier" button.
        const auto dialog = Answer(file, &caption);
        ButtonItem(FSchema->Ouvriruncircuit1);
        EXPECT_EQ(dialog->seen, 1);
    }
    EXPECT_EQ(caption, "Ouvrir un circuit");
    EXPECT_EQ(Boxes(), boxes);
    EXPECT_EQ(Model::Circuit(), circuit);
    EXPECT_EQ(Model::p1, 20);
    EXPECT_EQ(Model::p2, 20000);
    // The gains must be equal exactly, not close: the opened circuit is solved from the same
    // values over the same range.
    EXPECT_EQ(Gains(), gains);
    // processEvents lets a repaint still waiting reach the image before it is compared.
    QApplication::processEvents();
    EXPECT_EQ(FL_module->Image(), plot);
    // The schematic's picture must be the one for the closed switch, found under the source
    // folder.
    EXPECT_EQ(Shown(), Picture(SchematicPictures::locate(true, SourceRoot())));
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(" | ").toStdString();
}

// Each file is opened through CircuitFiles::OpenFrom and must be refused with its message. The
// circuit, the boxes, the gains and the range must stay as they were. One case then goes through
// the menu, where the refusal shows as a message box.
TEST_F(CircuitFiles_, FilesThatAreNoCircuitOrHoldRefusedValuesChangeNothing) {
    // The menu case at the end opens a message box, so messages are allowed at teardown.
    expectMessages = true;
    const std::string whole = CircuitFile::Write(CircuitFile::Defaults());
    // Replaces one whole line of the default file. It finds "\n" followed by the key and "=",
    // keeps that newline and cuts up to the next one. with("C4", "C4=0") changes only the C4 line.
    // The key must be present and not on the first line.
    const auto with = [&](const std::string& key, const std::string& line) {
        std::string t = whole;
        const std::size_t at = t.find("\n" + key + "=");
        const std::size_t end = t.find('\n', at + 1);
        return QByteArray::fromStdString(t.substr(0, at + 1) + line + t.substr(end));
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        QString message; // the start of it
    };
    // %1 is filled with the file's native path when the cases are checked.
    const QString notACircuit = QString::fromUtf8("Le fichier %1 n'est pas un circuit : ");
    // The line after the file's own.
    const int next = 1 + static_cast<int>(std::count(whole.begin(), whole.end(), '\n'));
    const Case cases[] = {
        {"binary junk", QByteArray("\x89PNG\r\n\x1a\n\0\0\xff\xfe", 12), notACircuit + "ce n'est pas un texte UTF-8."},
        {"huge", QByteArray(200000, 'x'), notACircuit + QString::fromUtf8("il dépasse 64 Kio.")},
        {"a typo in a short file", QByteArray("[circuit]\nR6=220k\nR66=1k\n"),
         notACircuit + QString::fromUtf8("la ligne 3 donne la clé R66 de la section [circuit], que le programme ne "
                                         "connaît pas.")},
        {"a key twice", QByteArray::fromStdString(whole + "[circuit]\nC3=1n\n"),
         notACircuit + QString::fromUtf8("la ligne %2 donne une deuxième fois la clé C3 de la section [circuit].")
                           .arg(next + 1)},
        {"a broken line", QByteArray::fromStdString(whole + "C3\n"),
         notACircuit + QString::fromUtf8("la ligne %2 n'est ni une [section]").arg(next)},
        {"a newer file", with("version", "version=7"),
         QString::fromUtf8("Le fichier %1 a été écrit par une version plus récente")},
        {"not a number", with("C3", "C3=22 n"),
         QString::fromUtf8("C3 : '22 n' n'est pas une valeur en virgule flottante correcte")},
        {"a negative pot", with("bass-pot", "bass-pot=-1k"),
         QString::fromUtf8("La valeur totale du potentiomètre GRAVES ne peut pas être négative (valeur saisie : '-1k').")},
        {"no capacitance", with("C4", "C4=0"),
         QString::fromUtf8("La capacité C4 doit être supérieure à 0 (valeur saisie : '0').")},
        {"out of range", with("R26", "R26=1e999"), QString::fromUtf8("R26 : '1e999' est hors de la plage")},
        {"both zero in parallel",
         QByteArray::fromStdString(with("switch", "switch=closed").toStdString()).replace("R6=100k", "R6=0").replace("R21=100k", "R21=0"),
         QString::fromUtf8("R6 et R21 ne peuvent pas valoir 0 toutes les deux")},
        {"a bad switch", with("switch", "switch=half"), QString::fromUtf8("L'interrupteur doit être")},
        {"a bad setting", with("bass", "bass=10.5"),
         QString::fromUtf8("Le réglage du potentiomètre GRAVES doit aller de 0 à 10 par pas de 0,1")},
        {"a range upside down", with("to", "to=5"),
         QString::fromUtf8("La borne inférieure doit être plus petite que la borne supérieure.")},
        {"an overflow of the whole", with("R6", "R6=1e308"), QString::fromUtf8("Avec ces valeurs le calcul déborde")},
        {"a negative source", with("source-r", "source-r=-38k"),
         QString::fromUtf8("La résistance R source ne peut pas être négative (valeur saisie : '-38k').")},
        {"a load of 0", with("load-r", "load-r=0"),
         QString::fromUtf8("La résistance de charge doit être supérieure à 0")},
        {"a load of no number", with("load-r", "load-r=ouverte"), QString::fromUtf8("R charge : 'ouverte' n'est pas")},
        {"a negative load capacitance", with("load-c", "load-c=-220p"),
         QString::fromUtf8("La capacité de charge C charge ne peut pas être négative (valeur saisie : '-220p').")},
        {"a law of no name", with("bass-taper", "bass-taper=log 20 %"),
         QString::fromUtf8("La loi du potentiomètre GRAVES doit être lin, log10, log15, log20 ou revlog (valeur lue "
                           ": 'log 20 %').")},
    };
    // Snapshots taken once: every case must leave these same values, since a refused file changes
    // nothing.
    const Written before = Written::Now();
    const QStringList boxes = Boxes();
    const std::vector<long double> gains = Gains();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own file, named after the case.
        const QString path = dir.filePath(QString::fromUtf8(c.what) + ".tonestack");
        Put(path, c.bytes);
        const std::optional<QString> refusal = CircuitFiles::OpenFrom(*FSchema, path);
        ASSERT_TRUE(refusal);
        // Only messages with %1 name the file; the others are compared as they are. startsWith
        // lets a message end with detail the case does not spell out.
        const QString expected = c.message.contains("%1") ? c.message.arg(QDir::toNativeSeparators(path)) : c.message;
        EXPECT_TRUE(refusal->startsWith(expected)) << refusal->toStdString() << "\n" << expected.toStdString();
        EXPECT_EQ(Written::Now(), before);
        EXPECT_EQ(Boxes(), boxes);
        EXPECT_EQ(Gains(), gains);
        // 10 Hz is the fresh program's lower bound, which no refused file may replace.
        EXPECT_EQ(Model::p1, 10);
    }
    // Through the menu, the same refusal comes in a message box.
    const QString path = dir.filePath("mauvais.tonestack");
    // The C4=0 file again, now through the dialog and the menu. The box's text must equal the
    // whole refusal, not just its start.
    Put(path, with("C4", "C4=0"));
    const auto dialog = Answer(path);
    MenuItem(FL_module->Ouvriruncircuit1);
    EXPECT_EQ(dialog->seen, 1);
    ASSERT_FALSE(messages.texts.isEmpty());
    EXPECT_EQ(messages.texts.last(), QString::fromUtf8("La capacité C4 doit être supérieure à 0 (valeur saisie : '0')."));
    EXPECT_EQ(Written::Now(), before);
}

// A named pipe where a circuit file is expected: refused at once, whichever
// way the windows open it, nothing changed. A guard lets a reader stuck on
// the pipe go (a writer opens and closes it), so that a program that waits
// fails here instead of hanging the suite.
class PipeGuard {
public:
    // A thread that waits up to 10 s for Stop(). If Stop() has not come by then, it opens the
    // FIFO's write end without blocking. That open lets a reader blocked in open() on the FIFO go
    // on; with no reader it fails, and there is nothing to close.
    explicit PipeGuard(const QString& fifo) : path(QFile::encodeName(fifo)) {
        thread = std::thread([this] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!done && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (done) return;
            // Set before the open attempt, so Stop() reports the wait even when no reader was
            // there to release.
            waited = true;
            const int w = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (w >= 0) ::close(w);
        });
    }
    // Stopping in the destructor joins the thread even when an ASSERT leaves the test early;
    // destroying a joinable std::thread would end the process.
    ~PipeGuard() { Stop(); }
    // True when the guard had to let a reader go.
    bool Stop() {
        // `done` is atomic because the thread polls it every 20 ms while this thread writes it.
        done = true;
        if (thread.joinable()) thread.join();
        return waited;
    }

private:
    // The path is encoded once, before the thread that opens it starts.
    const QByteArray path;
    std::atomic<bool> done = false, waited = false;
    std::thread thread;
};

// The three ways to read a circuit file must each refuse a FIFO with the same message, within 3 s.
// Nothing may be changed, and no reference curve may be left behind.
TEST_F(CircuitFiles_, ANamedPipeIsRefusedAtOnceWhicheverWayItIsOpened) {
    expectMessages = true;
    const QString fifo = dir.filePath("tube.tonestack");
    // The FIFO has the circuit suffix, so it passes any filter on the name.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString refusal = QString::fromUtf8("Impossible de lire le fichier %1 : ce n'est pas un fichier ordinaire "
                                              "(tube, périphérique ou dossier)")
                                .arg(QDir::toNativeSeparators(fifo));
    const Written before = Written::Now();
    const QStringList boxes = Boxes();
    const std::vector<long double> gains = Gains();
    // Each way returns the refusal text. The menu way returns the single box's text, or a count
    // when there is not exactly one box, so that any other number of boxes fails the comparison at
    // the end of the loop.
    const std::pair<const char*, std::function<std::optional<QString>()>> ways[] = {
        {"Ouvrir un circuit", [&] { return CircuitFiles::OpenFrom(*FSchema, fifo); }},
        {"Comparer avec un circuit", [&] { return CircuitFiles::CompareWith(*FSchema, fifo); }},
        {"the menu", [&]() -> std::optional<QString> {
             // Cleared so that only the boxes of this way are counted.
             messages.texts.clear();
             const auto dialog = Answer(fifo);
             MenuItem(FL_module->Ouvriruncircuit1);
             EXPECT_EQ(dialog->seen, 1);
             if (messages.texts.size() != 1) return QString::number(messages.texts.size()) + " messages";
             return messages.texts[0];
         }},
    };
    for (const auto& [what, open] : ways) {
        SCOPED_TRACE(what);
        // A fresh guard for each way, since Stop() ends a guard's thread.
        PipeGuard guard(fifo);
        const auto start = std::chrono::steady_clock::now();
        const std::optional<QString> message = open();
        const auto took = std::chrono::steady_clock::now() - start;
        // A reader that blocked would be released only after the guard's 10 s, so both this and
        // the 3 s limit would fail.
        EXPECT_FALSE(guard.Stop()) << "the window waited on the pipe";
        EXPECT_LT(took, std::chrono::seconds(3));
        ASSERT_TRUE(message);
        EXPECT_EQ(message->toStdString(), refusal.toStdString());
        EXPECT_EQ(Written::Now(), before);
        EXPECT_EQ(Boxes(), boxes);
        EXPECT_EQ(Gains(), gains);
    }
    // CompareWith must not have set a reference from the pipe.
    EXPECT_FALSE(Model::HasReference()) << "no reference came of the pipe";
}

// The program started with a file as its argument: each test starts its own.
class CircuitFileAtStart : public ProgramFixture {
protected:
    // Empty, so that no program is started here: each test calls Start itself and passes its own
    // arguments to ShowFirst.
    void SetUp() override {}
};

// The same at start: the program starts as without a file, after one message.
TEST_F(CircuitFileAtStart, ANamedPipeIsRefusedAtOnce) {
    // The same FIFO check at start: the file comes as the program's only argument, and the start
    // must not block on it.
    QTemporaryDir dir;
    const QString fifo = dir.filePath("tube.tonestack");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QByteArray arg = QFile::encodeName(fifo);
    const char* argv[] = {"tonestack", arg.constData()};
    Start(true);
    // The box catcher is made after Start and before ShowFirst, whose message box it must accept.
    Messages messages;
    PipeGuard guard(fifo);
    const auto start = std::chrono::steady_clock::now();
    program->ShowFirst(2, argv);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(guard.Stop()) << "the program waited on the pipe";
    EXPECT_LT(took, std::chrono::seconds(3));
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].contains(QString::fromUtf8("ce n'est pas un fichier ordinaire")))
        << messages.texts[0].toStdString();
    // The program must be as without a file: the first window shown, the magnitude window hidden
    // and no range set.
    EXPECT_TRUE(FC_trans->isVisible());
    EXPECT_FALSE(FL_module->isVisible());
    EXPECT_FALSE(Model::RangeSet());
    // Stop ends the program that Start began, since this fixture's SetUp started none.
    Stop();
}

// A value's unit must be its part's, in a box as in a circuit file: 47kΩ in
// a capacitor's box is refused with a message naming the part and what it
// takes, and changes nothing; the part's own unit reads as the bare number.
TEST_F(CircuitFiles_, AUnitOfAnotherKindIsRefusedInTheBoxesAndTheFiles) {
    // The refused cases open message boxes through "Tracé".
    expectMessages = true;
    struct Part {
        // A pointer to the TFSchema member holding the box, so one table can type into different
        // boxes.
        QLineEdit* TFSchema::*box; // nullptr: a value without a box
        const char* message;       // %1: the value
    };
    const QString ohms = QString::fromUtf8("s'écrit en ohms (Ω, ohm ou R) ou sans unité (valeur saisie : '%1').");
    const QString farads = QString::fromUtf8("s'écrit en farads (F) ou sans unité (valeur saisie : '%1').");
    // Maps a field to its box and to the full message expected when its unit is of the wrong kind.
    // Field R6 is typed in EditR1. The four settings and range fields have no box and are checked
    // only in files.
    const auto part = [&](CircuitFile::Field f) -> std::pair<QLineEdit* TFSchema::*, QString> {
        switch (f) {
        case CircuitFile::R6: return {&TFSchema::EditR1, QString::fromUtf8("La résistance R6 ") + ohms};
        case CircuitFile::R26: return {&TFSchema::EditR26, QString::fromUtf8("La résistance R26 ") + ohms};
        case CircuitFile::C2: return {&TFSchema::EditC2, QString::fromUtf8("La capacité C2 ") + farads};
        case CircuitFile::C3: return {&TFSchema::EditC3, QString::fromUtf8("La capacité C3 ") + farads};
        case CircuitFile::C4: return {&TFSchema::EditC4, QString::fromUtf8("La capacité C4 ") + farads};
        case CircuitFile::TreblePot:
            return {&TFSchema::EditRa, QString::fromUtf8("La valeur totale du potentiomètre AIGUS ") + ohms};
        case CircuitFile::BassPot:
            return {&TFSchema::EditRB, QString::fromUtf8("La valeur totale du potentiomètre GRAVES ") + ohms};
        case CircuitFile::MidPot:
            return {&TFSchema::EditRM, QString::fromUtf8("La valeur totale du potentiomètre MEDIUMS ") + ohms};
        case CircuitFile::SourceR:
            return {&TFSchema::EditRSource, QString::fromUtf8("La résistance R source ") + ohms};
        case CircuitFile::LoadR:
            return {&TFSchema::EditRCharge, QString::fromUtf8("La résistance de charge R charge ") + ohms};
        case CircuitFile::LoadC:
            return {&TFSchema::EditCCharge, QString::fromUtf8("La capacité de charge C charge ") + farads};
        case CircuitFile::Treble:
            return {nullptr, QString::fromUtf8("Le réglage du potentiomètre AIGUS doit aller de 0 à 10 par pas de "
                                               "0,1 (valeur lue : '%1').")};
        case CircuitFile::Bass:
            return {nullptr, QString::fromUtf8("Le réglage du potentiomètre GRAVES doit aller de 0 à 10 par pas de "
                                               "0,1 (valeur lue : '%1').")};
        case CircuitFile::From:
            return {nullptr, QString::fromUtf8("La borne inférieure est un nombre de hertz, sans unité (valeur lue : "
                                               "'%1').")};
        case CircuitFile::To:
            return {nullptr, QString::fromUtf8("La borne supérieure est un nombre de hertz, sans unité (valeur lue : "
                                               "'%1').")};
        // A field from the unit cases with no entry here fails the test rather than passing
        // silently.
        default: ADD_FAILURE() << "a field without its message"; return {nullptr, {}};
        }
    };
    // What the model holds of a part after "Tracé" or an opened file.
    const auto held = [](CircuitFile::Field f) -> long double {
        const UserCircuit::Circuit& c = Model::Circuit();
        switch (f) {
        case CircuitFile::R6: return c.R6;
        case CircuitFile::R26: return c.R26;
        case CircuitFile::C2: return c.C2;
        case CircuitFile::C3: return c.C3;
        case CircuitFile::C4: return c.C4;
        case CircuitFile::TreblePot: return c.treblePot;
        case CircuitFile::BassPot: return c.bassPot;
        case CircuitFile::MidPot: return c.midPot;
        case CircuitFile::SourceR: return c.sourceR;
        case CircuitFile::LoadR: return c.loadR.value_or(-1);
        case CircuitFile::LoadC: return c.loadC;
        case CircuitFile::To: return Model::p2;
        default: return -1;
        }
    };
    const std::string whole = CircuitFile::Write(CircuitFile::Defaults());
    for (const UnitCases::Case& c : UnitCases::cases) {
        const std::string key(CircuitFile::Keys()[c.field].name);
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(key + " " + c.text);
        const auto [box, message] = part(c.field);
        // `bare` is the number the accepted text must equal, read with "." as the separator; for a
        // refused case it stays 0 and is unused.
        const long double bare = c.bare ? NumberText::ScanValue(c.bare, ".").value : 0;
        // In its box, read by "Tracé".
        if (box) {
            // Runs the fixture's setup again, so each case starts from a fresh program with a
            // confirmed range.
            SetUp();
            messages.texts.clear();
            Type(FSchema->*box, text);
            const Written before = Written::Now();
            QTest::mouseClick(FSchema->BtTracC, Qt::LeftButton);
            // A null `bare` marks a refused text: the single message must match exactly, and
            // nothing may be written.
            if (!c.bare) {
                EXPECT_EQ(messages.texts.join(" | ").toStdString(), message.arg(text).toStdString());
                EXPECT_EQ(Written::Now(), before);
            } else {
                EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(" | ").toStdString();
                EXPECT_EQ(held(c.field), bare);
            }
        }
        // In a circuit file, opened.
        SetUp();
        messages.texts.clear();
        std::string file = whole;
        // `at` is the start of the key's line. The replacement runs up to the line's newline,
        // which stays. QuoteValue writes the text as the file's format needs it, so spaces or
        // symbols in the unit survive.
        const std::size_t at = file.find("\n" + key + "=") + 1;
        file.replace(at, file.find('\n', at) - at, key + "=" + CircuitFile::QuoteValue(c.text));
        const QString path = dir.filePath("units.tonestack");
        Put(path, QByteArray::fromStdString(file));
        const Written before = Written::Now();
        const std::optional<QString> refusal = CircuitFiles::OpenFrom(*FSchema, path);
        if (!c.bare) {
            // value_or gives a text that cannot match, so an accepted file fails the comparison
            // instead of reading an empty optional.
            EXPECT_EQ(refusal.value_or("(taken)").toStdString(), message.arg(text).toStdString());
            EXPECT_EQ(Written::Now(), before);
        } else {
            EXPECT_FALSE(refusal) << refusal->toStdString();
            EXPECT_EQ(held(c.field), bare);
        }
    }
}

// A file written before the source, the load and the laws had keys opens
// on an ideal source, no load and the laws of old, whatever the schematic
// had; a file of the command line's "none" shows it, and "Tracé" takes it.
TEST_F(CircuitFiles_, AFileWithoutTheStageAndTheLawsOpensOnTheirDefaults) {
    // The stage and the mid law are first moved off their defaults, so the file's missing keys
    // must reset them rather than leave the schematic's values.
    Type(FSchema->EditRSource, "10k");
    Type(FSchema->EditRCharge, "100k");
    QTest::mouseClick(FSchema->BtTracC, Qt::LeftButton);
    FSchema->ComboLoiM->setCurrentIndex(0);
    emit FSchema->ComboLoiM->activated(0);
    ASSERT_EQ(Model::Circuit().sourceR, 10000);
    ASSERT_EQ(Model::Circuit().midTaper, Controls::Taper::lin);

    std::string older = CircuitFile::Write(CircuitFile::Defaults());
    // Each erase removes a whole line with its newline: from the character after the newline found
    // before the key, through the line's own newline.
    for (const char* key : {"source-r=", "load-r=", "load-c=", "treble-taper=", "bass-taper=", "mid-taper="}) {
        const std::size_t at = older.find(std::string("\n") + key);
        ASSERT_NE(at, std::string::npos) << key;
        older.erase(at + 1, older.find('\n', at + 1) - at);
    }
    const std::string c3 = "\nC3=100n\n";
    // C3 is changed so that the file also carries one real value, which must be read.
    older.replace(older.find(c3), c3.size(), "\nC3=22n\n");
    const QString path = dir.filePath("ancien.tonestack");
    Put(path, QByteArray::fromStdString(older));
    const std::optional<QString> refusal = CircuitFiles::OpenFrom(*FSchema, path);
    ASSERT_FALSE(refusal) << refusal->toStdString();
    // A default Circuit with only C3 changed: the source, the load and the laws are at their
    // defaults.
    UserCircuit::Circuit expected;
    expected.C3 = 22e-9L;
    EXPECT_EQ(Model::Circuit(), expected);
    EXPECT_EQ(FSchema->EditC3->text(), "22n");
    EXPECT_EQ(FSchema->EditRSource->text(), "0");
    // With no load-r key the box shows "none", the command line's word for no load.
    EXPECT_EQ(FSchema->EditRCharge->text(), "none");
    EXPECT_EQ(FSchema->EditCCharge->text(), "0");
    // The mid combo's index equals the log10 taper's value, and the caption below it reads LOG.
    EXPECT_EQ(FSchema->ComboLoiM->currentIndex(), static_cast<int>(Controls::Taper::log10));
    EXPECT_EQ(FSchema->Label5->text(), "LOG");
    EXPECT_FALSE(Network::Now().Loaded());
    // The command line's word for no load is one the box takes.
    QTest::mouseClick(FSchema->BtTracC, Qt::LeftButton);
    EXPECT_EQ(Model::Circuit(), expected);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(" | ").toStdString();
    // And saved again, the file holds every key.
    ASSERT_FALSE(CircuitFiles::SaveTo(*FSchema, path));
    const QByteArray again = Contents(path);
    EXPECT_TRUE(again.contains("\nload-r=none\n")) << again.toStdString();
    EXPECT_TRUE(again.contains("\nmid-taper=log10\n")) << again.toStdString();
}

// A file written by hand with only what differs: the rest, a box typed
// before the opening included, is a fresh program's.
TEST_F(CircuitFiles_, AHandWrittenFileGivesOnlyWhatDiffers) {
    // Boxes typed and taken before the opening; the file gives neither, so both must return to a
    // fresh program's values.
    Type(FSchema->EditR21, "47k");
    Type(FSchema->EditC4, "22n");
    QTest::mouseClick(FSchema->BtTracC, Qt::LeftButton);
    const QString path = dir.filePath("court.tonestack");
    // A hand-written file with one section and two keys; the comma in "0,047u" is read as the
    // decimal separator.
    Put(path, "[circuit]\nR6=220k\nC3=0,047u\n");
    const std::optional<QString> refusal = CircuitFiles::OpenFrom(*FSchema, path);
    ASSERT_FALSE(refusal) << refusal->toStdString();
    UserCircuit::Circuit expected;
    expected.R6 = 220e3L;
    expected.C3 = 0.047e-6L;
    EXPECT_EQ(Model::Circuit(), expected);
    // The values a fresh program has, in the file's notation.
    EXPECT_EQ(FSchema->EditR1->text(), "220k");
    // The box shows the file's notation with the system's separator, not the comma written in the
    // file.
    EXPECT_EQ(FSchema->EditC3->text(), "0" + QLocale::system().decimalPoint() + "047u");
    EXPECT_EQ(FSchema->EditR21->text(), "100k");
    EXPECT_EQ(FSchema->EditC4->text(), "47n");
    // No range keys in the file, so the range is a fresh program's: 10 to 40000 Hz.
    EXPECT_EQ(Model::p1, 10);
    EXPECT_EQ(Model::p2, 40000);
}

// An opened circuit shows its whole curve: both plots as "Ajuster les
// échelles" fits them, whether the file is opened from the menu or given at start.
TEST_F(CircuitFiles_, AnOpenedCircuitIsFittedAsTheFitCommandFitsIt) {
    // The file's bass is 0 and its treble 10, away from the defaults.
    CircuitFile::Texts t = CircuitFile::Defaults();
    t.text[CircuitFile::Bass] = "0";
    t.text[CircuitFile::Treble] = "10";
    const QString path = dir.filePath("ajuste.tonestack");
    Put(path, QByteArray::fromStdString(CircuitFile::Write(t)));
    // Records both views and runs the fit command; if the opened circuit was already fitted, the
    // fit changes neither view.
    const auto expectFitted = [&](const char* how) {
        SCOPED_TRACE(how);
        const Model::View mag = Model::MagnitudeView(), ph = Model::PhaseView();
        FL_module->FitToCurves();
        EXPECT_EQ(Model::MagnitudeView(), mag);
        EXPECT_EQ(Model::PhaseView(), ph);
    };
    const std::optional<QString> refusal = CircuitFiles::OpenFrom(*FSchema, path);
    ASSERT_FALSE(refusal) << refusal->toStdString();
    expectFitted("Ouvrir un circuit");

    // The same file is then given as the argument of a new program, and the check is repeated once
    // the magnitude window is shown.
    const QByteArray arg = QFile::encodeName(path);
    const char* argv[] = {"tonestack", arg.constData()};
    Start(true);
    program->ShowFirst(2, argv);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FL_module));
    QApplication::processEvents();
    expectFitted("at start");
}

// A box the schematic refuses stops the save before anything is written. A write that fails must
// leave the old file as it was.
TEST_F(CircuitFiles_, ABoxTheSchematicRefusesIsNotSavedAndAFailedWriteKeepsTheOldFile) {
    expectMessages = true;
    const QString path = dir.filePath("ancien.tonestack");
    Put(path, "ancien");
    Type(FSchema->EditC3, "22 n");
    // SaveTo returns the refusal of "22 n", so the file still holds its old text.
    ASSERT_TRUE(CircuitFiles::SaveTo(*FSchema, path));
    EXPECT_EQ(Contents(path), "ancien");
    Type(FSchema->EditC3, "22n");
    // The message starts with the 31 characters "Impossible d'écrire le fichier ", then the path;
    // comparing 33 characters covers that prefix and the path's first 2.
    EXPECT_EQ(CircuitFiles::SaveTo(*FSchema, dir.filePath("absent/x.tonestack"))->left(33),
              QString::fromUtf8("Impossible d'écrire le fichier ") + dir.path().left(2));
    // With the folder present and the box taken, the save succeeds over the old file, which then
    // holds the new C3 line.
    EXPECT_FALSE(CircuitFiles::SaveTo(*FSchema, path));
    EXPECT_TRUE(Contents(path).contains("\nC3=22n\n"));
}

// The magnitude window's menu bar keeps its eleven titles in order. "Sauvegarder" holds eight
// items, the circuit items after a separator. All titles fit the 800-pixel bar.
TEST_F(CircuitFiles_, TheMagnitudeMenusKeepTheirPlacesAndFitTheWindow) {
    const QList<QAction*> bar = FL_module->menuBar()->actions();
    QStringList titles;
    for (QAction* a : bar) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"Montrer &Phase", "&Origine dB", "&Echelle dB", QString::fromUtf8("Plage de &fréquences"),
                                   "&Afficher les valeurs", QString::fromUtf8("&Légende"), "&Impression",
                                   "&Sauvegarder", "Couleurs", "SCHEMA", "&Quitter"}));
    const QList<QAction*> save = FL_module->Sauvegarder1->actions();
    ASSERT_EQ(save.size(), 8);
    EXPECT_EQ(save[0], FL_module->Fusionnermagnitudeetphase1);
    EXPECT_EQ(save[4], FL_module->Exporterlecircuit1);
    EXPECT_TRUE(save[5]->isSeparator());
    EXPECT_EQ(save[6]->text(), QString::fromUtf8("Ouvrir un circuit…"));
    EXPECT_EQ(save[7]->text(), QString::fromUtf8("Enregistrer le circuit…"));
    // Every item of the bar on it, and no overflow arrow.
    QMenuBar* mb = FL_module->menuBar();
    ASSERT_EQ(mb->width(), 800);
    for (QAction* a : bar) EXPECT_LE(mb->actionGeometry(a).right(), mb->width()) << a->text().toStdString();
    // QMenuBar shows an extension button when titles overflow; none may be visible.
    for (QToolButton* b : mb->findChildren<QToolButton*>()) EXPECT_FALSE(b->isVisible());
}

// The file's values must reach every window at start. Mid "3" is a setting in tenths, so midPc is
// 30. The mid bar reads 100 - 30 = 70, and the range bounds appear in the first window's boxes.
TEST_F(CircuitFileAtStart, TheProgramStartsOnTheFilesCircuitAndRange) {
    QTemporaryDir dir;
    CircuitFile::Texts t = CircuitFile::Defaults();
    t.text[CircuitFile::R6] = "47k";
    t.text[CircuitFile::Mid] = "3";
    t.text[CircuitFile::From] = "100";
    t.text[CircuitFile::To] = "10000";
    const QString path = dir.filePath("depart.tonestack");
    Put(path, QByteArray::fromStdString(CircuitFile::Write(t)));
    const QByteArray arg = QFile::encodeName(path);
    const char* argv[] = {"tonestack", arg.constData()};

    Start(true);
    program->ShowFirst(2, argv);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(FL_module));
    EXPECT_TRUE(FC_trans->isVisible());
    EXPECT_EQ(Model::Circuit().R6, 47000);
    EXPECT_EQ(Model::Circuit().midPc, 30);
    EXPECT_EQ(Model::p1, 100);
    EXPECT_EQ(Model::p2, 10000);
    EXPECT_EQ(FC_trans->Edit1->text(), "100");
    EXPECT_EQ(FC_trans->Edit2->text(), "10000");
    EXPECT_EQ(FSchema->EditR1->text(), "47k");
    EXPECT_EQ(FSchema->ScrollBarM->value(), 70);

    // A file refused: a message, and the program as it starts without one.
    Put(path, "pas un circuit");
    // A new program, started with the same arguments.
    Start(true);
    Messages messages;
    program->ShowFirst(2, argv);
    // One message only; then the program is as without a file, with no range set.
    EXPECT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(FC_trans->isVisible());
    EXPECT_FALSE(FL_module->isVisible());
    EXPECT_FALSE(Model::RangeSet());
    Stop();
}

} // namespace
