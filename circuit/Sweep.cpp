#include "Sweep.h"

#include "FastXmit.h"
#include "Network.h"
#include "Rounding.h"
#include "UnComplex_Log.h"

#include <cfloat>
#include <cmath>
#include <stdexcept>

namespace Sweep {

using Rounding::Round;
using UnComplex_Log::ScaleDegreesPerRadian;

Axis AxisOf(long double p1, long double p2) {
    Axis a{p1, p2};
    if (p1 > 0 && p2 > 0) {
        a.kp2p1 = UnComplex_Log::log(p2 / p1);
        a.kp1 = UnComplex_Log::log(p1);
    }
    return a;
}

long double xF(int xg, int maxX, long double logP1, long double logSpan) {
    return UnComplex_Log::dix_puissance(logP1 + logSpan * xg / maxX);
}

int FrequencyColumn(long double f, long double p1, long double p2, int maxX) {
    return Round(UnComplex_Log::log(f / p1) / UnComplex_Log::log(p2 / p1) * maxX);
}

namespace {

// The extremes over every curve archived. They run in double, which is what
// the gains and phases are: the same values, compared without the extended
// type's slower loads and stores. They start beyond any gain, so that a curve
// lying wholly below -1000 dB (or above 1000 dB) still gets its own.
struct Extremes {
    double top = -HUGE_VAL, bottom = HUGE_VAL, phTop = -10000, phBottom = 10000;
};

// Where the extremes of the gain can lie: among the moduli within a millionth
// of the largest and of the smallest. 20 log10 of any other modulus is at
// least 8e-6 dB further in, and the rounding of 20 log10 (a few units in the
// last place of at most 6200 dB) is under 1e-11: it cannot be an extreme, and
// its logarithm, the dearest step of a column, is left out. Moduli that are
// not normal positive doubles (a grounded output's zeros, or no number) have
// their gain taken at every column.
constexpr double Near = 1e-6;

// One curve's columns 0..maxX into the extremes.
void ExtremesOf(const std::vector<FastXmit::Point>& z, int maxX, Extremes& e) {
    // The extremes in locals, which stay in registers through the loops.
    double top = e.top, bottom = e.bottom, phTop = e.phTop, phBottom = e.phBottom;
    double most = 0, least = HUGE_VAL;
    bool normal = true;
    for (int cp = 0; cp <= maxX; ++cp) {
        const double m = z[cp].modu;
        normal = normal && m >= DBL_MIN && m <= DBL_MAX;
        if (m > most) most = m;
        if (m < least) least = m;
        const double p = z[cp].arg;
        if (p > phTop) phTop = p;
        if (p < phBottom) phBottom = p;
    }
    const double high = normal ? most * (1 - Near) : -HUGE_VAL, low = normal ? least * (1 + Near) : HUGE_VAL;
    for (int cp = 0; cp <= maxX; ++cp) {
        const double m = z[cp].modu;
        if (normal && m < high && m > low) continue;
        const double g = 20 * std::log10(m);
        if (g > top) top = g;
        if (g < bottom) bottom = g;
    }
    e = {top, bottom, phTop, phBottom};
}

// Both plots' fit to the extremes.
Archived FitTo(const Extremes& e, int magMaxY, int phMaxY, bool degre) {
    Archived a;
    Fit& f = a.fit;
    f.maxT = e.top;
    f.minT = e.bottom;
    a.maxP = e.phTop;
    a.minP = e.phBottom;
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

    if (a.maxP - a.minP == 0)
        f.phUniteY = 10;
    else
        f.phUniteY = (phMaxY - 60) / (a.maxP - a.minP);
    if (degre) f.phUniteY = f.phUniteY / ScaleDegreesPerRadian;
    if (f.phUniteY > phMaxY) f.phUniteY = (phMaxY - 60) / 2.0L;
    a.MedP = (a.maxP + a.minP) / 2;
    if (degre) a.MedP = a.MedP * ScaleDegreesPerRadian;
    f.phOrig = origin(phMaxY, a.MedP * f.phUniteY);
    return a;
}

} // namespace

Archived Archive(const std::vector<Curve>& curves, const Axis& axis, int maxX, int magMaxY, int phMaxY, bool degre) {
    // CalcXmit's own results, without its trip through the polar form at every
    // step. A family's curves each in its slot, the fit over all of them; the
    // current curve last, so that the last column is its own.
    Extremes e;
    FastXmit::Point z;
    long double fr = 0;
    if (maxX >= 0) {
        const auto n = static_cast<std::size_t>(maxX) + 1;
        std::vector<FastXmit::Point> points(n);
        std::vector<FastXmit::Quotient> quotients(n);
        std::vector<char> pending(n);
        for (const Curve& c : curves) {
            FastXmit::Columns columns(c.values, axis.kp1, axis.kp2p1, maxX);
            // The phase's extremes, like the gain's, lie among few columns:
            // those whose argument, within RoughError, comes within twice that
            // of the rough extremes. Only they need the arc tangent.
            double roughTop = -HUGE_VAL, roughBottom = HUGE_VAL;
            for (std::size_t cp = 0; cp < n; ++cp) {
                FastXmit::Point& p = points[cp];
                const FastXmit::Quotient& q = quotients[cp];
                const bool fast = columns.Next(quotients[cp], p);
                pending[cp] = fast && !q.grounded;
                if (fast) p = q.grounded ? q.Finished() : FastXmit::Point{q.modu, FastXmit::RoughArgument(q)};
                if (p.arg > roughTop) roughTop = p.arg;
                if (p.arg < roughBottom) roughBottom = p.arg;
            }
            // The last column is kept whole, as the network's outputs.
            if (pending[n - 1]) points[n - 1] = quotients[n - 1].Finished(), pending[n - 1] = false;
            const double high = roughTop - 2 * FastXmit::RoughError, low = roughBottom + 2 * FastXmit::RoughError;
            for (std::size_t cp = 0; cp < n; ++cp) {
                if (!pending[cp]) continue;
                // Beyond reach of either extreme: left out of both.
                if (points[cp].arg < high && points[cp].arg > low) points[cp].arg = (high + low) / 2;
                else points[cp] = quotients[cp].Finished();
            }
            ExtremesOf(points, maxX, e);
            z = points.back();
            fr = columns.Frequency();
        }
    }
    Archived a = FitTo(e, magMaxY, phMaxY, degre);
    a.swept = maxX >= 0 && !curves.empty();
    a.last = z;
    a.fr = fr;
    return a;
}

Archived Archive(const std::vector<Swept>& curves, const Axis& axis, int maxX, int magMaxY, int phMaxY, bool degre) {
    Extremes e;
    FastXmit::Point z;
    if (maxX >= 0)
        for (const Swept& c : curves) {
            if (c.z.size() < static_cast<std::size_t>(maxX) + 1) throw std::invalid_argument("Sweep::Archive: a curve short of columns");
            ExtremesOf(c.z, maxX, e);
            z = c.z[maxX];
        }
    Archived a = FitTo(e, magMaxY, phMaxY, degre);
    a.swept = maxX >= 0 && !curves.empty();
    a.last = z;
    // The last column takes xF's own frequency, as FastXmit::Columns does.
    if (a.swept) a.fr = xF(maxX, maxX, axis);
    return a;
}

} // namespace Sweep
