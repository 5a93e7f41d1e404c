#include "NumberText.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace NumberText {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A separator made of digits, signs or exponent letters would read as part of
// the number; such a one is taken as no separator at all.
bool UsableSeparator(std::string_view s) {
    return !s.empty() && s.find_first_of("0123456789+-eE") == std::string_view::npos;
}

} // namespace

bool InDoubleRange(long double v) {
    const long double m = std::fabs(v);
    return m == 0 || (m >= DBL_MIN && m <= DBL_MAX);
}

Reading ScanReal(std::string_view text, std::string_view separator) {
    const Reading syntax{0, Refusal::Syntax};
    const Reading range{0, Refusal::Range};
    if (!UsableSeparator(separator)) separator = {};

    // The text again in from_chars' own form: '.' for the separator, no '+'.
    std::string plain;
    plain.reserve(text.size() + 1);
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        if (negative) plain += '-';
        ++i;
    }
    std::size_t digits = 0;
    bool nonZero = false;
    auto takeDigits = [&] {
        std::size_t count = 0;
        for (; i < n && IsDigit(text[i]); ++i, ++count) {
            plain += text[i];
            nonZero = nonZero || text[i] != '0';
        }
        return count;
    };
    digits += takeDigits();
    if (!separator.empty() && text.substr(i, separator.size()) == separator) {
        i += separator.size();
        plain += '.';
        digits += takeDigits();
    }
    if (digits == 0) return syntax;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) plain += text[i++];
        bool exponentDigits = false;
        for (; i < n && IsDigit(text[i]); ++i) {
            plain += text[i];
            exponentDigits = true;
        }
        if (!exponentDigits) return syntax;
    }
    if (i != n) return syntax;

    // Zero times any power of ten is zero, however far the exponent runs.
    if (!nonZero) return {negative ? -0.0L : 0.0L, Refusal::None};

    long double v = 0;
    const char* first = plain.data();
    const char* last = first + plain.size();
    const auto r = std::from_chars(first, last, v);
    if (r.ec == std::errc::result_out_of_range) return range;
    if (r.ec != std::errc() || r.ptr != last) return syntax;
    if (!std::isfinite(v) || !InDoubleRange(v)) return range;
    return {v, Refusal::None};
}

std::optional<long double> ReadReal(std::string_view text, std::string_view separator) {
    const Reading r = ScanReal(text, separator);
    if (r.refusal != Refusal::None) return std::nullopt;
    return r.value;
}

std::optional<int> ReadInt(std::string_view text) {
    std::size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    std::string_view t = text.substr(first, last - first);
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    if (t.empty() || !IsDigit(t[0])) return std::nullopt; // from_chars would take a second sign
    // Read as a negative number so that INT_MIN, which has no positive twin, fits.
    std::string s = "-";
    // Leading zeros cost nothing to drop and keep the copy short.
    const std::size_t z = std::min(t.find_first_not_of('0'), t.size() - 1);
    s.append(t.substr(z));
    int v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    if (negative) return v;
    if (v == std::numeric_limits<int>::min()) return std::nullopt;
    return -v;
}

} // namespace NumberText
