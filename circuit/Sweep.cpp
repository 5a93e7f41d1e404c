#include "Sweep.h"

#include "Family.h"
#include "FastXmit.h"
#include "Network.h"
#include "Rounding.h"
#include "UnComplex_Log.h"

#include <cmath>

namespace Sweep {

using Rounding::Round;
using UnComplex_Log::DEUX_PI;
using UnComplex_Log::ScaleDegreesPerRadian;

namespace {
Store store;
} // namespace

Store& Writable() { return store; }

const long double &p1 = store.p1, &p2 = store.p2, &kp1 = store.kp1, &kp2p1 = store.kp2p1, &fr = store.fr,
                  &w = store.w;
const setof_dat &memMag = store.memMag, &memPh = store.memPh;
const setof_points &mem1_Y = store.mem1_Y, &mem2_Y = store.mem2_Y;
const long double &maxP = store.maxP, &minP = store.minP, &MedP = store.MedP;
const int &IdC = store.IdC, &NbCourbes = store.NbCourbes;
const bool& multic = store.multic;
const Checked::Array<std::string, 1, 11>& cmt = store.cmt;

long double xF(int xg, int maxX) { return xF(xg, maxX, kp1, kp2p1); }

long double xF(int xg, int maxX, long double logP1, long double logSpan) {
    return UnComplex_Log::dix_puissance(logP1 + logSpan * xg / maxX);
}

bool RangeSet() { return p1 > 0 && p2 > p1; }

void RecomputeRange() {
    store.kp2p1 = UnComplex_Log::log(p2 / p1);
    store.kp1 = UnComplex_Log::log(p1);
}

void ClearStore() {
    for (int i = 1; i <= Slots; ++i) {
        store.memMag[i].fill(0);
        store.memPh[i].fill(0);
    }
}

void SetCurveLabels() {
    store.IdC = 1;
    for (int i = 1; i <= Family::Curves; ++i) store.cmt[i] = Family::Label(Family::Pot::mid, Family::Setting(i));
    store.multic = false;
    store.NbCourbes = 11;
}

Fit Archive(const std::vector<Curve>& curves, int maxX, int magMaxY, int phMaxY, bool degre) {
    Fit f;
    RecomputeRange();
    // The extremes start beyond any gain, so that a curve lying wholly below
    // -1000 dB (or above 1000 dB) still gets its own.
    f.maxT = -HUGE_VALL;
    f.minT = HUGE_VALL;
    store.maxP = -10000;
    store.minP = 10000;
    // CalcXmit's own results, without its trip through the polar form at every
    // step. The gain's logarithm is the C library's in double: the exact
    // powers of ten of UnComplex_Log::log matter to the axis labels only, and
    // its checks and the long double one would cost as much as the rest of a
    // column.
    //
    // The extremes run in double, which is what the gains and phases are
    // before they are stored: the same values, compared without the
    // extended type's slower loads and stores.
    double top = f.maxT, bottom = f.minT, phTop = static_cast<double>(maxP), phBottom = static_cast<double>(minP);
    const auto sweep = [&](int slot, const Network::Values& v) {
        if (maxX < 0) return FastXmit::Point{};
        FastXmit::Columns columns(v, kp1, kp2p1, maxX);
        // The slot's rows once, not at every column; the checked store
        // refuses a width beyond its columns here.
        static_cast<void>(store.memMag[slot][maxX]);
        long double* const mag = &store.memMag[slot][0];
        long double* const ph = &store.memPh[slot][0];
        FastXmit::Point z;
        for (int cp = 0; cp <= maxX; ++cp) {
            z = columns.Next();
            const double g = 20 * std::log10(z.modu);
            mag[cp] = g;
            if (g > top) top = g;
            if (g < bottom) bottom = g;
            const double p = z.arg;
            ph[cp] = p;
            if (p > phTop) phTop = p;
            if (p < phBottom) phBottom = p;
        }
        store.fr = columns.Frequency();
        return z;
    };
    // A family's curves each in its slot, the fit over all of them; the
    // current curve last, so that the outputs below are its own.
    FastXmit::Point z;
    for (const Curve& c : curves) z = sweep(c.slot, c.values);
    f.maxT = top;
    f.minT = bottom;
    store.maxP = phTop;
    store.minP = phBottom;
    // The frequency and the network's outputs hold the last column, as after a
    // sweep of CalcXmit.
    if (maxX >= 0 && !curves.empty()) {
        store.w = DEUX_PI * fr;
        Network::LeaveResult(z.modu, z.arg);
    }
    // No gain above -inf: a grounded output. The frame is drawn as for a
    // curve at -1000 dB, under the 12 dB rule below.
    if (f.maxT == -HUGE_VALL) f.maxT = -1000;
    // A span of more than 30 dB keeps only the top 12 dB in view.
    if (f.maxT - f.minT > 30) f.minT = f.maxT - 12;
    if (f.maxT - f.minT < 1e-6L)
        f.magUniteY = 10;
    else
        f.magUniteY = (magMaxY - 40) / (f.maxT - f.minT);
    // A nearly flat curve would otherwise be stretched until no graduation is
    // left on screen and the origin row overflows: as for the phase, more rows
    // to the dB than the window has gives a window two dB high.
    if (f.magUniteY > magMaxY) f.magUniteY = (magMaxY - 40) / 2.0L;
    f.MedT = (f.maxT + f.minT) / 2;
    // Each term rounded on its own, the sum taken where it cannot overflow:
    // extremes that are no numbers (a circuit the checks refuse) stay defined.
    const auto origin = [](int maxY, long double mid) {
        return Round(static_cast<long double>(Round(maxY / 2.0L)) + Round(mid));
    };
    f.magOrig = origin(magMaxY, f.MedT * f.magUniteY);

    if (maxP - minP == 0)
        f.phUniteY = 10;
    else
        f.phUniteY = (phMaxY - 60) / (maxP - minP);
    if (degre) f.phUniteY = f.phUniteY / ScaleDegreesPerRadian;
    if (f.phUniteY > phMaxY) f.phUniteY = (phMaxY - 60) / 2.0L;
    store.MedP = (maxP + minP) / 2;
    if (degre) store.MedP = MedP * ScaleDegreesPerRadian;
    f.phOrig = origin(phMaxY, MedP * f.phUniteY);
    return f;
}

Fit Archive(int maxX, int magMaxY, int phMaxY, bool degre) {
    return Archive({{IdC, Network::Now()}}, maxX, magMaxY, phMaxY, degre);
}

void Reset() {
    store.p1 = store.p2 = store.kp1 = store.kp2p1 = store.fr = store.w = 0;
    ClearStore();
    for (int i = 1; i <= Slots; ++i) {
        store.mem1_Y[i].fill(0);
        store.mem2_Y[i].fill(0);
    }
    store.maxP = store.minP = store.MedP = 0;
    store.IdC = 0;
    store.NbCourbes = 0;
    store.multic = false;
    for (int i = 1; i <= 11; ++i) store.cmt[i].clear();
}

} // namespace Sweep
