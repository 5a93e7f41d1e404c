// Cost of the transmittance: one evaluation by CalcXmit and by the sweeps' fast
// path, the archiving sweep over the widest plot there is, the same
// columns through the long double nodal solve of the tests, and through a plain
// double solve, the floor the sweep is held to (DirectFloor.h); and the same
// columns through CalcXmit and through the general nodal engine.
#include "DirectFloor.h"
#include "DirectSolve.h"
#include "FastXmit.h"
#include "Network.h"
#include "Nodal.h"
#include "Sweep.h"
#include "Tolerance.h"
#include "UnComplex_Log.h"

#include <benchmark/benchmark.h>

#include <array>
#include <complex>

namespace {

using UnComplex_Log::DEUX_PI;

constexpr int Columns = Sweep::LastColumn; // columns 0..1440

void SetUpRange() {
    Network::Reset();
    Network::Load(Network::Defaults());
}

// The default range's axis.
const Sweep::Axis Range = Sweep::AxisOf(10, 40000);

DirectSolve::Circuit CurrentCircuit() {
    using namespace Network;
    return {R1, R5, R6, C2, C3, C4, Ra1, Ra2};
}

// Angular frequencies spread over the default range, so the timing is not that
// of one lucky point.
std::array<long double, 64> SomeOmegas() {
    std::array<long double, 64> w{};
    for (std::size_t i = 0; i < w.size(); ++i) w[i] = DEUX_PI * Sweep::xF(static_cast<int>(i), 63, Range);
    return w;
}

void BM_CalcXmit(benchmark::State& state) {
    SetUpRange();
    const auto omegas = SomeOmegas();
    std::size_t i = 0;
    for (auto _ : state) {
        Network::CalcXmit(omegas[i++ & 63]);
        benchmark::DoNotOptimize(Network::RS);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CalcXmit);

// The sweeps' evaluation of the same points: the formulas, without CalcXmit.
void BM_FastXmit(benchmark::State& state) {
    SetUpRange();
    const auto omegas = SomeOmegas();
    const FastXmit::Evaluator xmit;
    std::size_t i = 0;
    for (auto _ : state) {
        auto z = xmit(omegas[i++ & 63]);
        benchmark::DoNotOptimize(z);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FastXmit);

// The same points behind a plate resistance into a volume pot and Miller
// capacitance: the loaded solve, which has no CalcXmit to fall back on.
void BM_FastXmitLoaded(benchmark::State& state) {
    SetUpRange();
    const auto omegas = SomeOmegas();
    Network::Values v = Network::Defaults();
    v.Rs = 38000, v.RL = 1e6L, v.CL = 220e-12L;
    const FastXmit::Evaluator xmit(v);
    std::size_t i = 0;
    for (auto _ : state) {
        auto z = xmit(omegas[i++ & 63]);
        benchmark::DoNotOptimize(z);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FastXmitLoaded);

void BM_DirectSolve(benchmark::State& state) {
    SetUpRange();
    const auto omegas = SomeOmegas();
    const auto circuit = CurrentCircuit();
    std::size_t i = 0;
    for (auto _ : state) {
        auto v = DirectSolve::WiperVoltage(circuit, omegas[i++ & 63]);
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectSolve);

// The archiving sweep as a confirmation of the range runs it, 1441 columns.
void BM_ArchiveSweep(benchmark::State& state) {
    SetUpRange();
    for (auto _ : state) {
        auto fit = Sweep::Archive({{1, Network::Now()}}, Range, Columns, 488, 488, true);
        benchmark::DoNotOptimize(fit);
    }
    state.SetItemsProcessed(state.iterations() * (Columns + 1));
}
BENCHMARK(BM_ArchiveSweep)->Unit(benchmark::kMicrosecond);

// The same 1441 frequencies through the direct solve, with gain and phase kept
// as the sweep keeps them.
void BM_DirectSolveSweep(benchmark::State& state) {
    SetUpRange();
    const auto circuit = CurrentCircuit();
    static std::array<long double, Columns + 1> gain, phase;
    for (auto _ : state) {
        for (int cp = 0; cp <= Columns; ++cp) {
            const auto v = DirectSolve::WiperVoltage(circuit, DEUX_PI * Sweep::xF(cp, Columns, Range));
            gain[cp] = 20 * UnComplex_Log::log(std::abs(v));
            phase[cp] = std::arg(v);
        }
        benchmark::DoNotOptimize(gain.data());
        benchmark::DoNotOptimize(phase.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (Columns + 1));
}
BENCHMARK(BM_DirectSolveSweep)->Unit(benchmark::kMicrosecond);

// The 1441 columns through CalcXmit, one call each, as a plot without the
// fast path would take them.
void BM_CalcXmitSweep(benchmark::State& state) {
    SetUpRange();
    static std::array<double, Columns + 1> modu, arg;
    for (auto _ : state) {
        for (int cp = 0; cp <= Columns; ++cp) {
            Network::CalcXmit(DEUX_PI * Sweep::xF(cp, Columns, Range));
            modu[cp] = Network::RS.modu;
            arg[cp] = Network::RS.arg;
        }
        benchmark::DoNotOptimize(modu.data());
        benchmark::DoNotOptimize(arg.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (Columns + 1));
}
BENCHMARK(BM_CalcXmitSweep)->Unit(benchmark::kMicrosecond);

// The same columns through the general engine on the default network, built
// once as a sweep would build it.
void BM_NodalSweep(benchmark::State& state) {
    SetUpRange();
    Nodal::Engine engine(Nodal::FromValues(Network::Now()));
    static std::array<long double, Columns + 1> modu, arg;
    for (auto _ : state) {
        for (int cp = 0; cp <= Columns; ++cp) {
            const std::complex<long double> v = engine.Transmittance(DEUX_PI * Sweep::xF(cp, Columns, Range));
            modu[cp] = std::abs(v);
            arg[cp] = std::arg(v);
        }
        benchmark::DoNotOptimize(modu.data());
        benchmark::DoNotOptimize(arg.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (Columns + 1));
}
BENCHMARK(BM_NodalSweep)->Unit(benchmark::kMicrosecond);

// A Monte Carlo band of 10 000 circuits over the widest plot's 1441 columns,
// with the worst case over the default network's 2^8 corners, on two workers and on one.
void BM_ToleranceBand(benchmark::State& state) {
    SetUpRange();
    UserCircuit::Circuit user;
    const Nodal::Circuit c = Nodal::FromUser(user);
    std::vector<double> freqs;
    for (int cp = 0; cp <= Columns; ++cp) freqs.push_back(static_cast<double>(Sweep::xF(cp, Columns, Range)));
    Tolerance::Settings s;
    s.params = Tolerance::Params(c);
    s.runs = static_cast<int>(state.range(0));
    s.seed = 1;
    s.threads = static_cast<int>(state.range(1));
    for (auto _ : state) {
        auto band = Tolerance::Compute(c, freqs, s);
        benchmark::DoNotOptimize(band.mcLowDb.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * (Columns + 1));
}
BENCHMARK(BM_ToleranceBand)->Args({10000, 2})->Args({10000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
