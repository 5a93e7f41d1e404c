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

// Prints the family's CSV for options from ParseFamily, which has checked
// every setting: the rows of each curve are those `response` prints for that
// setting, over the sweep or at --freq's frequencies.
void PrintFamily(const FamilyOptions& o, std::ostream& out);

// Prints the response for options from ParseResponse, which has checked that
// the circuit is computable over them.
void PrintResponse(const ResponseOptions& o, std::ostream& out);

} // namespace Cli
