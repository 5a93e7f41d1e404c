// CalcXmit checked against analyses that share nothing with it: the direct
// nodal solve of reference/ (physical convention, long double) and ngspice.
#include "DirectSolve.h"
#include "NetworkDraws.h"
#include "LoadNetwork.h"
#include "Network.h"
#include "UnComplex_Log.h"

#include "SystemTools.h"

#include "RandomDraws.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using DirectSolve::Circuit;
using UnComplex_Log::DEUX_PI;
using cld = std::complex<long double>;

constexpr long double Pi = UnComplex_Log::PI;

// Modulus to a relative tolerance, argument equal modulo 2pi to an absolute one.
testing::AssertionResult SameTransmittance(long double modu, long double arg, cld expected, long double relTol,
                                           long double argTol, long double* worstModu = nullptr,
                                           long double* worstArg = nullptr) {
    const long double em = std::abs(expected);
    if (!(em > 0)) return testing::AssertionFailure() << "expected transmittance " << expected << ": no phase to compare";
    const long double ea = std::arg(expected);
    const long double dm = std::fabs(modu - em) / em;
    const long double da = std::fabs(std::remainder(arg - ea, 2 * Pi));
    if (worstModu && dm > *worstModu) *worstModu = dm;
    if (worstArg && da > *worstArg) *worstArg = da;
    if (dm <= relTol && da <= argTol) return testing::AssertionSuccess();
    return testing::AssertionFailure() << std::setprecision(17) << "got modu " << modu << " arg " << arg
                                       << "\nexpected modu " << em << " arg " << ea << " (mod 2pi)"
                                       << "\nrelative modulus error " << dm << ", argument error " << da;
}

// ---------------------------------------------------------------------------
// The direct solve itself, before it judges anything.

// The worked example of the default circuit: the solve must reproduce it, in the
// physical convention (arguments may differ by 2pi).
TEST(DirectSolve, ReproducesTheDefaultCircuit) {
    const Circuit defaults{100000, 100000, 265000, 2.5e-10L, 1e-7L, 4.7e-8L, 0, 250000};
    const struct {
        double f, gainDb, phase;
    } table[] = {{10, -4.3977, 0.23160}, {100, -7.2433, -0.02231}, {1000, -4.9798, 0.39208},
                 {40000, -0.0107, 0.03152}};
    for (const auto& p : table) {
        const cld v = DirectSolve::WiperVoltage(defaults, DEUX_PI * p.f);
        EXPECT_NEAR(20 * std::log10(std::abs(v)), p.gainDb, 0.5e-4) << p.f << " Hz";
        EXPECT_NEAR(std::remainder(std::arg(v) - p.phase, 2 * Pi), 0, 0.5e-5) << p.f << " Hz";
    }
}

// A zero resistance is stamped as a 0 V branch; it must be the limit of small
// resistances for each element that can be shorted: the gap to the short
// shrinks in proportion to the resistance, from 1 ohm to 0.01 ohm. (Far smaller
// resistances are no check: their huge conductances swamp the solve's rounding.)
TEST(DirectSolve, ShortIsTheLimitOfSmallResistance) {
    const Circuit base{47000, 33000, 120000, 1e-9L, 4.7e-8L, 2.2e-8L, 82000, 150000};
    struct Case {
        const char* name;
        long double Circuit::* leg;
    } cases[] = {{"R1", &Circuit::R1}, {"R5", &Circuit::R5}, {"R6", &Circuit::R6},
                 {"Ra1", &Circuit::Ra1}, {"Ra2", &Circuit::Ra2}};
    for (const auto& k : cases) {
        for (double f : {3.0, 300.0, 30000.0}) {
            const long double w = DEUX_PI * f;
            auto with = [&](long double r) {
                Circuit c = base;
                c.*k.leg = r;
                return DirectSolve::WiperVoltage(c, w);
            };
            const cld shorted = with(0);
            const long double gap0 = std::abs(with(1) - shorted);
            const long double gap2 = std::abs(with(1e-2L) - shorted);
            SCOPED_TRACE(testing::Message() << k.name << " at " << f << " Hz: gaps " << gap0 << ", " << gap2);
            EXPECT_GT(gap0, 0);
            EXPECT_LT(gap2, gap0 / 50);
            // The short really changes the circuit, so the limit is not idle.
            EXPECT_GT(std::abs(with(base.*k.leg) - shorted), 1e-6L);
        }
    }
}

// ---------------------------------------------------------------------------
// CalcXmit against the direct solve.

TEST(Oracle, CalcXmitAgreesWithDirectSolveOnRandomCircuits) {
    NetworkDraws source(0x70E5'7ACCull);
    constexpr int circuits = 400;
    constexpr int frequencies = 24;
    long double worstModu = 0, worstArg = 0;
    int failures = 0;
    for (int i = 0; i < circuits && failures < 10; ++i) {
        const Circuit c = source.Next();
        LoadNetwork(c);
        for (int k = 0; k < frequencies; ++k) {
            // Both ends of 1 Hz..100 kHz, random frequencies in between.
            const long double f = k == 0 ? 1 : k == 1 ? 100000 : source.LogUniform(1, 100000);
            const long double w = DEUX_PI * f;
            Network::CalcXmit(w);
            const auto result = SameTransmittance(Network::RS.modu, Network::RS.arg, DirectSolve::WiperVoltage(c, w),
                                                  1e-9L, 1e-9L, &worstModu, &worstArg);
            if (!result) {
                ++failures;
                ADD_FAILURE() << "circuit " << i << ": " << c << "\nf = " << std::setprecision(17) << f << " Hz\n"
                              << result.message();
            }
            EXPECT_GT(Network::RS.arg, -2 * Pi);
            EXPECT_LT(Network::RS.arg, 2 * Pi);
        }
    }
    std::cout << "direct solve, " << circuits << " circuits: largest relative modulus error " << worstModu
              << ", largest argument error " << worstArg << " rad\n";
}

// ---------------------------------------------------------------------------
// CalcXmit against ngspice.

using SystemTools::FindOnPath;


// A resistor line, or a 0 V source when the resistance is 0: ngspice would
// otherwise replace a zero resistance by a small one and bend the answer.
std::string Resistor(const std::string& name, const std::string& a, const std::string& b, long double r) {
    std::ostringstream os;
    os << std::setprecision(21);
    if (r == 0)
        os << "V" << name << " " << a << " " << b << " DC 0\n";
    else
        os << "R" << name << " " << a << " " << b << " " << r << "\n";
    return os.str();
}

std::string Netlist(const Circuit& c, const fs::path& data, int perDecade) {
    std::ostringstream os;
    os << std::setprecision(21);
    os << "tone stack\n";
    os << "Vin in 0 DC 0 AC 1\n";
    os << Resistor("1", "in", "slope", c.R1);
    os << "C2 in top " << c.C2 << "\n";
    os << Resistor("a1", "top", "wiper", c.Ra1);
    os << Resistor("a2", "wiper", "bass", c.Ra2);
    os << "C3 slope bass " << c.C3 << "\n";
    os << "C4 slope mid " << c.C4 << "\n";
    os << Resistor("5", "mid", "0", c.R5);
    os << Resistor("6", "bass", "0", c.R6);
    os << ".control\n";
    os << "set numdgt=15\n";
    os << "ac dec " << perDecade << " 1 100000\n";
    os << "set wr_singlescale\n";
    os << "set wr_vecnames\n";
    os << "wrdata " << data.string() << " vm(wiper) vp(wiper)\n";
    os << "quit 0\n";
    os << ".endc\n";
    os << ".end\n";
    return os.str();
}

struct SpicePoint {
    long double f, modu, arg;
};

TEST(Oracle, CalcXmitAgreesWithNgspice) {
    const fs::path ngspice = FindOnPath("ngspice");
    // ngspice is part of the tool set the build scripts install: missing, it is a failure.
    ASSERT_FALSE(ngspice.empty()) << "ngspice not found on PATH";

    SystemTools::TempDir tmp("tonestack-oracle");
    NetworkDraws source(0x5B1CE'0ACull);
    constexpr int circuits = 8;
    constexpr int perDecade = 8;
    constexpr int points = 5 * perDecade + 1;
    // CalcXmit is held to 1e-9 (relative modulus, argument in radians), as
    // against the direct solve. ngspice writes 16 significant digits, but its
    // double-precision solve agrees with the direct one to a few 1e-13 on these
    // circuits, so it is held to 1e-11 itself: that both oracles agree this
    // closely is what makes either a judge.
    constexpr long double tol = 1e-9L;
    constexpr long double spiceTol = 1e-11L;
    long double worstModu = 0, worstArg = 0;
    long double spiceModu = 0, spiceArg = 0; // ngspice against the direct solve

    for (int i = 0; i < circuits; ++i) {
        Circuit c = source.Next();
        // Make sure each leg ngspice must see as a 0 V source is shorted once.
        if (i == 1) c.Ra1 = 0;
        if (i == 2) c.Ra2 = 0, c.R6 = 22000;
        if (i == 3) c.R5 = 0;
        if (i == 4) c.R6 = 0, c.Ra2 = 100000;
        SCOPED_TRACE(testing::Message() << "circuit " << i << ": " << c);
        const fs::path deck = tmp.path() / ("c" + std::to_string(i) + ".cir");
        const fs::path data = tmp.path() / ("c" + std::to_string(i) + ".txt");
        const fs::path log = tmp.path() / ("c" + std::to_string(i) + ".log");
        std::ofstream(deck) << Netlist(c, data, perDecade);

        const std::string cmd = "\"" + ngspice.string() + "\" -b \"" + deck.string() + "\" > \"" + log.string() + "\" 2>&1";
        const int rc = std::system(cmd.c_str());
        std::ifstream logIn(log);
        const std::string logText((std::istreambuf_iterator<char>(logIn)), std::istreambuf_iterator<char>());
        ASSERT_EQ(rc, 0) << "ngspice failed:\n" << logText;

        std::ifstream in(data);
        ASSERT_TRUE(in) << "no output from ngspice:\n" << logText;
        std::string header;
        std::getline(in, header);
        ASSERT_NE(header.find("vm(wiper)"), std::string::npos) << header;
        std::vector<SpicePoint> rows;
        for (SpicePoint p; in >> p.f >> p.modu >> p.arg;) rows.push_back(p);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(points)) << logText;
        EXPECT_NEAR(static_cast<double>(rows.front().f), 1.0, 1e-12);
        EXPECT_NEAR(static_cast<double>(rows.back().f), 100000.0, 1e-7);

        LoadNetwork(c);
        for (const auto& p : rows) {
            Network::CalcXmit(DEUX_PI * p.f);
            EXPECT_TRUE(SameTransmittance(Network::RS.modu, Network::RS.arg, std::polar(p.modu, p.arg), tol, tol,
                                          &worstModu, &worstArg))
                << "f = " << std::setprecision(17) << p.f << " Hz";
            const cld direct = DirectSolve::WiperVoltage(c, DEUX_PI * p.f);
            EXPECT_TRUE(SameTransmittance(p.modu, p.arg, direct, spiceTol, spiceTol, &spiceModu, &spiceArg))
                << "ngspice against the direct solve, f = " << std::setprecision(17) << p.f << " Hz";
        }
    }
    std::cout << "ngspice, " << circuits << " circuits: largest relative modulus error " << worstModu
              << ", largest argument error " << worstArg << " rad; ngspice against the direct solve "
              << spiceModu << " and " << spiceArg << " rad\n";
}

} // namespace
