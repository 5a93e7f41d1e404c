#include "Sweep.h"

#include "Family.h"
#include "FastXmit.h"
#include "Network.h"
#include "Rounding.h"
#include "UnComplex_Log.h"

#include <cmath>
#include <stdexcept>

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

namespace {

// The extremes over every curve archived. They run in double, which is what
// the gains and phases are before they are stored: the same values, compared
// without the extended type's slower loads and stores. They start beyond any
// gain, so that a curve lying wholly below -1000 dB (or above 1000 dB) still
// gets its own.
struct Extremes {
    double top = -HUGE_VAL, bottom = HUGE_VAL, phTop = -10000, phBottom = 10000;
};

// One curve's columns 0..maxX into its slot, each column's transmittance from
// the sweep `columns` or, without one, from `points`; the last one is returned. The gain's logarithm is the
// C library's in double: the exact powers of ten of UnComplex_Log::log matter
// to the axis labels only, and its checks and the long double one would cost
// as much as the rest of a column.
FastXmit::Point SweepInto(int slot, int maxX, FastXmit::Columns* columns, const std::vector<FastXmit::Point>* points,
                          Extremes& e) {
    // The slot's rows once, not at every column; the checked store refuses a
    // width beyond its columns here.
    static_cast<void>(store.memMag[slot][maxX]);
    long double* const mag = &store.memMag[slot][0];
    long double* const ph = &store.memPh[slot][0];
    // The extremes in locals, which stay in registers through the loop.
    double top = e.top, bottom = e.bottom, phTop = e.phTop, phBottom = e.phBottom;
    FastXmit::Point z;
    for (int cp = 0; cp <= maxX; ++cp) {
        z = columns ? columns->Next() : (*points)[cp];
        const double g = 20 * std::log10(z.modu);
        mag[cp] = g;
        if (g > top) top = g;
        if (g < bottom) bottom = g;
        const double p = z.arg;
        ph[cp] = p;
        if (p > phTop) phTop = p;
        if (p < phBottom) phBottom = p;
    }
    e = {top, bottom, phTop, phBottom};
    return z;
}

// Both plots' fit to the extremes; the network's outputs left at the last
// column `last` of the last curve, as after a sweep of CalcXmit.
Fit FitTo(const Extremes& e, bool swept, const FastXmit::Point& last, int magMaxY, int phMaxY, bool degre);

} // namespace

Fit Archive(const std::vector<Curve>& curves, int maxX, int magMaxY, int phMaxY, bool degre) {
    RecomputeRange();
    // CalcXmit's own results, without its trip through the polar form at every
    // step. A family's curves each in its slot, the fit over all of them; the
    // current curve last, so that the outputs are its own.
    Extremes e;
    FastXmit::Point z;
    if (maxX >= 0)
        for (const Curve& c : curves) {
            FastXmit::Columns columns(c.values, kp1, kp2p1, maxX);
            z = SweepInto(c.slot, maxX, &columns, nullptr, e);
            store.fr = columns.Frequency();
        }
    return FitTo(e, maxX >= 0 && !curves.empty(), z, magMaxY, phMaxY, degre);
}

Fit Archive(const std::vector<Swept>& curves, int maxX, int magMaxY, int phMaxY, bool degre) {
    RecomputeRange();
    Extremes e;
    FastXmit::Point z;
    if (maxX >= 0)
        for (const Swept& c : curves) {
            if (c.z.size() < static_cast<std::size_t>(maxX) + 1) throw std::invalid_argument("Sweep::Archive: a curve short of columns");
            z = SweepInto(c.slot, maxX, nullptr, &c.z, e);
            // The last column takes xF's own frequency, as FastXmit::Columns does.
            store.fr = xF(maxX, maxX);
        }
    return FitTo(e, maxX >= 0 && !curves.empty(), z, magMaxY, phMaxY, degre);
}

namespace {

Fit FitTo(const Extremes& e, bool swept, const FastXmit::Point& last, int magMaxY, int phMaxY, bool degre) {
    Fit f;
    f.maxT = e.top;
    f.minT = e.bottom;
    store.maxP = e.phTop;
    store.minP = e.phBottom;
    if (swept) {
        store.w = DEUX_PI * fr;
        Network::LeaveResult(last.modu, last.arg);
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

} // namespace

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
