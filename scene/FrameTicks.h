#pragma once
// The lines and labels of a Bode plot's frame, worked out as a list from the
// range, the scale and the size alone: no toolkit and no shared state, so the
// windows only draw the list and tests can read it.
#include "Checked.h"
#include "Sweep.h"

#include <string>
#include <vector>

namespace Plot {

// What the frame is worked out from.
struct FrameInput {
    long double p1 = 0, p2 = 0; // the frequency range, Hz
    int maxX = 0, maxY = 0;     // the plot in pixels
    int yorig = 0;              // row of the origin
    long double gr_uniteY = 0;  // rows per graduation step
    bool phase = false;         // the phase plot draws its grid with a pen of its own
    std::string suffix;         // after each graduation's number: "°" in degrees
};

enum class TickKind {
    Origin,         // the horizontal line through the origin
    DecadeLine,     // a power of ten times the range's start
    MinorLine,      // two to eight times a decade
    NarrowLine,     // one of the 21 lines of a range narrower than a decade
    FrequencyLabel, // under a decade, minor or narrow line
    GraduationLine, // horizontal, one graduation step from the next
    GraduationLabel,
};

inline bool IsLabel(TickKind k) { return k == TickKind::FrequencyLabel || k == TickKind::GraduationLabel; }

// The pen of a line: the one the window set for its frame, or the phase plot's.
enum class TickPen { Frame, Phase };

// A line from (x, y) towards (toX, toY), its end point left out, or a label
// whose top-left corner is (x, y). A label that is not bold keeps the style the
// canvas had.
struct Tick {
    TickKind kind = TickKind::Origin;
    int x = 0, y = 0;
    int toX = 0, toY = 0; // lines only
    std::string text;     // labels only
    bool bold = false;
    TickPen pen = TickPen::Frame; // lines only

    bool operator==(const Tick&) const = default;
};

// The grid of a range narrower than a decade.
struct NarrowGrid {
    long double pas_gr = 0; // columns between two grid positions: maxX / 20
    Checked::Array<long double, 0, 100> val_gradX; // frequencies of the lines; 0..20 used
    int decimals = 0; // places of the labels: none unless whole hertz cannot tell the lines apart
};

// What a frame works out besides its ticks: the width of the range in
// decades, the decades drawn, and the graduation steps above and below the
// origin with the thinning step of their labels.
struct FrameLayout {
    long double rapprt = 0;
    int diz = 0;
    int ngradneg = 0, ngradpos = 0;
    int raison = 0;
};

struct FrameDrawing {
    FrameLayout layout;
    std::vector<Tick> ticks; // in drawing order: later ones cover earlier ones
};

// Lowest row of the graduated area of a plot maxY rows high: the windows call
// it Y_TOP, the name says top, the row is the bottom.
inline int GraduatedBottom(int maxY) { return maxY - 16; }
// Row of the frequency labels' tops, under the frame's lines.
inline int FrequencyLabelRow(int maxY) { return GraduatedBottom(maxY) - 20; }

using Sweep::FrequencyColumn;

// The 21 grid frequencies of p1..p2 Hz on maxX columns, for a range of a decade or less.
NarrowGrid NarrowGridOf(long double p1, long double p2, int maxX);

// Origin line, frequency grid with labels, graduations with labels.
FrameDrawing LayOutFrame(const FrameInput& in);
std::vector<Tick> FrameTicks(const FrameInput& in);

// A number written without decimals, right-aligned in a field of at least
// `width`, never cut; the decimal point is always ".".
std::string WholeNumber(long double v, int width);
// The same with `decimals` places.
std::string Decimals(long double v, int width, int decimals);

} // namespace Plot
