#pragma once
// The floor the sweeps are measured against: the same 1441 angular
// frequencies as the archiving sweep of the default circuit over 10..40000 Hz,
// each solved directly in plain double, std::complex<double>, with physical
// impedances 1/(jwC): the network's 3x3 loop system by Cramer's rule, then the
// gain in dB and the phase stored as a sweep stores them. The frequencies are
// worked out before the timing, so the floor holds nothing but the solve.
#include "DirectSolve.h"
#include "Sweep.h"
#include "UnComplex_Log.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <complex>

namespace DirectFloor {

using cd = std::complex<double>;

inline constexpr int Columns = Sweep::LastColumn; // columns 0..1440

struct Circuit {
    double R1 = 100000, R5 = 100000, R6 = 265000, C2 = 2.5e-10, C3 = 1e-7, C4 = 4.7e-8, Ra1 = 0, Ra2 = 250000;
};

inline cd Det3(const cd m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Loop currents through R1, through the treble path and through C3; the
// output is the wiper, (Ra2 + R6) x2 + R6 x3.
inline cd WiperVoltage(const Circuit& c, double w) {
    const cd zc2(0, -1 / (w * c.C2)), zc3(0, -1 / (w * c.C3)), zc4(0, -1 / (w * c.C4));
    const cd a = c.R5 + zc4, b = (c.Ra1 + c.Ra2 + c.R6) + zc2, h = c.R6 + zc3;
    const cd m[3][3] = {{c.R1 + a, 0, -a}, {0, b, c.R6}, {c.R1, c.R6, h}};
    const cd m2[3][3] = {{c.R1 + a, 1, -a}, {0, 1, c.R6}, {c.R1, 1, h}};
    const cd m3[3][3] = {{c.R1 + a, 0, 1}, {0, b, 1}, {c.R1, c.R6, 1}};
    return ((c.Ra2 + c.R6) * Det3(m2) + c.R6 * Det3(m3)) / Det3(m);
}

// The sweep's angular frequencies, 2 pi xF(c, 1440) over 10..40000 Hz.
inline std::array<double, Columns + 1> SweepOmegas() {
    const Sweep::Axis axis = Sweep::AxisOf(10, 40000);
    std::array<double, Columns + 1> w{};
    for (int c = 0; c <= Columns; ++c)
        w[c] = static_cast<double>(UnComplex_Log::DEUX_PI * Sweep::xF(c, Columns, axis));
    return w;
}

inline void BM_DirectFloor(benchmark::State& state) {
    const Circuit circuit;
    const auto omegas = SweepOmegas();
    // A floor that solved another network would measure nothing: it must
    // give the reference solve's answer.
    const DirectSolve::Circuit same{circuit.R1, circuit.R5, circuit.R6, circuit.C2,
                                    circuit.C3, circuit.C4, circuit.Ra1, circuit.Ra2};
    for (int c : {0, Columns / 2, Columns}) {
        const auto expected = DirectSolve::WiperVoltage(same, omegas[c]);
        if (std::abs(std::complex<long double>(WiperVoltage(circuit, omegas[c])) - expected) > 1e-9L * std::abs(expected))
            return state.SkipWithError("the double solve disagrees with the reference solve");
    }
    static std::array<double, Columns + 1> gain, phase;
    for (auto _ : state) {
        for (int c = 0; c <= Columns; ++c) {
            const cd t = WiperVoltage(circuit, omegas[c]);
            gain[c] = 20 * std::log10(std::abs(t));
            phase[c] = std::arg(t);
        }
        benchmark::DoNotOptimize(gain.data());
        benchmark::DoNotOptimize(phase.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (Columns + 1));
}
BENCHMARK(BM_DirectFloor)->Unit(benchmark::kMicrosecond);

} // namespace DirectFloor
