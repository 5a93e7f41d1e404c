#pragma once
#include <charconv>
#include <string>

namespace Cli {

// Locale-independent: Qt sets the process locale, and printf would then write
// decimal commas into a CSV file.
inline std::string Digits(long double v, int significant = 17) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, significant);
    return std::string(buf, r.ptr);
}

inline std::string Fixed(long double v, int decimals) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

} // namespace Cli
