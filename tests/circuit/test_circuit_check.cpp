// The check that stands between the component values and the plots: its
// verdict must be the archiving sweep's own store, column for column.
#include "CircuitCheck.h"
#include "LoadNetwork.h"
#include "Network.h"
#include "RandomDraws.h"
#include "Sweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

using Parts = DirectSolve::Circuit;

constexpr Parts kDefaults{100000, 100000, 265000, 2.5e-10L, 1e-7L, 4.7e-8L, 0, 250000};

Parts With(long double Parts::*field, long double v) {
    Parts p = kDefaults;
    p.*field = v;
    return p;
}

// The first column the archiving sweep takes as a gain of NaN or +inf or a
// phase that is not finite, as the frequency of that column.
std::optional<long double> FirstBadColumnOfTheSweep(long double p1, long double p2, int columns) {
    const Sweep::Axis axis = Sweep::AxisOf(p1, p2);
    FastXmit::Columns sweep(Network::Now(), axis.kp1, axis.kp2p1, columns);
    for (int c = 0; c <= columns; ++c) {
        const FastXmit::Point z = sweep.Next();
        const long double g = Sweep::Gain(z), ph = z.arg;
        if (std::isnan(g) || g == HUGE_VALL || !std::isfinite(ph)) return Sweep::xF(c, columns, axis);
    }
    return std::nullopt;
}

class CircuitCheckTest : public testing::Test {
protected:
    void SetUp() override {
        Network::Reset();
        Network::SetDefaults();
    }
};

} // namespace

TEST_F(CircuitCheckTest, AgreesWithTheSweepStore) {
    struct Case {
        const char* name;
        Parts parts;
        long double p1, p2;
        int columns;
        bool fails; // so that the table keeps both kinds
    };
    const Case cases[] = {
        {"defaults", kDefaults, 10, 40000, 800, false},
        {"defaults, one column", kDefaults, 10, 40000, 1, false},
        {"grounded output", {0, 0, 0, 2.5e-10L, 1e-7L, 4.7e-8L, 0, 0}, 10, 40000, 50, false},
        {"huge series resistor", With(&Parts::R1, 1e308L), 10, 40000, 100, true},
        {"vanishing treble capacitor", With(&Parts::C2, 1e-300L), 10, 40000, 100, true},
        {"vanishing capacitor, part of the range", With(&Parts::C2, 1e-300L), 1e-12L, 1e6L, 1440, true},
        {"frequencies near the top of the doubles", kDefaults, 1e300L, 1e308L, 20, false},
        {"frequencies near the bottom of the doubles", kDefaults, 1e-300L, 1e-290L, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadNetwork(c.parts);
        const auto checked = CircuitCheck::FirstFailureOnSweep(c.p1, c.p2, c.columns);
        const auto stored = FirstBadColumnOfTheSweep(c.p1, c.p2, c.columns);
        EXPECT_EQ(stored.has_value(), c.fails) << "the case does not exercise what it says";
        ASSERT_EQ(checked.has_value(), stored.has_value());
        if (checked) {
            EXPECT_EQ(*checked, *stored);
        }
    }
}

TEST_F(CircuitCheckTest, ListStopsAtTheFirstBadFrequency) {
    LoadNetwork(With(&Parts::C2, 1e-300L));
    // Find, through the sweep, one frequency that passes and one that fails.
    ASSERT_FALSE(FirstBadColumnOfTheSweep(1e3L, 1e4L, 10));
    const auto bad = FirstBadColumnOfTheSweep(1e-12L, 1e-11L, 10);
    ASSERT_TRUE(bad);
    const std::vector<long double> freqs = {1000, 5000, *bad, 2000, *bad / 2};
    const auto first = CircuitCheck::FirstFailureAt(freqs);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, *bad);
    const std::vector<long double> good = {1000, 5000, 2000};
    EXPECT_FALSE(CircuitCheck::FirstFailureAt(good));
    EXPECT_FALSE(CircuitCheck::Computable(NAN));
    EXPECT_FALSE(CircuitCheck::Computable(INFINITY));
}

// A window asks while it shows a result: it stays.
TEST_F(CircuitCheckTest, LeavesTheResultsAlone) {
    Network::CalcXmit(1234);
    const UnComplex_Log::complex rs = Network::RS, d = Network::D;
    ASSERT_TRUE(CircuitCheck::FirstFailureOnSweep(1e-300L, 1e-290L, 30)); // moves through bad values
    const std::vector<long double> freqs = {5, 50, 500};
    EXPECT_FALSE(CircuitCheck::FirstFailureAt(freqs));
    EXPECT_EQ(Network::RS.modu, rs.modu);
    EXPECT_EQ(Network::RS.arg, rs.arg);
    EXPECT_EQ(Network::D.ree, d.ree);
    EXPECT_EQ(Network::D.ima, d.ima);
}

// The sweep's check runs on the fast transmittance; the curve passes run on
// CalcXmit. Both must fail at the same column, on circuits drawn across the
// whole range of the doubles, where failures are.
TEST_F(CircuitCheckTest, FailsWhereCalcXmitFails) {
    RandomDraws draws(0x0C4EC4ull);
    const auto draw = [&draws](long double lo, long double hi) { return draws.LogUniform(lo, hi); };
    int failing = 0, passing = 0;
    for (int i = 0; i < 400; ++i) {
        Parts p;
        // Most parts realistic, one or two pushed towards an end of the doubles.
        p.R1 = draw(1e3L, 1e6L);
        p.R5 = draw(1e3L, 1e6L);
        p.R6 = draw(1e3L, 1e6L);
        p.C2 = draw(1e-12L, 1e-6L);
        p.C3 = draw(1e-12L, 1e-6L);
        p.C4 = draw(1e-12L, 1e-6L);
        p.Ra1 = draw(1e3L, 1e6L);
        p.Ra2 = draw(1e3L, 1e6L);
        long double Parts::*fields[] = {&Parts::R1, &Parts::R5, &Parts::R6, &Parts::C2,
                                        &Parts::C3, &Parts::C4, &Parts::Ra1, &Parts::Ra2};
        for (int k = 0; k < 1 + static_cast<int>(draws.Raw() % 2); ++k)
            p.*fields[draws.Raw() % 8] = draws.Raw() % 2 ? draw(1e250L, 1.7e308L) : draw(2.3e-308L, 1e-250L);
        const long double p1 = draw(1e-3L, 1e5L), p2 = p1 * draw(2, 1e6L);
        const int columns = 1 + static_cast<int>(draws.Raw() % 200);
        SCOPED_TRACE(testing::Message() << "draw " << i);
        LoadNetwork(p);
        const auto checked = CircuitCheck::FirstFailureOnSweep(p1, p2, columns);
        const Sweep::Axis axis = Sweep::AxisOf(p1, p2);
        std::optional<long double> reference;
        for (int c = 0; c <= columns && !reference; ++c)
            if (!CircuitCheck::Computable(Sweep::xF(c, columns, axis))) reference = Sweep::xF(c, columns, axis);
        ASSERT_EQ(checked.has_value(), reference.has_value());
        if (checked) {
            EXPECT_EQ(*checked, *reference);
            ++failing;
        } else {
            ++passing;
        }
    }
    // Both verdicts are exercised.
    EXPECT_GT(failing, 20);
    EXPECT_GT(passing, 20);
}
