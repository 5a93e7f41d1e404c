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

void Header(const ResponseOptions& o, std::ostream& out) {
    if (o.csv)
        out << "column,frequency_hz,gain_db,phase_rad\n";
    else
        out << std::setw(7) << "column" << std::setw(16) << "frequency_hz" << std::setw(14) << "gain_db"
            << std::setw(13) << "phase_rad" << '\n';
}

// Rows come from circuits that CheckComputable has passed: the gain is a
// number or -inf (a grounded output), the phase finite.
void Print(const ResponseOptions& o, const Row& r, std::ostream& out) {
    if (o.csv) {
        if (r.column) out << *r.column;
        out << ',' << Digits(r.freq) << ',' << Digits(r.gain) << ',' << Digits(r.phase) << '\n';
    } else {
        out << std::setw(7) << (r.column ? std::to_string(*r.column) : std::string("-")) << std::setw(16)
            << Fixed(r.freq, 4) << std::setw(14) << Fixed(r.gain, 6) << std::setw(13) << Fixed(r.phase, 6) << '\n';
    }
}

void Summary(const ResponseOptions& o, const Sweep::Fit& f, std::ostream& out) {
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
    out << '\n';
    for (const auto& [name, value] : items) {
        if (o.csv)
            out << name << ',' << value << '\n';
        else
            out << std::left << std::setw(21) << name << std::right << value << '\n';
    }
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
