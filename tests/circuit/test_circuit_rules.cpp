// The rules that decide whether values make a circuit, in the one place the
// schematic, the command line and the circuit files take them from: each rule
// once, with the refusal it gives (part, rule, the value as typed, the unit).
#include "CircuitRules.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace {

using CircuitRules::Refusal;
using CircuitRules::Rule;
using NumberText::Unit;

// Turns a refusal into readable text for failure messages, or "taken" when there is none.
std::string Describe(const std::optional<Refusal>& r) {
    if (!r) return "taken";
    return "part " + std::to_string(r->part) + ", rule " + std::to_string(static_cast<int>(r->rule)) + ", typed '" +
           r->typed + "', unit " + std::to_string(static_cast<int>(r->unit));
}

// Each case gives a key and a typed text, and either no rule (taken) or the rule and unit
// expected. The typed text must come back in the refusal as it was typed.
TEST(CircuitRules, EachPartsRuleRefusesWithThePartTheRuleAndTheText) {
    struct Case {
        CircuitFile::Field part;
        std::string typed;
        std::optional<Rule> rule; // nothing: taken
        Unit unit = Unit::None;
    };
    const Case cases[] = {
        {CircuitFile::R6, "abc", Rule::Syntax},
        {CircuitFile::C2, "1e-320", Rule::Range},
        {CircuitFile::C2, "47k\xce\xa9", Rule::WrongUnit, Unit::Ohm},
        {CircuitFile::R26, "47nF", Rule::WrongUnit, Unit::Farad},
        {CircuitFile::LoadR, "1uF", Rule::WrongUnit, Unit::Farad},
        {CircuitFile::Treble, "3R", Rule::WrongUnit, Unit::Ohm},
        {CircuitFile::From, "20F", Rule::WrongUnit, Unit::Farad},
        {CircuitFile::R6, "-1k", Rule::Negative},
        {CircuitFile::MidPot, "-0.1", Rule::Negative},
        {CircuitFile::SourceR, "-1", Rule::Negative},
        {CircuitFile::LoadC, "-220p", Rule::Negative},
        {CircuitFile::C3, "0", Rule::NotPositive},
        {CircuitFile::LoadR, "0", Rule::NotPositive},
        {CircuitFile::To, "-5", Rule::NotPositive},
        {CircuitFile::Bass, "11", Rule::SettingRange},
        {CircuitFile::Mid, "-0.1", Rule::SettingRange},
        {CircuitFile::Bass, "4.55", Rule::SettingStep},
        // A switch or a law is no number at all.
        {CircuitFile::Switch, "1", Rule::Syntax},
        {CircuitFile::TrebleTaper, "0", Rule::Syntax},
        // The edges that are taken.
        {CircuitFile::R6, "0", std::nullopt},
        {CircuitFile::LoadC, "0", std::nullopt},
        {CircuitFile::C4, "1e-300", std::nullopt},
        {CircuitFile::SourceR, "4R7", std::nullopt, Unit::Ohm},
        {CircuitFile::Treble, "10", std::nullopt},
        {CircuitFile::Mid, "-0", std::nullopt},
        {CircuitFile::Bass, "4.5", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CircuitFile::Keys()[c.part].name) + "=" + c.typed);
        // The text is scanned once, and the same reading goes both to CheckNumber, which adds the
        // part, the typed text and the unit, and to Broken, which sees only the key's kind. Both
        // must agree on the rule.
        const NumberText::Reading r = NumberText::ScanValue(c.typed);
        const std::optional<Refusal> got = CircuitRules::CheckNumber(c.part, c.typed, r);
        std::optional<Refusal> expected;
        if (c.rule) expected = Refusal{c.part, *c.rule, c.typed, c.unit};
        EXPECT_EQ(got, expected) << "expected " << Describe(expected) << ", got " << Describe(got);
        EXPECT_EQ(CircuitRules::Broken(CircuitFile::Keys()[c.part].kind, r), c.rule);
    }
}

// A setting in tenths of the travel becomes hundredths: 4.5 gives 45, 0.3 gives 3, 10 gives 100,
// and -0 gives 0.
TEST(CircuitRules, ASettingTakenIsHundredthsOfTheTravel) {
    EXPECT_EQ(CircuitRules::SettingPc(4.5L), 45);
    EXPECT_EQ(CircuitRules::SettingPc(0.3L), 3);
    EXPECT_EQ(CircuitRules::SettingPc(10), 100);
    EXPECT_EQ(CircuitRules::SettingPc(-0.0L), 0);
}

// CheckSeries takes the switch state, two values and the typed text. Refusals come only with the
// switch closed, and they name R21. CheckBounds refuses a lower bound that is not below the upper
// one, and names From.
TEST(CircuitRules, TheRulesBetweenValuesNameTheirPart) {
    const long double huge = std::numeric_limits<long double>::max();
    struct Case {
        const char* what;
        std::optional<Refusal> got, expected;
    };
    const Case cases[] = {
        {"both 0 in parallel", CircuitRules::CheckSeries(true, 0, 0, "0k"),
         Refusal{CircuitFile::R21, Rule::BothZero, "0k"}},
        {"both 0, the switch open", CircuitRules::CheckSeries(false, 0, 0, "0"), std::nullopt},
        {"one 0 in parallel", CircuitRules::CheckSeries(true, 0, 100e3L, "100k"), std::nullopt},
        {"no parallel value", CircuitRules::CheckSeries(true, huge, huge, "big"),
         Refusal{CircuitFile::R21, Rule::ParallelTooLarge, "big"}},
        {"too large, the switch open", CircuitRules::CheckSeries(false, huge, huge, "big"), std::nullopt},
        {"equal bounds", CircuitRules::CheckBounds(100, 100, "100"), Refusal{CircuitFile::From, Rule::Bounds, "100"}},
        {"bounds upside down", CircuitRules::CheckBounds(2e4L, 10, "20k"),
         Refusal{CircuitFile::From, Rule::Bounds, "20k"}},
        {"bounds in order", CircuitRules::CheckBounds(10, 40000, "10"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.expected) << "expected " << Describe(c.expected) << ", got " << Describe(c.got);
    }
}

} // namespace
