#include "NumberText.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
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

namespace {

bool IsAsciiLetter(char c, char lower) { return c == lower || c == lower - 'a' + 'A'; }

// `word` (lower case ASCII) at text[i], in any case.
bool WordAt(std::string_view text, std::size_t i, std::string_view word) {
    if (text.size() - i < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (!IsAsciiLetter(text[i + k], word[k])) return false;
    return true;
}

struct Prefix {
    std::string_view text;
    int exponent;
};
// "R" is no power of ten but takes the decimal point's place the same way.
constexpr Prefix prefixes[] = {
    {"f", -15}, {"p", -12}, {"n", -9}, {"u", -6},
    {"\xc2\xb5", -6}, // µ, the micro sign
    {"\xce\xbc", -6}, // μ, the Greek letter, which some keyboards give instead
    {"m", -3},  {"k", 3},   {"K", 3},  {"M", 6},  {"G", 9}, {"R", 0},
};

struct UnitText {
    std::string_view text;
    Unit unit;
};
constexpr UnitText units[] = {
    {"F", Unit::Farad},
    {"\xce\xa9", Unit::Ohm},     // Ω, the Greek letter
    {"\xe2\x84\xa6", Unit::Ohm}, // Ω, the ohm sign
    {"R", Unit::Ohm},
};

// The prefix at text[i] and its length, or nothing. "meg" is looked for
// before "m": 1meg is a mega-ohm, never a milli-something.
std::optional<Prefix> PrefixAt(std::string_view text, std::size_t i) {
    if (WordAt(text, i, "meg")) return Prefix{text.substr(i, 3), 6};
    for (const Prefix& p : prefixes)
        if (text.substr(i, p.text.size()) == p.text) return p;
    return std::nullopt;
}

// The unit's length at text[i], or 0; `unit` says which one it is.
std::size_t UnitAt(std::string_view text, std::size_t i, Unit& unit) {
    if (WordAt(text, i, "ohm")) {
        unit = Unit::Ohm;
        return 3;
    }
    for (const UnitText& u : units) {
        if (text.substr(i, u.text.size()) == u.text) {
            unit = u.unit;
            return u.text.size();
        }
    }
    return 0;
}

// Beyond this an exponent only says "too large" or "too small": no text a
// user can hold has enough digits to bring it back within the doubles.
constexpr long long exponentCap = 1000000000000LL;

Reading Scan(std::string_view text, std::string_view separator, bool engineering) {
    const Reading syntax{0, Refusal::Syntax};
    const Reading range{0, Refusal::Range};
    if (!UsableSeparator(separator)) separator = {};

    // The mantissa again in from_chars' own form: '.' for the separator, no
    // '+'; the exponent is added up apart and appended at the end.
    std::string plain;
    plain.reserve(text.size() + 24);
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
    const std::size_t whole = takeDigits();
    digits += whole;
    bool point = false;
    std::size_t separatorSize = 0;
    if (i < n && (text[i] == '.' || text[i] == ','))
        separatorSize = 1;
    else if (!separator.empty() && text.substr(i, separator.size()) == separator)
        separatorSize = separator.size();
    if (separatorSize) {
        i += separatorSize;
        plain += '.';
        point = true;
        digits += takeDigits();
    }
    if (digits == 0) return syntax;
    long long exponent = 0;
    bool exponentGiven = false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool exponentNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) exponentNegative = text[i++] == '-';
        bool exponentDigits = false;
        for (; i < n && IsDigit(text[i]); ++i) {
            exponent = std::min(exponent * 10 + (text[i] - '0'), exponentCap);
            exponentDigits = true;
        }
        if (!exponentDigits) return syntax;
        if (exponentNegative) exponent = -exponent;
        exponentGiven = true;
    }
    Unit unit = Unit::None;
    if (engineering && i < n) {
        if (const std::optional<Prefix> p = PrefixAt(text, i)) {
            i += p->text.size();
            exponent += p->exponent;
            // 4k7: the prefix is the decimal point, when nothing else was.
            if (!point && !exponentGiven && whole > 0 && i < n && IsDigit(text[i])) {
                plain += '.';
                takeDigits();
            }
            // After R, which is a unit itself, a second one is a slip.
            if (p->text == "R")
                unit = Unit::Ohm;
            else
                i += UnitAt(text, i, unit);
        } else {
            i += UnitAt(text, i, unit);
        }
    }
    if (i != n) return syntax;

    // Zero times any power of ten is zero, however far the exponent runs.
    if (!nonZero) return {negative ? -0.0L : 0.0L, Refusal::None, unit};

    if (exponent != 0) {
        plain += 'e';
        plain += std::to_string(exponent);
    }
    long double v = 0;
    const char* first = plain.data();
    const char* last = first + plain.size();
    const auto r = std::from_chars(first, last, v);
    if (r.ec == std::errc::result_out_of_range) return range;
    if (r.ec != std::errc() || r.ptr != last) return syntax;
    if (!std::isfinite(v) || !InDoubleRange(v)) return range;
    return {v, Refusal::None, unit};
}

} // namespace

bool UnitFits(Unit given, Unit wanted) { return given == Unit::None || given == wanted; }

Reading ScanReal(std::string_view text, std::string_view separator) { return Scan(text, separator, false); }

Reading ScanValue(std::string_view text, std::string_view separator) { return Scan(text, separator, true); }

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
