#pragma once
// The network with its current component values as a SPICE netlist.
#include "Network.h"

#include <stdexcept>
#include <string>

namespace Netlist {

// What the netlist cannot hold: a value that is not finite, a negative
// resistance, a capacitance that is not above 0, a size beyond what a double
// (and so ngspice) reads, or a range or column count no sweep takes.
// The message names the part.
struct Unwritable : std::domain_error {
    using std::domain_error::domain_error;
};

// A netlist that `ngspice -b` runs as it is, for the component variables of
// Network as they stand: a 1 V AC source drives node `in`, the output is node
// `out` (the treble pot's wiper), one line per component with the schematic's
// names in a comment above it. A leg of exactly 0 ohm is written as a 0 V
// source, which ngspice solves as the short it is.
//
// The analysis runs one single-frequency AC analysis per plot column 0..columns,
// at xF of that column for the range p1..p2 (0 < p1 <= p2, columns >= 1),
// so its points are the program's own. Each prints three lines:
//   real(frequency) = <Hz>
//   vm(out) = <gain as a ratio>
//   vp(out) = <phase in radians, in (-pi, pi]>
// The gain is printed as a ratio rather than in dB because ngspice stops on
// the logarithm of a grounded output's 0.
//
// Throws Unwritable rather than print a value ngspice would misread. The
// sweep's range variables and the network are left as they were.
std::string Text(const Network::Values& v, long double p1, long double p2, int columns);
// The same for the network's loaded values.
std::string Text(long double p1, long double p2, int columns);

} // namespace Netlist
