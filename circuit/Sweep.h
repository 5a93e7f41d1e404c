#pragma once
// Logarithmic frequency axis, the curve store and the archiving sweep that fits
// the vertical scales of both plots.
#include "Checked.h"
#include "FastXmit.h"
#include "Network.h"

#include <string>
#include <vector>

namespace Sweep {

inline constexpr int LastColumn = 1440; // columns 0..1440
inline constexpr int Slots = 12;

using memo_dat = Checked::Array<long double, 0, LastColumn>;
using setof_dat = Checked::Array<memo_dat, 1, Slots>;
using memo_points = Checked::Array<int, 0, LastColumn>;
using setof_points = Checked::Array<memo_points, 1, Slots>;

// The range, the curve store and the family's labels, in one place.
struct Store {
    // Frequency range (Hz) and the frequency being evaluated.
    long double p1 = 0, p2 = 0, kp1 = 0, kp2p1 = 0, fr = 0, w = 0;

    setof_dat memMag;    // gain in dB
    setof_dat memPh;     // phase in radians, lowered by a turn where the phase plot lowers it
    setof_points mem1_Y; // rows of the magnitude points
    setof_points mem2_Y; // rows of the phase points

    long double maxP = 0, minP = 0, MedP = 0;

    int IdC = 0;       // the current curve's slot, 1..12
    int NbCourbes = 0; // number of labelled curves
    bool multic = false; // a family of curves is drawn in slots 1..11
    Checked::Array<std::string, 1, 11> cmt;
};

// The store under the names the plots' description uses, read only. Writing
// is for the model and what it recomputes (the sweeps, the curve pass), and
// for tests that set a state up: through Writable.
extern const long double &p1, &p2, &kp1, &kp2p1, &fr, &w;
extern const setof_dat &memMag, &memPh;
extern const setof_points &mem1_Y, &mem2_Y;
extern const long double &maxP, &minP, &MedP;
extern const int &IdC, &NbCourbes;
extern const bool& multic;
extern const Checked::Array<std::string, 1, 11>& cmt;

Store& Writable();

// Frequency of column xg on a plot maxX columns wide: p1 at 0, p2 at maxX.
// Uses kp1 and kp2p1 as they stand.
long double xF(int xg, int maxX);
// The same on the range whose logarithms are logP1 (of p1) and logSpan (of p2 / p1).
long double xF(int xg, int maxX, long double logP1, long double logSpan);

// A range has been confirmed: 0 < p1 < p2. Before that nothing is plotted.
bool RangeSet();

// kp1 and kp2p1 from p1 and p2.
void RecomputeRange();

// Zero in every slot and column of memMag and memPh.
void ClearStore();

// The labels and curve selection that a confirmation of the range sets.
void SetCurveLabels();

// One curve of the store: its slot and the network it is drawn from.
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

// Evaluates each curve at columns 0..maxX into its slot, finds the extremes
// over all of them (also left in maxP, minP, MedP) and fits both plots:
// magMaxY and phMaxY are the client heights of the two windows, degre the
// phase window's unit. The last curve's last column is left in Network::RS.
Fit Archive(const std::vector<Curve>& curves, int maxX, int magMaxY, int phMaxY, bool degre);
// The same from the curves' transmittance already swept at columns 0..maxX
// (as FastXmit::Columns gives it on this range), each into its slot.
struct Swept {
    int slot = 1;
    const std::vector<FastXmit::Point>& z;
};
Fit Archive(const std::vector<Swept>& curves, int maxX, int magMaxY, int phMaxY, bool degre);
// The same for the network's loaded values alone, into slot IdC.
Fit Archive(int maxX, int magMaxY, int phMaxY, bool degre);

// Everything back to zero, as at program start.
void Reset();

} // namespace Sweep
