#pragma once
// The program's two conversions of a real to a whole number.
#include <climits>
#include <cmath>

namespace Rounding {

// std::nearbyint for |x| below 2^62 in the default rounding mode, which the
// program never leaves, without the library call's trip through the
// floating-point environment, which costs more than the rest of a plot
// column: past 1.5 * 2^63 the extended type has no fraction bits left, so the
// sum is rounded to a whole number, ties to even, exactly as nearbyint rounds;
// taking the constant off again is exact, and the sign is put back on a zero
// (-0.3 gives -0, as nearbyint). Larger values, infinities and NaN go to the
// library.
inline long double NearbyInt(long double x) {
    constexpr long double shift = 0x1.8p63L;
    if (!(std::fabs(x) < 0x1p62L)) return std::nearbyint(x);
    return std::copysign((x + shift) - shift, x);
}

// To the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
// Callers bound what they round; a value beyond int still lands on the nearest
// end of its range rather than being undefined, and NaN lands on the lower one.
inline int Round(long double x) {
    if (!(x > static_cast<long double>(INT_MIN))) return INT_MIN;
    if (!(x < static_cast<long double>(INT_MAX))) return INT_MAX;
    return static_cast<int>(NearbyInt(x));
}

// Round for a plot row: a gain of -inf (a modulus of 0) or a row beyond the
// integer range lands far off the plot instead of overflowing.
inline int RoundRow(long double x) {
    constexpr long double far = 1e9L;
    if (!(x > -far)) return -1000000000;
    if (!(x < far)) return 1000000000;
    return Round(x);
}

// Truncation towards zero.
inline long double Int(long double x) { return std::trunc(x); }

} // namespace Rounding
