#include "Response.h"

#include "Network.h"
#include "NumberFormat.h"
#include "Sweep.h"
#include "UnComplex_Log.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <optional>
#include <string>

namespace Cli {

namespace {

struct Row {
    std::optional<int> column;
    long double freq, gain, phase;
    // With --reference: the reference's gain and phase at the same frequency.
    std::optional<SweepRow> reference;
};

// The circuit's gain less the reference's: two grounded outputs (both -inf)
// have no difference, which is left empty.
std::optional<long double> Difference(long double a, long double b) {
    const long double d = a - b;
    if (std::isnan(d)) return std::nullopt;
    return d;
}

// Right-aligned in a column of width characters, with at least one blank
// before it whatever its length: a long cell shifts its row, it never runs
// into its neighbour.
std::string Cell(const std::string& text, int width) {
    const std::size_t w = static_cast<std::size_t>(width);
    return std::string(text.size() < w ? w - text.size() : 1, ' ') + text;
}

constexpr int columnWidth = 7, freqWidth = 16, gainWidth = 14, phaseWidth = 13;

void Header(const ResponseOptions& o, std::ostream& out) {
    const bool ref = o.reference.has_value();
    if (o.csv) {
        out << "column,frequency_hz,gain_db,phase_rad";
        if (ref) out << ",ref_gain_db,ref_phase_rad,diff_gain_db,diff_phase_rad";
        out << '\n';
        return;
    }
    out << Cell("column", columnWidth) << Cell("frequency_hz", freqWidth) << Cell("gain_db", gainWidth)
        << Cell("phase_rad", phaseWidth);
    if (ref)
        out << Cell("ref_gain_db", gainWidth) << Cell("ref_phase_rad", phaseWidth) << Cell("diff_gain_db", gainWidth)
            << Cell("diff_phase_rad", phaseWidth + 2);
    out << '\n';
}

// Rows come from circuits that CheckComputable has passed: the gain is a
// number or -inf (a grounded output), the phase finite.
void Print(const ResponseOptions& o, const Row& r, std::ostream& out) {
    if (o.csv) {
        if (r.column) out << *r.column;
        out << ',' << Digits(r.freq) << ',' << Digits(r.gain) << ',' << Digits(r.phase);
        if (r.reference) {
            const std::optional<long double> d = Difference(r.gain, r.reference->gain);
            out << ',' << Digits(r.reference->gain) << ',' << Digits(r.reference->phase) << ','
                << (d ? Digits(*d) : std::string()) << ',' << Digits(r.phase - r.reference->phase);
        }
        out << '\n';
    } else {
        // Four decimals of hertz keep four significant digits from 0.1 Hz up;
        // ten digits before the point still leave the column a blank.
        out << Cell(r.column ? std::to_string(*r.column) : std::string("-"), columnWidth)
            << Cell(FixedOrExponent(r.freq, 4, 0.1L, 1e10L), freqWidth) << Cell(Fixed(r.gain, 6), gainWidth)
            << Cell(Fixed(r.phase, 6), phaseWidth);
        if (r.reference) {
            const std::optional<long double> d = Difference(r.gain, r.reference->gain);
            out << Cell(Fixed(r.reference->gain, 6), gainWidth) << Cell(Fixed(r.reference->phase, 6), phaseWidth)
                << Cell(d ? Fixed(*d, 6) : std::string("-"), gainWidth)
                << Cell(Fixed(r.phase - r.reference->phase, 6), phaseWidth + 2);
        }
        out << '\n';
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
    // The fit keeps only the top 12 dB of gains more than 30 dB apart: its
    // lower gain is then no extreme of the sweep, which is named apart.
    long double lowest = Sweep::memMag[1][0];
    for (int c = 1; c <= o.range.columns; ++c) lowest = std::min(lowest, Sweep::memMag[1][c]);
    const std::pair<const char*, std::string> items[] = {
        {"gain_max_db", Digits(f.maxT)},
        {"gain_min_db", Digits(lowest)},
        {"magnitude_min_db", Digits(f.minT)},
        {"magnitude_mid_db", Digits(f.MedT)},
        {"phase_max_rad", Digits(Sweep::maxP)},
        {"phase_min_rad", Digits(Sweep::minP)},
        // The degree mode's, at the phase plot's 57 degrees to the radian.
        {"phase_mid_deg", Digits(Sweep::MedP)},
        {"height", std::to_string(o.height)},
        {"magnitude_gr_uniteY", Digits(f.magUniteY)},
        {"magnitude_yorig", std::to_string(f.magOrig)},
        {"phase_gr_uniteY", Digits(f.phUniteY)},
        {"phase_yorig", std::to_string(f.phOrig)},
    };
    for (const auto& [name, value] : items) Item(o, name, value, out);
}

// The archiving sweep of circuit c over r, into slot 1; the fit is that of
// plots `height` rows high.
Sweep::Fit Archive(const Circuit& c, const Range& r, int height) {
    Sweep::Writable().p1 = r.from;
    Sweep::Writable().p2 = r.to;
    Sweep::Writable().IdC = 1;
    // The summary's scales are those of the degree mode, the phase plot's start-up unit.
    return Sweep::Archive({{1, UserCircuit::ToNetwork(c)}}, r.columns, height, height, true);
}

// Circuit c at each of freqs, straight from the network: no sweep, no column.
std::vector<SweepRow> AtFrequencies(const Circuit& c, const std::vector<long double>& freqs) {
    const Network::Values v = UserCircuit::ToNetwork(c);
    std::vector<SweepRow> rows;
    rows.reserve(freqs.size());
    for (long double f : freqs) {
        const UnComplex_Log::complex rs = Network::Transmittance(v, UnComplex_Log::DEUX_PI * f).RS;
        rows.push_back({f, 20 * UnComplex_Log::log(rs.modu), rs.arg});
    }
    return rows;
}

// Columns 0..columns of slot 1 as the last archiving sweep left them.
std::vector<SweepRow> Stored(int columns) {
    std::vector<SweepRow> rows;
    rows.reserve(static_cast<std::size_t>(columns) + 1);
    for (int c = 0; c <= columns; ++c) rows.push_back({Sweep::xF(c, columns), Sweep::memMag[1][c], Sweep::memPh[1][c]});
    return rows;
}

} // namespace

std::vector<SweepRow> SweepRows(const Circuit& c, const Range& r) {
    Archive(c, r, ResponseOptions{}.height);
    return Stored(r.columns);
}

void PrintResponse(const ResponseOptions& o, std::ostream& out) {
    Header(o, out);
    // The reference first: the circuit's own sweep then leaves the state, the
    // summary included, as without it.
    std::vector<SweepRow> reference;
    if (o.reference)
        reference = o.freqs.empty() ? SweepRows(*o.reference, o.range) : AtFrequencies(*o.reference, o.freqs);
    const auto at = [&reference](std::size_t i) {
        return i < reference.size() ? std::optional<SweepRow>(reference[i]) : std::nullopt;
    };
    if (!o.freqs.empty()) {
        const std::vector<SweepRow> rows = AtFrequencies(o.circuit, o.freqs);
        for (std::size_t i = 0; i < rows.size(); ++i)
            Print(o, {std::nullopt, rows[i].freq, rows[i].gain, rows[i].phase, at(i)}, out);
        return;
    }
    const Sweep::Fit fit = Archive(o.circuit, o.range, o.height);
    const std::vector<SweepRow> rows = Stored(o.range.columns);
    for (std::size_t c = 0; c < rows.size(); ++c)
        Print(o, {static_cast<int>(c), rows[c].freq, rows[c].gain, rows[c].phase, at(c)}, out);
    if (o.summary) Summary(o, fit, out);
}

void PrintFamily(const FamilyOptions& o, std::ostream& out) {
    // Settings 10 down to 0, the order of the program's family slots.
    std::vector<std::vector<SweepRow>> curves;
    std::string header = "column,frequency_hz";
    for (int setting = Family::Curves - 1; setting >= 0; --setting) {
        Circuit c = o.circuit;
        PotSetting(c, o.pot) = setting * 10;
        curves.push_back(o.freqs.empty() ? SweepRows(c, o.range) : AtFrequencies(c, o.freqs));
        const std::string n = std::to_string(setting);
        header += ",gain_db_" + n + ",phase_rad_" + n;
    }
    out << header << '\n';
    // Every curve has the same frequencies: the first one's are all of theirs.
    // At --freq's frequencies there is no column, as in response.
    const std::vector<SweepRow>& first = curves.front();
    for (std::size_t col = 0; col < first.size(); ++col) {
        if (o.freqs.empty()) out << col;
        out << ',' << Digits(first[col].freq);
        for (const auto& curve : curves) out << ',' << Digits(curve[col].gain) << ',' << Digits(curve[col].phase);
        out << '\n';
    }
}

} // namespace Cli
