// The transfer function of a nodal circuit: its polynomials against the
// engine's solve, its poles and zeros against ngspice's pole-zero analysis,
// its group delay two ways and against a first-order network's formula, and
// the figures read off its gain.
#include "TransferFunction.h"

#include "NetlistReader.h"
#include "Networks.h"
#include "Nodal.h"
#include "UserCircuit.h"

#include "RandomDraws.h"
#include "SpicePoints.h"
#include "SystemTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <iomanip>
#include <iostream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using cld = std::complex<long double>;
constexpr long double Pi = std::numbers::pi_v<long double>;

struct Case {
    std::string what;
    Nodal::Circuit circuit;
};

std::string Describe(const Nodal::Circuit& c) {
    std::ostringstream s;
    s << std::setprecision(10);
    for (const Nodal::Part& p : c.parts) s << ' ' << p.name << '=' << static_cast<double>(p.value);
    for (const Nodal::Pot& p : c.pots) s << ' ' << p.name << '=' << static_cast<double>(p.total) << '@' << p.setting;
    s << " Rs=" << static_cast<double>(c.sourceR) << " RL=" << static_cast<double>(c.loadR)
      << " CL=" << static_cast<double>(c.loadC);
    return s.str();
}

// A series RLC band-pass and an LC ladder: the built-in networks have no
// inductor, the transfer function must take them all the same.
Nodal::Circuit Inductive(RandomDraws& r, bool ladder) {
    Nodal::Circuit c;
    const int in = c.Node("in"), a = c.Node("a"), out = c.Node("out");
    if (ladder) {
        c.parts = {{"L1", Nodal::Kind::Inductor, in, a, r.LogUniform(1e-3L, 1)},
                   {"C1", Nodal::Kind::Capacitor, a, 0, r.LogUniform(1e-9L, 1e-6L)},
                   {"L2", Nodal::Kind::Inductor, a, out, r.LogUniform(1e-3L, 1)},
                   {"R1", Nodal::Kind::Resistor, out, 0, r.LogUniform(100, 1e5L)}};
    } else {
        c.parts = {{"R1", Nodal::Kind::Resistor, in, a, r.LogUniform(100, 1e5L)},
                   {"L1", Nodal::Kind::Inductor, a, out, r.LogUniform(1e-3L, 1)},
                   {"C1", Nodal::Kind::Capacitor, out, 0, r.LogUniform(1e-9L, 1e-6L)},
                   {"R2", Nodal::Kind::Resistor, out, 0, r.LogUniform(1e3L, 1e6L)}};
    }
    c.input = in;
    c.output = out;
    return c;
}

// Every built-in network and the program's default one, each at a few random
// settings, part values, sources and loads, and two networks with inductors.
std::vector<Case> RandomCases(int perNetwork) {
    RandomDraws r(20261218);
    std::vector<Case> cases;
    auto drive = [&r](Nodal::Circuit& c) {
        c.sourceR = r.ZeroOr(2, 100, 1e5L);
        c.loadR = r.OneIn(2) ? Network::NoLoad : r.LogUniform(1e4L, 1e7L);
        c.loadC = r.ZeroOr(2, 1e-11L, 1e-9L);
    };
    for (const Networks::Builtin& b : Networks::All())
        for (int k = 0; k < perNetwork; ++k) {
            Nodal::Circuit c = Networks::Circuit(b);
            // The ends of the travel too, where a leg of 0 ohm merges two nodes.
            for (Nodal::Pot& p : c.pots) p.setting = r.OneIn(4) ? 100 * r.OneIn(2) : static_cast<int>(r.Raw() % 101);
            for (Nodal::Part& p : c.parts) p.value *= r.LogUniform(0.5L, 2);
            drive(c);
            cases.push_back({b.name, c});
        }
    for (int k = 0; k < perNetwork; ++k) {
        UserCircuit::Circuit u;
        u.treblePc = static_cast<int>(r.Raw() % 101);
        u.bassPc = static_cast<int>(r.Raw() % 101);
        u.midPc = static_cast<int>(r.Raw() % 101);
        u.switchClosed = r.OneIn(2);
        u.C3 *= r.LogUniform(0.5L, 2);
        Nodal::Circuit c = Nodal::FromUser(u);
        drive(c);
        cases.push_back({"default", c});
    }
    for (int k = 0; k < perNetwork; ++k) {
        cases.push_back({"series RLC", Inductive(r, false)});
        cases.push_back({"LC ladder", Inductive(r, true)});
    }
    return cases;
}

long double Relative(cld a, cld b) { return std::abs(a - b) / std::max(std::abs(a), std::abs(b)); }

TEST(TransferFunction, PolynomialsAtJwAreTheEnginesSolve) {
    long double worst = 0;
    RandomDraws r(7);
    for (const Case& c : RandomCases(6)) {
        SCOPED_TRACE(c.what + Describe(c.circuit));
        const TransferFunction::Function f = TransferFunction::Of(c.circuit);
        Nodal::Engine engine(c.circuit);
        for (int k = 0; k < 40; ++k) {
            const long double w = 2 * Pi * r.LogUniform(1, 1e6L);
            const cld solved = engine.Transmittance(w), fromPolynomials = TransferFunction::At(f, cld(0, w));
            const long double d = Relative(solved, fromPolynomials);
            worst = std::max(worst, d);
            EXPECT_LE(d, 1e-9L) << static_cast<double>(w / (2 * Pi)) << " Hz: solve " << solved << ", N/D "
                                << fromPolynomials;
        }
        EXPECT_EQ(f.denominator.back(), 1) << "the denominator is monic";
    }
    std::cout << "largest relative difference from the solve: " << static_cast<double>(worst) << '\n';
}

// Far above any time constant of the parts drawn here (10 ohm and 10 pF
// give 1e10 rad/s).
constexpr long double BeyondAnyPart = 1e14L;

// ngspice's poles and zeros of the deck the reader writes for c.
struct Spice {
    std::vector<cld> poles, zeros;
    std::string log;
};
Spice PoleZero(const Nodal::Circuit& c, const std::filesystem::path& dir) {
    const std::string ac = NetlistReader::Deck(c, 10, 100000, 1);
    std::istringstream lines(ac);
    std::string deck, in, out;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Vin ", 0) == 0) in = line.substr(4, line.find(' ', 4) - 4);
        if (line.rfind(".print ac vm(", 0) == 0) out = line.substr(13, line.find(')') - 13);
        if (line.rfind(".print", 0) == 0 || line.rfind(".ac", 0) == 0 || line.rfind(".end", 0) == 0) continue;
        deck += line + '\n';
    }
    deck += ".control\npz " + in + " 0 " + out + " 0 vol pz\nprint all\n.endc\n.end\n";
    const SpicePoints::Run run = SpicePoints::Simulate("ngspice", deck, dir);
    Spice s;
    s.log = deck + run.out + run.err;
    std::istringstream table(run.out);
    for (std::string line; std::getline(table, line);) {
        const bool pole = line.rfind("pole(", 0) == 0, zero = line.rfind("zero(", 0) == 0;
        if (!pole && !zero) continue;
        const std::size_t eq = line.find('='), comma = line.find(',');
        const cld v(std::strtold(line.c_str() + eq + 1, nullptr), std::strtold(line.c_str() + comma + 1, nullptr));
        // ngspice's search sometimes ends on roots some 1e20 rad/s out, either
        // side of the axis, that no part of these networks makes: left aside.
        if (std::abs(v) > BeyondAnyPart) continue;
        (pole ? s.poles : s.zeros).push_back(v);
    }
    return s;
}

// Each of ours matched to the nearest of theirs, the worst relative distance;
// the sizes must agree.
long double Matched(std::vector<cld> ours, std::vector<cld> theirs, const std::string& what) {
    EXPECT_EQ(ours.size(), theirs.size()) << what;
    long double worst = 0;
    for (const cld& x : ours) {
        if (theirs.empty()) break;
        auto nearest = std::min_element(theirs.begin(), theirs.end(),
                                        [&x](cld a, cld b) { return std::abs(a - x) < std::abs(b - x); });
        const long double size = std::max(std::abs(x), std::abs(*nearest));
        const long double d = size == 0 ? 0 : std::abs(*nearest - x) / size;
        EXPECT_LE(d, 1e-6L) << what << ": ours " << x << ", ngspice's nearest " << *nearest;
        worst = std::max(worst, d);
        theirs.erase(nearest);
    }
    return worst;
}

TEST(TransferFunction, PolesAndZerosAreNgspicesPoleZeroAnalysis) {
    SystemTools::TempDir tmp("tonestack-poles");
    long double worst = 0;
    int compared = 0, gaveUp = 0;
    const std::vector<Case> cases = RandomCases(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what + Describe(c.circuit));
        const TransferFunction::Function f = TransferFunction::Of(c.circuit);
        const Spice s = PoleZero(c.circuit, tmp.path());
        // ngspice keeps the pairs that cancel: ours are compared when none did.
        if (f.cancelled > 0) continue;
        // Its search sometimes stops at its iteration limit with the poles or
        // the zeros missing altogether (seen on LC ladders and on a pot at an
        // end of its travel): nothing to compare with then.
        if ((s.poles.empty() && !f.poles.empty()) || (s.zeros.empty() && !f.zeros.empty())) {
            ++gaveUp;
            continue;
        }
        worst = std::max({worst, Matched(f.poles, s.poles, "poles\n" + s.log), Matched(f.zeros, s.zeros, "zeros")});
        ++compared;
    }
    EXPECT_GE(compared, static_cast<int>(cases.size() * 3 / 4));
    std::cout << compared << " circuits compared, " << gaveUp
              << " where ngspice gave up: largest relative distance from its roots " << static_cast<double>(worst)
              << '\n';
}

TEST(TransferFunction, GroupDelayFromTheRootsIsTheDerivativeOfTheSolve) {
    long double worst = 0;
    RandomDraws r(11);
    for (const Case& c : RandomCases(6)) {
        SCOPED_TRACE(c.what + Describe(c.circuit));
        const TransferFunction::Function f = TransferFunction::Of(c.circuit);
        Nodal::Engine engine(c.circuit);
        for (int k = 0; k < 20; ++k) {
            const long double w = 2 * Pi * r.LogUniform(10, 1e5L);
            const long double fromRoots = TransferFunction::GroupDelay(f, w);
            const long double solved = TransferFunction::SolvedGroupDelay(engine, w);
            // Relative to the delay's own scale where it crosses 0: the poles' time constants.
            long double scale = std::fabs(solved);
            for (cld p : f.poles) scale = std::max(scale, std::fabs(p.real()) / std::norm(cld(0, w) - p));
            const long double d = std::fabs(fromRoots - solved) / scale;
            worst = std::max(worst, d);
            EXPECT_LE(d, 1e-9L) << static_cast<double>(w / (2 * Pi)) << " Hz: roots " << fromRoots << " s, solve "
                                << solved << " s";
        }
    }
    std::cout << "largest relative difference of the two group delays: " << static_cast<double>(worst) << '\n';
}

// R from in to out, C from out to ground: tau / (1 + (w tau)^2), a pole at
// -1/tau, no zero; the corner 3 dB under the band's top at the frequency
// where 1 + (f/fc)^2 is that ratio.
TEST(TransferFunction, FirstOrderNetworkHasItsFormulas) {
    struct Row {
        long double r, c;
    };
    for (const Row row : {Row{10e3L, 15.9e-9L}, Row{1e3L, 1e-6L}, Row{220e3L, 100e-12L}}) {
        const long double tau = row.r * row.c, fc = 1 / (2 * Pi * tau);
        SCOPED_TRACE("tau " + std::to_string(static_cast<double>(tau)));
        Nodal::Circuit c;
        const int in = c.Node("in"), out = c.Node("out");
        c.parts = {{"R1", Nodal::Kind::Resistor, in, out, row.r}, {"C1", Nodal::Kind::Capacitor, out, 0, row.c}};
        c.input = in, c.output = out;
        const TransferFunction::Function f = TransferFunction::Of(c);
        ASSERT_EQ(f.poles.size(), 1u);
        EXPECT_TRUE(f.zeros.empty());
        EXPECT_NEAR(f.poles[0].real() * tau, -1, 1e-15L);
        EXPECT_EQ(f.poles[0].imag(), 0);
        ASSERT_EQ(f.numerator.size(), 1u);
        ASSERT_EQ(f.denominator.size(), 2u);
        EXPECT_NEAR(f.numerator[0] * tau, 1, 1e-15L);
        EXPECT_NEAR(f.denominator[0] * tau, 1, 1e-15L);
        Nodal::Engine engine(c);
        for (long double hz : {10.0L, 1000.0L, fc, 47000.0L}) {
            const long double w = 2 * Pi * hz, exact = tau / (1 + w * w * tau * tau);
            EXPECT_NEAR(TransferFunction::GroupDelay(f, w) / exact, 1, 1e-12L) << static_cast<double>(hz) << " Hz";
            EXPECT_NEAR(TransferFunction::SolvedGroupDelay(engine, w) / exact, 1, 1e-12L)
                << static_cast<double>(hz) << " Hz";
        }
        const TransferFunction::Figures g = TransferFunction::FiguresOf(f);
        EXPECT_EQ(g.maxHz, TransferFunction::BandFrom);
        const long double top = 1 + std::pow(TransferFunction::BandFrom / fc, 2);
        EXPECT_NEAR(g.maxDb, -10 * std::log10(top), 1e-12L);
        const long double corner = fc * std::sqrt(top * std::pow(10.0L, 0.3L) - 1);
        if (corner < TransferFunction::BandTo) {
            ASSERT_EQ(g.cornersHz.size(), 1u);
            EXPECT_NEAR(g.cornersHz[0] / corner, 1, 1e-10L);
        } else {
            EXPECT_TRUE(g.cornersHz.empty());
        }
        EXPECT_FALSE(g.notch) << "a low-pass has no interior minimum";
        // The gain is flattest at the band's bottom, where the slope is smallest.
        EXPECT_EQ(g.flattestHz, TransferFunction::BandFrom);
        EXPECT_NEAR(g.insertionLossDb, -g.maxDb, 1e-12L);
    }
}

// The default network's mid scoop: its bottom and depth against the engine's
// own gain on a fine grid around it.
TEST(TransferFunction, NotchIsTheGainsInteriorMinimum) {
    for (int mid : {0, 30, 100}) {
        UserCircuit::Circuit u;
        u.midPc = mid, u.bassPc = 100, u.treblePc = 100;
        const Nodal::Circuit c = Nodal::FromUser(u);
        SCOPED_TRACE("mid at " + std::to_string(mid));
        const TransferFunction::Figures g = TransferFunction::FiguresOf(TransferFunction::Of(c));
        ASSERT_TRUE(g.notch);
        Nodal::Engine engine(c);
        long double lowest = HUGE_VALL, at = 0;
        for (int k = 0; k <= 200000; ++k) {
            const long double hz = 10 * std::pow(1e4L, k / 200000.0L);
            const long double db = 20 * std::log10(std::abs(engine.Transmittance(2 * Pi * hz)));
            if (db < lowest) lowest = db, at = hz;
        }
        EXPECT_NEAR(g.notch->hz / at, 1, 1e-4L);
        // The refined bottom lies under the grid's lowest point, by no more
        // than the grid's spacing allows.
        const long double bottom = g.maxDb - g.notch->depthDb;
        EXPECT_LE(bottom, lowest + 1e-12L);
        EXPECT_GE(bottom, lowest - 1e-7L);
    }
}

} // namespace

namespace {

// The tilt network is flat with its pot in the middle: its poles and zeros
// cancel pair by pair, and what is left is a constant.
TEST(TransferFunction, PairsThatCoincideCancel) {
    const Networks::Builtin* tilt = Networks::Find("tilt");
    ASSERT_TRUE(tilt);
    struct Row {
        int setting;
        bool flat;
    };
    for (const Row row : {Row{50, true}, Row{20, false}, Row{80, false}}) {
        SCOPED_TRACE("tilt at " + std::to_string(row.setting));
        Nodal::Circuit c = Networks::Circuit(*tilt);
        c.pots.at(0).setting = row.setting;
        const TransferFunction::Function f = TransferFunction::Of(c);
        const std::size_t degree = f.denominator.size() - 1;
        ASSERT_GT(degree, 0u);
        EXPECT_EQ(f.poles.size() + static_cast<std::size_t>(f.cancelled), degree);
        if (row.flat) {
            EXPECT_TRUE(f.poles.empty());
            EXPECT_TRUE(f.zeros.empty());
            EXPECT_EQ(TransferFunction::GroupDelay(f, 2 * Pi * 1000), 0);
        } else {
            EXPECT_EQ(f.cancelled, 0);
        }
        // The band's two ends: the same gain only when flat.
        const long double low = std::abs(TransferFunction::At(f, cld(0, 2 * Pi * 10))),
                          high = std::abs(TransferFunction::At(f, cld(0, 2 * Pi * 100000)));
        EXPECT_EQ(std::fabs(20 * std::log10(high / low)) < 1e-9L, row.flat) << static_cast<double>(low) << " "
                                                                              << static_cast<double>(high);
    }
}

} // namespace
