#include "CurveStore.h"

#include "FastXmit.h"
#include "Model.h"
#include "Sweep.h"
#include "TFL_module.h"
#include "TFL_phase.h"

#include <cmath>
#include <vector>

namespace Plot {

namespace {

// The gain of each column of one curve, stored with its magnitude row; the
// phase as the transmittance gives it.
void MagnitudeRows(const TFL_module& m, int slot, const std::vector<UnComplex_Log::complex>& z,
                   const std::vector<long double>& freqs, bool ownColumns) {
    for (int cp = 0; cp <= m.maxX; ++cp) {
        const int xg = ownColumns ? cp : m.xgraph(freqs[cp]);
        if (xg < 0 || xg > Sweep::LastColumn) continue;
        const long double gain = 20 * UnComplex_Log::log(z[cp].modu);
        Sweep::Writable().mem1_Y[slot][xg] = RoundRow(m.yorig - gain * m.gr_uniteY);
        Sweep::Writable().memMag[slot][xg] = gain;
        Sweep::Writable().memPh[slot][xg] = z[cp].arg;
    }
}

// The phase rows. A jump of more than 50 rows from the point ten columns back
// is taken for a wrap of the argument: one full turn down, never up; the
// store keeps the phase as drawn.
void PhaseRows(const TFL_phase& ph, int slot, const std::vector<UnComplex_Log::complex>& z,
               const std::vector<long double>& freqs, int last, bool ownColumns) {
    const long double k = ph.mode() == radian ? ph.gr_uniteY : ph.gr_uniteY * UnComplex_Log::DegreesPerRadian;
    auto& rows = Sweep::Writable().mem2_Y[slot];
    for (int cp = 0; cp <= last; ++cp) {
        const int xg = ownColumns ? cp : ph.xgraph(freqs[cp]);
        if (xg < 0 || xg > Sweep::LastColumn) continue;
        long double p = z[cp].arg;
        rows[xg] = RoundRow(ph.yorig - p * k);
        long double dlty = 0;
        if (xg > 10) dlty = std::fabs(static_cast<long double>(rows[xg - 10]) - rows[xg]);
        if (dlty > 50) {
            p = p - UnComplex_Log::DEUX_PI;
            rows[xg] = RoundRow(ph.yorig - p * k);
        }
        Sweep::Writable().memPh[slot][xg] = p;
    }
}

} // namespace

void ComputeCurves() {
    if (!FL_module || !FL_phase) return;
    const TFL_module& m = *FL_module;
    const TFL_phase& ph = *FL_phase;
    const int width = m.maxX;
    for (int slot = 1; slot <= Sweep::Slots; ++slot)
        for (int c = 0; c <= std::min(width, Sweep::LastColumn); ++c) {
            Sweep::Writable().mem1_Y[slot][c] = 0;
            Sweep::Writable().mem2_Y[slot][c] = 0;
        }
    if (!Sweep::RangeSet() || width < 1) return;
    Sweep::RecomputeRange();
    // Where every column is known to come back from its own frequency, the
    // two logarithms of xgraph are not worth taking.
    const bool roundTrip = FastXmit::ColumnsRoundTrip(Sweep::p1, Sweep::p2, width);
    std::vector<UnComplex_Log::complex> z(width + 1);
    std::vector<long double> freqs(width + 1);
    for (const Sweep::Curve& curve : Model::Curves()) {
        for (int cp = 0; cp <= width; ++cp) {
            freqs[cp] = Sweep::xF(cp, width);
            z[cp] = Network::Transmittance(curve.values, UnComplex_Log::DEUX_PI * freqs[cp]).RS;
        }
        MagnitudeRows(m, curve.slot, z, freqs, roundTrip);
        // The phase plot has the magnitude plot's width, unless the screen kept it from taking it.
        PhaseRows(ph, curve.slot, z, freqs, std::min(width, ph.maxX), roundTrip && ph.maxX == width);
        Sweep::Writable().fr = freqs[width];
        Sweep::Writable().w = UnComplex_Log::DEUX_PI * Sweep::fr;
    }
}

void ConnectModel() {
    Model::Listen([](const Model::Outcome&) {
        if (!FL_module || !FL_phase) return;
        // The phase plot follows the magnitude plot's size first, itself a change.
        if (!FL_phase->fermer) FL_phase->FollowMagnitude();
        ComputeCurves();
        FL_module->Repaint();
        if (!FL_phase->fermer) FL_phase->Repaint();
    });
}

} // namespace Plot
