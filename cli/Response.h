#pragma once
#include "Options.h"

#include <ostream>
#include <vector>

namespace Cli {

// One column of the sweep as `response` prints it: the column's frequency,
// and the gain (dB) and phase (radians) the archiving sweep stored for it.
struct SweepRow {
    long double freq, gain, phase;
};

// Columns 0..r.columns of circuit c, which must be computable over r.
std::vector<SweepRow> SweepRows(const Circuit& c, const Range& r);

// Network n over the sweep of r, or at each of freqs: the gain in dB and the
// physical phase in (-pi, pi]. Throws UsageError at the first frequency where
// the engine has no answer or the gain is not a number.
std::vector<SweepRow> NetworkRows(const Nodal::Circuit& n, const Range& r);
std::vector<SweepRow> NetworkRows(const Nodal::Circuit& n, const std::vector<long double>& freqs);

// The built-in networks, one per line: name, pots, presets, display name.
void PrintNetworks(std::ostream& out);
// One built-in network: its netlist, then each preset's values as comments,
// a file that --network reads back.
void PrintNetwork(const std::string& name, std::ostream& out);

// Prints the family's CSV for options from ParseFamily, which has checked
// every setting: the rows of each curve are those `response` prints for that
// setting, over the sweep or at --freq's frequencies.
void PrintFamily(const FamilyOptions& o, std::ostream& out);

// Prints the response for options from ParseResponse, which has checked that
// the circuit is computable over them.
void PrintResponse(const ResponseOptions& o, std::ostream& out);

} // namespace Cli
