#pragma once
// The frame of a Bode plot (origin line, logarithmic frequency grid, vertical
// graduations), free of any toolkit: the windows hand it a canvas to draw on,
// and tests can read what it drew.
#include "Checked.h"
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

// The grid of a range narrower than a decade, worked out before the frame is drawn.
struct NarrowGrid {
    long double pas_gr = 0; // columns between two grid positions: maxX / 20
    Checked::Array<long double, 0, 100> val_gradX; // frequencies of the lines; 0..20 used
    int decimals = 0; // places of the labels: none unless whole hertz cannot tell the lines apart
};

// What a drawing of the frame worked out: the width of the range in decades,
// the decades drawn, and the graduation steps above and below the origin with
// the thinning step of their labels.
struct FrameLayout {
    long double rapprt = 0;
    int diz = 0;
    int ngradneg = 0, ngradpos = 0;
    int raison = 0;
};

class PlotFrame {
public:
    virtual ~PlotFrame() = default;

    // Column of frequency f (Hz) on this plot.
    int xgraph(long double f) const;
    // The 21 grid frequencies of a range narrower than a decade.
    void recale_graduations();
    // Origin line, frequency grid with labels, vertical graduations with labels.
    FrameLayout Graphique(FrameCanvas& c);

    const NarrowGrid& Narrow() const { return narrow; }

    // Drawing state, kept between paints and read by the windows' commands.
    int Xmo = 0, Ymo = 0; // last pointer position of the mouse handlers
    int maxX = 0, maxY = 0;
    int yorig = 0;
    int Y_TOP = 0; // lowest row of the graduated area: the name says top, the row is the bottom
    long double memo_factagY = 0;
    long double gr_uniteY = 0;
    Colour couleur_courbe = 0;
    Colour coul_pave_def = 0;

protected:
    // The phase plot draws its grid with a pen of its own and marks degrees.
    virtual bool IsPhase() const { return false; }
    virtual std::string GraduationSuffix() const { return {}; }

private:
    void DecadeGrid(FrameCanvas& c, int diz, int labelRow);
    void NarrowRangeGrid(FrameCanvas& c, int labelRow);
    void Graduations(FrameCanvas& c, FrameLayout& layout);

    NarrowGrid narrow;
};

// A number written without decimals, right-aligned in a field of at least
// `width`, never cut; the decimal point is always ".".
std::string WholeNumber(long double v, int width);
// The same with `decimals` places.
std::string Decimals(long double v, int width, int decimals);

// The value readout of one column: frequency (Hz), gain (dB), phase (radians,
// also shown in degrees).
std::string ReadoutMessage(long double fr, long double mag, long double pha);

} // namespace Plot
