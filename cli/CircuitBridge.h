#pragma once
// Whether the options' circuit can be computed over the sweep or at the frequencies asked.
#include "CircuitOptions.h"
#include "UsageError.h"

#include <string>
#include <vector>

namespace Cli {

// Throws UsageError naming the first frequency where the circuit's gain or
// phase is not a number the output can hold: over the sweep of r (columns
// 0..r.columns, as the plots take them), or at each of freqs. A frequency of
// freqs is named as `typed` gives it, when it gives one text for each.
void CheckComputable(const Circuit& c, const Range& r);
void CheckComputable(const Circuit& c, const std::vector<long double>& freqs,
                     const std::vector<std::string>& typed = {});

} // namespace Cli
