#include "Application.h"

#include "AppCursor.h"
#include "CircuitFiles.h"
#include "Description.h"
#include "Export.h"
#include "CurveStore.h"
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
#include "WindowImage.h"

#include <QAction>
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Application {

namespace {

void ConnectForms() {
    // The plot windows know nothing of the windows above them: what their
    // commands do to the schematic and the range window is decided here.
    auto showSchema = [] { Navigation::ShowSchema(FSchema, FL_module); };
    QObject::connect(FL_module, &TFL_module::schemaRequested, FSchema, showSchema);
    QObject::connect(FL_phase, &TFL_phase::schemaRequested, FSchema, showSchema);
    QObject::connect(FL_module, &TFL_module::quitting, FL_phase, &TFL_phase::CloseForGood);
    QObject::connect(FL_module, &TFL_module::quitting, FSchema, &QWidget::close);
    QObject::connect(FL_module, &TFL_module::closed, FC_trans, &QWidget::close);

    // The title block's editor and the pictures are the output's; the plot only shows them.
    QObject::connect(FL_module, &TFL_module::titleBlockAsked, FLegend, [] {
        Plot::SetAppCursor(Qt::ArrowCursor);
        FLegend->show();
    });
    QObject::connect(FL_module, &TFL_module::titleBlockEditAsked, FLegend, [] {
        FLegend->show();
        FLegend->raise();
        FLegend->activateWindow();
    });
    QObject::connect(FL_module, &TFL_module::pictureAsked, FL_module, &UnLegend::ChargerImage);

    // Printing, the merge and the exports belong to the output.
    QObject::connect(FL_module, &TFL_module::printerSetupAsked, FL_module, [] {
        Plot::SetAppCursor(Qt::ArrowCursor);
        Printing::ConfigureRunPrinter(FL_module);
    });
    QObject::connect(FL_module, &TFL_module::printAsked, FL_module,
                     [] { Printing::PrintOnRunPrinter(FL_module->Canvas(), *FL_module); });
    QObject::connect(FL_module, &TFL_module::mergeAsked, FL_mag_phase, &TFL_mag_phase::Fusionner);
    QObject::connect(FL_module, &TFL_module::imageExportAsked, FL_module,
                     [] { Export::ExporterImage(*FL_module, FL_module); });
    QObject::connect(FL_module, &TFL_module::valuesExportAsked, FL_module, [] { Export::ExporterValeurs(FL_module); });
    QObject::connect(FL_module, &TFL_module::circuitExportAsked, FL_module, [] { Export::ExporterCircuit(FL_module); });

    // Circuit files, from the schematic and from the magnitude plot alike.
    QObject::connect(FL_module, &TFL_module::circuitOpenAsked, FL_module, [] { CircuitFiles::Ouvrir(FL_module); });
    QObject::connect(FL_module, &TFL_module::referenceOpenAsked, FL_module, [] { CircuitFiles::Comparer(FL_module); });
    QObject::connect(FL_module, &TFL_module::circuitSaveAsked, FL_module, [] { CircuitFiles::Enregistrer(FL_module); });
    QObject::connect(FSchema, &TFSchema::circuitOpenAsked, FSchema, [] { CircuitFiles::Ouvrir(FSchema); });
    QObject::connect(FSchema, &TFSchema::circuitSaveAsked, FSchema, [] { CircuitFiles::Enregistrer(FSchema); });
}

} // namespace

void CreateForms(bool readDescription) {
    Model::Reset();
    new TFC_trans;
    new TFL_module;
    // The description is read once, and only when the program was given an
    // argument; the magnitude caption then shows the separator even without one.
    Description::ReadTitre(QCoreApplication::applicationDirPath(), readDescription);
    if (readDescription) {
        FL_module->setWindowTitle(FL_module->windowTitle() + " --- " +
                                  Description::ForCaption(Description::Titre));
    }
    new TFL_phase;
    Plot::ConnectModel();
    if (!Description::Titre.isEmpty())
        FL_phase->setWindowTitle(FL_phase->windowTitle() + " --- " + Description::ForCaption(Description::Titre));
    new TFAgdB;
    new TFAgArg;
    new TFmode;
    new TFSelFreq;
    new TFL_mag_phase;
    new TFLegend;
    new TFSchema;
    ConnectForms();
}

// Each window forgets itself as it goes.
template <class T>
static void Destroy(T* w) {
    delete w;
}

void DestroyForms() {
    Destroy(FSchema);
    Destroy(FLegend);
    Destroy(FL_mag_phase);
    Destroy(FSelFreq);
    Destroy(Fmode);
    Destroy(FAgArg);
    Destroy(FAgdB);
    Destroy(FL_phase);
    Destroy(FL_module);
    Destroy(FC_trans);
}

void ShowFirst(int argc, const char* const* argv) {
    FC_trans->show();
    if (argc < 2 || !CircuitFiles::IsCircuitFile(QString::fromLocal8Bit(argv[1]))) return;
    // A circuit file refused leaves the program as it starts without one.
    if (const auto refusal = CircuitFiles::StartWith(QString::fromLocal8Bit(argv[1]))) {
        TypedText::ShowError(*refusal);
        return;
    }
    FL_module->show();
    FL_module->raise();
    FL_module->activateWindow();
}

void Terminate() {
    if (FL_phase) FL_phase->fermer = true;
    QApplication::quit();
}

void ShowError(const QString& message) { TypedText::ShowError(message); }

std::optional<std::string> CommandLineAnswer(int argc, const char* const* argv) {
    if (argc < 2) return std::nullopt;
    const std::string first = argv[1];
    if (first == "--version") return std::string("tonestack ") + TONESTACK_VERSION + "\n";
    if (first != "--help" && first != "-h") return std::nullopt;
    return "Usage : tonestack [--help | --version | ARGUMENT]\n"
           "Courbes de gain et de phase d'un correcteur de tonalité, sous les commandes de son schéma.\n\n"
           "  sans argument   ouvre la fenêtre des bornes, puis les courbes et le schéma\n"
           "  ARGUMENT        tout autre argument : lit aussi la description de Titre.ini, à côté\n"
           "                  du programme, et l'ajoute aux titres des courbes\n"
           "  FICHIER.tonestack  de plus, ouvre ce circuit : ses courbes sur sa plage de fréquences\n"
           "  -h, --help      affiche cette aide\n"
           "  --version       affiche la version\n\n"
           "Les mêmes calculs en ligne de commande : tonestack-cli --help.\n";
}

void LoadFrenchTranslations() {
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_fr", "qt_fr"}) {
        auto* t = new QTranslator(qApp);
        if (t->load(name, dir))
            QApplication::installTranslator(t);
        else
            delete t;
    }
}

} // namespace Application
