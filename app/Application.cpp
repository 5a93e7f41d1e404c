/*
 * Builds the program's windows, wires them to one another and to the file, print and export
 * helpers, and settles the windows' language and the command-line answers before any window
 * exists. The constructor resets the model, creates the windows in dependency order and calls
 * Connect once. Connect routes each window's request signals to the helper or window that answers
 * them, and keeps the plot and schematic titles in step with the History's file and unsaved state.
 * The language lives in two file-scope variables: the installed translators and the language
 * spoken. TakeLanguage strips --lang from the arguments and UseLanguage installs translators, so
 * both belong before the windows are built.
 */
#include "Application.h"

#include "AppCursor.h"
#include "CircuitFiles.h"
#include "Description.h"
#include "Export.h"
#include "History.h"
#include "Model.h"
#include "Sweep.h"
#include "TFAgArg.h"
#include "TFAgdB.h"
#include "TFC_trans.h"
#include "TFL_mag_phase.h"
#include "TFL_module.h"
#include "TFL_phase.h"
#include "TFLegend.h"
#include "TFSchema.h"
#include "TFSelFreq.h"
#include "TFmode.h"
#include "TypedText.h"
#include "Navigation.h"
#include "Printing.h"
#include "PlotWindows.h"
#include "WindowImage.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QTranslator>

#include <algorithm>
#include <utility>
#include <vector>

namespace Application {

namespace {

// Shows the window, puts it above its siblings and gives it focus, so a window already open behind
// others comes forward too.
void ShowInFront(QWidget* w) {
    w->show();
    w->raise();
    w->activateWindow();
}

// The remembered choices, in the user's settings, not beside the program.
const char* const kLanguageKey = "language";
// Each call opens the settings store named "tonestack" for both organization and application, and
// reads the key as text. A key never written gives an empty string, which UseLanguage takes as
// French.
QString Remembered(const char* key) { return QSettings("tonestack", "tonestack").value(key).toString(); }

// The translators the windows' language installed, taken out when it changes.
std::vector<QTranslator*> installed;
// The language the last UseLanguage gave the windows, and French until one runs. Only UseLanguage
// changes it, so remembering another language for the next start leaves it as it is.
QString spoken = "fr";

// Loads one translation file. On failure the translator is deleted at once and nothing is
// recorded. A loaded one is installed and kept in installed, so that the next UseLanguage can
// remove and delete it. Returns whether it loaded.
bool Install(const QString& name, const QString& dir) {
    auto* t = new QTranslator(qApp);
    if (!t->load(name, dir)) {
        delete t;
        return false;
    }
    QApplication::installTranslator(t);
    installed.push_back(t);
    return true;
}

} // namespace

// The order matters: the model is reset before any window reads it, and the description is read
// before the plot titles take it. The merged view needs the magnitude and phase plots, the history
// needs the schematic, and Connect runs last because it uses them all.
Program::Program(bool readDescription) {
    Model::Reset();
    range = new TFC_trans;
    // The description is read once, and only when the program was given an
    // argument; the magnitude caption then shows the separator even without one.
    Description::ReadTitre(QCoreApplication::applicationDirPath(), readDescription);
    plots = new Plot::Windows;
    // With an argument, the magnitude title always gains the separator and whatever ForCaption
    // gives, even for an empty Titre. The phase title gains them only when Titre is not empty. So
    // with an argument and no description, only the magnitude title changes.
    if (readDescription) {
        Magnitude()->setWindowTitle(Magnitude()->windowTitle() + " --- " +
                                    Description::ForCaption(Description::Titre));
    }
    if (!Description::Titre.isEmpty())
        Phase()->setWindowTitle(Phase()->windowTitle() + " --- " + Description::ForCaption(Description::Titre));
    merged = new TFL_mag_phase(*Magnitude(), *Phase());
    titleBlock = new TFLegend;
    schema = new TFSchema;
    history = new History(*schema);
    Connect();
}

// Deletion runs in the reverse order of creation: the history holds a reference to the schematic,
// and the merged view was built on the two plots. plots is set to null before the plot windows are
// deleted, so Terminate, which tests it, no longer touches the phase window.
Program::~Program() {
    delete history;
    delete schema;
    delete titleBlock;
    delete merged;
    delete std::exchange(plots, nullptr);
    delete range;
}

// These forward to the Plot::Windows members and need plots to be non-null, that is, a live
// Program whose destructor has not begun.
TFL_module* Program::Magnitude() const { return plots->magnitude; }
TFL_phase* Program::Phase() const { return plots->phase; }
TFAgdB* Program::GainScale() const { return plots->gainScale; }
TFAgArg* Program::PhaseScale() const { return plots->phaseScale; }
TFmode* Program::PhaseUnit() const { return plots->phaseUnit; }
TFSelFreq* Program::RangeDialog() const { return plots->rangeDialog; }

// Called once, from the constructor. Each connection names a context object, so its lambda stops
// being called once that object is deleted.
void Program::Connect() {
    TFL_module* const magnitude = Magnitude();
    TFL_phase* const phase = Phase();

    // The range confirmed: the schematic shows the circuit that is plotted,
    // back to its start too, and the magnitude plot comes up.
    QObject::connect(range, &TFC_trans::confirming, schema, &TFSchema::ResetControls);
    QObject::connect(range, &TFC_trans::confirmed, magnitude, [magnitude] { ShowInFront(magnitude); });
    // The quit goes through only when the history agrees: there is no unsaved change, or the user
    // saved or discarded it. Otherwise the range window is shown again, so a cancelled quit leaves
    // it on screen.
    QObject::connect(range, &TFC_trans::quitAsked, range, [this] {
        if (history->MayQuit(range)) return Terminate();
        range->show();
    });

    // The plot windows know nothing of the windows above them: what their
    // commands do to the schematic and the range window is decided here.
    auto showSchema = [this] { Navigation::ShowSchema(schema, Magnitude()); };
    QObject::connect(magnitude, &TFL_module::schemaRequested, schema, showSchema);
    QObject::connect(phase, &TFL_phase::schemaRequested, schema, showSchema);
    // Quitting from the magnitude window closes the phase plot for good and closes the schematic.
    // Once the magnitude window is closed, the range window closes too.
    QObject::connect(magnitude, &TFL_module::quitting, phase, &TFL_phase::CloseForGood);
    QObject::connect(magnitude, &TFL_module::quitting, schema, &QWidget::close);
    QObject::connect(magnitude, &TFL_module::closed, range, &QWidget::close);

    // The title block's editor and the pictures are the output's; the plot only shows them.
    QObject::connect(magnitude, &TFL_module::titleBlockAsked, titleBlock, [this] {
        // The arrow cursor is set before the editor shows, whatever cursor the plot had in force.
        Plot::SetAppCursor(Qt::ArrowCursor);
        titleBlock->show();
    });
    QObject::connect(magnitude, &TFL_module::titleBlockEditAsked, titleBlock, [this] { ShowInFront(titleBlock); });
    QObject::connect(titleBlock, &TFLegend::confirmed, magnitude, &TFL_module::ShowTitleBlock);
    QObject::connect(magnitude, &TFL_module::pictureAsked, magnitude,
                     [magnitude](Plot::PictureControl* picture) { UnLegend::ChargerImage(magnitude, picture); });

    // Printing, the merge and the exports belong to the output.
    QObject::connect(magnitude, &TFL_module::printerSetupAsked, magnitude, [magnitude] {
        Plot::SetAppCursor(Qt::ArrowCursor);
        Printing::ConfigureRunPrinter(magnitude);
    });
    QObject::connect(magnitude, &TFL_module::printAsked, magnitude,
                     [magnitude] { Printing::PrintOnRunPrinter(magnitude->Canvas(), *magnitude); });
    QObject::connect(magnitude, &TFL_module::mergeAsked, merged, &TFL_mag_phase::Fusionner);
    QObject::connect(merged, &TFL_mag_phase::magnitudeRequested, magnitude, [magnitude] { ShowInFront(magnitude); });
    QObject::connect(magnitude, &TFL_module::imageExportAsked, magnitude,
                     [magnitude] { Export::ExporterImage(*magnitude, magnitude); });
    QObject::connect(magnitude, &TFL_module::valuesExportAsked, magnitude,
                     [magnitude] { Export::ExporterValeurs(magnitude); });
    QObject::connect(magnitude, &TFL_module::circuitExportAsked, magnitude,
                     [magnitude] { Export::ExporterCircuit(magnitude); });

    // Circuit files, from the schematic and from the magnitude plot alike.
    QObject::connect(magnitude, &TFL_module::circuitOpenAsked, magnitude, [this, magnitude] {
        // Ouvrir gives an empty path when the dialog is cancelled or the file is refused. Only a
        // file that was taken becomes the history's file, its state then marked clean.
        if (const QString path = CircuitFiles::Ouvrir(*schema, magnitude); !path.isEmpty()) history->Opened(path);
    });
    // A reference file changes neither the history's file nor its clean state.
    QObject::connect(magnitude, &TFL_module::referenceOpenAsked, magnitude,
                     [this, magnitude] { CircuitFiles::Comparer(*schema, magnitude); });
    QObject::connect(magnitude, &TFL_module::circuitSaveAsked, magnitude, [this, magnitude] {
        if (const QString path = CircuitFiles::Enregistrer(*schema, magnitude); !path.isEmpty()) history->Saved(path);
    });
    QObject::connect(schema, &TFSchema::circuitOpenAsked, schema, [this] {
        if (const QString path = CircuitFiles::Ouvrir(*schema, schema); !path.isEmpty()) history->Opened(path);
    });
    QObject::connect(schema, &TFSchema::circuitSaveAsked, schema, [this] {
        if (const QString path = CircuitFiles::Enregistrer(*schema, schema); !path.isEmpty()) history->Saved(path);
    });

    // Undo and redo in the plots and the schematic; their titles name the
    // circuit's file, once there is one, and mark its unsaved changes.
    QWidget* const titled[] = {magnitude, phase, schema};
    for (QWidget* w : titled) history->Attach(w);
    // The bare titles are taken here, after the constructor added any description, and each file
    // change rebuilds from them, so names never pile up. Bare "X" with file "/d/a.tonestack" gives
    // "X - a.tonestack[*]", where [*] is Qt's place for the modified mark. The pointer array and
    // the list are captured by copy.
    const QStringList bare = {magnitude->windowTitle(), phase->windowTitle(), schema->windowTitle()};
    QObject::connect(history, &History::fileChanged, magnitude, [titled, bare](const QString& path) {
        for (int i = 0; i < 3; ++i) titled[i]->setWindowTitle(bare[i] + " - " + QFileInfo(path).fileName() + "[*]");
    });
    QObject::connect(history, &History::modifiedChanged, magnitude, [this, titled](bool modified) {
        // Before any file, the titles carry no [*] placeholder, so the mark is not set on them.
        if (history->File().isEmpty()) return;
        for (QWidget* w : titled) w->setWindowModified(modified);
    });
    // Whatever ends the program asks first about the circuit's unsaved changes.
    magnitude->mayQuit = [this, magnitude] { return history->MayQuit(magnitude); };

    // The windows are made once, in one language: the other one is for the next start.
    QAction* language = magnitude->Couleurs1->addAction(QCoreApplication::translate("Application", "Langue : English"));
    QObject::connect(language, &QAction::triggered, magnitude, [magnitude] {
        // The toggle goes from the language spoken now: windows in French store "en", and windows
        // in English store "fr". The windows keep their language until the next start.
        const bool english = Language() != "en";
        RememberLanguage(english ? "en" : "fr");
        QMessageBox::information(
            magnitude, QCoreApplication::translate("Application", "Langue"),
            english ? QCoreApplication::translate("Application", "Les fenêtres seront en anglais au prochain démarrage.")
                    : QCoreApplication::translate("Application", "Les fenêtres seront en français au prochain démarrage."));
    });
}

// The range window always shows first. Only the first argument can be a circuit file; any other
// first argument, or none, ends here with only the range window shown.
void Program::ShowFirst(int argc, const char* const* argv) {
    range->show();
    if (argc < 2 || !CircuitFiles::IsCircuitFile(QString::fromLocal8Bit(argv[1]))) return;
    // A circuit file refused leaves the program as it starts without one.
    if (const auto refusal = CircuitFiles::StartWith(*schema, QString::fromLocal8Bit(argv[1]))) {
        TypedText::ShowError(*refusal);
        return;
    }
    // The file becomes the history's clean file only after it was applied. Then the range window
    // shows the bounds the model now holds, and the magnitude plot comes in front of it.
    history->Opened(QString::fromLocal8Bit(argv[1]));
    range->ShowConfirmed(Model::p1, Model::p2);
    ShowInFront(Magnitude());
}

void Program::Terminate() {
    // The phase window's fermer flag is set only while the plot windows exist. quit then ends the
    // event loop, and control returns to whoever runs it.
    if (plots) Phase()->fermer = true;
    QApplication::quit();
}

void ShowError(const QString& message) { TypedText::ShowError(message); }

// Only the first argument is looked at. --version gives the name, the build's TONESTACK_VERSION
// and a newline; --help or -h gives the French usage. Anything else gives nothing, so the windows
// open.
std::optional<std::string> CommandLineAnswer(int argc, const char* const* argv) {
    if (argc < 2) return std::nullopt;
    const std::string first = argv[1];
    if (first == "--version") return std::string("tonestack ") + TONESTACK_VERSION + "\n";
    if (first != "--help" && first != "-h") return std::nullopt;
    return "Usage : tonestack [--help | --version | [--lang LANGUE] ARGUMENT]\n"
           "Courbes de gain et de phase d'un correcteur de tonalité, sous les commandes de son schéma.\n\n"
           "  sans argument   ouvre la fenêtre des bornes, puis les courbes et le schéma\n"
           "  ARGUMENT        tout autre argument : lit aussi la description de Titre.ini, à côté\n"
           "                  du programme, et l'ajoute aux titres des courbes\n"
           "  FICHIER.tonestack  de plus, ouvre ce circuit : ses courbes sur sa plage de fréquences\n"
           "  -h, --help      affiche cette aide\n"
           "  --version       affiche la version\n"
           "  --lang LANGUE   fr ou en : la langue des fenêtres (par défaut celle choisie dans le menu\n"
           "                  Couleurs, sinon le français)\n\n"
           "Les mêmes calculs en ligne de commande : tonestack-cli --help.\n";
}

void LoadFrenchTranslations() {
    // Both Qt catalogues are tried in Qt's translations folder. One that is missing is skipped by
    // Install without a message.
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_fr", "qt_fr"}) Install(name, dir);
}

// Accepts "--lang VALUE" and "--lang=VALUE" anywhere after the program name. Each accepted one
// overwrites language, so the last wins. The first bad one stops the scan with its error: a --lang
// with nothing after it, or a value other than fr or en, an empty "--lang=" included. Any earlier
// ones are already removed from argv by then.
LanguageArgument TakeLanguage(int& argc, char** argv) {
    LanguageArgument asked;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        int taken = 1;
        std::string value;
        if (arg == "--lang") {
            if (i + 1 >= argc) {
                asked.error = "tonestack : --lang attend une langue, fr ou en";
                return asked;
            }
            value = argv[i + 1];
            taken = 2;
        } else if (arg.rfind("--lang=", 0) == 0) {
            value = arg.substr(7);
        } else {
            continue;
        }
        if (value != "fr" && value != "en") {
            asked.error = "tonestack : langue inconnue « " + value + " » pour --lang (fr ou en)";
            return asked;
        }
        asked.language = value;
        // argv[argc] is the null that ends the list: it moves down too.
        std::copy(argv + i + taken, argv + argc + 1, argv + i);
        // Example: {prog, --lang, en, a.tonestack} with argc 4. At i 1, two are taken, argv
        // becomes {prog, a.tonestack, null} and argc 2. i goes back to 0, so the loop next looks
        // at the argument now in slot 1.
        argc -= taken;
        --i;
    }
    return asked;
}

// Every translator from a previous call is removed and deleted first. An empty argument falls back
// on the remembered choice. Only "en" with its file loaded from the resources gives English.
// Anything else (fr, nothing remembered, a failed load) gives French with Qt's own French texts,
// and the program's texts need no file for French.
void UseLanguage(const QString& language) {
    for (QTranslator* t : installed) {
        QApplication::removeTranslator(t);
        delete t;
    }
    installed.clear();
    const QString chosen = language.isEmpty() ? Remembered(kLanguageKey) : language;
    // No English file is a broken build: the windows stay French rather than mixed.
    if (chosen == "en" && Install("tonestack_en", ":/i18n")) {
        spoken = "en";
        return;
    }
    spoken = "fr";
    LoadFrenchTranslations();
}

// Writes where Remembered reads; spoken, the windows' language, is not changed.
void RememberLanguage(const QString& language) { QSettings("tonestack", "tonestack").setValue(kLanguageKey, language); }

QString Language() { return spoken; }

} // namespace Application
