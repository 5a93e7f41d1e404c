// The program's rounding against the C library's, which it replaces on the
// plots' hot path: the same whole number and the same sign of zero, in the
// default rounding mode that the program never leaves.
#include "Rounding.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>

namespace {

bool SameBits(long double a, long double b) {
    // The 80-bit value's ten bytes; the padding after them is not compared.
    return std::memcmp(&a, &b, 10) == 0;
}

} // namespace

TEST(Rounding, NearbyIntIsTheLibrarysOnHalvesEdgesAndRandomValues) {
    std::vector<long double> xs = {0.0L,   -0.0L,  0.5L,   -0.5L,  1.5L,    -1.5L,   2.5L,      -2.5L,
                                   0.3L,   -0.3L,  0.49999999999999999999L, 0.50000000000000000001L,
                                   1e9L + 0.5L, -1e9L - 0.5L, 2147483646.5L, 2147483647.5L, -2147483648.5L,
                                   0x1p61L + 0.5L, 0x1p62L - 0.5L, 0x1p62L, -0x1p62L, 0x1p63L, 1e300L,
                                   HUGE_VALL, -HUGE_VALL, std::nanl(""), 1e-4000L, -1e-4000L};
    std::mt19937_64 rng(0x5707'0021ull);
    for (int i = 0; i < 20000; ++i) {
        const long double mag = std::ldexp(1.0L, static_cast<int>(rng() % 70) - 4);
        const long double u = static_cast<long double>(rng()) / 0x1p64L - 0.5L;
        xs.push_back(u * mag);
        xs.push_back(std::nearbyint(u * mag) + 0.5L); // a tie, every time
    }
    {
        ASSERT_EQ(std::fegetround(), FE_TONEAREST);
        int bad = 0;
        for (const long double x : xs) {
            const long double want = std::nearbyint(x), got = Rounding::NearbyInt(x);
            const bool same = std::isnan(want) ? std::isnan(got) : SameBits(want, got);
            if (!same && ++bad <= 5)
                ADD_FAILURE() << static_cast<double>(x) << " gives "
                              << static_cast<double>(got) << ", the library " << static_cast<double>(want);
        }
        EXPECT_EQ(bad, 0);
    }
}

TEST(Rounding, RoundTakesHalvesToEvenAndBoundsToTheIntegers) {
    const struct {
        long double x;
        int want;
    } cases[] = {{2.5L, 2},     {3.5L, 4},          {-2.5L, -2},          {-3.5L, -4},
                 {0.5L, 0},     {-0.5L, 0},         {2147483646.5L, 2147483646},
                 {1e12L, INT_MAX}, {-1e12L, INT_MIN}, {std::nanl(""), INT_MIN}};
    for (const auto& c : cases) EXPECT_EQ(Rounding::Round(c.x), c.want) << static_cast<double>(c.x);
}
