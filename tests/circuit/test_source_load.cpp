// The network between a driving stage with an output resistance and a load:
// the loaded solve held to CalcXmit where there is neither (same modulus, same
// argument on the same branch), to the reference nodal solve where there is,
// and the sweeps and the overflow check following it.
#include "CircuitCheck.h"
#include "DirectSolve.h"
#include "NetworkDraws.h"
#include "FastXmit.h"
#include "LoadNetwork.h"
#include "Model.h"
#include "Network.h"
#include "Sweep.h"
#include "UnComplex_Log.h"
#include "UserCircuit.h"

#include "RandomDraws.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

namespace {

using DirectSolve::Circuit;
using DirectSolve::Surroundings;
using UnComplex_Log::DEUX_PI;

constexpr long double Pi = UnComplex_Log::PI;

Network::Values With(const Circuit& c, const Surroundings& s) {
    Network::Values v = ValuesOf(c);
    v.Rs = s.Rs;
    v.RL = s.RL;
    v.CL = s.CL;
    return v;
}

// The stages a tone stack sits between.
struct Stage {
    const char* name;
    Surroundings s;
};
constexpr long double None = Network::NoLoad;
const Stage stages[] = {
    {"cathode follower, 1k", {1000, None, 0}},
    {"cathode follower 820R into a 1M volume pot", {820, 1e6L, 0}},
    {"plate resistance 38k", {38000, None, 0}},
    {"plate 38k into 1M and 220p of Miller capacitance", {38000, 1e6L, 220e-12L}},
    {"plate 62k5 into 1M and 470p", {62500, 1e6L, 470e-12L}},
    {"ideal source into 1M", {0, 1e6L, 0}},
    {"ideal source into 100p of Miller capacitance", {0, None, 100e-12L}},
    {"ideal source into 500p and 470k", {0, 470e3L, 500e-12L}},
    {"1k into a heavy 10k load", {1000, 10e3L, 0}},
};

// The loaded solve with neither source resistance nor load is CalcXmit's
// answer: the modulus within 1e-12 relative and the argument within 1e-12 rad
// as it stands, not modulo 2 pi, so the branch is CalcXmit's too. Where
// CalcXmit's own rounding cannot promise 1e-12 (cancelling terms: the fast
// path's bound says so), the solve is held to the reference nodal solve at
// 1e-12 instead, and to CalcXmit's branch.
TEST(SourceLoad, WithoutSourceOrLoadTheSolveIsCalcXmits) {
    NetworkDraws source(0x5012CE'10ADull);
    double worstModu = 0, worstArg = 0;
    int thirdQuarter = 0, points = 0, leftToReference = 0;
    for (int i = 0; i < 4000; ++i) {
        const Circuit c = source.Next();
        const Network::Values v = ValuesOf(c);
        ASSERT_FALSE(v.Loaded());
        const FastXmit::Evaluator bound(v);
        for (int k = 0; k < 6; ++k) {
            // Down to a hundredth of a hertz, where D turns towards the
            // negative imaginary axis from the left and MAG puts its argument
            // beyond pi.
            const long double w = DEUX_PI * source.LogUniform(0.01L, 1e6L);
            const Network::Results calc = Network::Transmittance(v, w);
            const UnComplex_Log::complex rs = calc.RS;
            const Network::LoadedResult got = Network::LoadedTransmittance(v, w);
            const double dm = std::fabs(got.modu / rs.modu - 1), da = std::fabs(got.arg - rs.arg);
            thirdQuarter += calc.D.arg > Pi;
            ++points;
            FastXmit::Point promised;
            if (bound.Fast(w, promised)) {
                worstModu = std::max(worstModu, dm);
                worstArg = std::max(worstArg, da);
                ASSERT_LE(dm, 1e-12) << c << " at " << static_cast<double>(w) << " rad/s: " << std::setprecision(17)
                                     << got.modu << " against " << rs.modu;
                ASSERT_LE(da, 1e-12) << c << " at " << static_cast<double>(w) << " rad/s: " << std::setprecision(17)
                                     << got.arg << " rad against " << rs.arg;
            } else {
                ++leftToReference;
                const std::complex<long double> t = DirectSolve::WiperVoltage(c, w);
                ASSERT_NEAR(got.modu / static_cast<double>(std::abs(t)), 1.0, 1e-12) << c;
                ASSERT_NEAR(static_cast<double>(std::remainder(got.arg - std::arg(t), 2 * Pi)), 0.0, 1e-12) << c;
                ASSERT_LE(da, 1e-9) << c << ": another branch than CalcXmit's";
            }
        }
    }
    std::cout << points << " points, " << leftToReference << " where CalcXmit cannot promise 1e-12, " << thirdQuarter
              << " with D beyond pi; worst gaps to CalcXmit elsewhere: modulus " << worstModu << ", argument "
              << worstArg << "\n";
    // The branch only shows where MAG's argument of D passes pi.
    EXPECT_GT(thirdQuarter, 50);
}

// With a source or a load, the reference nodal solve of the whole circuit
// (physical convention, source and load stamped as parts) gives the same
// modulus, and the same argument modulo 2 pi.
TEST(SourceLoad, LoadedAgreesWithTheReferenceSolve) {
    NetworkDraws source(0xD12EC7'50ull);
    for (const Stage& st : stages) {
        SCOPED_TRACE(st.name);
        for (int i = 0; i < 300; ++i) {
            const Circuit c = source.Next();
            const Network::Values v = With(c, st.s);
            ASSERT_TRUE(v.Loaded());
            const long double w = DEUX_PI * source.LogUniform(1, 1e5L);
            const std::complex<long double> t = DirectSolve::LoadedWiperVoltage(c, st.s, w);
            const Network::Results r = Network::Transmittance(v, w);
            EXPECT_NEAR(r.RS.modu / static_cast<double>(std::abs(t)), 1.0, 1e-12) << c;
            EXPECT_NEAR(static_cast<double>(std::remainder(r.RS.arg - std::arg(t), 2 * Pi)), 0.0, 1e-12) << c;
            EXPECT_LT(std::fabs(r.RS.arg), 2 * static_cast<double>(Pi)) << c;
        }
    }
}

// As the source resistance and the load fade out, the loaded argument comes
// to CalcXmit's without a jump of a turn: the same branch, not merely the same
// angle.
TEST(SourceLoad, FadingSourceAndLoadMeetCalcXmitOnItsBranch) {
    NetworkDraws source(0xFADE'0017ull);
    const Surroundings faint[] = {{1e-9L, None, 0}, {0, 1e18L, 0}, {0, None, 1e-30L}, {1e-9L, 1e18L, 1e-30L}};
    int thirdQuarter = 0;
    for (int i = 0; i < 1500; ++i) {
        const Circuit c = source.Next();
        const long double w = DEUX_PI * source.LogUniform(0.01L, 1e6L);
        const Network::Results calc = Network::Transmittance(ValuesOf(c), w);
        const UnComplex_Log::complex rs = calc.RS;
        thirdQuarter += calc.D.arg > Pi;
        for (const Surroundings& s : faint) {
            const Network::Results r = Network::Transmittance(With(c, s), w);
            ASSERT_NEAR(r.RS.modu / rs.modu, 1.0, 1e-9) << c << " Rs " << static_cast<double>(s.Rs);
            ASSERT_NEAR(r.RS.arg, rs.arg, 1e-9) << c << " Rs " << static_cast<double>(s.Rs);
        }
    }
    EXPECT_GT(thirdQuarter, 20);
}

// What a source resistance and a load do, in numbers a designer checks by
// hand: far above the audio band every capacitor is a short, the treble pot at
// its top puts the output on the input, and the network is R1 beside Ra2 into
// R5 beside R6. The source resistance then divides against that, with the load
// in parallel.
TEST(SourceLoad, ADividerFarAboveTheBand) {
    Network::Values v = Network::Defaults(); // Ra1 = 0: the wiper at the C2 end
    v.Rs = 1000;
    v.RL = 1000;
    const long double w = DEUX_PI * 1e12L;
    const auto parallel = [](long double a, long double b) { return a * b / (a + b); };
    const long double zin = parallel(v.R1, v.Ra2) + parallel(v.R5, v.R6);
    const long double loaded = parallel(zin, 1000);
    EXPECT_NEAR(Network::Transmittance(v, w).RS.modu, static_cast<double>(loaded / (1000 + loaded)), 1e-6);
    // The source alone into an open output.
    v.RL = Network::NoLoad;
    EXPECT_NEAR(Network::Transmittance(v, w).RS.modu, static_cast<double>(zin / (1000 + zin)), 1e-6);
    // A capacitive load on an ideal source: C2 and the load capacitance make
    // a divider of their own, the resistances far above both reactances.
    v.Rs = 0;
    v.CL = 100e-12L;
    EXPECT_NEAR(Network::Transmittance(v, w).RS.modu, static_cast<double>(v.C2 / (v.C2 + v.CL)), 1e-6);
}

// A grounded output stays grounded under a load: a gain of 0, and CalcXmit's
// argument for it (MAG's -pi/2 for the zero numerator).
TEST(SourceLoad, GroundedOutputUnderALoad) {
    Network::Values v = Network::Defaults();
    v.Ra1 = 250000, v.Ra2 = 0, v.R6 = 0;
    const long double w = DEUX_PI * 1000;
    const double plain = Network::Transmittance(v, w).RS.arg;
    EXPECT_EQ(Network::LoadedTransmittance(v, w).modu, 0);
    EXPECT_NEAR(Network::LoadedTransmittance(v, w).arg, plain, 1e-12);
    v.Rs = 38000, v.RL = 1e6L, v.CL = 220e-12L;
    EXPECT_EQ(Network::Transmittance(v, w).RS.modu, 0);
    EXPECT_TRUE(CircuitCheck::Computable(v, 1000));
}

// The sweeps evaluate through FastXmit: with a source or a load every point is
// the loaded solve's, to the bit, in the columns of a plot as at one frequency.
TEST(SourceLoad, TheSweepsFollowTheLoadedNetwork) {
    NetworkDraws source(0x5EE9'10ADull);
    for (const Stage& st : stages) {
        SCOPED_TRACE(st.name);
        const Network::Values v = With(source.Next(), st.s);
        const FastXmit::Evaluator xmit(v);
        const long double kp1 = UnComplex_Log::log(10.0L), kp2p1 = UnComplex_Log::log(4000.0L);
        FastXmit::Columns columns(v, kp1, kp2p1, 200);
        for (int c = 0; c <= 200; ++c) {
            const FastXmit::Point p = columns.Next();
            const Network::LoadedResult t = Network::LoadedTransmittance(v, DEUX_PI * columns.Frequency());
            ASSERT_EQ(p.modu, t.modu) << "column " << c;
            ASSERT_EQ(p.arg, t.arg) << "column " << c;
            FastXmit::Point fast;
            ASSERT_TRUE(xmit.Fast(DEUX_PI * columns.Frequency(), fast));
            ASSERT_EQ(fast.modu, t.modu);
            ASSERT_EQ(xmit.Exact(DEUX_PI * columns.Frequency()).arg, t.arg);
        }
    }
}

// One loaded point stays far below a microsecond, so that a curve pass of 1441
// columns costs about what the unloaded one does. Measured over many points,
// in processor time, with a wide margin.
TEST(SourceLoad, ALoadedPointIsFast) {
    Network::Values v = Network::Defaults();
    v.Rs = 38000, v.RL = 1e6L, v.CL = 220e-12L;
    const FastXmit::Evaluator xmit(v);
    std::vector<long double> w;
    for (int c = 0; c <= 1440; ++c) w.push_back(DEUX_PI * 10 * std::pow(4000.0L, c / 1440.0L));
    // The thread's processor time, not the clock's: other programs running
    // beside the test make it wait, not each point cost more.
    const auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e9 + t.tv_nsec;
    };
    double sum = 0;
    const double start = cpu();
    constexpr int Passes = 100;
    for (int pass = 0; pass < Passes; ++pass)
        for (const long double x : w) sum += xmit(x).modu;
    const double ns = (cpu() - start) / (Passes * static_cast<double>(w.size()));
    std::cout << "a loaded point: " << ns << " ns\n";
    EXPECT_GT(sum, 0);
    EXPECT_LT(ns, 1000);
}

// The overflow check covers the loaded network: a gain the doubles cannot hold
// is refused although the network alone computes; the same stage in ordinary
// values passes, at every column of the sweep.
TEST(SourceLoad, TheCheckCoversTheLoadedNetwork) {
    Network::Values v = Network::Defaults();
    EXPECT_FALSE(CircuitCheck::FirstFailureOnSweep(v, 10, 40000, 800));
    v.Rs = 1e300L, v.RL = 1e-300L; // a divider of 1e-600
    EXPECT_TRUE(CircuitCheck::FirstFailureOnSweep(v, 10, 40000, 800));
    EXPECT_FALSE(CircuitCheck::Computable(v, 1000));
    v.Rs = 38000, v.RL = 1e6L, v.CL = 470e-12L;
    EXPECT_FALSE(CircuitCheck::FirstFailureOnSweep(v, 10, 40000, 800));
    const std::vector<long double> freqs = {1, 1000, 1e6L};
    EXPECT_FALSE(CircuitCheck::FirstFailureAt(v, freqs));
}

// Stages far outside what a circuit holds drive the loaded solve into
// cancellation: the gain sinks below what the rounding of its terms leaves
// (a load of 1e100 F, or of 1e-15 ohm). Every point it answers is held to the
// reference nodal solve to the digits it promises; the points it cannot
// promise are refused, as an overflow is, and the check finds them on a plot.
TEST(SourceLoad, ExtremeStagesAreRightOrRefused) {
    NetworkDraws source(0x0D16'175Bull);
    int answered = 0, refused = 0;
    double worst = 0;
    for (int i = 0; i < 4000; ++i) {
        const Circuit c = source.Next();
        Surroundings s;
        s.Rs = source.OneIn(3) ? 0 : source.LogUniform(1e-15L, 1e30L);
        s.RL = source.OneIn(3) ? None : source.LogUniform(1e-18L, 1e30L);
        s.CL = source.OneIn(3) ? 0 : source.LogUniform(1e-15L, 1e120L);
        const long double w = DEUX_PI * source.LogUniform(1, 1e5L);
        const Network::LoadedResult got = Network::LoadedTransmittance(With(c, s), w);
        if (std::isnan(got.modu)) {
            ++refused;
            continue;
        }
        ++answered;
        const std::complex<long double> t = DirectSolve::LoadedWiperVoltage(c, s, w);
        const double gap = std::fabs(got.modu / static_cast<double>(std::abs(t)) - 1);
        worst = std::max(worst, gap);
        ASSERT_LT(gap, 1e-6) << c << " Rs " << static_cast<double>(s.Rs) << " RL " << static_cast<double>(s.RL)
                             << " CL " << static_cast<double>(s.CL) << " f " << static_cast<double>(w / DEUX_PI);
        ASSERT_NEAR(static_cast<double>(std::remainder(got.arg - std::arg(t), 2 * Pi)), 0.0, 1e-6) << c;
    }
    std::cout << answered << " points answered, " << refused << " refused; worst relative gap " << worst << "\n";
    // Both sides are exercised: most draws hold, the extreme ones do not.
    EXPECT_GT(answered, 1000);
    EXPECT_GT(refused, 200);
}

// The probe's cases: each is refused somewhere on an ordinary plot, where
// neighbouring columns jumped by hundreds of dB; the same stage in sizes a
// circuit holds passes.
TEST(SourceLoad, TheCheckRefusesRoundingNoise) {
    const struct {
        const char* name;
        long double Rs, RL, CL;
    } cases[] = {
        {"a load of 1e100 F", 0, None, 1e100L},
        {"a load of 1e308 F", 0, None, 1e308L},
        {"a load of 1e-15 ohm", 0, 1e-15L, 0},
        {"1k into 1e-15 ohm and 1 F", 1000, 1e-15L, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Network::Values v = Network::Defaults();
        v.Rs = k.Rs, v.RL = k.RL, v.CL = k.CL;
        EXPECT_TRUE(CircuitCheck::FirstFailureOnSweep(v, 1, 100000, 1440));
    }
    Network::Values v = Network::Defaults();
    v.Rs = 1000, v.RL = 1000, v.CL = 1e-6L; // heavy, but a circuit
    EXPECT_FALSE(CircuitCheck::FirstFailureOnSweep(v, 1, 100000, 1440));
}

// The user's circuit carries the stage to the network, and the default circuit
// is the default network exactly: no source resistance, no load.
TEST(SourceLoad, TheUsersCircuitCarriesTheStage) {
    EXPECT_EQ(UserCircuit::ToNetwork(UserCircuit::Circuit{}), Network::Defaults());
    EXPECT_FALSE(Network::Values{}.Loaded());
    UserCircuit::Circuit c;
    c.sourceR = 1500;
    c.loadR = 1e6L;
    c.loadC = 330e-12L;
    const Network::Values v = UserCircuit::ToNetwork(c);
    EXPECT_EQ(v.Rs, 1500);
    EXPECT_EQ(v.RL, 1e6L);
    EXPECT_EQ(v.CL, 330e-12L);
    EXPECT_TRUE(v.Loaded());
    // Only the stage's part moves the stage.
    const Network::Values kept = UserCircuit::ToNetwork(c, UserCircuit::All & ~UserCircuit::SourceLoad);
    EXPECT_FALSE(kept.Loaded());
    EXPECT_EQ(UserCircuit::ToNetwork(c, UserCircuit::SourceLoad, Network::Defaults()).R6, Network::Defaults().R6);
    EXPECT_FALSE(v == Network::Defaults());
    c.loadR.reset();
    EXPECT_EQ(UserCircuit::ToNetwork(c).RL, Network::NoLoad);
}

// The model refuses a loaded circuit whose gain the doubles cannot hold, and
// keeps what it had; an ordinary stage is taken.
TEST(SourceLoad, TheModelChecksTheStage) {
    Model::Reset();
    Model::Change size;
    size.mag = Model::View{800, 488, 0, 0, 0};
    size.ph = Model::View{800, 488, 0, 0, 0};
    Model::Apply(size);
    Model::Confirm(10, 40000);
    UserCircuit::Circuit c;
    c.sourceR = 1e300L;
    c.loadR = 1e-300L;
    Model::Change bad;
    bad.circuit = c;
    EXPECT_TRUE(Model::Apply(bad).overflowAt);
    EXPECT_EQ(Model::Circuit(), UserCircuit::Circuit{});
    EXPECT_FALSE(Network::Now().Loaded());
    c.sourceR = 38000;
    c.loadR = 1e6L;
    Model::Change good;
    good.circuit = c;
    EXPECT_TRUE(Model::Apply(good).applied);
    EXPECT_EQ(Network::Now().Rs, 38000);
    // A confirmation of the range brings back the circuit as it starts.
    Model::Confirm(10, 40000);
    EXPECT_FALSE(Network::Now().Loaded());
    Model::Reset();
}

} // namespace
