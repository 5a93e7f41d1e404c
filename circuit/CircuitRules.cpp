/*
 * Decides whether a number, as a reader made it, is taken for a part of a given kind, and checks
 * the two rules that join parts. Broken tests in a fixed order: kinds that are not numbers, the
 * reader's own refusal, the unit, then the kind's range. CheckNumber finds the part's kind in
 * CircuitFile::Keys() and adds the typed text and unit to the rule. CheckSeries and CheckBounds
 * take values already read and name R21 or From.
 */
#include "CircuitRules.h"

#include "Controls.h"

#include <cmath>

namespace CircuitRules {

std::optional<Rule> Broken(CircuitFile::Kind kind, const NumberText::Reading& r) {
    // A switch or a law has no numeric reading, so any call for those kinds is Syntax, whatever r
    // holds.
    if (kind == CircuitFile::Kind::Switch || kind == CircuitFile::Kind::Taper) return Rule::Syntax;
    if (r.refusal == NumberText::Refusal::Syntax) return Rule::Syntax;
    if (r.refusal == NumberText::Refusal::Range) return Rule::Range;
    // The unit is checked before the range, so a negative value in ohms given for a capacitance is
    // WrongUnit, not NotPositive.
    if (!NumberText::UnitFits(r.unit, CircuitFile::UnitOf(kind))) return Rule::WrongUnit;
    const long double v = r.value;
    switch (kind) {
    case CircuitFile::Kind::Resistance:
    case CircuitFile::Kind::PotTotal:
    case CircuitFile::Kind::LoadCapacitance:
        if (v < 0) return Rule::Negative;
        break;
    // A capacitance of 0 divides by zero in every impedance of the sweep, a
    // load of 0 ohm shorts the output, and the sweep is logarithmic.
    case CircuitFile::Kind::Capacitance:
    case CircuitFile::Kind::Load:
    case CircuitFile::Kind::Frequency:
        // Written as !(v > 0), so a value that is not a number is refused here too.
        if (!(v > 0)) return Rule::NotPositive;
        break;
    case CircuitFile::Kind::Setting: {
        if (v < 0 || v > 10) return Rule::SettingRange;
        const long double tenths = v * 10;
        // 4.5 gives 45 tenths, off by 0 and taken; 4.55 gives 45.5, off by 0.5 and refused. The
        // 1e-9 margin lets binary rounding of decimals such as 0.3 * 10 pass.
        if (std::fabs(tenths - std::nearbyint(tenths)) > 1e-9L) return Rule::SettingStep;
        break;
    }
    case CircuitFile::Kind::Switch:
    case CircuitFile::Kind::Taper: break;
    }
    return std::nullopt;
}

std::optional<Refusal> CheckNumber(CircuitFile::Field part, std::string_view typed, const NumberText::Reading& r) {
    const std::optional<Rule> rule = Broken(CircuitFile::Keys()[part].kind, r);
    if (!rule) return std::nullopt;
    return Refusal{part, *rule, std::string(typed), r.unit};
}

// The setting already passed SettingStep, so 4.5 becomes 45 and nearbyint only removes rounding
// error.
int SettingPc(long double setting) { return static_cast<int>(std::nearbyint(setting * 10)); }

std::optional<Refusal> CheckSeries(bool switchClosed, long double r6, long double r21, std::string_view r21Typed) {
    if (!switchClosed) return std::nullopt;
    // With both at 0, Parallel would compute 0 / 0.
    if (r6 == 0 && r21 == 0) return Refusal{CircuitFile::R21, Rule::BothZero, std::string(r21Typed)};
    // Parallel is a * b / (a + b): values large enough to overflow the product give an infinite or
    // undefined result.
    if (!std::isfinite(Controls::Parallel(r6, r21)))
        return Refusal{CircuitFile::R21, Rule::ParallelTooLarge, std::string(r21Typed)};
    return std::nullopt;
}

std::optional<Refusal> CheckBounds(long double from, long double to, std::string_view fromTyped) {
    // Equal bounds are refused as well as reversed ones.
    if (from < to) return std::nullopt;
    return Refusal{CircuitFile::From, Rule::Bounds, std::string(fromTyped)};
}

} // namespace CircuitRules
