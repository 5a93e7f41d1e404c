#pragma once
// The fit command's output.
#include "Options.h"

#include <ostream>

namespace Cli {

// One row per freed value: its start, fitted and snapped values; then the
// RMS of the gain differences over the band at each stage. As an aligned
// table or CSV. Throws UsageError where the fit is refused or the network
// has no answer.
void PrintFit(const FitOptions& o, std::ostream& out);

} // namespace Cli
