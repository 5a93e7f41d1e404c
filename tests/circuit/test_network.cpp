/*
 * Checks the transmittance CalcXmit leaves in the network's globals against worked tables and
 * against DirectSolve's reference nodal solve. The globals checked are RS and the intermediates A,
 * B, D, E and H. Every test starts from Reset then SetDefaults, so the component variables begin
 * at the same values. A test that changes a pot goes through Load or SetNetwork first. CalcXmit
 * must run before RS or any intermediate is read. Gain is compared in dB of RS.modu and phase as
 * RS.arg in radians.
 */
#include "LoadNetwork.h"
#include "DirectSolve.h"
#include "Network.h"
#include "UnComplex_Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <optional>

using namespace Network;
using UnComplex_Log::DEUX_PI;

namespace {

// Gain in dB of the last CalcXmit result; a modulus of 0 gives negative infinity, which no table
// value is near.
double GainDb() { return 20 * std::log10(RS.modu); }

struct Point {
    // One row of a worked table: frequency in Hz, gain in dB, phase in radians.
    double f, gainDb, phase;
};

// RS against the reference nodal solve of the circuit now in the network's
// variables: modulus to 1e-9 relative, argument modulo 2 pi to 1e-9 rad.
void ExpectMatchesReference(long double f) {
    // Built from the same globals CalcXmit read, so it must be called after the case's Load or
    // SetNetwork; the circuit is streamed into any failure message.
    const DirectSolve::Circuit c{R1, R5, R6, C2, C3, C4, Ra1, Ra2};
    const std::complex<long double> t = DirectSolve::WiperVoltage(c, DEUX_PI * f);
    EXPECT_NEAR(RS.modu / static_cast<double>(std::abs(t)), 1.0, 1e-9) << c;
    // remainder folds the difference into [-pi, pi], so phases a whole turn apart still match: 3.1
    // against -3.18 differs by 6.28 and folds to about -0.003.
    EXPECT_NEAR(static_cast<double>(std::remainder(RS.arg - std::arg(t), DEUX_PI)), 0.0, 1e-9) << c;
}

class NetworkTest : public testing::Test {
protected:
    void SetUp() override {
        // SetDefaults after Reset gives every test the same starting values, which the
        // pot-changing tests below then alter.
        Reset();
        SetDefaults();
    }
};

} // namespace

TEST_F(NetworkTest, WorkedExampleTable) {
    const Point table[] = {
        {10, -4.3977, 0.23160},   {20, -4.9440, -0.02599},  {50, -6.6080, -0.09586},  {100, -7.2433, -0.02231},
        {200, -7.3346, 0.07798},  {500, -6.6499, 0.25704},  {1000, -4.9798, 0.39208}, {2000, -2.5896, 0.39660},
        {5000, -0.6168, 0.22953}, {10000, -0.1666, 0.12315}, {20000, -0.0425, 0.06274}, {40000, -0.0107, 0.03152},
    };
    for (const auto& p : table) {
        SCOPED_TRACE(testing::Message() << p.f << " Hz");
        CalcXmit(DEUX_PI * p.f);
        // Tolerances are half a unit in the last worked digit: 0.5e-4 dB for four decimals, 0.5e-5
        // rad for five.
        EXPECT_NEAR(GainDb(), p.gainDb, 0.5e-4);
        EXPECT_NEAR(RS.arg, p.phase, 0.5e-5);
    }
}

TEST_F(NetworkTest, IntermediateValuesAt1kHzAreConjugate) {
    // At 1 kHz with the defaults, A.ree and H.ree come out as 100000 and 265000, the R1 and R6
    // values checked in RepeatableAndLeavesComponentsAlone.
    CalcXmit(DEUX_PI * 1000);
    EXPECT_NEAR(A.ree, 100000, 1e-6);
    EXPECT_NEAR(A.ima, 3386.275, 1e-3);
    EXPECT_NEAR(B.ree, 515000, 1e-6);
    EXPECT_NEAR(B.ima, 636619.77, 1e-2);
    EXPECT_NEAR(E.ree, 0, 1e-9);
    EXPECT_NEAR(E.ima, 636619.77, 1e-2);
    EXPECT_NEAR(H.ree, 265000, 1e-6);
    EXPECT_NEAR(H.ima, 1591.549, 1e-3);
    // D is of order 1e16, so it is scaled down to hold it to five significant digits.
    EXPECT_NEAR(D.ree / 1e16, 1.74077, 1e-5);
    EXPECT_NEAR(D.ima / 1e16, 4.06663, 1e-5);
    EXPECT_NEAR(D.arg, 1.16633, 1e-5);
    EXPECT_NEAR(RS.modu, 0.563653, 1e-6);
    EXPECT_NEAR(RS.arg, 0.39208, 1e-5);
}

// Worked gains, and phases where they were worked out, for two settings of
// the pots; every phase is also held to the reference solve.
TEST_F(NetworkTest, OtherPotSettings) {
    struct Case {
        const char* name;
        long double r5, r6, ra1, ra2;
        double f, gainDb;
        // Rows whose phase was not worked out leave this empty; their phase is still held to the
        // reference below.
        std::optional<double> phase = std::nullopt;
    };
    const Case cases[] = {
        {"mid pot at 0", 0, 265000, 0, 250000, 100, -11.3775},
        {"mid pot at 0", 0, 265000, 0, 250000, 200, -20.7027, -1.08988},
        {"mid pot at 0", 0, 265000, 0, 250000, 300, -31.0423, 0.20939},
        {"mid pot at 0", 0, 265000, 0, 250000, 500, -17.8976},
        {"mid pot at 0", 0, 265000, 0, 250000, 1000, -9.5714},
        {"all pots at 0", 0, 15000, 250000, 0, 100, -20.7738},
        {"all pots at 0", 0, 15000, 250000, 0, 1000, -29.1631},
        {"all pots at 0", 0, 15000, 250000, 0, 10000, -45.5608},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", " << c.f << " Hz");
        // Only the four pot-derived values change from the current ones; Load must run before
        // CalcXmit for them to take effect.
        Values v = Now();
        v.R5 = c.r5;
        v.R6 = c.r6;
        v.Ra1 = c.ra1;
        v.Ra2 = c.ra2;
        Load(v);
        CalcXmit(DEUX_PI * c.f);
        EXPECT_NEAR(GainDb(), c.gainDb, 0.5e-4);
        if (c.phase) {
            EXPECT_NEAR(RS.arg, *c.phase, 0.5e-5);
        }
        ExpectMatchesReference(c.f);
    }
}

// A treble pot of 0 ohm shorts the wiper to the top of the bass leg: both legs
// are 0 and the determinant loses its Ra terms.
TEST_F(NetworkTest, TreblePotOfZeroIsComputed) {
    // SetNetwork takes a pointer to the Values member to set, here both treble legs.
    SetNetwork(&Values::Ra1, 0);
    SetNetwork(&Values::Ra2, 0);
    for (double f : {10.0, 1000.0, 40000.0}) {
        SCOPED_TRACE(testing::Message() << f << " Hz");
        CalcXmit(DEUX_PI * f);
        ExpectMatchesReference(f);
    }
}

TEST_F(NetworkTest, RepeatableAndLeavesComponentsAlone) {
    // A different frequency in between shows that one call leaves nothing that changes the next;
    // the long double literal keeps 1234.5 exact.
    CalcXmit(DEUX_PI * 1234.5L);
    const auto first = RS;
    CalcXmit(DEUX_PI * 77);
    CalcXmit(DEUX_PI * 1234.5L);
    // Exact equality: the same inputs must give bit-identical results.
    EXPECT_EQ(RS.modu, first.modu);
    EXPECT_EQ(RS.arg, first.arg);
    // CalcXmit must not write to the component globals.
    EXPECT_EQ(R1, 100000);
    EXPECT_EQ(R6, 265000);
    EXPECT_EQ(C2, 2.5e-10L);
    EXPECT_EQ(Ra2, 250000);
}

TEST_F(NetworkTest, ArgumentStaysWithinTwoTurns) {
    // Steps of 1.37 from 1 Hz give 44 points below 1 MHz, the last near 757 kHz.
    for (double f = 1; f < 1e6; f *= 1.37) {
        CalcXmit(DEUX_PI * f);
        EXPECT_GT(RS.arg, -2 * M_PI);
        EXPECT_LT(RS.arg, 2 * M_PI);
    }
}
