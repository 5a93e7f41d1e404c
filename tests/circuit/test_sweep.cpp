#include "LoadNetwork.h"
#include "Network.h"
#include "Sweep.h"
#include "UnComplex_Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Sweep;

namespace {

class SweepTest : public testing::Test {
protected:
    void SetUp() override {
        Network::Reset();
        Network::SetDefaults();
    }
    // The archiving sweep of the network as it stands over p1..p2.
    Archived Run(int maxX, int magMaxY, int phMaxY, bool degre) {
        return Archive({{1, Network::Now()}}, AxisOf(p1, p2), maxX, magMaxY, phMaxY, degre);
    }
    // The network's gain at columns 0..maxX, as the archive sweeps them.
    std::vector<long double> Gains(int maxX) const {
        const Axis axis = AxisOf(p1, p2);
        FastXmit::Columns columns(Network::Now(), axis.kp1, axis.kp2p1, maxX);
        std::vector<long double> g;
        for (int c = 0; c <= maxX; ++c) g.push_back(Gain(columns.Next()));
        return g;
    }
    long double p1 = 10, p2 = 40000;
};

} // namespace

TEST_F(SweepTest, ColumnsToFrequencies) {
    const Axis a = AxisOf(p1, p2);
    EXPECT_EQ(a.kp1, 1);
    EXPECT_NEAR(static_cast<double>(a.kp2p1), 3.60206, 1e-5);
    EXPECT_NEAR(static_cast<double>(xF(0, 800, a)), 10, 1e-15);
    EXPECT_NEAR(static_cast<double>(xF(400, 800, a)), 632.456, 1e-3);
    EXPECT_NEAR(static_cast<double>(xF(800, 800, a)), 40000, 1e-10);
    // Equal steps of columns are equal ratios of frequency.
    EXPECT_NEAR(static_cast<double>(xF(300, 800, a) / xF(200, 800, a)),
                static_cast<double>(xF(700, 800, a) / xF(600, 800, a)), 1e-15);
}

TEST_F(SweepTest, DefaultCircuitFit) {
    const Archived a = Run(800, 488, 488, true);
    const Fit& f = a.fit;
    const long double maxP = a.maxP, minP = a.minP, MedP = a.MedP;
    EXPECT_NEAR(static_cast<double>(f.maxT), -0.0107, 0.5e-4);
    EXPECT_EQ(f.maxT, Gains(800)[800]); // the top is at the last column
    EXPECT_NEAR(static_cast<double>(f.minT), -7.35, 0.005);
    EXPECT_NEAR(static_cast<double>(f.MedT), -3.68, 0.005);
    EXPECT_EQ(f.magUniteY, (488 - 40) / (f.maxT - f.minT));
    EXPECT_EQ(f.magOrig, static_cast<int>(244 + std::nearbyint(f.MedT * f.magUniteY)));
    // Degree mode: 57 degrees to the radian for the scale and the mean.
    const long double radScale = (488 - 60) / (maxP - minP);
    EXPECT_EQ(f.phUniteY, radScale / 57);
    EXPECT_EQ(MedP, (maxP + minP) / 2 * 57);
    EXPECT_EQ(f.phOrig, static_cast<int>(244 + std::nearbyint(MedP * f.phUniteY)));
    // The last column, left to the network's outputs, at xF's own frequency.
    ASSERT_TRUE(a.swept);
    EXPECT_EQ(a.fr, xF(800, 800, AxisOf(p1, p2)));
    const FastXmit::Point last = FastXmit::Transmittance(UnComplex_Log::DEUX_PI * a.fr);
    EXPECT_NEAR(a.last.modu, last.modu, 1e-12 * last.modu);
    EXPECT_NEAR(a.last.arg, last.arg, 1e-12);
}

TEST_F(SweepTest, RadianModeScaleLargerThanTheWindowIsCut) {
    // The default phase spans about half a radian: (400 - 60) / 0.52 pixels per
    // radian would exceed the height, so the scale becomes (400 - 60) / 2.
    const Archived a = Run(800, 488, 400, false);
    const Fit& f = a.fit;
    const long double maxP = a.maxP, minP = a.minP, MedP = a.MedP;
    EXPECT_GT((400 - 60) / (maxP - minP), 400);
    EXPECT_EQ(f.phUniteY, (400 - 60) / 2.0L);
    EXPECT_EQ(MedP, (maxP + minP) / 2);
    EXPECT_EQ(f.phOrig, static_cast<int>(200 + std::nearbyint(MedP * 170)));
}

TEST_F(SweepTest, WideSpanKeepsTheTopTwelveDecibels) {
    SetNetwork(&Network::Values::R5, 0);
    SetNetwork(&Network::Values::R6, 15000);
    SetNetwork(&Network::Values::Ra1, 250000);
    SetNetwork(&Network::Values::Ra2, 0);
    const Fit f = Run(800, 488, 488, true).fit;
    EXPECT_EQ(f.minT, f.maxT - 12);
    EXPECT_NEAR(static_cast<double>(f.magUniteY), 448.0 / 12, 1e-12);
}

TEST_F(SweepTest, FlatResponseAtEqualBounds) {
    p2 = p1 = 1000;
    const Fit f = Run(800, 488, 488, false).fit;
    EXPECT_EQ(AxisOf(p1, p2).kp2p1, 0);
    EXPECT_EQ(Gains(800)[0], Gains(800)[800]);
    EXPECT_EQ(f.magUniteY, 10);
    EXPECT_EQ(f.phUniteY, 10);
    // The flat gain lands on the middle row.
    EXPECT_EQ(static_cast<int>(std::nearbyint(f.magOrig - f.maxT * f.magUniteY)), 244);
}

TEST_F(SweepTest, RoundsTiesToEven) {
    // With a flat response the origin row is Round(maxY/2) + Round(MedT*10).
    p2 = p1 = 1000;
    struct Case {
        int maxY;
    } cases[] = {{465}, {467}};
    for (auto c : cases) {
        const Fit f = Run(10, c.maxY, c.maxY, false).fit;
        const int half = c.maxY == 465 ? 232 : 234; // 232.5 -> 232, 233.5 -> 234
        EXPECT_EQ(f.magOrig, half + static_cast<int>(std::nearbyint(f.MedT * 10)));
    }
}

TEST_F(SweepTest, NearlyFlatCurveGetsAWindowTwoDecibelsHigh) {
    // Spans of a few millionths of a dB up to under a dB: without a cap the
    // scale runs to hundreds of millions of rows a dB and the origin row
    // overflows an int.
    struct Case {
        long double from, to;
        int columns, height;
    } cases[] = {{1000, 1000.001L, 50, 100000}, {20000, 20001, 800, 488}, {1000, 1001, 800, 488},
                 {1000, 1010, 800, 488}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to << " height " << c.height);
        p1 = c.from;
        p2 = c.to;
        const Fit f = Run(c.columns, c.height, c.height, true).fit;
        const long double span = f.maxT - f.minT;
        ASSERT_GT(span, 1e-6L);
        ASSERT_LT(span, 0.9L);
        EXPECT_EQ(f.magUniteY, (c.height - 40) / 2.0L);
        // The mean gain is on the middle row.
        EXPECT_NEAR(f.magOrig - static_cast<double>(f.MedT * f.magUniteY), c.height / 2.0, 1.0);
    }
    // A span that fills the window at fewer rows to the dB than it has keeps its fit.
    p1 = 10;
    p2 = 40000;
    const Fit normal = Run(800, 488, 488, true).fit;
    EXPECT_EQ(normal.magUniteY, 448 / (normal.maxT - normal.minT));
}

TEST_F(SweepTest, ExtremesOfCurvesBeyondAThousandDecibels) {
    // Treble and bass at 0 with a vanishing R26: the whole curve lies far
    // below -1000 dB, and its extremes are its own.
    SetNetwork(&Network::Values::Ra1, 250000);
    SetNetwork(&Network::Values::Ra2, 0);
    SetNetwork(&Network::Values::R6, 1e-60L);
    const Fit f = Run(800, 488, 488, true).fit;
    long double highest = -HUGE_VALL, lowest = HUGE_VALL;
    for (const long double g : Gains(800)) {
        highest = std::max(highest, g);
        lowest = std::min(lowest, g);
    }
    ASSERT_LT(highest, -1000);
    ASSERT_LT(highest - lowest, 30);
    EXPECT_EQ(f.maxT, highest);
    EXPECT_EQ(f.minT, lowest);

    // A grounded output: no gain above -inf. The frame falls back on -1000 dB.
    SetNetwork(&Network::Values::R6, 0);
    const Fit g = Run(800, 488, 488, true).fit;
    ASSERT_EQ(Gains(800)[400], -HUGE_VALL);
    EXPECT_EQ(g.maxT, -1000);
    EXPECT_EQ(g.minT, -1012);
    EXPECT_TRUE(std::isfinite(g.MedT));
    EXPECT_TRUE(std::isfinite(g.magUniteY));
}
