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

// n copies of s, for the long texts of 100000 characters or so below.
std::string Repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

// Long texts are shown by their length only.
std::string Shown(const std::string& s) {
    // Keeps failure messages short: a text over 60 characters shows as its length.
    return s.size() > 60 ? "(" + std::to_string(s.size()) + " characters)" : "'" + s + "'";
}

// A name per refusal, so EXPECT_STREQ prints which was got and which wanted; the final return
// covers a value outside the three enumerators.
const char* Name(Refusal r) {
    switch (r) {
    case Refusal::None: return "read";
    case Refusal::Syntax: return "syntax";
    case Refusal::Range: return "range";
    }
    return "?";
}

} // namespace

// ScanReal and ReadReal on one table: the refusal kind, whether a value comes back, and for read
// texts both values and their sign exactly.
TEST(ReadReal, Table) {
    struct Case {
        std::string text, separator;
        Refusal refusal;
        // Ignored unless refusal is None; 0 in the refused rows.
        long double value; // when read
    };
    // The rows lay out the form: an optional sign, then digits with at most one decimal mark. The
    // mark may stand first or last but not alone. After that comes an optional e or E, an optional
    // sign and at least one digit. There are no spaces, hex, nan or inf. A '.' or ',' is always a
    // decimal mark, and so is the caller's separator unless it is empty or "e". A read value is
    // zero or lies in magnitude between the smallest normal and the largest finite double. The
    // value decides, so 100000 zeros balanced by e-100000 still read as 1.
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
        // '.' and ',' whatever the caller's separator, and the caller's too.
        {"2,5", ",", Refusal::None, 2.5L},
        {"1,5e3", ",", Refusal::None, 1500},
        {",25", ",", Refusal::None, 0.25L},
        {"2.5", ",", Refusal::None, 2.5L},
        {"2,5", ".", Refusal::None, 2.5L},
        {"1,000", ".", Refusal::None, 1}, // a decimal comma, never a thousands separator
        {"1\xd9\xab" "5", "\xd9\xab", Refusal::None, 1.5L}, // U+066B, a two-byte separator
        {"1\xd9" "5", "\xd9\xab", Refusal::Syntax, 0},       // half of it
        {"1,5", "\xd9\xab", Refusal::None, 1.5L},
        {"12", "", Refusal::None, 12},
        {"1.5", "", Refusal::None, 1.5L},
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
        // ScanReal gives the refusal kind and value; ReadReal an optional, empty on either
        // refusal.
        const NumberText::Reading r = NumberText::ScanReal(c.text, c.separator);
        EXPECT_STREQ(Name(r.refusal), Name(c.refusal));
        const std::optional<long double> v = NumberText::ReadReal(c.text, c.separator);
        // ReadReal has a value exactly when ScanReal refuses nothing.
        EXPECT_EQ(v.has_value(), c.refusal == Refusal::None);
        // Guarded by v as well, so a missing value fails the check above and is never
        // dereferenced.
        if (c.refusal == Refusal::None && v) {
            EXPECT_EQ(*v, c.value);
            EXPECT_EQ(r.value, c.value);
            // EXPECT_EQ takes 0 and -0 as equal, so the sign is checked apart.
            EXPECT_EQ(std::signbit(*v), std::signbit(c.value));
        }
    }
}

// A value copied from a session in another language, a file or a shell reads
// the same in every session; only a text with two separators is refused, as
// nobody can tell which of them was meant as the decimal one.
TEST(ScanValue, TakesTheDecimalCommaAndPointWhateverTheLocale) {
    struct Case {
        std::string text;
        Refusal refusal;
        long double value; // when read
    };
    // A single mark of either kind is the decimal point, with or without a prefix after it. Two
    // marks, of one kind or mixed, are refused. So is a mark in a number whose prefix already
    // stands as the point, as in 4k7,5 and 4,7k3.
    const Case cases[] = {
        {"0,047u", Refusal::None, 0.047e-6L},
        {"0.047u", Refusal::None, 0.047e-6L},
        {",5", Refusal::None, 0.5L},
        {"5.", Refusal::None, 5},
        {"5,", Refusal::None, 5},
        {"-2,5e-3", Refusal::None, -2.5e-3L},
        {"4,7k\xce\xa9", Refusal::None, 4.7e3L},
        {"1,000", Refusal::None, 1},
        {"1.000,5", Refusal::Syntax, 0},
        {"1,000.5", Refusal::Syntax, 0},
        {"1,2,3", Refusal::Syntax, 0},
        {"1.2.3", Refusal::Syntax, 0},
        {"1,,2", Refusal::Syntax, 0},
        {"1.,2", Refusal::Syntax, 0},
        {",", Refusal::Syntax, 0},
        {",e5", Refusal::Syntax, 0},
        {"1e5,0", Refusal::Syntax, 0},
        {"4k7,5", Refusal::Syntax, 0},
        {"4,7k3", Refusal::Syntax, 0},
        {"1 000,5", Refusal::Syntax, 0},
    };
    // Every row must give the same answer under each separator, the two-byte one and none
    // included.
    for (const char* separator : {".", ",", "\xd9\xab", ""}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(Shown(c.text) + " with separator '" + separator + "'");
            // ScanValue is the engineers' reader, the one that takes a prefix or unit after the
            // number.
            const NumberText::Reading r = NumberText::ScanValue(c.text, separator);
            EXPECT_STREQ(Name(r.refusal), Name(c.refusal));
            if (c.refusal == Refusal::None) {
                EXPECT_EQ(r.value, c.value);
            }
            // A plain number reads the same way.
            if (c.text.find_first_of("ku\xce") == std::string::npos) {
                EXPECT_STREQ(Name(NumberText::ScanReal(c.text, separator).refusal), Name(c.refusal));
            }
        }
    }
}

TEST(ReadReal, NegativeZeroKeepsItsSign) {
    // A capacitance of -0 must still be seen as not above 0 by its caller, and
    // a resistance of -0 as 0.
    for (const char* text : {"-0", "-0.0e5", "-.0"}) {
        // Called with the text alone, so ReadReal's default separator applies.
        const auto v = NumberText::ReadReal(text);
        ASSERT_TRUE(v) << text;
        // -0 compares equal to 0; signbit is what shows the sign was kept.
        EXPECT_EQ(*v, 0) << text;
        EXPECT_TRUE(std::signbit(*v)) << text;
    }
}

// Component values as engineers type them. Every value is a literal the
// compiler rounds once from its decimal form, which is what the reader must
// give: 4k7 is 4.7e3L, not 4.7L * 1000 rounded twice.
TEST(ScanValue, Table) {
    struct Case {
        std::string text, separator;
        Refusal refusal;
        long double value; // when read
    };
    // The two mu signs, the omega and the ohm sign, as UTF-8 bytes.
    const std::string micro = "\xc2\xb5", greekMu = "\xce\xbc", omega = "\xce\xa9", ohmSign = "\xe2\x84\xa6";
    // A plain number may be followed by at most one prefix: f, p, n, either mu, m, k or K, M, meg
    // in any case, or G. At most one unit may follow: F, R, omega, the ohm sign, or ohm in any
    // case. A prefix may instead stand as the point, as in 4k7, but only in a number with no point
    // or exponent of its own. R may stand as the point too, as in 4R7, and then takes no further
    // unit. The value is scaled before the range is judged, so 1e-300k reads as 1e-297 while
    // 1e308G is refused.
    const Case cases[] = {
        // A prefix after the number.
        {"22n", ".", Refusal::None, 22e-9L},
        {"250p", ".", Refusal::None, 250e-12L},
        {"47n", ".", Refusal::None, 47e-9L},
        {"0.1u", ".", Refusal::None, 0.1e-6L},
        {"2.2u", ".", Refusal::None, 2.2e-6L},
        {"1" + micro, ".", Refusal::None, 1e-6L},
        {"2.2" + greekMu, ".", Refusal::None, 2.2e-6L},
        {"1f", ".", Refusal::None, 1e-15L},
        {"3m", ".", Refusal::None, 3e-3L},
        {"250k", ".", Refusal::None, 250e3L},
        {"250K", ".", Refusal::None, 250e3L},
        {"1M", ".", Refusal::None, 1e6L},
        {"1.5G", ".", Refusal::None, 1.5e9L},
        {"+.5k", ".", Refusal::None, 0.5e3L},
        {"-2k", ".", Refusal::None, -2e3L},
        {"0k", ".", Refusal::None, 0},
        {"1e3k", ".", Refusal::None, 1e6L},
        {"1e-300k", ".", Refusal::None, 1e-297L},
        {"3.3e-1n", ".", Refusal::None, 3.3e-10L},
        // meg in any case is mega; m alone is milli.
        {"1meg", ".", Refusal::None, 1e6L},
        {"1MEG", ".", Refusal::None, 1e6L},
        {"2.2Meg", ".", Refusal::None, 2.2e6L},
        {"1m", ".", Refusal::None, 1e-3L},
        // The prefix as the decimal point.
        {"4k7", ".", Refusal::None, 4.7e3L},
        {"4K7", ".", Refusal::None, 4.7e3L},
        {"2M2", ".", Refusal::None, 2.2e6L},
        {"4n7", ".", Refusal::None, 4.7e-9L},
        {"6p8", ".", Refusal::None, 6.8e-12L},
        {"1" + micro + "5", ".", Refusal::None, 1.5e-6L},
        {"3m3", ".", Refusal::None, 3.3e-3L},
        {"1meg5", ".", Refusal::None, 1.5e6L},
        {"-4k75", ".", Refusal::None, -4.75e3L},
        {"4R7", ".", Refusal::None, 4.7L},
        {"100R", ".", Refusal::None, 100},
        {"0k001", ".", Refusal::None, 1},
        // A unit after it, or after a plain number.
        {"250pF", ".", Refusal::None, 250e-12L},
        {"100nF", ".", Refusal::None, 100e-9L},
        {"4n7F", ".", Refusal::None, 4.7e-9L},
        {"1F", ".", Refusal::None, 1},
        {"4k7" + omega, ".", Refusal::None, 4.7e3L},
        {"1M" + ohmSign, ".", Refusal::None, 1e6L},
        {"2M2ohm", ".", Refusal::None, 2.2e6L},
        {"1megohm", ".", Refusal::None, 1e6L},
        {"1kOhm", ".", Refusal::None, 1e3L},
        {"1mohm", ".", Refusal::None, 1e-3L}, // a milliohm
        {"470" + omega, ".", Refusal::None, 470},
        {"470OHM", ".", Refusal::None, 470},
        {"10kR", ".", Refusal::None, 10e3L},
        {"2.5e-10F", ".", Refusal::None, 2.5e-10L},
        // With either separator, whatever the user's.
        {"4,7k", ",", Refusal::None, 4.7e3L},
        {"0,1u", ",", Refusal::None, 0.1e-6L},
        {"4k7", ",", Refusal::None, 4.7e3L},
        {"4.7k", ",", Refusal::None, 4.7e3L},
        {"1,5k", ".", Refusal::None, 1.5e3L},
        {"1\xd9\xab" "5n", "\xd9\xab", Refusal::None, 1.5e-9L},
        // Plain numbers as ScanReal reads them.
        {"250000", ".", Refusal::None, 250000},
        {"-.5e1", ".", Refusal::None, -5},
        {"1e-99999999999999999999", ".", Refusal::Range, 0},
        {"1e99999999999999999999k", ".", Refusal::Range, 0},
        {"0e99999999999999999999G", ".", Refusal::None, 0},
        {"1" + Repeat("0", 100000) + "e-100000k", ".", Refusal::None, 1e3L},
        {"0." + Repeat("0", 99990) + "1e99995n", ".", Refusal::None, 1e-5L},
        {"1k" + Repeat("0", 100000) + "1", ".", Refusal::None, 1e3L},
        // Over the top or under the bottom of the doubles once scaled.
        {"1e308G", ".", Refusal::Range, 0},
        {"1.7e308k", ".", Refusal::Range, 0},
        {"1e-300f", ".", Refusal::Range, 0},
        {"3e-308m", ".", Refusal::Range, 0},
        {"1.8e302M", ".", Refusal::Range, 0},
        {"1.7976931348623157e302M", ".", Refusal::None, 1.7976931348623157e308L},
        {"2.2250738585072014e-299n", ".", Refusal::None, 2.2250738585072014e-308L},
        {"22.250738585072014p", ".", Refusal::None, 22.250738585072014e-12L},
        // Not of the form.
        {"4k7k", ".", Refusal::Syntax, 0},
        {"4kk", ".", Refusal::Syntax, 0},
        {"1kk", ".", Refusal::Syntax, 0},
        {"k", ".", Refusal::Syntax, 0},
        {"k7", ".", Refusal::Syntax, 0},
        {"-k7", ".", Refusal::Syntax, 0},
        {".k", ".", Refusal::Syntax, 0},
        {"1e", ".", Refusal::Syntax, 0},
        {"1ek", ".", Refusal::Syntax, 0},
        {"1.2.3", ".", Refusal::Syntax, 0},
        {"22 n", ".", Refusal::Syntax, 0},
        {"1k ", ".", Refusal::Syntax, 0},
        {" 1k", ".", Refusal::Syntax, 0},
        {"4k7 F", ".", Refusal::Syntax, 0},
        {"F", ".", Refusal::Syntax, 0},
        {"nF", ".", Refusal::Syntax, 0},
        {omega, ".", Refusal::Syntax, 0},
        {"ohm", ".", Refusal::Syntax, 0},
        {"kohm", ".", Refusal::Syntax, 0},
        {"R", ".", Refusal::Syntax, 0},
        {greekMu, ".", Refusal::Syntax, 0},
        {"4.7k3", ".", Refusal::Syntax, 0}, // two decimal points
        {"1e3k7", ".", Refusal::Syntax, 0}, // the prefix as the point after an exponent
        {".5k3", ".", Refusal::Syntax, 0},
        {"4k7e3", ".", Refusal::Syntax, 0},
        {"4k-7", ".", Refusal::Syntax, 0},
        {"4R7" + omega, ".", Refusal::Syntax, 0},
        {"100RR", ".", Refusal::Syntax, 0},
        {"1FF", ".", Refusal::Syntax, 0},
        {"1pFk", ".", Refusal::Syntax, 0},
        {"1Fk", ".", Refusal::Syntax, 0},
        {"1mu", ".", Refusal::Syntax, 0},
        {"1me", ".", Refusal::Syntax, 0},
        {"1mega", ".", Refusal::Syntax, 0},
        {"1oh", ".", Refusal::Syntax, 0},
        {"1g", ".", Refusal::Syntax, 0},
        {"1P", ".", Refusal::Syntax, 0},
        {"1U", ".", Refusal::Syntax, 0},
        {"1nf", ".", Refusal::Syntax, 0},
        {"1r", ".", Refusal::Syntax, 0},
        {"1\xce", ".", Refusal::Syntax, 0},
        {"1\xbc", ".", Refusal::Syntax, 0},
        {"1\xc2", ".", Refusal::Syntax, 0},
        {"1\xe2\x84", ".", Refusal::Syntax, 0},
        {"1e3.5k", ".", Refusal::Syntax, 0},
        {std::string("1k\0", 3), ".", Refusal::Syntax, 0},
        {"infk", ".", Refusal::Syntax, 0},
        {"nan", ".", Refusal::Syntax, 0},
        {"0x1k", ".", Refusal::Syntax, 0},
        {Repeat("k", 100000), ".", Refusal::Syntax, 0},
        {"1" + Repeat("k", 100000), ".", Refusal::Syntax, 0},
    };
    // Each row goes through ScanValue under its own separator.
    for (const Case& c : cases) {
        SCOPED_TRACE(Shown(c.text) + " with separator '" + c.separator + "'");
        const NumberText::Reading r = NumberText::ScanValue(c.text, c.separator);
        // Refusals are compared by name, so a mismatch prints read, syntax or range.
        EXPECT_STREQ(Name(r.refusal), Name(c.refusal));
        // Values are compared only when both sides read, so a wrong refusal is reported once, by
        // the check above.
        if (c.refusal == Refusal::None && r.refusal == Refusal::None) {
            EXPECT_EQ(r.value, c.value);
            // As in the ScanReal table, the sign is checked apart from the value.
            EXPECT_EQ(std::signbit(r.value), std::signbit(c.value));
        }
    }
}

// The unit written is read with the value, whatever the prefix, so that the
// caller can refuse one of another part's kind; a bare number or a prefix
// alone has none, and fits any part.
TEST(ScanValue, TheUnitWrittenIsReadAndFitsItsOwnKindOnly) {
    using NumberText::Unit;
    // Names for failure messages; any unit but Ohm and Farad prints as none.
    const auto name = [](Unit u) { return u == Unit::Ohm ? "ohm" : u == Unit::Farad ? "farad" : "none"; };
    const std::string omega = "\xce\xa9", ohmSign = "\xe2\x84\xa6";
    // A prefix alone, k or meg, gives no unit; R, omega, the ohm sign or ohm in any case gives
    // Ohm; a trailing F gives Farad, a value of 0 included.
    const std::pair<std::string, Unit> cases[] = {
        {"47k", Unit::None},          {"100n", Unit::None},        {"250000", Unit::None},
        {"2.5e-10", Unit::None},      {"1meg", Unit::None},        {"4k7", Unit::None},
        {"0", Unit::None},            {"47k" + omega, Unit::Ohm},  {"1M" + ohmSign, Unit::Ohm},
        {"2M2ohm", Unit::Ohm},        {"500kOHM", Unit::Ohm},      {"100R", Unit::Ohm},
        {"4R7", Unit::Ohm},           {"0" + omega, Unit::Ohm},    {"1e3" + omega, Unit::Ohm},
        {"100nF", Unit::Farad},       {"4n7F", Unit::Farad},       {"1F", Unit::Farad},
        {"0F", Unit::Farad},          {"2.2e-9F", Unit::Farad},    {"1fF", Unit::Farad},
    };
    for (const auto& [text, unit] : cases) {
        SCOPED_TRACE(text);
        // Every text here must read; the unit is then what is checked.
        const NumberText::Reading r = NumberText::ScanValue(text, ".");
        ASSERT_EQ(r.refusal, Refusal::None);
        EXPECT_STREQ(name(r.unit), name(unit));
        // A written unit fits only a request for that same unit, not a request for None; an
        // unwritten one fits every request.
        for (const Unit wanted : {Unit::None, Unit::Ohm, Unit::Farad})
            EXPECT_EQ(NumberText::UnitFits(r.unit, wanted), unit == Unit::None || unit == wanted)
                << "as a " << name(wanted);
    }
    // The plain reader takes no unit at all.
    EXPECT_EQ(NumberText::ScanReal("1", ".").unit, Unit::None);
}

// What the plain reader takes, the engineers' reader takes to the same value.
TEST(ScanValue, PlainNumbersReadAsScanRealReadsThem) {
    // Texts ScanReal reads and refuses, range errors and 100000 digits among them; ScanValue must
    // agree on the refusal and, when read, on value and sign.
    const std::string texts[] = {"0",     "-0",      "250000", "2.5e-10", "+1e+3",  ".5",         "1.",
                                 "1e400", "1e-308",  "4.9e-324", "1..2",  "1e",     "-1.7976931348623157e308",
                                 "2,5",   "0.000",   "e5",     "",        "+",      Repeat("1", 100000)};
    for (const std::string& t : texts)
        for (const char* separator : {".", ","}) {
            SCOPED_TRACE(Shown(t) + " with separator '" + separator + "'");
            const NumberText::Reading plain = NumberText::ScanReal(t, separator);
            const NumberText::Reading value = NumberText::ScanValue(t, separator);
            EXPECT_STREQ(Name(value.refusal), Name(plain.refusal));
            if (plain.refusal == Refusal::None) {
                EXPECT_EQ(value.value, plain.value);
                EXPECT_EQ(std::signbit(value.value), std::signbit(plain.value));
            }
        }
}

// ReadInt keeps its own rules. Spaces and tabs may surround the number, but a newline may not. The
// result must lie from INT_MIN to INT_MAX, and leading zeros do not count against it. Anything
// else gives nullopt, a point, comma or exponent included.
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
        // Optionals compare equal when both are empty or both hold the same int.
        EXPECT_EQ(NumberText::ReadInt(c.text), c.value);
    }
}

// A reader that backtracks or recurses takes seconds or the whole stack on
// these; a linear one takes a few milliseconds for all of them.
TEST(NumberText, LongTextsTakeLinearTime) {
    // Long digit runs, a long exponent, a bad character at the very end, repeated commas and
    // repeated prefixes, each of 100000 characters or so.
    const std::string texts[] = {
        Repeat("1", 100000),        Repeat("7", 50000) + "." + Repeat("3", 50000), "1e" + Repeat("9", 100000),
        Repeat("1", 99999) + "x",  "-" + Repeat("0", 99998) + ".",                 Repeat("1,", 50000),
        Repeat("4k7", 33333),       Repeat("7", 50000) + "k" + Repeat("3", 50000), Repeat("meg", 33333),
    };
    const auto start = std::chrono::steady_clock::now();
    // Ten rounds of nine texts through four readers make the 360 reads named below; results are
    // dropped, only the time counts.
    for (int round = 0; round < 10; ++round)
        for (const std::string& t : texts) {
            (void)NumberText::ScanReal(t, ".");
            (void)NumberText::ScanReal(t, ",");
            (void)NumberText::ScanValue(t, ".");
            (void)NumberText::ReadInt(t);
        }
    // Measured on the steady clock, so changes to the system clock do not count.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The bound of 2 seconds holds for the whole loop, not per read.
    EXPECT_LT(seconds, 2.0) << "360 reads of 100 000 characters";
}
