#include "CurveStore.h"

#include "FastXmit.h"
#include "Model.h"
#include "PhaseWrap.h"
#include "Sweep.h"
#include "TFL_module.h"
#include "TFL_phase.h"

#include <QPointer>

#include <cmath>
#include <vector>

namespace Plot {

namespace {

// The gain of each column of one curve, stored with its magnitude row; the
// phase as the transmittance gives it.
void MagnitudeRows(const TFL_module& m, const std::vector<FastXmit::Point>& z, const std::vector<int>& columns,
                   Sweep::memo_points& rows, Sweep::memo_dat& gains, Sweep::memo_dat& phases) {
    for (int cp = 0; cp <= m.maxX; ++cp) {
        const int xg = columns[cp];
        if (xg < 0 || xg > Sweep::LastColumn) continue;
        // The modulus is a double: the library's double logarithm is as close
        // to CalcXmit's gain as the fast path itself, at a third of the cost.
        const long double gain = 20 * std::log10(z[cp].modu);
        rows[xg] = RoundRow(m.yorig - gain * m.gr_uniteY);
        gains[xg] = gain;
        phases[xg] = z[cp].arg;
    }
}

// The phase rows, a turn lower where the wrap rule sees a wrap of the
// argument; the store keeps the phase as drawn.
void PhaseRows(const TFL_phase& ph, const std::vector<FastXmit::Point>& z, const std::vector<int>& columns, int last,
               Sweep::memo_points& rows, Sweep::memo_dat& phases) {
    const long double k = ph.mode() == radian ? ph.gr_uniteY : ph.gr_uniteY * UnComplex_Log::DegreesPerRadian;
    const auto row = [&](long double p) { return RoundRow(ph.yorig - p * k); };
    for (int cp = 0; cp <= last; ++cp) {
        const int xg = columns[cp];
        if (xg < 0 || xg > Sweep::LastColumn) continue;
        long double p = z[cp].arg;
        PhaseWrap::Draw(rows, xg, p, row);
        phases[xg] = p;
    }
}

ReferenceCurves reference;
Sweep::setof_dat computedPhase;

} // namespace

const ReferenceCurves& Reference() { return reference; }

const Sweep::setof_dat& ComputedPhase() { return computedPhase; }

void ComputeCurves(const TFL_module& m, const TFL_phase& ph) {
    const int width = m.maxX;
    for (int slot = 1; slot <= Sweep::Slots; ++slot)
        for (int c = 0; c <= std::min(width, Sweep::LastColumn); ++c) {
            Sweep::Writable().mem1_Y[slot][c] = 0;
            Sweep::Writable().mem2_Y[slot][c] = 0;
        }
    reference = {};
    if (!Sweep::RangeSet() || width < 1) return;
    Sweep::RecomputeRange();
    // Where every column is known to come back from its own frequency, the
    // two logarithms of xgraph are not worth taking.
    const bool roundTrip = FastXmit::ColumnsRoundTrip(Sweep::p1, Sweep::p2, width);
    // The phase plot has the magnitude plot's width, unless the screen kept
    // it from taking it (or it is hidden); then its columns are found by
    // xgraph, once for all the curves. So are the magnitude plot's where a
    // column may not come back from its own frequency.
    std::vector<int> magColumns(width + 1);
    for (int cp = 0; cp <= width; ++cp) magColumns[cp] = roundTrip ? cp : m.xgraph(Sweep::xF(cp, width));
    const int phaseLast = std::min(width, ph.maxX);
    std::vector<int> phaseColumns(phaseLast + 1);
    for (int cp = 0; cp <= phaseLast; ++cp)
        phaseColumns[cp] = roundTrip && ph.maxX == width ? cp : ph.xgraph(Sweep::xF(cp, width));
    Sweep::Store& store = Sweep::Writable();
    for (const Model::Response& r : Model::Responses(width)) {
        MagnitudeRows(m, r.z, magColumns, store.mem1_Y[r.slot], store.memMag[r.slot], computedPhase[r.slot]);
        // The phase plot lowers what it draws, where it draws: elsewhere the
        // phase stays as computed.
        store.memPh[r.slot] = computedPhase[r.slot];
        PhaseRows(ph, r.z, phaseColumns, phaseLast, store.mem2_Y[r.slot], store.memPh[r.slot]);
    }
    // The reference's rows, on the same columns and axes.
    const auto& referenceZ = Model::ReferenceResponses(width);
    const std::size_t n = referenceZ.size();
    reference.magRows.assign(n, {});
    reference.phRows.assign(n, {});
    reference.gain.assign(n, {});
    reference.phase.assign(n, {});
    for (std::size_t i = 0; i < n; ++i) {
        MagnitudeRows(m, referenceZ[i], magColumns, reference.magRows[i], reference.gain[i], reference.phase[i]);
        PhaseRows(ph, referenceZ[i], phaseColumns, phaseLast, reference.phRows[i], reference.phase[i]);
    }
    Sweep::Writable().fr = Sweep::xF(width, width);
    Sweep::Writable().w = UnComplex_Log::DEUX_PI * Sweep::fr;
}

void ConnectModel(TFL_module& magnitude, TFL_phase& phase) {
    Model::Listen([m = QPointer<TFL_module>(&magnitude), ph = QPointer<TFL_phase>(&phase)](const Model::Outcome&) {
        if (!m || !ph) return;
        // The phase plot follows the magnitude plot's size first, itself a change.
        if (!ph->fermer) ph->FollowMagnitude();
        ComputeCurves(*m, *ph);
        // A readout in a status bar now reads the new curves.
        m->RefreshStatus();
        if (!ph->fermer) ph->RefreshStatus();
        // The pictures are drawn once the events waiting are handled: a
        // scroll bar dragged faster than a plot draws sends many steps, and
        // only the last one's picture is worth drawing. The store is always
        // the last step's.
        m->Invalidate();
        if (!ph->fermer) ph->Invalidate();
    });
}

} // namespace Plot
