// The number reader on any bytes, with both decimal separators, and the
// whole-number reader. Besides the sanitizers, each answer is checked against
// a second way of reading the same text.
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
        // The C library reads the same text to the same value (the fuzzer runs in the C locale).
        const std::string copy(text);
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
    CheckInt(text);
    return 0;
}
