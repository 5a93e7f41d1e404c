// A step of the bass pot as the user makes it, on the real windows under
// offscreen Qt: the magnitude plot shown at a given client width, the
// schematic open, the bass scroll bar moved by one step (alternately down and
// back up). Timed from the step until the magnitude canvas has been painted
// and copied to its window and the scroll bar and the step box have redrawn.
// The floor of bench_circuit runs here too, so that the two compare within one
// run. BM_FamilyPotStepRedraw does the same with the middle pot's family
// shown, BM_PotStepRedrawBoth with the phase window shown beside the
// magnitude window, both of which must have painted.
#include "Application.h"
#include "DirectFloor.h"
#include "Family.h"
#include "PlotWindow.h"
#include "TFC_trans.h"
#include "TFL_module.h"
#include "TFL_phase.h"
#include "TFSchema.h"

#include "PaintCount.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTest>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// With a family, the middle pot's eleven curves are drawn at every step.
void PotStep(benchmark::State& state, bool family, bool phase = false) {
    const int width = static_cast<int>(state.range(0));
    const Application::Program program;
    TFC_trans* const FC_trans = program.Range();
    TFL_module* const FL_module = program.Magnitude();
    TFL_phase* const FL_phase = program.Phase();
    TFSchema* const FSchema = program.Schema();
    FC_trans->show();
    if (!QTest::qWaitForWindowExposed(FC_trans)) return state.SkipWithError("range window not shown");
    FC_trans->BTbornesClick(); // 10..40000 Hz, default circuit
    if (!QTest::qWaitForWindowExposed(FL_module)) return state.SkipWithError("magnitude window not shown");
    FL_module->SetClientSize(width, 488);
    FL_module->SCHEMA1Click();
    if (!QTest::qWaitForWindowExposed(FSchema)) return state.SkipWithError("schematic not shown");
    if (family) FL_module->ShowFamily(Family::Pot::mid);
    if (phase) {
        FL_phase->show();
        if (!QTest::qWaitForWindowExposed(FL_phase)) return state.SkipWithError("phase window not shown");
    }
    QApplication::processEvents();
    if (family && !Model::multic) return state.SkipWithError("no family shown");

    PaintCount canvas, phaseCanvas;
    FL_module->Canvas()->installEventFilter(&canvas);
    FL_phase->Canvas()->installEventFilter(&phaseCanvas);
    QScrollBar* bar = FSchema->ScrollBarB;
    const int top = bar->value();
    bool down = true;
    for (auto _ : state) {
        const int before = canvas.paints, phaseBefore = phaseCanvas.paints;
        bar->setValue(down ? top + bar->singleStep() : top);
        down = !down;
        // The plots are drawn once the step's events are handled, and copied
        // to their windows on the next pass.
        const auto painted = [&] { return canvas.paints > before && (!phase || phaseCanvas.paints > phaseBefore); };
        for (int pass = 0; pass < 4 && !painted(); ++pass) QApplication::processEvents();
        if (!painted()) {
            state.SkipWithError("a plot's canvas was not painted");
            break;
        }
    }
    if (phase && FL_phase->maxX != width) state.SkipWithError("the phase plot is not as wide as the magnitude plot");
    FL_phase->Canvas()->removeEventFilter(&phaseCanvas);
    if (FL_module->maxX != width) state.SkipWithError("the magnitude plot is not as wide as asked");
    state.counters["columns"] = FL_module->maxX + 1;
    state.counters["curves"] = Model::multic ? Family::Curves : 1;
    FL_module->Canvas()->removeEventFilter(&canvas);
}
void BM_PotStepRedraw(benchmark::State& state) { PotStep(state, false); }
void BM_FamilyPotStepRedraw(benchmark::State& state) { PotStep(state, true); }
void BM_PotStepRedrawBoth(benchmark::State& state) { PotStep(state, false, true); }

BENCHMARK(BM_PotStepRedraw)->Arg(800)->Arg(1440)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PotStepRedrawBoth)->Arg(1440)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FamilyPotStepRedraw)->Arg(1440)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt and the benchmark library each take their own options out of argv.
    std::vector<char*> qtArgs(argv, argv + argc);
    qtArgs.push_back(nullptr);
    int qtArgc = argc;
    QApplication app(qtArgc, qtArgs.data());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
