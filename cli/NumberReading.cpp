#include "NumberReading.h"

namespace Cli {

namespace {

// The SI suffixes. No suffix is the end of another, so the first match is the one.
struct Suffix {
    std::string_view text;
    long double scale;
};
constexpr Suffix suffixes[] = {
    {"f", 1e-15L}, {"p", 1e-12L}, {"n", 1e-9L}, {"u", 1e-6L},
    {"\xc2\xb5", 1e-6L}, // µ, the micro sign
    {"\xce\xbc", 1e-6L}, // μ, the Greek letter, which some keyboards give instead
    {"m", 1e-3L},  {"k", 1e3L},   {"K", 1e3L},  {"M", 1e6L},  {"G", 1e9L},
};

} // namespace

NumberText::Reading ReadValue(std::string_view text) {
    long double scale = 1;
    for (const Suffix& s : suffixes) {
        if (text.size() > s.text.size() && text.substr(text.size() - s.text.size()) == s.text) {
            text.remove_suffix(s.text.size());
            scale = s.scale;
            break;
        }
    }
    NumberText::Reading r = NumberText::ScanReal(text, ".");
    if (r.refusal != NumberText::Refusal::None) return r;
    // 1e308G runs over the top of the doubles, 1e-300f under the bottom.
    r.value *= scale;
    if (!NumberText::InDoubleRange(r.value)) return {0, NumberText::Refusal::Range};
    return r;
}

std::optional<long double> ParseValue(const std::string& text) {
    const NumberText::Reading r = ReadValue(text);
    if (r.refusal != NumberText::Refusal::None) return std::nullopt;
    return r.value;
}

} // namespace Cli
