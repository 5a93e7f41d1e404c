#include "PlotFrame.h"

#include "Sweep.h"
#include "UnComplex_Log.h"

#include <algorithm>
#include <cmath>
#include <charconv>

namespace Plot {

using Sweep::p1;
using Sweep::p2;
using UnComplex_Log::dix_puissance;
using UnComplex_Log::log;

std::string Decimals(long double v, int width, int decimals) {
    // to_chars, not printf: the point must not turn into the comma of a
    // French locale, which Qt installs for the whole process.
    char buf[1100];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, std::clamp(decimals, 0, 30));
    std::string s(buf, r.ec == std::errc() ? r.ptr : buf);
    if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), ' ');
    return s;
}

std::string WholeNumber(long double v, int width) { return Decimals(std::round(v), width, 0); }

std::string ReadoutMessage(long double fr, long double mag, long double pha) {
    const long double deg = pha * 180 / UnComplex_Log::PI;
    return "     F= " + Decimals(fr, 8, fr > 100 ? 0 : 6) + " Hz    " + "T(jw)=  " + Decimals(mag, 7, 3) + " dB " +
           "     // Phase = " + Decimals(pha, 7, 3) + " Rad ou  " + Decimals(deg, 4, 1) + " \u00b0";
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
    narrow.val_gradX.fill(0);
    narrow.decimals = 0;
    narrow.pas_gr = maxX / 20.0L;
    // Cuts the frequency under each of the 21 positions to a multiple of unit(f).
    auto fill = [this](auto unit) {
        int xg = 0;
        for (int n = 0; n <= 20; ++n) {
            const long double f = dix_puissance(log(p1) + xg * Sweep::kp2p1 / maxX);
            const long double u = unit(f);
            narrow.val_gradX[n] = Int(f / u) * u;
            xg = xg + Round(narrow.pas_gr);
        }
    };
    // Three significant digits from 100 Hz up, whole hertz below, tenths below 10 Hz.
    fill([](long double f) { return Pow10(static_cast<int>(Int(log(f) - 2))); });

    // On a range of a few hertz (20000..20001) three digits give every line the
    // same frequency: one column, one label. The step between the lines sets
    // the digits instead, and the labels get the decimals that tell them apart.
    int distinct = 1;
    for (int n = 1; n <= 20; ++n)
        if (narrow.val_gradX[n] != narrow.val_gradX[n - 1]) ++distinct;
    if (distinct >= 4) return;
    const int q = static_cast<int>(std::floor(std::log10((p2 - p1) / 20)));
    const long double unit = Pow10(q);
    fill([unit](long double) { return unit; });
    narrow.decimals = std::max(0, -q);
}

void PlotFrame::DecadeGrid(FrameCanvas& c, int diz, int labelRow) {
    constexpr int resolution = 10; // from one decade line to the next
    const bool style = c.Bold();
    long double val_init = p1;
    for (int n = 1; n <= diz; ++n) {
        c.SetBold(true);
        int xg = xgraph(val_init);
        c.Line(xg, labelRow, xg, 0);
        const long double e = log(val_init);
        c.Text(xg, labelRow, e < 5 ? WholeNumber(val_init, Round(e)) : "1E" + WholeNumber(e, 2));
        c.SetBold(style);
        for (int j = 2; j <= 8; ++j) {
            xg = xgraph(j * val_init);
            // Beyond six decades the intermediate labels would run into each other.
            if (diz <= 6) c.Text(xg, labelRow, j == 2 ? "x2" : std::to_string(j));
            c.Line(xg, labelRow, xg, 0);
        }
        val_init = val_init * resolution;
    }
}

void PlotFrame::NarrowRangeGrid(FrameCanvas& c, int labelRow) {
    for (int j = 0; j <= 20; ++j) {
        const long double xm = narrow.val_gradX[j];
        const int xg = xgraph(xm);
        c.Line(xg, labelRow, xg, 0);
        if (j % 3 == 0) c.Text(xg, labelRow, narrow.decimals ? Decimals(xm, 10, narrow.decimals) : WholeNumber(xm, 10));
    }
}

namespace {
// Graduation steps in `rows` at `unit` rows a step. A scale that leaves more
// steps than this either way is far below a pixel a step on any screen:
// drawing them all would only hang the paint. A scale of 0 or not a number
// gives none.
int Steps(long double rows, long double unit) {
    constexpr long double most = 100000;
    const long double n = Int(rows / unit);
    if (!std::isfinite(n)) return -1;
    return Round(std::clamp(n, -most, most));
}
} // namespace

void PlotFrame::Graduations(FrameCanvas& c, FrameLayout& layout) {
    layout.ngradneg = Steps(Y_TOP - yorig, gr_uniteY);
    layout.ngradpos = Steps(yorig, gr_uniteY);
    layout.raison = Round((layout.ngradpos + layout.ngradneg) / 20.0L);
    const int raison = layout.raison;
    const std::string suffix = GraduationSuffix();
    // Row 0 gets no graduation; the others every raison-th step when thinned.
    auto gradue = [&](int n, int yg, int value) {
        if (yg != 0 && (raison == 0 || n % raison == 0)) {
            c.Line(0, yg, maxX, yg);
            c.Text(2, yg, std::to_string(value) + suffix);
        }
    };
    for (int n = 1; n <= layout.ngradpos; ++n) gradue(n, Round(yorig - n * gr_uniteY), n);
    for (int n = 0; n <= layout.ngradneg; ++n) gradue(n, Round(n * gr_uniteY + yorig), -n);
}

FrameLayout PlotFrame::Graphique(FrameCanvas& c) {
    FrameLayout layout;
    Y_TOP = maxY - 16;
    c.Line(0, yorig, maxX, yorig);
    if (IsPhase()) c.SetPenColour(phaseFramePen);

    layout.rapprt = log(p2 / p1);
    layout.diz = Round(layout.rapprt);
    const int labelRow = Y_TOP - 20;
    if (layout.rapprt >= 1)
        DecadeGrid(c, layout.diz, labelRow);
    else
        NarrowRangeGrid(c, labelRow);
    Graduations(c, layout);
    return layout;
}

} // namespace Plot
