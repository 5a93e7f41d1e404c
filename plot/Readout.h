#pragma once
// The readout's message at a column of the plots, read from the curves as they
// stand: both plots show the same one.
#include <QString>

namespace Plot {

// Frequency, gain and phase of the current curve at column X of the magnitude
// plot's axes; the phase as the network gives it, or as the phase plot draws
// it. Beside a reference, the gain's difference to it, naming the curve of a
// family's reference it is taken to.
QString ReadoutAt(int X, bool phaseAsDrawn = false);

} // namespace Plot
