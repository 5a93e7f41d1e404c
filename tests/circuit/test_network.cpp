#include "Network.h"
#include "UnComplex_Log.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Network;
using UnComplex_Log::DEUX_PI;

namespace {

double GainDb() { return 20 * std::log10(RS.modu); }

struct Point {
    double f, gainDb, phase;
};

class NetworkTest : public testing::Test {
protected:
    void SetUp() override {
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
        EXPECT_NEAR(GainDb(), p.gainDb, 0.5e-4);
        EXPECT_NEAR(RS.arg, p.phase, 0.5e-5);
    }
}

TEST_F(NetworkTest, IntermediateValuesAt1kHzAreConjugate) {
    CalcXmit(DEUX_PI * 1000);
    EXPECT_NEAR(A.ree, 100000, 1e-6);
    EXPECT_NEAR(A.ima, 3386.275, 1e-3);
    EXPECT_NEAR(B.ree, 515000, 1e-6);
    EXPECT_NEAR(B.ima, 636619.77, 1e-2);
    EXPECT_NEAR(E.ree, 0, 1e-9);
    EXPECT_NEAR(E.ima, 636619.77, 1e-2);
    EXPECT_NEAR(H.ree, 265000, 1e-6);
    EXPECT_NEAR(H.ima, 1591.549, 1e-3);
    EXPECT_NEAR(D.ree / 1e16, 1.74077, 1e-5);
    EXPECT_NEAR(D.ima / 1e16, 4.06663, 1e-5);
    EXPECT_NEAR(D.arg, 1.16633, 1e-5);
    EXPECT_NEAR(RS.modu, 0.563653, 1e-6);
    EXPECT_NEAR(RS.arg, 0.39208, 1e-5);
}

TEST_F(NetworkTest, OtherPotSettings) {
    struct Case {
        const char* name;
        long double r5, r6, ra1, ra2;
        Point points[5];
        int n;
    } cases[] = {
        {"mid pot at 0",
         0,
         265000,
         0,
         250000,
         {{100, -11.3775, NAN}, {200, -20.7027, -1.08988}, {300, -31.0423, 0.20939}, {500, -17.8976, NAN},
          {1000, -9.5714, NAN}},
         5},
        {"all pots at 0", 0, 15000, 250000, 0, {{100, -20.7738, NAN}, {1000, -29.1631, NAN}, {10000, -45.5608, NAN}}, 3},
    };
    for (const auto& c : cases) {
        R5 = c.r5;
        R6 = c.r6;
        Ra1 = c.ra1;
        Ra2 = c.ra2;
        for (int i = 0; i < c.n; ++i) {
            const Point& p = c.points[i];
            SCOPED_TRACE(testing::Message() << c.name << ", " << p.f << " Hz");
            CalcXmit(DEUX_PI * p.f);
            EXPECT_NEAR(GainDb(), p.gainDb, 0.5e-4);
            if (!std::isnan(p.phase)) {
                EXPECT_NEAR(RS.arg, p.phase, 0.5e-5);
            }
        }
    }
}

TEST_F(NetworkTest, TreblePotOfZeroIsComputed) {
    Ra1 = 0;
    Ra2 = 0;
    CalcXmit(DEUX_PI * 1000);
    EXPECT_TRUE(std::isfinite(RS.modu));
    EXPECT_TRUE(std::isfinite(RS.arg));
}

TEST_F(NetworkTest, RepeatableAndLeavesComponentsAlone) {
    CalcXmit(DEUX_PI * 1234.5L);
    const auto first = RS;
    CalcXmit(DEUX_PI * 77);
    CalcXmit(DEUX_PI * 1234.5L);
    EXPECT_EQ(RS.modu, first.modu);
    EXPECT_EQ(RS.arg, first.arg);
    EXPECT_EQ(R1, 100000);
    EXPECT_EQ(R6, 265000);
    EXPECT_EQ(C2, 2.5e-10L);
    EXPECT_EQ(Ra2, 250000);
}

TEST_F(NetworkTest, ArgumentStaysWithinTwoTurns) {
    for (double f = 1; f < 1e6; f *= 1.37) {
        CalcXmit(DEUX_PI * f);
        EXPECT_GT(RS.arg, -2 * M_PI);
        EXPECT_LT(RS.arg, 2 * M_PI);
    }
}
