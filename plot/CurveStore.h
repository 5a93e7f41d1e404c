#pragma once
// The store's curves for both plots: gain, phase and the rows of each window
// at every column, for every curve the model draws. Computed when the model or
// a plot's scale, origin, unit or size changes, never inside a paint; every
// picture then only reads them.
#include "Sweep.h"

#include <vector>

class TFL_module;
class TFL_phase;

namespace Plot {

// The reference's curves, in the model's order: the rows of each window, the
// gain (dB) and the phase (radians, as drawn) at every column.
struct ReferenceCurves {
    std::vector<Sweep::memo_points> magRows, phRows;
    std::vector<Sweep::memo_dat> gain, phase;
};
// As the last ComputeCurves left them; empty without a reference.
const ReferenceCurves& Reference();

// The phase of each curve of the store as the network gives it (radians),
// where memPh holds it as the phase plot draws it, a turn lower past a jump.
const Sweep::setof_dat& ComputedPhase();

// Recomputes the store from the model and the two plots' views.
void ComputeCurves(const TFL_module& m, const TFL_phase& ph);

// The model's changes reach the plots: the phase plot follows the magnitude
// plot's size, the store is computed again and both plots repaint; nothing
// once either window is gone.
void ConnectModel(TFL_module& magnitude, TFL_phase& phase);

} // namespace Plot
