// The number reader shared by the windows and the command-line tool.
#include "NumberText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <optional>
#include <string>

using NumberText::Refusal;

namespace {

std::string Repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

// Long texts are shown by their length only.
std::string Shown(const std::string& s) {
    return s.size() > 60 ? "(" + std::to_string(s.size()) + " characters)" : "'" + s + "'";
}

const char* Name(Refusal r) {
    switch (r) {
    case Refusal::None: return "read";
    case Refusal::Syntax: return "syntax";
    case Refusal::Range: return "range";
    }
    return "?";
}

} // namespace

TEST(ReadReal, Table) {
    struct Case {
        std::string text, separator;
        Refusal refusal;
        long double value; // when read
    };
    const Case cases[] = {
        // Every branch of the form.
        {"250000", ".", Refusal::None, 250000},
        {"2.5e-10", ".", Refusal::None, 2.5e-10L},
        {"+1", ".", Refusal::None, 1},
        {"-1.5", ".", Refusal::None, -1.5L},
        {"1.", ".", Refusal::None, 1},
        {".5", ".", Refusal::None, 0.5L},
        {"-.5e1", ".", Refusal::None, -5},
        {"1E3", ".", Refusal::None, 1000},
        {"1e+3", ".", Refusal::None, 1000},
        {"1e-3", ".", Refusal::None, 1e-3L},
        {"0001.2500", ".", Refusal::None, 1.25L},
        {"0.000", ".", Refusal::None, 0},
        {"0e99999999999999999999", ".", Refusal::None, 0},
        // The separator is the caller's, and only that one.
        {"2,5", ",", Refusal::None, 2.5L},
        {"1,5e3", ",", Refusal::None, 1500},
        {",25", ",", Refusal::None, 0.25L},
        {"2.5", ",", Refusal::Syntax, 0},
        {"2,5", ".", Refusal::Syntax, 0},
        {"1,000", ".", Refusal::Syntax, 0},
        {"1\xd9\xab" "5", "\xd9\xab", Refusal::None, 1.5L}, // U+066B, a two-byte separator
        {"1\xd9" "5", "\xd9\xab", Refusal::Syntax, 0},       // half of it
        {"12", "", Refusal::None, 12},
        {"1.5", "", Refusal::Syntax, 0},
        {"1e5", "e", Refusal::None, 1e5L}, // a separator that would read as an exponent is none
        // Not of the form.
        {"", ".", Refusal::Syntax, 0},
        {".", ".", Refusal::Syntax, 0},
        {"+", ".", Refusal::Syntax, 0},
        {"-", ".", Refusal::Syntax, 0},
        {"e5", ".", Refusal::Syntax, 0},
        {".e5", ".", Refusal::Syntax, 0},
        {"1e", ".", Refusal::Syntax, 0},
        {"1e+", ".", Refusal::Syntax, 0},
        {"1e5.0", ".", Refusal::Syntax, 0},
        {"1..2", ".", Refusal::Syntax, 0},
        {"1.2.3", ".", Refusal::Syntax, 0},
        {"--1", ".", Refusal::Syntax, 0},
        {"+-1", ".", Refusal::Syntax, 0},
        {" 1", ".", Refusal::Syntax, 0},
        {"1 ", ".", Refusal::Syntax, 0},
        {"1\n", ".", Refusal::Syntax, 0},
        {std::string("1\0", 2), ".", Refusal::Syntax, 0},
        {"0x10", ".", Refusal::Syntax, 0},
        {"1k", ".", Refusal::Syntax, 0},
        {"1_000", ".", Refusal::Syntax, 0},
        {"nan", ".", Refusal::Syntax, 0},
        {"inf", ".", Refusal::Syntax, 0},
        {"-infinity", ".", Refusal::Syntax, 0},
        {"\xd9\xa1", ".", Refusal::Syntax, 0}, // an Arabic-Indic one
        // Of the form, beyond the doubles.
        {"1e400", ".", Refusal::Range, 0},
        {"-1e400", ".", Refusal::Range, 0},
        {"1.8e308", ".", Refusal::Range, 0},
        {"1e-400", ".", Refusal::Range, 0},
        {"1e-308", ".", Refusal::Range, 0},   // below the normal doubles
        {"4.9e-324", ".", Refusal::Range, 0}, // the last subnormal
        {"1e99999999999999999999", ".", Refusal::Range, 0},
        {"1e-99999999999999999999", ".", Refusal::Range, 0},
        {"1.7976931348623157e308", ".", Refusal::None, 1.7976931348623157e308L},
        {"-1.7976931348623157e308", ".", Refusal::None, -1.7976931348623157e308L},
        {"1.7976931348623158e308", ".", Refusal::Range, 0}, // just past the largest double
        {"2.2250738585072014e-308", ".", Refusal::None, 2.2250738585072014e-308L},
        // Long texts: the value, not the length, decides.
        {Repeat("1", 100000), ".", Refusal::Range, 0},
        {"1" + Repeat("0", 100000) + "e-100000", ".", Refusal::None, 1},
        {"0." + Repeat("0", 99990) + "1e99995", ".", Refusal::None, 10000},
        {"0." + Repeat("9", 100000), ".", Refusal::None, 1},
        {"1e-" + Repeat("0", 100000) + "3", ".", Refusal::None, 1e-3L},
        {Repeat("1", 100000) + "x", ".", Refusal::Syntax, 0},
        {Repeat(".", 100000), ".", Refusal::Syntax, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Shown(c.text) + " with separator '" + c.separator + "'");
        const NumberText::Reading r = NumberText::ScanReal(c.text, c.separator);
        EXPECT_STREQ(Name(r.refusal), Name(c.refusal));
        const std::optional<long double> v = NumberText::ReadReal(c.text, c.separator);
        EXPECT_EQ(v.has_value(), c.refusal == Refusal::None);
        if (c.refusal == Refusal::None && v) {
            EXPECT_EQ(*v, c.value);
            EXPECT_EQ(r.value, c.value);
            EXPECT_EQ(std::signbit(*v), std::signbit(c.value));
        }
    }
}

TEST(ReadReal, NegativeZeroKeepsItsSign) {
    // A capacitance of -0 must still be seen as not above 0 by its caller, and
    // a resistance of -0 as 0.
    for (const char* text : {"-0", "-0.0e5", "-.0"}) {
        const auto v = NumberText::ReadReal(text);
        ASSERT_TRUE(v) << text;
        EXPECT_EQ(*v, 0) << text;
        EXPECT_TRUE(std::signbit(*v)) << text;
    }
}

TEST(ReadInt, Table) {
    struct Case {
        std::string text;
        std::optional<int> value;
    };
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"+42", 42},
        {"-42", -42},
        {"-0", 0},
        {" 42", 42},
        {"\t42 ", 42},
        {"  -7\t", -7},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"00000000000000000000000000042", 42},
        {Repeat("0", 100000) + "7", 7},
        {Repeat(" ", 100000) + "7" + Repeat(" ", 100000), 7},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {Repeat("9", 100000), std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"--1", std::nullopt},
        {"+ 1", std::nullopt},
        {"4 2", std::nullopt},
        {"1.0", std::nullopt},
        {"1,0", std::nullopt},
        {"1e2", std::nullopt},
        {"0x1", std::nullopt},
        {"12a", std::nullopt},
        {"1\n", std::nullopt},
        {"\xd9\xa1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Shown(c.text));
        EXPECT_EQ(NumberText::ReadInt(c.text), c.value);
    }
}

// A reader that backtracks or recurses takes seconds or the whole stack on
// these; a linear one takes a few milliseconds for all of them.
TEST(NumberText, LongTextsTakeLinearTime) {
    const std::string texts[] = {
        Repeat("1", 100000),        Repeat("7", 50000) + "." + Repeat("3", 50000), "1e" + Repeat("9", 100000),
        Repeat("1", 99999) + "x",  "-" + Repeat("0", 99998) + ".",                 Repeat("1,", 50000),
    };
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 10; ++round)
        for (const std::string& t : texts) {
            (void)NumberText::ScanReal(t, ".");
            (void)NumberText::ScanReal(t, ",");
            (void)NumberText::ReadInt(t);
        }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0) << "180 reads of 100 000 characters";
}
