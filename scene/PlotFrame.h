#pragma once
// The frame of a Bode plot (origin line, logarithmic frequency grid, vertical
// graduations) on a plot's axes, free of any toolkit: it works out its ticks
// as a list, which the scene of the plot carries and tests can read.
#include "FrameTicks.h"
#include "Model.h"

#include <string>

namespace Plot {

class PlotFrame {
public:
    // A frame on axes of its own, set with SetOwnView.
    PlotFrame();
    // A frame on the axes `view`, which outlives it (a plot window's, in the model).
    explicit PlotFrame(const Model::View& view);
    virtual ~PlotFrame() = default;
    PlotFrame(const PlotFrame&) = delete;
    PlotFrame& operator=(const PlotFrame&) = delete;

    // The axes of a frame made with axes of its own.
    void SetOwnView(const Model::View& v) { own = v; }

    // Column of frequency f (Hz) on this plot.
    int xgraph(long double f) const;
    // The 21 grid frequencies of a range of a decade or less, kept for Narrow().
    void recale_graduations();

    const NarrowGrid& Narrow() const { return narrow; }

private:
    Model::View own;

public:
    // The axes, read only: the model holds them and every change goes through it.
    const Model::View& view;
    const int& maxX;
    const int& maxY;
    const int& yorig;
    const long double& memo_factagY;
    const long double& gr_uniteY;

    // Lowest row of the graduated area: the name says top, the row is the bottom.
    int Y_TOP() const { return GraduatedBottom(maxY); }

private:
    NarrowGrid narrow;
};

// The value readout of one column: frequency (Hz), gain (dB), phase (radians,
// also shown in degrees).
std::string ReadoutMessage(long double fr, long double mag, long double pha);

} // namespace Plot
