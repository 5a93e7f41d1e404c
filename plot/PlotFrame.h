#pragma once
// The frame of a Bode plot (origin line, logarithmic frequency grid, vertical
// graduations), free of any toolkit: it works out its ticks as a list and
// draws them on a canvas the windows hand it, and tests can read either.
#include "FrameTicks.h"
#include "Model.h"
#include "PlotState.h"

#include <string>

namespace Plot {

// What the frame needs of a drawing surface. Texts are placed by their top-left
// corner; lines leave out their end point.
class FrameCanvas {
public:
    virtual ~FrameCanvas() = default;
    virtual void SetPenColour(Colour c) = 0;
    virtual void Line(int x0, int y0, int x1, int y1) = 0;
    virtual void SetBold(bool bold) = 0;
    virtual bool Bold() const = 0;
    virtual void Text(int x, int y, const std::string& s) = 0;
};

// Draws ticks in their order. The frame's lines keep the canvas's pen until a
// tick asks for the phase pen, which then stays; bold labels come back to the
// canvas's own style after them.
void DrawTicks(FrameCanvas& c, const std::vector<Tick>& ticks);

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
    // What the frame of this plot is worked out from: the range as it stands and this window's scale.
    FrameInput Input() const;
    // Origin line, frequency grid with labels, vertical graduations with labels.
    FrameLayout Graphique(FrameCanvas& c);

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

    // Drawing state, kept between paints and read by the windows' commands.
    int Xmo = 0, Ymo = 0; // last pointer position of the mouse handlers
    int Y_TOP = 0; // lowest row of the graduated area: the name says top, the row is the bottom
    Colour coul_pave_def = 0;

protected:
    // The phase plot draws its grid with a pen of its own and marks degrees.
    virtual bool IsPhase() const { return false; }
    virtual std::string GraduationSuffix() const { return {}; }

private:
    NarrowGrid narrow;
};

// The value readout of one column: frequency (Hz), gain (dB), phase (radians,
// also shown in degrees).
std::string ReadoutMessage(long double fr, long double mag, long double pha);

} // namespace Plot
