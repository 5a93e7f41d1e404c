#pragma once
// The potentiometer laws of the schematic's three controls, shared by the
// schematic window and the command-line tool so that both give the same circuit.
// A control position runs 0 (thumb at the top) .. 100; the setting pc is
// 100 - position, in hundredths of the travel.
#include <string>

namespace Controls {

inline constexpr int Max = 100;

// The law of a pot's track: how much of the total a setting puts between the
// wiper and the end the setting rises from.
//
// The logarithmic tracks are two straight segments through the ends and the
// point at mid travel, the way a two-segment carbon track is made and the way
// the bass and middle pots have always been computed here. With a the fraction
// at mid travel and x = pc / 100:
//   law(x) = 2 a x                      for x < 1/2,
//   law(x) = a + 2 (1 - a) (x - 1/2)    for x >= 1/2.
// They are chords of the smooth exponential law with the same three points,
// R(x) = R (b^x - 1) / (b - 1) with b = (1/a - 1)^2; the segments are kept
// because a = 10 % is the law every bass and middle curve has been drawn with.
// The reverse logarithmic track is the 10 % track mirrored end for end:
//   law(x) = 1 - law10(1 - x), 90 % at mid travel.
// The linear track is law(x) = x.
enum class Taper { lin, log10, log15, log20, revlog };

// The fraction of the total at setting pc (0..100) under t.
long double Law(Taper t, int pc);

// Two-segment logarithmic taper, 10 % at mid travel (bass and middle by
// default): fraction of the total.
long double LogLaw(int pc);

// Treble pot, linear: the leg from the C2 end to the wiper is position/100 of
// the total. Writes Ra2 (wiper to bass end), then Ra1 = total - Ra2.
void TrebleLegs(int position, long double total, long double& ra1, long double& ra2);
// The same under the law t: Ra2 is Law(t, setting) of the total. A linear
// track is TrebleLegs above, to the last bit.
void TrebleLegs(Taper t, int position, long double total, long double& ra1, long double& ra2);

// The bass pot alone, as a variable resistor.
long double BassPot(int pc, long double total);
long double BassPot(Taper t, int pc, long double total);

// Bass leg: bass pot as a variable resistor plus R26 below it.
long double BassLeg(int pc, long double total, long double r26);
long double BassLeg(Taper t, int pc, long double total, long double r26);

// Middle pot as a variable resistor.
long double MidLeg(int pc, long double total);
long double MidLeg(Taper t, int pc, long double total);

// The step display: pc/10 to the nearest integer, halves to even (85 -> 8, 65 -> 6).
int StepDisplay(int pc);

// R6 and R21 in parallel, as the closed switch puts them.
long double Parallel(long double a, long double b);

} // namespace Controls
