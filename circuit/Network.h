#pragma once
// The tone-stack network and its transmittance.
//
// Source V drives the input; R1 goes to the slope node, C2 to the top of the
// treble pot (legs Ra1 above the wiper, Ra2 below), C3 joins the slope node to
// the bass node, C4 with R5 (mid pot) go from the slope node to ground, and R6
// (bass pot plus R26) from the bass node to ground. The output is the wiper.
#include "UnComplex_Log.h"

#include <limits>

namespace Network {

// A load resistance that is no resistor at all: its conductance is 0.
inline constexpr long double NoLoad = std::numeric_limits<long double>::infinity();

// Component values in ohms and farads. The schematic and the command line
// name the parts as drawn, which is not always the name here: the series
// resistor drawn "R6" (with "R21" in parallel when the switch is closed) is
// R1; R6 is the bass pot's leg plus the resistor drawn "R26"; R5 is the middle
// pot's leg; Ra1 and Ra2 are the treble pot's two legs. The capacitors keep
// their names.
//
// Rs is the resistance of the stage driving the input (0: an ideal source);
// RL and CL the load on the output, in parallel (RL NoLoad: no resistor; CL
// 0: no capacitance). With all three as they start, the network is the one
// CalcXmit describes.
struct Values {
    long double R1 = 0, R5 = 0, R6 = 0, C2 = 0, C3 = 0, C4 = 0, Ra1 = 0, Ra2 = 0;
    long double Rs = 0, RL = NoLoad, CL = 0;
    bool operator==(const Values&) const = default;
    // Whether a source resistance or a load is there.
    bool Loaded() const { return Rs != 0 || RL != NoLoad || CL != 0; }
};

// What a transmittance leaves: only RS.modu and RS.arg are outputs, the others
// are the intermediate impedances and the determinant.
struct Results {
    UnComplex_Log::complex A, B, D, E, H, RS;
};

// Transmittance of the network v at angular frequency w (rad/s). The capacitor
// impedances are taken as +j/(wC), the conjugate of the physical ones, so RS.arg
// is negated at the end; it lies in (-2pi, 2pi) and is not reduced. A network
// with a source resistance or a load is LoadedTransmittance's, with only RS
// filled in.
Results Transmittance(const Values& v, long double w);

// The output voltage over the source's voltage, source resistance and load
// included, from one solve in long double: RS.modu and RS.arg as CalcXmit
// would leave them, the argument on CalcXmit's branch. The system is CalcXmit's
// three loop currents with the output voltage as a fourth unknown, in the same
// conjugate convention (the load's admittance is 1/RL - j w CL); its
// determinant and the output's Cramer numerator reduce to CalcXmit's D and N
// when Rs is 0 and there is no load, and the argument is MAG's of D less MAG's
// of N, as there. It holds for every network, loaded or not; a modulus or
// argument the doubles cannot hold comes back as a NaN modulus.
struct LoadedResult {
    double modu = 0;
    double arg = 0;
};
LoadedResult LoadedTransmittance(const Values& v, long double w);

// The values the plots are drawn from, as the model last loaded them, under
// the names the network's description uses. Read only: Load is their one door.
extern const long double &R1, &R5, &R6, &C2, &C3, &C4, &Ra1, &Ra2;
// Left by the last CalcXmit.
extern const UnComplex_Log::complex &A, &B, &D, &E, &H, &RS;

// Transmittance of the loaded values at w, into A, B, D, E, H and RS.
void CalcXmit(long double w);

// The loaded values.
Values Now();
void Load(const Values& v);
// The sweep leaves the last column's result, as a sweep of CalcXmit would.
void LeaveResult(double modu, double arg);

// The circuit with all three pots at 10: what a confirmation of the range puts back.
Values Defaults();
void SetDefaults();

// Everything back to zero, as at program start.
void Reset();

} // namespace Network
