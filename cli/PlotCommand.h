#pragma once
#include "Options.h"

namespace Cli {

// Writes magnitude.png and phase.png as the program shows them right after a
// confirmation of that range and circuit. Returns the exit status.
int RunPlot(const PlotOptions& o, int argc, char** argv);

} // namespace Cli
