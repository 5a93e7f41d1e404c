#pragma once
// Which values make a circuit the program takes: each part's range, the unit
// it may be written with, and the rules between parts. The schematic, the
// command line and the circuit files read a text each in its own notation
// (the session's decimal separator, blanks, the words for no load) and word a
// refusal in their own language; whether the value is taken is decided here.
#include "CircuitFile.h"
#include "NumberText.h"

#include <optional>
#include <string>
#include <string_view>

namespace CircuitRules {

enum class Rule {
    Syntax,           // not a number
    Range,            // a number outside the doubles
    WrongUnit,        // a unit of another kind than the part's: 47kΩ for a capacitance
    Negative,         // below 0 where 0 or more is taken
    NotPositive,      // 0 or less where only above 0 is taken
    SettingRange,     // a setting outside 0..10
    SettingStep,      // a setting between two tenths
    BothZero,         // R6 and R21 both 0 with the switch closed
    ParallelTooLarge, // R6 and R21 too large to be put in parallel
    Bounds,           // the lower frequency not below the upper one
};

// Which part, which rule, and the value as it was typed; for a rule between
// parts, the part named is the one the circuit file's check has always named.
struct Refusal {
    CircuitFile::Field part;
    Rule rule;
    std::string typed;
    NumberText::Unit unit = NumberText::Unit::None; // the unit written, for WrongUnit
    bool operator==(const Refusal&) const = default;
};

// The rule a number of this kind, as r holds it, breaks; nothing when it is
// taken. A kind whose value is not a number (the switch, a law) is Syntax.
std::optional<Rule> Broken(CircuitFile::Kind kind, const NumberText::Reading& r);

// A part whose value is a number (a resistance, a pot total, a capacitance,
// the load, a setting, a frequency), as the caller's reader made r of typed;
// the part's kind in CircuitFile::Keys() says which rules apply. The words
// that mean no load are the caller's: a load read here is a number.
std::optional<Refusal> CheckNumber(CircuitFile::Field part, std::string_view typed, const NumberText::Reading& r);

// A setting CheckNumber took, in hundredths of the travel: 4.5 is 45.
int SettingPc(long double setting);

// R6 and R21 as the closed switch puts them in parallel (the refusal names
// R21, typed as r21Typed); nothing to check with the switch open.
std::optional<Refusal> CheckSeries(bool switchClosed, long double r6, long double r21, std::string_view r21Typed);

// The sweep's bounds: from below to (the refusal names From).
std::optional<Refusal> CheckBounds(long double from, long double to, std::string_view fromTyped);

} // namespace CircuitRules
