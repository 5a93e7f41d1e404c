#pragma once
// Numbers typed by the user, read the same way by the windows and the
// command-line tool. One pass over the text, no recursion, no regular
// expression: the work grows with the length and nothing else, so a pasted
// page of digits costs a millisecond, not the stack.
#include <optional>
#include <string_view>

namespace NumberText {

enum class Refusal {
    None,   // read
    Syntax, // not of the form below
    Range,  // of the form, but not a number the network's doubles hold
};

// What a unit written after a value names: a part's unit must be its own,
// so that 47kΩ in a capacitor's place is a slip caught, not 47 000 farads.
enum class Unit {
    None,  // no unit written
    Ohm,   // Ω (either code point), ohm, R (4R7 and 100R as well)
    Farad, // F
};

struct Reading {
    long double value = 0;
    Refusal refusal = Refusal::Syntax;
    Unit unit = Unit::None; // the unit written, when read
};

// Whether a value written with the unit `given` may stand for a quantity in
// `wanted`: a bare number or a prefix alone always may; a quantity with no
// unit of its own (a frequency, a setting) takes none.
bool UnitFits(Unit given, Unit wanted);

// [+-]? (digits [sep digits*]? | sep digits) ([eE][+-]?digits)? and nothing
// else, not even blanks. The decimal separator is '.' or ',' whatever the
// locale: a value copied from a session in another language, a file or a
// shell reads the same everywhere. `separator` (UTF-8) is one more that the
// user's locale may write (U+066B in Arabic); "." or "," add nothing. One
// separator at most, so "1.000,5" and "1,2,3" are refused: a thousands
// separator is never taken, and "1,000" is one. A value is kept when it is 0
// or its magnitude lies within the normal doubles (about 2.2e-308 to
// 1.8e308): the network's complex numbers are doubles.
Reading ScanReal(std::string_view text, std::string_view separator = ".");

// ScanReal's value, or nothing when it refuses.
std::optional<long double> ReadReal(std::string_view text, std::string_view separator = ".");

// A component value as engineers write it: ScanReal's form, then an optional
// SI prefix, then an optional unit.
//   prefixes  f p n u µ (micro sign) μ (Greek mu) m k K M G, and meg in any
//             case (mega: the m of milli and the M of mega differ by case)
//   units     F, Ω (Greek omega) or Ω (ohm sign), ohm in any case, R
// With neither a separator nor an exponent the prefix may stand for the
// decimal point (4k7 = 4700, 2M2, 4n7), and so may R (4R7 = 4.7 ohms; 100R
// is 100). Nothing may stand between the parts, not even a blank. The value
// is the decimal one rounded once, so 4k7 is exactly what 4.7e3L is, and the
// range is ScanReal's. The unit is read, not checked: the caller knows the part.
Reading ScanValue(std::string_view text, std::string_view separator = ".");

// Blanks (spaces, tabs) around [+-]?digits, within int.
std::optional<int> ReadInt(std::string_view text);

// 0, or a finite magnitude within the normal doubles.
bool InDoubleRange(long double v);

} // namespace NumberText
