#include "FrameTicks.h"

#include "Rounding.h"
#include "UnComplex_Log.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Plot {

using Rounding::Int;
using Rounding::Round;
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

namespace {
// Exact for the exponents of audio frequencies, where e^(q ln 10) is not.
long double Pow10(int q) {
    long double p = 1;
    for (int k = 0; k < std::abs(q); ++k) p *= 10;
    return q >= 0 ? p : 1 / p;
}
} // namespace

NarrowGrid NarrowGridOf(long double p1, long double p2, int maxX) {
    NarrowGrid narrow;
    const long double decades = log(p2 / p1);
    narrow.val_gradX.fill(0);
    narrow.pas_gr = maxX / 20.0L;
    // Cuts the frequency under each of the 21 positions to a multiple of unit(f).
    auto fill = [&](auto unit) {
        // The column runs one step past the last line: 21 steps of maxX / 20,
        // which an int holds only for a width below 2045222521 columns.
        long long xg = 0;
        for (int n = 0; n <= 20; ++n) {
            const long double f = dix_puissance(log(p1) + xg * decades / maxX);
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
    if (distinct >= 4) return narrow;
    const int q = static_cast<int>(std::floor(std::log10((p2 - p1) / 20)));
    const long double unit = Pow10(q);
    fill([unit](long double) { return unit; });
    narrow.decimals = std::max(0, -q);
    return narrow;
}

namespace {

class TickList {
public:
    TickList(const FrameInput& input, std::vector<Tick>& ticks)
        : in(input), out(ticks), gridPen(input.phase ? TickPen::Phase : TickPen::Frame) {}

    void Line(TickKind kind, int x, int y, int toX, int toY, TickPen pen) {
        out.push_back({kind, x, y, toX, toY, {}, false, pen});
    }
    // A frequency line from the label row up to row 0.
    void Vertical(TickKind kind, int x, int labelRow) { Line(kind, x, labelRow, x, 0, gridPen); }
    void Label(TickKind kind, int x, int y, std::string text, bool bold = false) {
        out.push_back({kind, x, y, 0, 0, std::move(text), bold, TickPen::Frame});
    }
    int Column(long double f) const { return FrequencyColumn(f, in.p1, in.p2, in.maxX); }

    const FrameInput& in;
    std::vector<Tick>& out;
    const TickPen gridPen;
};

void DecadeGrid(TickList& t, int diz, int labelRow) {
    constexpr int resolution = 10; // from one decade line to the next
    long double val_init = t.in.p1;
    for (int n = 1; n <= diz; ++n) {
        int xg = t.Column(val_init);
        t.Vertical(TickKind::DecadeLine, xg, labelRow);
        const long double e = log(val_init);
        t.Label(TickKind::FrequencyLabel, xg, labelRow,
                e < 5 ? WholeNumber(val_init, Round(e)) : "1E" + WholeNumber(e, 2), true);
        for (int j = 2; j <= 8; ++j) {
            xg = t.Column(j * val_init);
            // Beyond six decades the intermediate labels would run into each other.
            if (diz <= 6) t.Label(TickKind::FrequencyLabel, xg, labelRow, j == 2 ? "x2" : std::to_string(j));
            t.Vertical(TickKind::MinorLine, xg, labelRow);
        }
        val_init = val_init * resolution;
    }
}

void NarrowRangeGrid(TickList& t, int labelRow) {
    const NarrowGrid narrow = NarrowGridOf(t.in.p1, t.in.p2, t.in.maxX);
    for (int j = 0; j <= 20; ++j) {
        const long double xm = narrow.val_gradX[j];
        const int xg = t.Column(xm);
        t.Vertical(TickKind::NarrowLine, xg, labelRow);
        if (j % 3 == 0)
            t.Label(TickKind::FrequencyLabel, xg, labelRow,
                    narrow.decimals ? Decimals(xm, 10, narrow.decimals) : WholeNumber(xm, 10));
    }
}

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

void Graduations(TickList& t, FrameLayout& layout) {
    const FrameInput& in = t.in;
    const int bottom = GraduatedBottom(in.maxY);
    layout.ngradneg = Steps(bottom - in.yorig, in.gr_uniteY);
    layout.ngradpos = Steps(in.yorig, in.gr_uniteY);
    layout.raison = Round((layout.ngradpos + layout.ngradneg) / 20.0L);
    const int raison = layout.raison;
    // Row 0 gets no graduation; the others every raison-th step when thinned.
    auto gradue = [&](int n, int yg, int value) {
        if (yg != 0 && (raison == 0 || n % raison == 0)) {
            t.Line(TickKind::GraduationLine, 0, yg, in.maxX, yg, t.gridPen);
            t.Label(TickKind::GraduationLabel, 2, yg, std::to_string(value) + in.suffix);
        }
    };
    for (int n = 1; n <= layout.ngradpos; ++n) gradue(n, Round(in.yorig - n * in.gr_uniteY), n);
    for (int n = 0; n <= layout.ngradneg; ++n) gradue(n, Round(n * in.gr_uniteY + in.yorig), -n);
}

} // namespace

FrameDrawing LayOutFrame(const FrameInput& in) {
    FrameDrawing d;
    TickList t(in, d.ticks);
    t.Line(TickKind::Origin, 0, in.yorig, in.maxX, in.yorig, TickPen::Frame);
    // Without a range there is no column to put a frequency in.
    if (in.p1 > 0 && in.p2 > in.p1 && std::isfinite(in.p2) && in.maxX >= 1) {
        d.layout.rapprt = log(in.p2 / in.p1);
        d.layout.diz = Round(d.layout.rapprt);
        const int labelRow = FrequencyLabelRow(in.maxY);
        if (d.layout.rapprt >= 1)
            DecadeGrid(t, d.layout.diz, labelRow);
        else
            NarrowRangeGrid(t, labelRow);
    }
    Graduations(t, d.layout);
    return d;
}

std::vector<Tick> FrameTicks(const FrameInput& in) { return LayOutFrame(in).ticks; }

} // namespace Plot
