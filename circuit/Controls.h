#pragma once
// The potentiometer laws of the schematic's three controls, shared by the
// schematic window and the command-line tool so that both give the same circuit.
// A control position runs 0 (thumb at the top) .. 100; the setting pc is
// 100 - position, in hundredths of the travel.
#include <string>

namespace Controls {

inline constexpr int Max = 100;

// Two-segment logarithmic taper (bass and middle): fraction of the total.
long double LogLaw(int pc);

// Treble pot, linear: the leg from the C2 end to the wiper is position/100 of
// the total. Writes Ra2 (wiper to bass end), then Ra1 = total - Ra2.
void TrebleLegs(int position, long double total, long double& ra1, long double& ra2);

// The bass pot alone, as a variable resistor.
long double BassPot(int pc, long double total);

// Bass leg: bass pot as a variable resistor plus R26 below it.
long double BassLeg(int pc, long double total, long double r26);

// Middle pot as a variable resistor.
long double MidLeg(int pc, long double total);

// The step display: pc/10 to the nearest integer, halves to even (85 -> 8, 65 -> 6).
int StepDisplay(int pc);

// R6 and R21 in parallel, as the closed switch puts them.
long double Parallel(long double a, long double b);

} // namespace Controls
