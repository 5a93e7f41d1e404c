#pragma once
// What the two plots draw: for every curve of the model and of its reference,
// the row of each column on the magnitude and the phase plot, the gain and the
// phase there. Computed from the model's responses and the plots' axes; the
// windows, the values export and the readout only read them.
#include "Model.h"
#include "Rounding.h"
#include "Sweep.h"

#include <vector>

namespace Model {

// One curve at every column of the magnitude plot.
struct CurveRows {
    Sweep::memo_points magRows, phRows;
    Sweep::memo_dat gain;     // dB
    Sweep::memo_dat computed; // radians, as the network gives it
    Sweep::memo_dat phase;    // radians, a turn lower where the phase plot draws it lower
};

struct PlotRows {
    Checked::Array<CurveRows, 1, Sweep::Slots> curves; // by slot; zero where no curve is drawn
    std::vector<CurveRows> reference;                 // in the model's order
};

using Rounding::RoundRow;

// The rows of the curves `curves` and of the reference `reference`, each
// swept at columns 0..mag.width over `axis`, on the axes mag and ph (the
// phase in radians or degrees), into `rows`.
void ComputeRows(const std::vector<Response>& curves, const std::vector<std::vector<FastXmit::Point>>& reference,
                 const Sweep::Axis& axis, const View& mag, const View& ph, bool radians, PlotRows& rows);

// The rows of the model as it stands, computed on first asking after a change.
const PlotRows& Rows();

} // namespace Model
