#include "PlotRows.h"

#include "FastXmit.h"
#include "PhaseWrap.h"
#include "Rounding.h"
#include "UnComplex_Log.h"

#include <algorithm>

namespace Model {

namespace {

// The gain of each column of one curve, with its magnitude row; the phase as
// the transmittance gives it.
void MagnitudeRows(const View& m, const std::vector<FastXmit::Point>& z, const std::vector<int>& columns,
                   CurveRows& c) {
    for (int cp = 0; cp <= m.width; ++cp) {
        const int xg = columns[cp];
        if (xg < 0 || xg > Sweep::LastColumn) continue;
        const long double gain = Sweep::Gain(z[cp]);
        c.magRows[xg] = RoundRow(m.origin - gain * m.unitY);
        c.gain[xg] = gain;
        c.computed[xg] = z[cp].arg;
    }
}

// The phase rows, a turn lower where the wrap rule sees a wrap of the
// argument; the phase kept as drawn.
void PhaseRows(const View& ph, bool radians, const std::vector<FastXmit::Point>& z, const std::vector<int>& columns,
               int last, CurveRows& c) {
    const long double k = radians ? ph.unitY : ph.unitY * UnComplex_Log::DegreesPerRadian;
    const auto row = [&](long double p) { return RoundRow(ph.origin - p * k); };
    for (int cp = 0; cp <= last; ++cp) {
        const int xg = columns[cp];
        if (xg < 0 || xg > Sweep::LastColumn) continue;
        long double p = z[cp].arg;
        PhaseWrap::Draw(c.phRows, xg, p, row);
        c.phase[xg] = p;
    }
}

void Clear(CurveRows& c) {
    c.magRows.fill(0);
    c.phRows.fill(0);
    c.gain.fill(0);
    c.computed.fill(0);
    c.phase.fill(0);
}

} // namespace

void ComputeRows(const std::vector<Response>& curves, const std::vector<std::vector<FastXmit::Point>>& reference,
                 const Sweep::Axis& axis, const View& mag, const View& ph, bool radians, PlotRows& rows) {
    for (int slot = 1; slot <= Sweep::Slots; ++slot) Clear(rows.curves[slot]);
    rows.reference.clear();
    const int width = mag.width;
    if (!(axis.p1 > 0 && axis.p2 > axis.p1) || width < 1) return;
    // Where every column is known to come back from its own frequency, the
    // two logarithms of the column of a frequency are not worth taking.
    const bool roundTrip = FastXmit::ColumnsRoundTrip(axis.p1, axis.p2, width);
    // The phase plot has the magnitude plot's width, unless the screen kept
    // it from taking it (or it is hidden); then its columns are those of each
    // column's frequency, found once for all the curves. So are the magnitude
    // plot's where a column may not come back from its own frequency.
    std::vector<int> magColumns(width + 1);
    for (int cp = 0; cp <= width; ++cp)
        magColumns[cp] = roundTrip ? cp : Sweep::FrequencyColumn(Sweep::xF(cp, width, axis), axis.p1, axis.p2, width);
    const int phaseLast = std::min(width, ph.width);
    std::vector<int> phaseColumns(std::max(phaseLast, -1) + 1);
    for (int cp = 0; cp <= phaseLast; ++cp)
        phaseColumns[cp] = roundTrip && ph.width == width
                               ? cp
                               : Sweep::FrequencyColumn(Sweep::xF(cp, width, axis), axis.p1, axis.p2, ph.width);
    for (const Response& r : curves) {
        CurveRows& c = rows.curves[r.slot];
        // A column no frequency lands on keeps its own column's values.
        for (int cp = 0; cp <= std::min(width, Sweep::LastColumn); ++cp) {
            c.gain[cp] = Sweep::Gain(r.z[cp]);
            c.computed[cp] = r.z[cp].arg;
        }
        MagnitudeRows(mag, r.z, magColumns, c);
        // The phase plot lowers what it draws, where it draws: elsewhere the
        // phase stays as computed.
        c.phase = c.computed;
        PhaseRows(ph, radians, r.z, phaseColumns, phaseLast, c);
    }
    // The reference's rows, on the same columns and axes.
    rows.reference.resize(reference.size());
    for (std::size_t i = 0; i < reference.size(); ++i) {
        Clear(rows.reference[i]);
        MagnitudeRows(mag, reference[i], magColumns, rows.reference[i]);
        rows.reference[i].phase = rows.reference[i].computed;
        PhaseRows(ph, radians, reference[i], phaseColumns, phaseLast, rows.reference[i]);
    }
}

} // namespace Model
