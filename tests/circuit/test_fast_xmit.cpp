// The sweeps' fast transmittance held to CalcXmit, which stays the reference:
// the same modulus and the same argument, branch included, not merely the same
// modulo 2 pi. Points the fast path declines must be CalcXmit's to the bit.
#include "CircuitCheck.h"
#include "DirectSolve.h"
#include "FastXmit.h"
#include "LoadNetwork.h"
#include "Network.h"
#include "Sweep.h"
#include "UnComplex_Log.h"

#include "RandomDraws.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using DirectSolve::Circuit;
using UnComplex_Log::DEUX_PI;

constexpr long double Pi = UnComplex_Log::PI;

// What the fast path promises against CalcXmit: modulus relative, argument in radians.
constexpr double Tolerance = 1e-12;

// What a run of comparisons met.
struct Tally {
    int points = 0;
    int fast = 0;            // computed without CalcXmit
    int fastBeyondPi = 0;    // of those, arguments outside (-pi, pi]: the branch shows
    double worstModu = 0, worstArg = 0;

    std::string Summary() const {
        std::ostringstream os;
        os << points << " points, " << fast << " by the formulas (" << fastBeyondPi
           << " of them with an argument beyond pi); worst relative modulus gap " << worstModu
           << ", worst argument gap " << worstArg;
        return os.str();
    }
};

// The fast path at w against CalcXmit at the same w, for the components in the
// network's variables now.
testing::AssertionResult SameAsCalcXmit(long double w, Tally& tally) {
    const FastXmit::Evaluator xmit;
    FastXmit::Point formula;
    const bool fast = xmit.Fast(w, formula);
    const FastXmit::Point got = xmit(w);
    Network::CalcXmit(w);
    const double modu = Network::RS.modu, arg = Network::RS.arg;
    ++tally.points;
    std::ostringstream why;
    why << std::setprecision(17) << "at w = " << static_cast<double>(w) << " rad/s: CalcXmit modu " << modu
        << " arg " << arg << ", fast path (" << (fast ? "formulas" : "declined") << ") modu " << got.modu
        << " arg " << got.arg;
    if (fast && (got.modu != formula.modu || got.arg != formula.arg))
        return testing::AssertionFailure() << why.str() << "\nthe evaluator and its formulas disagree";
    if (!fast) {
        // Declined: CalcXmit's own numbers, nothing less.
        if (got.modu == modu && got.arg == arg) return testing::AssertionSuccess();
        return testing::AssertionFailure() << why.str() << "\na declined point must be CalcXmit's exactly";
    }
    ++tally.fast;
    if (std::fabs(arg) > Pi) ++tally.fastBeyondPi;
    const double dm = modu == 0 ? (got.modu == 0 ? 0 : HUGE_VAL) : std::fabs(got.modu - modu) / modu;
    const double da = std::fabs(got.arg - arg);
    if (dm > tally.worstModu) tally.worstModu = dm;
    if (da > tally.worstArg) tally.worstArg = da;
    if (dm <= Tolerance && da <= Tolerance) return testing::AssertionSuccess();
    return testing::AssertionFailure() << why.str() << "\nrelative modulus gap " << dm << ", argument gap " << da;
}

// Circuits drawn from the raw engine output, so a seed gives the same circuits
// with any standard library.
class Draw : public RandomDraws {
public:
    using RandomDraws::RandomDraws;

    // Values as tone stacks are built, pot legs now and then at an end stop
    // (both treble legs at 0 and the grounded output included).
    Circuit Realistic() {
        Circuit c;
        c.R1 = LogUniform(1e3L, 1e6L);
        c.R5 = ZeroOr(5, 1e2L, 1e6L);
        c.R6 = ZeroOr(8, 1e2L, 1e6L);
        c.C2 = LogUniform(1e-12L, 1e-6L);
        c.C3 = LogUniform(1e-10L, 1e-5L);
        c.C4 = LogUniform(1e-10L, 1e-5L);
        c.Ra1 = ZeroOr(5, 1e3L, 1e7L);
        c.Ra2 = ZeroOr(5, 1e3L, 1e7L);
        return c;
    }

    // Anything the schematic window takes: resistances of 0 or more and
    // capacitances above 0, far beyond any real part.
    Circuit Wide() {
        Circuit c;
        c.R1 = ZeroOr(6, 1e-6L, 1e12L);
        c.R5 = ZeroOr(6, 1e-6L, 1e12L);
        c.R6 = ZeroOr(6, 1e-6L, 1e12L);
        c.C2 = LogUniform(1e-18L, 1);
        c.C3 = LogUniform(1e-18L, 1);
        c.C4 = LogUniform(1e-18L, 1);
        c.Ra1 = ZeroOr(6, 1e-6L, 1e12L);
        c.Ra2 = ZeroOr(6, 1e-6L, 1e12L);
        return c;
    }

};

const Circuit kDefaults{100000, 100000, 265000, 2.5e-10L, 1e-7L, 4.7e-8L, 0, 250000};

Circuit With(Circuit c, long double Circuit::*field, long double v) {
    c.*field = v;
    return c;
}

} // namespace

// The arguments of numerator and denominator as MAG gives them, and their
// difference from one arc tangent, on every side of every axis: the
// difference runs over (-2pi, 2pi), and no tone stack reaches beyond pi with a
// nonzero output, so the turn it adds is checked here.
TEST(FastXmit, ArgumentsFollowMAG) {
    std::vector<UnComplex_Log::complex> points;
    const auto add = [&](double re, double im) {
        UnComplex_Log::complex z;
        z.ree = re;
        z.ima = im;
        UnComplex_Log::MAG(z); // the reference
        points.push_back(z);
    };
    for (int k = -4; k < 12; ++k)
        for (double off : {-1e-9, 0.0, 1e-9, 0.3})
            for (double size : {1e-3, 1.0, 1e5}) {
                const double a = static_cast<double>(k * Pi / 8) + off;
                add(size * std::cos(a), size * std::sin(a));
            }
    // The axes themselves, with both zeros.
    for (double re : {1.0, -1.0})
        for (double im : {0.0, -0.0}) add(re, im);
    for (double re : {0.0, -0.0})
        for (double im : {1.0, -1.0}) add(re, im);
    add(1e-300, -1);
    add(-1e-300, -1);

    for (const auto& z : points)
        EXPECT_NEAR(FastXmit::MagArgument(z.ree, z.ima), z.arg, 1e-15) << z.ree << " + j " << z.ima;
    int beyondPi = 0;
    for (const auto& d : points)
        for (const auto& n : points) {
            const double expected = d.arg - n.arg;
            if (std::fabs(expected) > Pi) ++beyondPi;
            const double got = FastXmit::MagArgumentDifference(d.ree, d.ima, n.ree, n.ima);
            ASSERT_NEAR(got, expected, 2e-15) << "D = " << d.ree << " + j " << d.ima << ", N = " << n.ree << " + j "
                                              << n.ima;
        }
    EXPECT_GT(beyondPi, 1000);
}

// The archive looks for the phase's extremes with the rough argument and takes
// the exact one only near them: the rough one must keep within its error, on
// every octant, on the axes and across the jumps of a whole turn.
TEST(FastXmit, RoughArgumentKeepsWithinItsError) {
    std::vector<std::pair<double, double>> points;
    for (int k = -4; k < 12; ++k)
        for (double off : {-1e-9, 0.0, 1e-9, 0.1, 0.3, 0.39})
            for (double size : {1e-3, 1.0, 1e5}) {
                const double a = static_cast<double>(k * Pi / 8) + off;
                points.push_back({size * std::cos(a), size * std::sin(a)});
            }
    for (double re : {1.0, -1.0})
        for (double im : {0.0, -0.0}) points.push_back({re, im}), points.push_back({im, re});
    RandomDraws draw(0x5EE9'0002ull);
    for (int i = 0; i < 2000; ++i) {
        const double a = static_cast<double>(draw.Uniform() * 2 * Pi);
        const double size = static_cast<double>(draw.LogUniform(1e-6L, 1e6L));
        points.push_back({size * std::cos(a), size * std::sin(a)});
    }
    double worst = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t j = i % 7; j < points.size(); j += 7) {
            FastXmit::Quotient q;
            std::tie(q.dr, q.di) = points[i];
            std::tie(q.nr, q.ni) = points[j];
            q.modu = 1;
            const double gap = std::fabs(FastXmit::RoughArgument(q) - q.Finished().arg);
            worst = std::max(worst, gap);
            ASSERT_LE(gap, FastXmit::RoughError) << "D = " << q.dr << " + j " << q.di << ", N = " << q.nr << " + j "
                                                 << q.ni;
        }
    // The polynomial's own error, well inside the margin the archive allows.
    EXPECT_LT(worst, 2e-5);
}

TEST(FastXmit, HoldsCalcXmitOnNamedCircuitsFromMicrohertzToTenGigahertz) {
    Circuit allPotsAt0 = kDefaults;
    allPotsAt0.Ra1 = 250000;
    allPotsAt0.Ra2 = 0;
    allPotsAt0.R6 = 15000;
    allPotsAt0.R5 = 0;
    Circuit grounded = allPotsAt0; // bass pot and R26 at 0: the wiper sits on ground
    grounded.R6 = 0;
    const Circuit everyResistanceZero{0, 0, 0, 2.5e-10L, 1e-7L, 4.7e-8L, 0, 0};
    Circuit trebleTotal0 = With(kDefaults, &Circuit::Ra2, 0);
    const struct {
        const char* name;
        Circuit c;
        double fastShare; // at least this share of 1 Hz..40 kHz by the formulas
        bool onJump;      // D lies on MAG's jump: CalcXmit's rounding picks the side, never the formulas
    } cases[] = {
        {"defaults", kDefaults, 1.0, false},
        {"mid pot at 0", With(kDefaults, &Circuit::R5, 0), 1.0, false},
        {"all pots at 0", allPotsAt0, 1.0, false},
        {"grounded output", grounded, 1.0, false},
        {"treble pot of 0 ohm", trebleTotal0, 1.0, false},
        {"series resistor of 0 ohm", With(kDefaults, &Circuit::R1, 0), 1.0, false},
        {"switch closed (R6 parallel to R21)", With(kDefaults, &Circuit::R1, 100000.0L * 1e6L / (100000 + 1e6L)), 1.0,
         false},
        {"every resistance 0", everyResistanceZero, 0, true},
        {"one ohm and a femtofarad", {1, 1, 1, 1e-15L, 1e-15L, 1e-15L, 1, 1}, 0, false},
        {"ten gigaohms and a millifarad", {1e10L, 1e10L, 1e10L, 1e-3L, 1e-3L, 1e-3L, 1e10L, 1e10L}, 0, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        LoadNetwork(k.c);
        Tally audio, beyond;
        for (int e = -48; e <= 80; ++e) { // 1e-6 .. 1e10 Hz, eight points a decade
            const long double f = std::pow(10.0L, e / 8.0L);
            EXPECT_TRUE(SameAsCalcXmit(DEUX_PI * f, f >= 1 && f <= 40000 ? audio : beyond)) << k.c;
        }
        EXPECT_GE(audio.fast, k.fastShare * audio.points) << audio.Summary();
        if (k.onJump) {
            EXPECT_EQ(audio.fast + beyond.fast, 0);
        }
        std::cout << k.name << ": 1 Hz..40 kHz " << audio.Summary() << "; beyond " << beyond.Summary() << "\n";
    }
}

TEST(FastXmit, GroundedOutputHasModulusZeroAndCalcXmitsArgument) {
    Circuit c = kDefaults;
    c.Ra1 = 250000;
    c.Ra2 = 0;
    c.R6 = 0;
    LoadNetwork(c);
    for (long double f : {1.0L, 100.0L, 10000.0L}) {
        const FastXmit::Evaluator xmit;
        FastXmit::Point p;
        ASSERT_TRUE(xmit.Fast(DEUX_PI * f, p)) << f << " Hz";
        Network::CalcXmit(DEUX_PI * f);
        EXPECT_EQ(Network::RS.modu, 0);
        EXPECT_EQ(p.modu, 0);
        // N is a zero whose MAG points down, so the phase is pi/2 plus D's argument.
        EXPECT_NEAR(p.arg, Network::RS.arg, Tolerance) << f << " Hz";
    }
}

TEST(FastXmit, HoldsCalcXmitOnRandomCircuits) {
    Draw draw(0xFA57'C0DEull);
    struct Population {
        const char* name;
        Circuit (Draw::*circuit)();
        long double fLow, fHigh;
        double fastShare; // below it the formulas would hardly be tested
    } populations[] = {
        {"tone stacks, 0.1 Hz..1 MHz", &Draw::Realistic, 0.1L, 1e6L, 0.9},
        {"anything the windows take, 1 uHz..1 THz", &Draw::Wide, 1e-6L, 1e12L, 0.2},
    };
    for (const auto& pop : populations) {
        SCOPED_TRACE(pop.name);
        Tally tally;
        int refused = 0, failures = 0;
        for (int i = 0; i < 3000 && failures < 10; ++i) {
            const Circuit c = (draw.*pop.circuit)();
            LoadNetwork(c);
            for (int k = 0; k < 8; ++k) {
                const long double f = draw.LogUniform(pop.fLow, pop.fHigh);
                // Only circuits the windows let through: their check runs CalcXmit.
                if (!CircuitCheck::Computable(f)) {
                    ++refused;
                    continue;
                }
                const auto same = SameAsCalcXmit(DEUX_PI * f, tally);
                if (!same) {
                    ++failures;
                    ADD_FAILURE() << "circuit " << i << ": " << c << ", " << std::setprecision(17)
                                  << static_cast<double>(f) << " Hz\n"
                                  << same.message();
                }
            }
        }
        std::cout << pop.name << ": " << tally.Summary() << "; " << refused << " refused by the check\n";
        EXPECT_GE(tally.fast, pop.fastShare * tally.points) << tally.Summary();
        EXPECT_GT(tally.fastBeyondPi, 100) << "the branch beyond pi must be met by the formulas too";
    }
}

// Towards 0 Hz the denominator turns to the negative imaginary axis from the
// left: CalcXmit's MAG gives it an argument near 3pi/2, where atan2 alone would
// say -pi/2. Close to the axis the formulas must keep CalcXmit's side; closer
// still, where rounding alone decides the side, they must leave the point to
// CalcXmit.
TEST(FastXmit, KeepsCalcXmitsSideOfTheJumpTowardsZeroHertz) {
    const struct {
        const char* name;
        Circuit c;
    } cases[] = {
        {"defaults", kDefaults},
        {"mid pot at 0", With(kDefaults, &Circuit::R5, 0)},
        {"series resistor of 1 ohm", With(kDefaults, &Circuit::R1, 1)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        LoadNetwork(k.c);
        Tally tally;
        int nearJump = 0; // by the formulas, with D within 1e-9 of the axis and beyond pi
        for (int e = 20; e <= 340; ++e) { // 0.1 Hz down to 1e-17 Hz
            const long double f = std::pow(10.0L, -e / 20.0L);
            const int fastBefore = tally.fast;
            EXPECT_TRUE(SameAsCalcXmit(DEUX_PI * f, tally)) << static_cast<double>(f) << " Hz";
            const UnComplex_Log::complex& d = Network::D;
            if (tally.fast > fastBefore && d.ima < 0 && std::fabs(d.ree) < 1e-9 * d.modu && d.arg > Pi) ++nearJump;
        }
        EXPECT_GE(nearJump, 10) << tally.Summary();
        EXPECT_LT(tally.fast, tally.points) << "the formulas should decline where rounding decides the side";
    }
}

// ---------------------------------------------------------------------------
// The columns of a sweep: xF's frequencies, stepped by its ratio between
// restarts from xF itself.

TEST(FastXmit, ColumnsStepThroughXFsFrequencies) {
    const struct {
        long double p1, p2;
        int maxX;
    } ranges[] = {{10, 40000, 1440}, {10, 40000, 800}, {1, 100000, 1439}, {20000, 20001, 1440},
                  {2.3e-308L, 1.7e308L, 1440}, {1e-300L, 1e-299L, 97}, {1000, 1000, 800}};
    Network::Reset();
    Network::SetDefaults();
    for (const auto& r : ranges) {
        SCOPED_TRACE(testing::Message() << static_cast<double>(r.p1) << " .. " << static_cast<double>(r.p2) << " Hz, "
                                        << r.maxX << " columns");
        const Sweep::Axis axis = Sweep::AxisOf(r.p1, r.p2);
        FastXmit::Columns stepped(Network::Now(), axis.kp1, axis.kp2p1, r.maxX),
            exact(Network::Now(), axis.kp1, axis.kp2p1, r.maxX, true);
        long double worst = 0;
        for (int c = 0; c <= r.maxX; ++c) {
            stepped.Next();
            exact.Next();
            const long double f = Sweep::xF(c, r.maxX, axis);
            ASSERT_EQ(exact.Frequency(), f) << "column " << c;
            worst = std::max(worst, std::fabs(stepped.Frequency() / f - 1));
            if (c % 32 == 0 || c == r.maxX) {
                ASSERT_EQ(stepped.Frequency(), f) << "column " << c;
            }
        }
        // 31 steps of a unit in the last place at most, and xF's own rounding
        // of its exponent, which grows with the exponent's size.
        const long double allowed = 31 * 0x1p-63L + 0x1p-62L * (std::fabs(axis.kp1) + std::fabs(axis.kp2p1));
        std::cout << "stepped frequencies: largest relative gap to xF " << static_cast<double>(worst) << ", allowed "
                  << static_cast<double>(allowed) << "\n";
        EXPECT_LE(worst, allowed);
    }
}

// ---------------------------------------------------------------------------
// The archiving sweep, which now goes through the fast path, against CalcXmit
// at every column.

TEST(FastXmit, ArchiveStoresCalcXmitsResponseAtEveryColumn) {
    Circuit grounded = kDefaults;
    grounded.Ra1 = 250000;
    grounded.Ra2 = 0;
    grounded.R6 = 0;
    Draw draw(0x5EE9'0001ull);
    struct Case {
        std::string name;
        Circuit c;
        long double p1, p2;
        int maxX;
    };
    std::vector<Case> cases = {
        {"defaults, 10..40000 Hz, 800 columns", kDefaults, 10, 40000, 800},
        {"defaults, widest plot", kDefaults, 10, 40000, 1440},
        {"mid pot at 0, 0.1 Hz..1 MHz", With(kDefaults, &Circuit::R5, 0), 0.1L, 1e6L, 1440},
        {"grounded output", grounded, 10, 40000, 800},
        {"down to the jump, 1e-16..1 Hz", kDefaults, 1e-16L, 1, 1440},
        {"a single column", kDefaults, 10, 40000, 1},
    };
    for (int i = 0; i < 20; ++i) {
        const long double p1 = draw.LogUniform(1e-2L, 1e4L);
        cases.push_back({"random circuit " + std::to_string(i), draw.Realistic(), p1, p1 * draw.LogUniform(2, 1e6L),
                         1 + static_cast<int>(draw.Uniform() * 1440)});
    }
    const long double dbTolerance = 20 * Tolerance / std::log(10.0L) + 1e-15L; // 1e-12 of the modulus, in dB
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Network::Reset();
        LoadNetwork(k.c);
        const Sweep::Axis axis = Sweep::AxisOf(k.p1, k.p2);
        // The columns as the archive and the plots take them.
        std::vector<FastXmit::Point> z(k.maxX + 1);
        FastXmit::Columns sweep(Network::Now(), axis.kp1, axis.kp2p1, k.maxX);
        for (FastXmit::Point& p : z) p = sweep.Next();
        const Sweep::Archived archived = Sweep::Archive({{1, Network::Now()}}, axis, k.maxX, 488, 488, false);
        ASSERT_TRUE(archived.swept);
        const double lastModu = archived.last.modu, lastArg = archived.last.arg;
        EXPECT_EQ(archived.fr, sweep.Frequency());
        // The extremes are those of every column's gain and phase, to the bit,
        // though the archive takes the logarithm of only a few moduli.
        double top = -HUGE_VAL, bottom = HUGE_VAL, phTop = -10000, phBottom = 10000;
        for (const FastXmit::Point& p : z) {
            const double g = 20 * std::log10(p.modu);
            top = std::max(top, g);
            bottom = std::min(bottom, g);
            phTop = std::max(phTop, p.arg);
            phBottom = std::min(phBottom, p.arg);
        }
        EXPECT_EQ(archived.fit.maxT, top == -HUGE_VAL ? -1000 : top);
        if (top - bottom <= 30) {
            EXPECT_EQ(archived.fit.minT, bottom);
        }
        EXPECT_EQ(archived.maxP, phTop);
        EXPECT_EQ(archived.minP, phBottom);
        int bad = 0;
        for (int c = 0; c <= k.maxX && bad < 5; ++c) {
            Network::CalcXmit(DEUX_PI * Sweep::xF(c, k.maxX, axis));
            const long double gain = 20 * UnComplex_Log::log(Network::RS.modu);
            const long double g = Sweep::Gain(z[c]), p = z[c].arg;
            const bool gainOk = gain == -HUGE_VALL ? g == gain : std::fabs(g - gain) <= dbTolerance;
            const bool phaseOk = std::fabs(p - Network::RS.arg) <= Tolerance;
            if (!gainOk || !phaseOk) {
                ++bad;
                ADD_FAILURE() << std::setprecision(17) << "column " << c << ": stored " << static_cast<double>(g)
                              << " dB, " << static_cast<double>(p) << " rad; CalcXmit " << static_cast<double>(gain)
                              << " dB, " << Network::RS.arg << " rad";
            }
            if (c == k.maxX) {
                // The network's outputs are left at the last column, as CalcXmit left them.
                EXPECT_NEAR(lastModu, Network::RS.modu, Tolerance * Network::RS.modu);
                EXPECT_NEAR(lastArg, Network::RS.arg, Tolerance);
            }
        }
    }
}
