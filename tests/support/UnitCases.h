#pragma once
// Values written with a unit, for every kind of value: the command line, the
// schematic's boxes and circuit files (read by either program) take the same
// ones and refuse the same ones. A unit of another kind than the value's is a
// slip (47kΩ typed where a capacitor goes) and is refused; the unit of the
// value's own kind is taken as the same number without it.
#include "CircuitFile.h"

namespace UnitCases {

struct Case {
    CircuitFile::Field field;
    const char* text; // UTF-8
    const char* bare; // the same value without its unit, when taken; nullptr when refused
};

#define OMEGA "\xce\xa9"       // Ω, the Greek letter
#define OHM_SIGN "\xe2\x84\xa6" // Ω, the ohm sign

inline constexpr Case cases[] = {
    {CircuitFile::R6, "100nF", nullptr},
    {CircuitFile::R6, "47k" OMEGA, "47k"},
    {CircuitFile::R6, "82R", "82"},
    {CircuitFile::C2, "47k" OMEGA, nullptr},
    {CircuitFile::C2, "470pohm", nullptr},
    {CircuitFile::C2, "250pF", "250p"},
    {CircuitFile::C3, "100R", nullptr},
    {CircuitFile::C3, "100nF", "100n"},
    {CircuitFile::C4, "4R7", nullptr},
    {CircuitFile::C4, "47n" OHM_SIGN, nullptr},
    {CircuitFile::C4, "22nF", "22n"},
    {CircuitFile::TreblePot, "250nF", nullptr},
    {CircuitFile::TreblePot, "500k" OMEGA, "500k"},
    {CircuitFile::BassPot, "1MF", nullptr},
    {CircuitFile::BassPot, "1megohm", "1meg"},
    {CircuitFile::MidPot, "100kF", nullptr},
    {CircuitFile::R26, "15nF", nullptr},
    {CircuitFile::R26, "10k" OHM_SIGN, "10k"},
    {CircuitFile::SourceR, "38kF", nullptr},
    {CircuitFile::SourceR, "38kohm", "38k"},
    {CircuitFile::LoadR, "1MF", nullptr},
    {CircuitFile::LoadR, "1M" OMEGA, "1M"},
    {CircuitFile::LoadC, "220p" OMEGA, nullptr},
    {CircuitFile::LoadC, "220pF", "220p"},
    // No part: a setting or a frequency takes no unit of either kind.
    {CircuitFile::Treble, "5" OMEGA, nullptr},
    {CircuitFile::Bass, "4.5F", nullptr},
    {CircuitFile::From, "20F", nullptr},
    {CircuitFile::To, "20k" OMEGA, nullptr},
    {CircuitFile::To, "20k", "20000"},
};

#undef OMEGA
#undef OHM_SIGN

} // namespace UnitCases
