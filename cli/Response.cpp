#include "Response.h"

#include "Network.h"
#include "NumberFormat.h"
#include "Sweep.h"
#include "UnComplex_Log.h"

#include <cmath>
#include <iomanip>
#include <optional>

namespace Cli {

namespace {

struct Row {
    std::optional<int> column;
    long double freq, gain, phase;
};

// Right-aligned in a column of width characters, with at least one blank
// before it whatever its length: a long cell shifts its row, it never runs
// into its neighbour.
std::string Cell(const std::string& text, int width) {
    const std::size_t w = static_cast<std::size_t>(width);
    return std::string(text.size() < w ? w - text.size() : 1, ' ') + text;
}

constexpr int columnWidth = 7, freqWidth = 16, gainWidth = 14, phaseWidth = 13;

void Header(const ResponseOptions& o, std::ostream& out) {
    if (o.csv)
        out << "column,frequency_hz,gain_db,phase_rad\n";
    else
        out << Cell("column", columnWidth) << Cell("frequency_hz", freqWidth) << Cell("gain_db", gainWidth)
            << Cell("phase_rad", phaseWidth) << '\n';
}

// Rows come from circuits that CheckComputable has passed: the gain is a
// number or -inf (a grounded output), the phase finite.
void Print(const ResponseOptions& o, const Row& r, std::ostream& out) {
    if (o.csv) {
        if (r.column) out << *r.column;
        out << ',' << Digits(r.freq) << ',' << Digits(r.gain) << ',' << Digits(r.phase) << '\n';
    } else {
        // Four decimals of hertz keep four significant digits from 0.1 Hz up;
        // ten digits before the point still leave the column a blank.
        out << Cell(r.column ? std::to_string(*r.column) : std::string("-"), columnWidth)
            << Cell(FixedOrExponent(r.freq, 4, 0.1L, 1e10L), freqWidth) << Cell(Fixed(r.gain, 6), gainWidth)
            << Cell(Fixed(r.phase, 6), phaseWidth) << '\n';
    }
}

void Item(const ResponseOptions& o, const char* name, const std::string& value, std::ostream& out) {
    if (o.csv)
        out << name << ',' << value << '\n';
    else
        out << std::left << std::setw(21) << name << std::right << value << '\n';
}

void Summary(const ResponseOptions& o, const Sweep::Fit& f, std::ostream& out) {
    out << '\n';
    // With the wiper tied to ground the gain is -inf at every column: there are
    // no extremes and no scales, only the fit's starting values, and the phase
    // of a zero means nothing. Say what the circuit does instead.
    bool grounded = true;
    for (int c = 0; c <= o.range.columns && grounded; ++c) grounded = Sweep::memMag[1][c] == -HUGE_VALL;
    if (grounded) {
        Item(o, "output", o.csv ? "grounded" : "grounded (the gain is -inf dB at every column: no extremes, no scales)",
             out);
        return;
    }
    const std::pair<const char*, std::string> items[] = {
        {"maxT", Digits(f.maxT)},
        {"minT", Digits(f.minT)},
        {"MedT", Digits(f.MedT)},
        {"maxP", Digits(Sweep::maxP)},
        {"minP", Digits(Sweep::minP)},
        {"MedP", Digits(Sweep::MedP)},
        {"height", std::to_string(o.height)},
        {"magnitude_gr_uniteY", Digits(f.magUniteY)},
        {"magnitude_yorig", std::to_string(f.magOrig)},
        {"phase_gr_uniteY", Digits(f.phUniteY)},
        {"phase_yorig", std::to_string(f.phOrig)},
    };
    for (const auto& [name, value] : items) Item(o, name, value, out);
}

} // namespace

void PrintResponse(const ResponseOptions& o, std::ostream& out) {
    ApplyCircuit(o.circuit);
    Header(o, out);
    if (!o.freqs.empty()) {
        for (long double f : o.freqs) {
            Network::CalcXmit(UnComplex_Log::DEUX_PI * f);
            Print(o, {std::nullopt, f, 20 * UnComplex_Log::log(Network::RS.modu), Network::RS.arg}, out);
        }
        return;
    }
    Sweep::p1 = o.range.from;
    Sweep::p2 = o.range.to;
    Sweep::IdC = 1;
    // The summary's scales are those of the degree mode, the phase plot's start-up unit.
    const Sweep::Fit fit = Sweep::Archive(o.range.columns, o.height, o.height, true);
    for (int c = 0; c <= o.range.columns; ++c)
        Print(o, {c, Sweep::xF(c, o.range.columns), Sweep::memMag[1][c], Sweep::memPh[1][c]}, out);
    if (o.summary) Summary(o, fit, out);
}

} // namespace Cli
