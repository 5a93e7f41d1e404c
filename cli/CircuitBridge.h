#pragma once
// From the options' circuit to the network's component variables.
#include "CircuitOptions.h"
#include "UsageError.h"

#include <vector>

namespace Cli {

// The component variables of the network for these options.
void ApplyCircuit(const Circuit& c);

// Applies the circuit and throws UsageError naming the first frequency where its
// gain or phase is not a number the output can hold: over the sweep of r
// (columns 0..r.columns, as the plots take them), or at each of freqs.
void CheckComputable(const Circuit& c, const Range& r);
void CheckComputable(const Circuit& c, const std::vector<long double>& freqs);

} // namespace Cli
