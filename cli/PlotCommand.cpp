#include "PlotCommand.h"

#include "Network.h"
#include "PlotState.h"
#include "Sweep.h"
#include "TFL_module.h"
#include "TFL_phase.h"
#include "WindowImage.h"

#include <QApplication>
#include <QDir>
#include <QImage>

#include <iostream>

namespace Cli {

namespace {

// The client area as on screen: the canvas with the status bar lying over it,
// the same picture the program copies and prints.
bool Save(Plot::PlotWindow* w, const QString& path) { return Plot::WindowImage(w).save(path, "PNG"); }

} // namespace

PlotWindows::PlotWindows() {
    Network::Reset();
    Sweep::Reset();
    FL_module = new TFL_module;
    FL_phase = new TFL_phase;
}

PlotWindows::~PlotWindows() {
    delete FL_phase;
    FL_phase = nullptr;
    delete FL_module;
    FL_module = nullptr;
}

void DrawAsConfirmed(const PlotOptions& o) {
    // What a confirmation does, with this circuit and range in place of the defaults.
    Sweep::p1 = o.range.from;
    Sweep::p2 = o.range.to;
    Network::SetDefaults();
    Sweep::SetCurveLabels();
    ApplyCircuit(o.circuit);
    if (o.theme == "blanc")
        Plot::theme = Plot::Thimp;
    else if (o.theme == "noir")
        Plot::theme = Plot::Thfla;
    FL_phase->mode = o.radians ? Plot::radian : Plot::degre;

    FL_module->SetClientSize(o.width, o.height);
    FL_module->maxX = FL_module->ClientWidth();
    FL_module->maxY = FL_module->ClientHeight();
    FL_phase->FollowMagnitude();
    FL_module->ArchiveVAL();
    FL_module->FormPaint();
    FL_phase->FormPaint();
}

int RunPlot(const PlotOptions& o, int argc, char** argv) {
    // Pictures need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!QDir().mkpath(QString::fromStdString(o.outDir))) {
        std::cerr << "tonestack-cli plot: --out: '" << Echo(o.outDir) << "' cannot be created\n";
        return 1;
    }
    const PlotWindows windows;
    DrawAsConfirmed(o);

    const QDir dir(QString::fromStdString(o.outDir));
    const QString mag = dir.filePath("magnitude.png");
    const QString ph = dir.filePath("phase.png");
    const bool ok = Save(FL_module, mag) && Save(FL_phase, ph);
    if (!ok) {
        std::cerr << "tonestack-cli plot: --out: cannot write the pictures into '" << Echo(o.outDir) << "'\n";
        return 1;
    }
    std::cout << mag.toStdString() << '\n' << ph.toStdString() << '\n';
    return 0;
}

} // namespace Cli
