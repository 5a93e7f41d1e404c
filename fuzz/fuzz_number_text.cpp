// The number reader on any bytes, with both decimal separators, in its plain
// and its engineers' forms, and the whole-number reader. Besides the
// sanitizers, each answer is checked against a second way of reading the same
// text.
#include "NumberText.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

bool SameReading(const NumberText::Reading& a, const NumberText::Reading& b) {
    if (a.refusal != b.refusal) return false;
    return a.refusal != NumberText::Refusal::None || (a.value == b.value && std::signbit(a.value) == std::signbit(b.value));
}

void CheckReal(std::string_view text) {
    const NumberText::Reading dot = NumberText::ScanReal(text, ".");
    if (dot.refusal == NumberText::Refusal::None) {
        if (!std::isfinite(dot.value) || !NumberText::InDoubleRange(dot.value)) Finding("a kept value out of range");
        // The C library reads the same text to the same value (the fuzzer runs
        // in the C locale), a decimal comma written as its point.
        std::string copy(text);
        std::replace(copy.begin(), copy.end(), ',', '.');
        char* end = nullptr;
        errno = 0;
        const long double v = std::strtold(copy.c_str(), &end);
        if (end != copy.c_str() + copy.size()) Finding("strtold stops early on a kept text");
        if (v != dot.value) Finding("strtold reads another value");
    }
    // With ',' as the separator the same number written with ',' reads the same.
    if (text.find(',') == std::string_view::npos) {
        std::string comma(text);
        for (char& c : comma)
            if (c == '.') c = ',';
        if (!SameReading(NumberText::ScanReal(comma, ","), dot)) Finding("',' and '.' read differently");
    }
    (void)NumberText::ScanReal(text, ",");
    (void)NumberText::ScanReal(text, "\xd9\xab");
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The exponent of a one-letter prefix, or nothing.
std::optional<int> PrefixExponent(char c) {
    switch (c) {
    case 'f': return -15;
    case 'p': return -12;
    case 'n': return -9;
    case 'u': return -6;
    case 'm': return -3;
    case 'k':
    case 'K': return 3;
    case 'M': return 6;
    case 'G': return 9;
    default: return std::nullopt;
    }
}

// The 4k7 form, read another way: [+-]digits, one ASCII prefix letter,
// digits, then F or nothing, as the C library reads "digits.digitsE(exp)".
// Nothing when the text is not of that form.
std::optional<long double> PointPrefixByStrtold(std::string_view text) {
    std::string_view t = text;
    if (!t.empty() && t.back() == 'F') t.remove_suffix(1);
    std::size_t i = 0;
    std::string sign;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) sign = t[i++];
    const std::size_t wholeStart = i;
    while (i < t.size() && IsDigit(t[i])) ++i;
    if (i == wholeStart || i >= t.size()) return std::nullopt;
    const std::optional<int> exponent = PrefixExponent(t[i]);
    if (!exponent) return std::nullopt;
    const std::string_view whole = t.substr(wholeStart, i - wholeStart), fraction = t.substr(i + 1);
    if (fraction.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    const std::string copy = sign + std::string(whole) + "." + std::string(fraction) + "e" + std::to_string(*exponent);
    return std::strtold(copy.c_str(), nullptr);
}

void CheckValue(std::string_view text) {
    const NumberText::Reading value = NumberText::ScanValue(text, ".");
    if (value.refusal == NumberText::Refusal::None &&
        (!std::isfinite(value.value) || !NumberText::InDoubleRange(value.value)))
        Finding("a kept engineers' value out of range");
    // The engineers' form only adds to the plain one.
    const NumberText::Reading plain = NumberText::ScanReal(text, ".");
    if (plain.refusal != NumberText::Refusal::None) {
        if (value.refusal == NumberText::Refusal::None && text.find_first_not_of("0123456789+-.,eE") == std::string_view::npos)
            Finding("a plain-looking text the plain reader refuses is read as a value");
    } else if (!SameReading(plain, value)) {
        Finding("a plain number read otherwise as a value");
    }
    if (value.refusal == NumberText::Refusal::None) {
        if (const std::optional<long double> v = PointPrefixByStrtold(text)) {
            // strtold says nothing of the doubles' range: only a kept value is compared.
            if (*v != value.value) Finding("4k7 read otherwise than 4.7e3");
        }
        // A unit says what the value is, never how much: with no unit and no
        // R yet, F or ohm after it changes nothing.
        if (text.find_first_of("RFoOhH\xa9\xa6") == std::string_view::npos) {
            for (const char* unit : {"F", "ohm", "\xce\xa9"}) {
                const std::string withUnit = std::string(text) + unit;
                if (!SameReading(NumberText::ScanValue(withUnit, "."), value)) Finding("a unit changed the value");
            }
        }
    }
    if (text.find(',') == std::string_view::npos) {
        std::string comma(text);
        for (char& c : comma)
            if (c == '.') c = ',';
        if (!SameReading(NumberText::ScanValue(comma, ","), value)) Finding("',' and '.' read values differently");
    }
}

void CheckInt(std::string_view text) {
    const std::optional<int> v = NumberText::ReadInt(text);
    std::string_view t = text;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    std::string_view digits = t;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    const bool form = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (!form) {
        if (v) Finding("a whole number read from text not of the form");
        return;
    }
    // Of the form: read if and only if it fits in int.
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
    bool fits = digits.size() <= 10;
    long long value = 0;
    if (fits) {
        for (char c : digits) value = value * 10 + (c - '0');
        if (negative) value = -value;
        fits = value >= INT_MIN && value <= INT_MAX;
    }
    if (fits != v.has_value()) Finding("a whole number in int refused, or one beyond int read");
    if (v && *v != value) Finding("a whole number read to another value");
    if (v && NumberText::ReadReal(t) != static_cast<long double>(*v)) Finding("the two readers disagree");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckReal(text);
    CheckValue(text);
    CheckInt(text);
    return 0;
}
