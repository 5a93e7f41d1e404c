// A curve pass may plot column c where it evaluated xF(c), without asking
// xgraph where that frequency lands, on every range FastXmit::ColumnsRoundTrip
// lets through. Checked against the column the plot rows and the frame give a
// frequency, over ranges across the whole double range, at the edge of the
// check, and for every width a plot holds.
#include "FastXmit.h"
#include "Sweep.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>

namespace {

// The first column of 0..maxX whose frequency the plot does not map back to
// it, or -1 when every one comes back.
int FirstStrayColumn(long double p1, long double p2, int maxX) {
    const Sweep::Axis axis = Sweep::AxisOf(p1, p2);
    for (int c = 0; c <= maxX; ++c) {
        const long double f = Sweep::xF(c, maxX, axis);
        if (Sweep::FrequencyColumn(f, p1, p2, maxX) != c) return c;
    }
    return -1;
}

std::string Range(long double p1, long double p2, int maxX) {
    std::ostringstream os;
    os << std::setprecision(21) << p1 << " .. " << p2 << " Hz on " << maxX << " columns";
    return os.str();
}

// The narrowest range from p1 that the check takes for maxX columns, by
// bisection on its width in decades.
long double NarrowestAccepted(long double p1, int maxX) {
    long double refused = 0, accepted = 1;
    for (int i = 0; i < 200; ++i) {
        const long double mid = (refused + accepted) / 2;
        (FastXmit::ColumnsRoundTrip(p1, p1 * std::pow(10.0L, mid), maxX) ? accepted : refused) = mid;
    }
    return p1 * std::pow(10.0L, accepted);
}

constexpr long double Lowest = 2.3e-308L; // the bounds the frequency dialog takes
constexpr long double Highest = 1.7e308L;

} // namespace

TEST(ColumnRoundTrip, EveryWidthOfTypicalAndExtremeRanges) {
    const struct {
        long double p1, p2;
    } ranges[] = {
        {10, 40000},          // the range window's default
        {1, 100000},          // the frequency dialog's default
        {20000, 20001},       // a range the narrow grid serves
        {Lowest, Highest},    // as wide as the dialog goes
        {1e-300L, 3e-300L},   // far down
        {1e300L, 1.001e300L}, // far up and narrow
    };
    for (const auto& r : ranges) {
        for (int maxX = 1; maxX <= Sweep::LastColumn; ++maxX) {
            ASSERT_TRUE(FastXmit::ColumnsRoundTrip(r.p1, r.p2, maxX)) << Range(r.p1, r.p2, maxX);
            const int stray = FirstStrayColumn(r.p1, r.p2, maxX);
            ASSERT_EQ(stray, -1) << Range(r.p1, r.p2, maxX);
        }
    }
}

TEST(ColumnRoundTrip, RandomRangesAcrossTheDoubles) {
    std::mt19937_64 engine(0xC01'0000ull);
    const auto uniform = [&] { return static_cast<long double>(engine() >> 11) * 0x1.0p-53L; };
    int checked = 0;
    for (int i = 0; i < 300; ++i) {
        // Lower bound anywhere in the doubles, upper bound from the narrowest
        // accepted for the widest plot up to the top of the doubles, both
        // log-uniform.
        const long double p1 = Lowest * std::pow(Highest / Lowest, uniform());
        const long double narrow = std::log10(NarrowestAccepted(p1, Sweep::LastColumn) / p1);
        const long double widest = std::log10(Highest / p1);
        if (!(widest > narrow)) continue;
        const long double p2 = p1 * std::pow(10.0L, narrow * std::pow(widest / narrow, uniform()));
        for (int maxX : {1, 2, 1 + static_cast<int>(engine() % 1440), 1 + static_cast<int>(engine() % 1440), 1440}) {
            ASSERT_TRUE(FastXmit::ColumnsRoundTrip(p1, p2, maxX)) << Range(p1, p2, maxX);
            EXPECT_EQ(FirstStrayColumn(p1, p2, maxX), -1) << Range(p1, p2, maxX);
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000);
}

TEST(ColumnRoundTrip, NarrowestRangesTheCheckTakes) {
    for (long double p1 : {Lowest, 1e-150L, 0.1L, 1.0L, 20000.0L, 1e150L, 1e307L}) {
        for (int maxX : {1, 2, 3, 100, 799, 800, 1439, 1440}) {
            const long double p2 = NarrowestAccepted(p1, maxX);
            ASSERT_TRUE(FastXmit::ColumnsRoundTrip(p1, p2, maxX)) << Range(p1, p2, maxX);
            EXPECT_EQ(FirstStrayColumn(p1, p2, maxX), -1) << Range(p1, p2, maxX);
        }
    }
}

// The check is no formality: on ranges the program takes but the check does
// not, columns do stray, and there the logarithms must stay.
TEST(ColumnRoundTrip, NarrowerRangesStrayAndAreLeftOut) {
    const struct {
        long double p1, p2;
    } ranges[] = {
        {20000, std::nextafter(20000.0, DBL_MAX)},
        {1e300L, 1e300L * (1 + 1e-14L)},
        {1e-300L, 1e-300L * (1 + 1e-13L)},
    };
    for (const auto& r : ranges) {
        EXPECT_FALSE(FastXmit::ColumnsRoundTrip(r.p1, r.p2, 1440)) << Range(r.p1, r.p2, 1440);
        EXPECT_GE(FirstStrayColumn(r.p1, r.p2, 1440), 0) << Range(r.p1, r.p2, 1440);
    }
    // Outside the plots' domain nothing is promised.
    EXPECT_FALSE(FastXmit::ColumnsRoundTrip(0, 100, 800));
    EXPECT_FALSE(FastXmit::ColumnsRoundTrip(100, 100, 800));
    EXPECT_FALSE(FastXmit::ColumnsRoundTrip(100, 10, 800));
    EXPECT_FALSE(FastXmit::ColumnsRoundTrip(10, 100, 0));
}
