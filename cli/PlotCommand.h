#pragma once
#include "Options.h"

namespace Cli {

// Writes magnitude.png and phase.png as the program shows them right after a
// confirmation of that range and circuit. Returns the exit status.
int RunPlot(const PlotOptions& o, int argc, char** argv);

// The two plot windows, in the order the program creates them (the phase
// window takes its size from the magnitude window), for as long as it lives.
struct PlotWindows {
    PlotWindows();
    ~PlotWindows();
    PlotWindows(const PlotWindows&) = delete;
    PlotWindows& operator=(const PlotWindows&) = delete;
};

// Both plots painted as the program paints them right after a confirmation
// of that range and circuit, at the size of the options.
void DrawAsConfirmed(const PlotOptions& o);

} // namespace Cli
