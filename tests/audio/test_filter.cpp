// The digital filter of a network against the engine's own response: tones
// rendered and analysed, for every built-in network and the default one, at
// two rates; and a change of design while the sound runs.
#include "Filter.h"

#include "Networks.h"
#include "Nodal.h"
#include "TransferFunction.h"
#include "UserCircuit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;

struct Case {
    std::string name;
    Nodal::Circuit circuit;
};

std::vector<Case> StockNetworks() {
    std::vector<Case> cases;
    for (const Networks::Builtin& b : Networks::All()) cases.push_back({b.name, Networks::Circuit(b)});
    cases.push_back({"the default network", Nodal::FromUser(UserCircuit::Circuit{})});
    return cases;
}

// The slowest of the network's decays, in seconds.
double Slowest(const TransferFunction::Function& f) {
    double tau = 0;
    for (const TransferFunction::Root& p : f.poles)
        if (p.real() < 0) tau = std::max(tau, static_cast<double>(-1 / p.real()));
    return tau;
}

// The tone at bin k of an n-sample window, its complex amplitude in x from start.
std::complex<double> Bin(const std::vector<double>& x, std::size_t start, std::size_t n, std::size_t k) {
    std::complex<double> acc = 0;
    for (std::size_t i = 0; i < n; ++i) acc += x[start + i] * std::polar(1.0, -2 * Pi * double(k) * double(i) / double(n));
    return acc;
}

struct Worst {
    double gainDb = 0, phaseDeg = 0, gainHz = 0, phaseHz = 0;
};

// Tones log-spaced from 20 Hz to 0.4 of the rate, on the window's bins, all
// at once; the filter's answer read once the network's transients have died.
Worst Measure(const Nodal::Circuit& c, double rate) {
    const TransferFunction::Function f = TransferFunction::Of(c);
    Nodal::Engine engine(c);
    const std::size_t n = 16384;
    const std::size_t settle = static_cast<std::size_t>(std::ceil(14 * Slowest(f) * rate)) + 4 * Audio::Filter::Latency();
    std::vector<std::size_t> bins;
    for (int i = 0; i < 40; ++i) {
        const double hz = 20 * std::pow(0.4 * rate / 20, i / 39.0);
        const std::size_t k = std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(hz * n / rate)));
        if (bins.empty() || k > bins.back()) bins.push_back(k);
    }
    std::vector<double> x(settle + n + Audio::Filter::Latency());
    for (std::size_t j = 0; j < bins.size(); ++j) {
        const double phase = Pi * double(j * j) / double(bins.size()); // a low crest
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] += std::cos(2 * Pi * double(bins[j]) * double(i) / double(n) + phase) / double(bins.size());
    }
    std::vector<double> y = x;
    Audio::Filter filter(rate, 1);
    filter.Set(Audio::ForSound(f, rate), false);
    filter.Process(y.data(), y.size());
    Worst w;
    for (const std::size_t k : bins) {
        const double hz = double(k) * rate / double(n);
        const std::complex<double> in = Bin(x, settle, n, k);
        const std::complex<double> out = Bin(y, settle + Audio::Filter::Latency(), n, k);
        const std::complex<long double> want = engine.Transmittance(2 * std::numbers::pi_v<long double> * hz);
        const std::complex<double> got = out / in;
        const double dB = 20 * std::log10(std::abs(got)) - 20 * std::log10(static_cast<double>(std::abs(want)));
        const double deg = std::arg(got / std::complex<double>(want)) * 180 / Pi;
        if (std::fabs(dB) > std::fabs(w.gainDb)) w.gainDb = dB, w.gainHz = hz;
        if (std::fabs(deg) > std::fabs(w.phaseDeg)) w.phaseDeg = deg, w.phaseHz = hz;
    }
    return w;
}

TEST(Filter, TonesFollowTheEngineForEveryStockNetwork) {
    for (const double rate : {44100.0, 96000.0})
        for (const Case& c : StockNetworks()) {
            SCOPED_TRACE(c.name + " at " + std::to_string(rate));
            const Worst w = Measure(c.circuit, rate);
            std::printf("%-24s %6.0f Hz: gain %+.4f dB at %.0f Hz, phase %+.4f deg at %.0f Hz\n", c.name.c_str(), rate,
                        w.gainDb, w.gainHz, w.phaseDeg, w.phaseHz);
            EXPECT_LT(std::fabs(w.gainDb), 0.1) << "at " << w.gainHz << " Hz";
            EXPECT_LT(std::fabs(w.phaseDeg), 1.0) << "at " << w.phaseHz << " Hz";
        }
}

// The design itself, evaluated on the unit circle, against the engine: what
// the resampling adds is measured above; this is the warp alone.
TEST(Filter, DesignFollowsTheEngineUpToFourTenthsOfTheRate) {
    for (const double rate : {44100.0, 96000.0})
        for (const Case& c : StockNetworks()) {
            SCOPED_TRACE(c.name + " at " + std::to_string(rate));
            const TransferFunction::Function f = TransferFunction::Of(c.circuit);
            const Audio::Design d = Audio::ForSound(f, rate);
            Nodal::Engine engine(c.circuit);
            for (double hz = 20; hz <= 0.4 * rate; hz *= 1.02) {
                const std::complex<long double> want = engine.Transmittance(2 * std::numbers::pi_v<long double> * hz);
                const std::complex<double> got = Audio::Response(d, hz);
                ASSERT_NEAR(20 * std::log10(std::abs(got)), 20 * std::log10(static_cast<double>(std::abs(want))), 0.1)
                    << hz << " Hz";
                ASSERT_NEAR(std::arg(got / std::complex<double>(want)) * 180 / Pi, 0, 1) << hz << " Hz";
            }
        }
}

// The largest step between two samples in y[from, to).
double LargestStep(const std::vector<double>& y, std::size_t from, std::size_t to) {
    double m = 0;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i) m = std::max(m, std::fabs(y[i] - y[i - 1]));
    return m;
}

// Every pot of a network from one end of its travel to the other in the
// middle of a block: the output around the change steps no more than the
// steady sound before and after it.
TEST(Filter, ADesignChangedWhileRunningMakesNoStep) {
    const double rate = 44100;
    for (const Networks::Builtin& b : Networks::All()) {
        SCOPED_TRACE(b.name);
        Nodal::Circuit low = Networks::Circuit(b), high = low;
        for (Nodal::Pot& p : low.pots) p.setting = 0;
        for (Nodal::Pot& p : high.pots) p.setting = 100;
        const Audio::Design a = Audio::ForSound(TransferFunction::Of(low), rate);
        const Audio::Design d = Audio::ForSound(TransferFunction::Of(high), rate);
        // A low tone: its own steps are small, a click stands out.
        const std::size_t n = 4 * static_cast<std::size_t>(rate), change = n / 2 + 123;
        std::vector<double> y(n);
        for (std::size_t i = 0; i < n; ++i) y[i] = 0.5 * std::sin(2 * Pi * 110 * double(i) / rate);
        Audio::Filter filter(rate, 1);
        filter.Set(a, false);
        filter.Process(y.data(), change);
        filter.Set(d);
        filter.Process(y.data() + change, n - change);
        const std::size_t settled = static_cast<std::size_t>(0.5 * rate);
        const double before = LargestStep(y, change - settled, change);
        const double after = LargestStep(y, n - settled, n);
        const double around = LargestStep(y, change, change + static_cast<std::size_t>(0.1 * rate));
        std::printf("%-24s steps: before %.5f, around the change %.5f, after %.5f\n", b.name, before, around, after);
        EXPECT_LE(around, std::max(before, after) * 1.01);
    }
}

// Designs given while a fade runs: the last one is where the filter ends,
// the one between never heard alone.
TEST(Filter, TheLatestDesignGivenDuringAFadeWins) {
    const double rate = 48000;
    const Networks::Builtin& b = Networks::All().front();
    Nodal::Circuit c = Networks::Circuit(b);
    std::vector<Audio::Design> designs;
    for (const int setting : {0, 50, 100}) {
        for (Nodal::Pot& p : c.pots) p.setting = setting;
        designs.push_back(Audio::ForSound(TransferFunction::Of(c), rate));
    }
    const std::size_t n = static_cast<std::size_t>(rate);
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = std::sin(2 * Pi * 440 * double(i) / rate) + 0.3 * std::sin(2 * Pi * 3100 * double(i) / rate);
    std::vector<double> y = x, want = x;
    Audio::Filter changed(rate, 1), straight(rate, 1);
    changed.Set(designs[0], false);
    straight.Set(designs[2], false);
    const std::size_t at = n / 4;
    changed.Process(y.data(), at);
    changed.Set(designs[1]);
    changed.Process(y.data() + at, 10);
    changed.Set(designs[0]);
    changed.Set(designs[2]);
    changed.Process(y.data() + at + 10, n - at - 10);
    straight.Process(want.data(), n);
    // Two fades and the history's warm-up later, the same sound as the last design alone.
    double worst = 0;
    for (std::size_t i = n / 2; i < n; ++i) worst = std::max(worst, std::fabs(y[i] - want[i]));
    EXPECT_LT(worst, 1e-6);
}

} // namespace
