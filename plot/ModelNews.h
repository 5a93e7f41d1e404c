#pragma once
// The model's changes reach the plots: the rows they draw are the model's
// (Model::Rows), computed on first asking after a change, never inside a
// paint; the windows only follow and repaint.

class TFL_module;
class TFL_phase;

namespace Plot {

// The phase plot takes the size the model gives it, the readouts read the new
// curves and both plots repaint after every change the model tells; nothing
// once either window is gone.
void ConnectModel(TFL_module& magnitude, TFL_phase& phase);

} // namespace Plot
