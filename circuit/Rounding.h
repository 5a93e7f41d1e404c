#pragma once
// The program's two conversions of a real to a whole number.
#include <climits>
#include <cmath>

namespace Rounding {

// To the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
// Callers bound what they round; a value beyond int still lands on the nearest
// end of its range rather than being undefined, and NaN lands on the lower one.
inline int Round(long double x) {
    if (!(x > static_cast<long double>(INT_MIN))) return INT_MIN;
    if (!(x < static_cast<long double>(INT_MAX))) return INT_MAX;
    return static_cast<int>(std::nearbyint(x));
}

// Truncation towards zero.
inline long double Int(long double x) { return std::trunc(x); }

} // namespace Rounding
