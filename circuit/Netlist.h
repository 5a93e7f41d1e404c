#pragma once
// The circuit as a SPICE netlist, part by part as the schematic draws it.
#include "UserCircuit.h"

#include <stdexcept>
#include <string>

namespace Netlist {

// What the netlist cannot hold: a value that is not finite, a negative
// resistance, a capacitance that is not above 0 (a load capacitance of 0 is
// no part), a load resistance of 0, a size beyond what a double
// (and so a simulator) reads, R6 and R21 both 0 behind a closed switch (two
// shorts in a loop), or a range or column count no sweep takes.
// The message names the part.
struct Unwritable : std::domain_error {
    using std::domain_error::domain_error;
};

// Which frequencies the deck analyses.
enum class Analysis {
    // One `.ac dec` sweep over the plot's range, with at least as many points
    // per decade as the plot has columns per decade, printed by
    // `.print ac vdb(out) vp(out)`: a deck any SPICE runs. `.options` come
    // first and `.print` before `.ac`, for the simulators that run each
    // analysis as they read it.
    Decades,
    // One single-frequency analysis per plot column 0..columns, at xF of that
    // column, in ngspice's control language; each prints three lines:
    //   real(frequency) = <Hz>
    //   vm(out) = <gain as a ratio>
    //   vp(out) = <phase in radians, in (-pi, pi]>
    // The gain is a ratio rather than dB because ngspice stops on the
    // logarithm of a grounded output's 0.
    Columns,
};

// A netlist of circuit c: a 1 V AC source drives node `in`, the output is node
// `out` (the treble pot's wiper). The parts carry the schematic's names: R6,
// and R21 beside it when the switch is closed; the treble pot as its two legs
// RAIGUS1 (C2 end to wiper) and RAIGUS2 (wiper to bass end); the bass pot
// RGRAVES with R26 below it; the middle pot RMEDIUMS; C2, C3, C4. A part of
// exactly 0 ohm is a 0 V source of the same name with a V in front, which a
// simulator solves as the short it is. A driving stage with an output
// resistance puts the source at node `src` and RSOURCE from there to `in`; a
// load is RCHARGE and CCHARGE from `out` to ground. Without them the deck is
// the plain one.
//
// The range is p1..p2 (0 < p1 <= p2) drawn over `columns` columns (>= 1).
// Throws Unwritable rather than write a value a simulator would misread.
// The sweep's range variables and the network are left as they were.
std::string Text(const UserCircuit::Circuit& c, long double p1, long double p2, int columns,
                 Analysis analysis = Analysis::Decades);

// v (finite, not negative) in SPICE notation: the fewest significant digits
// that read back as v, in the shortest of the plain, exponent and SI suffix
// spellings ("250p", "15k", "1e5", "0.5"); mega is "MEG", as every SPICE reads
// "M" as milli.
std::string Value(double v);

} // namespace Netlist
