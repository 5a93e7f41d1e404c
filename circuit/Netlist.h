#pragma once
// The network with its current component values as a SPICE netlist.
#include <string>

namespace Netlist {

// A netlist that `ngspice -b` runs as it is: a 1 V AC source drives node `in`,
// the output is node `out`, one line per component (the schematic's names in a
// comment), and an `.ac` analysis of `columns` + 1 points from p1 to p2 Hz.
std::string Text(long double p1, long double p2, int columns);

} // namespace Netlist
