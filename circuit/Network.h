#pragma once
// The tone-stack network and its transmittance.
//
// Source V drives the input; R1 goes to the slope node, C2 to the top of the
// treble pot (legs Ra1 above the wiper, Ra2 below), C3 joins the slope node to
// the bass node, C4 with R5 (mid pot) go from the slope node to ground, and R6
// (bass pot plus R26) from the bass node to ground. The output is the wiper.
#include "UnComplex_Log.h"

namespace Network {

// Component values in ohms and farads; zero until the defaults are applied.
// The schematic and the command line name the parts as drawn, which is not
// always the name here: the series resistor drawn "R6" (with "R21" in parallel
// when the switch is closed) is R1; R6 is the bass pot's leg plus the resistor
// drawn "R26"; R5 is the middle pot's leg; Ra1 and Ra2 are the treble pot's
// two legs. The capacitors keep their names.
extern long double R1, R5, R6, C2, C3, C4, Ra1, Ra2;
// Potentiometer totals, read only by the schematic window.
extern long double Ra, Rb, Rm;

// The component variables and the pot totals as they stand, to put back
// what a change or a trial wrote.
struct Values {
    long double R1, R5, R6, C2, C3, C4, Ra1, Ra2, Ra, Rb, Rm;
    static Values Now();
    void Restore() const;
};

// Left by the last CalcXmit; only RS.modu and RS.arg are outputs.
extern UnComplex_Log::complex A, B, D, E, H, RS;

// Transmittance at angular frequency w (rad/s), into RS. The capacitor
// impedances are taken as +j/(wC), the conjugate of the physical ones, so RS.arg
// is negated at the end; it lies in (-2pi, 2pi) and is not reduced.
void CalcXmit(long double w);

// The circuit with all three pots at 10: what a confirmation of the range puts back.
void SetDefaults();

// Everything back to zero, as at program start.
void Reset();

} // namespace Network
