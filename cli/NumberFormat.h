#pragma once
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace Cli {

namespace Detail {

// Locale-independent: Qt sets the process locale, and printf would then write
// decimal commas into a CSV file. Fixed notation of a large value outgrows any
// fixed buffer (1e4000 has 4000 digits); it then gets the exponent form, which
// at 40 places or fewer always fits. Only what to_chars wrote is copied.
inline std::string Chars(long double v, std::chars_format format, int precision) {
    precision = std::clamp(precision, 0, 40);
    char buf[128];
    // A value a double holds exactly has the same digits either way, and the
    // double's conversion is many times faster than the extended type's, which
    // the library hands to printf's arbitrary-precision arithmetic.
    const auto d = static_cast<double>(v);
    auto r = static_cast<long double>(d) == v ? std::to_chars(buf, buf + sizeof buf, d, format, precision)
                                              : std::to_chars(buf, buf + sizeof buf, v, format, precision);
    if (r.ec != std::errc()) r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision);
    if (r.ec != std::errc()) return "?";
    return std::string(buf, r.ptr);
}

} // namespace Detail

inline std::string Digits(long double v, int significant = 17) {
    return Detail::Chars(v, std::chars_format::general, significant);
}

inline std::string Fixed(long double v, int decimals) { return Detail::Chars(v, std::chars_format::fixed, decimals); }

// Fixed notation while it keeps `decimals` places readable within a column:
// for magnitudes from lo up to hi, and 0. Beyond, 1e-300 would read 0.0000 and
// 1e60 would run over its neighbours, so those get the exponent form.
inline std::string FixedOrExponent(long double v, int decimals, long double lo, long double hi) {
    const long double m = std::fabs(v);
    if (m == 0 || (m >= lo && m < hi)) return Fixed(v, decimals);
    return Detail::Chars(v, std::chars_format::scientific, decimals);
}

} // namespace Cli
