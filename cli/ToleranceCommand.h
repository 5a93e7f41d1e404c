#pragma once
// The tolerance and sensitivity commands' output.
#include "Options.h"

#include <ostream>

namespace Cli {

// The CSV of the nominal curve and its bands, one row per frequency: the
// gains in dB, then the phases in degrees. Throws UsageError where the
// network or a drawn circuit has no answer.
void PrintTolerance(const ToleranceOptions& o, std::ostream& out);

// One row per part: its name, its value, and the change in dB and in
// degrees per +1 % of it, as an aligned table or CSV.
void PrintSensitivity(const SensitivityOptions& o, std::ostream& out);

} // namespace Cli
