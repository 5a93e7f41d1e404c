#pragma once
// Logarithmic frequency axis and the archiving sweep that fits the vertical
// scales of both plots. Nothing here keeps a state: the model does.
#include "Checked.h"
#include "FastXmit.h"
#include "Network.h"

#include <cmath>
#include <vector>

namespace Sweep {

inline constexpr int LastColumn = 1440; // columns 0..1440
inline constexpr int Slots = 12;

using memo_dat = Checked::Array<long double, 0, LastColumn>;
using setof_dat = Checked::Array<memo_dat, 1, Slots>;
using memo_points = Checked::Array<int, 0, LastColumn>;
using setof_points = Checked::Array<memo_points, 1, Slots>;

// The range's two logarithms, which put a column on its frequency.
struct Axis {
    long double p1 = 0, p2 = 0;
    long double kp1 = 0, kp2p1 = 0; // log p1 and log(p2 / p1)
};
// The axis of p1..p2; without two positive bounds its logarithms stay zero.
Axis AxisOf(long double p1, long double p2);

// Frequency of column xg on a plot maxX columns wide over the range whose
// logarithms are logP1 (of p1) and logSpan (of p2 / p1): p1 at 0, p2 at maxX.
long double xF(int xg, int maxX, long double logP1, long double logSpan);
inline long double xF(int xg, int maxX, const Axis& a) { return xF(xg, maxX, a.kp1, a.kp2p1); }
// The other way: the column of frequency f (Hz) on a plot of p1..p2 Hz maxX columns wide.
int FrequencyColumn(long double f, long double p1, long double p2, int maxX);

// A curve's gain in dB at a point, as every plot and listing takes it: the
// C library's logarithm in double (the exact powers of ten of UnComplex_Log
// matter to the axis labels only, and its checks would cost as much as the
// rest of a column).
inline long double Gain(const FastXmit::Point& z) { return 20 * std::log10(z.modu); }

// One curve: its slot and the network it is drawn from.
struct Curve {
    int slot = 1;
    Network::Values values;
};

// Scales and origins of both plots, as set by the archiving sweep.
struct Fit {
    long double maxT = 0, minT = 0, MedT = 0;
    long double magUniteY = 0; // pixels per dB
    int magOrig = 0;           // row of 0 dB
    long double phUniteY = 0;  // pixels per radian, or per degree in degree mode
    int phOrig = 0;            // row of phase 0
};

// What the archiving sweep finds: both plots' fit, the phase's extremes over
// every curve (radians) and their middle (degrees in degree mode), and the
// last column of the last curve with its frequency, which a sweep of
// CalcXmit leaves in the network's outputs.
struct Archived {
    Fit fit;
    long double maxP = 0, minP = 0, MedP = 0;
    bool swept = false; // false when no column was swept: last and fr mean nothing
    FastXmit::Point last;
    long double fr = 0;
};

// Evaluates each curve at columns 0..maxX over the axis, finds the extremes
// over all of them and fits both plots: magMaxY and phMaxY are the client
// heights of the two windows, degre the phase window's unit.
Archived Archive(const std::vector<Curve>& curves, const Axis& axis, int maxX, int magMaxY, int phMaxY, bool degre);
// The same from the curves' transmittance already swept at columns 0..maxX
// (as FastXmit::Columns gives it on this axis).
struct Swept {
    int slot = 1;
    const std::vector<FastXmit::Point>& z;
};
Archived Archive(const std::vector<Swept>& curves, const Axis& axis, int maxX, int magMaxY, int phMaxY, bool degre);

} // namespace Sweep
