#include "PlotFrame.h"

#include "Sweep.h"
#include "UnComplex_Log.h"

#include <cmath>
#include <cstdio>

namespace Plot {

using Sweep::p1;
using Sweep::p2;
using UnComplex_Log::dix_puissance;
using UnComplex_Log::log;

std::string WholeNumber(long double v, int width) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*.0Lf", width < 0 ? 0 : width, std::round(v));
    return buf;
}

namespace {
// Exact for the exponents of audio frequencies, where e^(q ln 10) is not.
long double Pow10(int q) {
    long double p = 1;
    for (int k = 0; k < std::abs(q); ++k) p *= 10;
    return q >= 0 ? p : 1 / p;
}
} // namespace

int PlotFrame::xgraph(long double f) const { return Round(log(f / p1) / log(p2 / p1) * maxX); }

void PlotFrame::recale_graduations() {
    Sweep::kp2p1 = log(p2 / p1);
    if (Sweep::kp2p1 > 1) return; // the decade grid serves
    val_gradX.fill(0);
    pas_gr = maxX / 20.0L;
    xg = 0;
    for (int n = 0; n <= 20; ++n) {
        const long double f = dix_puissance(log(p1) + xg * Sweep::kp2p1 / maxX);
        const long double q = Int(log(f) - 2);
        // Three significant digits from 100 Hz up, whole hertz below, tenths below 10 Hz.
        const long double unit = Pow10(static_cast<int>(q));
        val_gradX[n] = Int(f / unit) * unit;
        xg = xg + Round(pas_gr);
    }
}

void PlotFrame::ligne_verticale(FrameCanvas& c) { c.Line(xg, yg, xg, 0); }

void PlotFrame::gradue(FrameCanvas& c) {
    c.Line(0, yg, maxX, yg);
    c.Text(2, yg, s);
}

void PlotFrame::gradue_y(FrameCanvas& c, int n) {
    if (yg != 0 && (raison == 0 || n % raison == 0)) gradue(c);
}

void PlotFrame::Graphique(FrameCanvas& c) {
    Y_TOP = maxY - 16;
    c.Line(0, yorig, maxX, yorig);
    if (IsPhase()) c.SetPenColour(phaseFramePen);

    rapprt = log(p2 / p1);
    diz = Round(rapprt);
    resolution = 10;
    val_init = p1;
    yg = Y_TOP - 20;
    const bool style = c.Bold();

    if (rapprt >= 1) {
        for (int n = 1; n <= diz; ++n) {
            c.SetBold(true);
            xm = val_init;
            xg = xgraph(xm);
            ligne_verticale(c);
            e = log(val_init);
            if (e < 5)
                s = WholeNumber(xm, Round(e));
            else
                s = "1E" + WholeNumber(e, 2);
            c.Text(xg, yg, s);
            c.SetBold(style);
            for (int j = 2; j <= 8; ++j) {
                xm = j * val_init;
                xg = xgraph(xm);
                s = j == 2 ? "x2" : std::to_string(j);
                // Beyond six decades the intermediate labels would run into each other.
                if (diz <= 6) c.Text(xg, yg, s);
                ligne_verticale(c);
            }
            val_init = val_init * resolution;
        }
    } else {
        for (int j = 0; j <= 20; ++j) {
            xm = val_gradX[j];
            xg = xgraph(xm);
            ligne_verticale(c);
            if (j % 3 == 0) {
                s = WholeNumber(xm, 10);
                c.Text(xg, yg, s);
            }
        }
    }

    ngradneg = Round(Int((Y_TOP - yorig) / gr_uniteY));
    ngradpos = Round(Int(yorig / gr_uniteY));
    raison = Round((ngradpos + ngradneg) / 20.0L);
    const std::string suffix = GraduationSuffix();
    g = 1;
    for (int n = 1; n <= ngradpos; ++n) {
        s = std::to_string(g) + suffix;
        yg = Round(yorig - n * gr_uniteY);
        gradue_y(c, n);
        g = g + 1;
    }
    g = 0;
    for (int n = 0; n <= ngradneg; ++n) {
        s = std::to_string(-g) + suffix;
        yg = Round(n * gr_uniteY + yorig);
        gradue_y(c, n);
        g = g + 1;
    }
}

} // namespace Plot
