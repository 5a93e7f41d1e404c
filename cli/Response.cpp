#include "Response.h"

#include "CircuitFile.h"
#include "Measured.h"
#include "Network.h"
#include "Networks.h"
#include "NumberFormat.h"
#include "Sweep.h"
#include "TransferFunction.h"
#include "UnComplex_Log.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <complex>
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
    // With --measured: the measured gain, shifted by --align's level, and it
    // less the row's gain; nothing outside the measured band.
    std::optional<double> measured = std::nullopt, measuredDiff = std::nullopt;
    // With --group-delay: -dphi/dw in milliseconds, nothing where the output is 0.
    std::optional<long double> delayMs = std::nullopt;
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

constexpr int columnWidth = 7, freqWidth = 16, gainWidth = 14, phaseWidth = 13, delayWidth = 20;

void Header(const ResponseOptions& o, std::ostream& out) {
    const bool ref = o.reference.has_value();
    if (o.csv) {
        out << "column,frequency_hz,gain_db,phase_rad";
        if (ref) out << ",ref_gain_db,ref_phase_rad,diff_gain_db,diff_phase_rad";
        if (o.measured) out << ",measured_gain_db,diff_measured_db";
        if (o.groupDelay) out << ",group_delay_ms";
        out << '\n';
        return;
    }
    out << Cell("column", columnWidth) << Cell("frequency_hz", freqWidth) << Cell("gain_db", gainWidth)
        << Cell("phase_rad", phaseWidth);
    if (ref)
        out << Cell("ref_gain_db", gainWidth) << Cell("ref_phase_rad", phaseWidth) << Cell("diff_gain_db", gainWidth)
            << Cell("diff_phase_rad", phaseWidth + 2);
    if (o.measured) out << Cell("measured_gain_db", gainWidth + 4) << Cell("diff_measured_db", gainWidth + 4);
    if (o.groupDelay) out << Cell("group_delay_ms", delayWidth);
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
        if (o.measured)
            out << ',' << (r.measured ? Digits(*r.measured) : std::string()) << ','
                << (r.measuredDiff ? Digits(*r.measuredDiff) : std::string());
        if (o.groupDelay) out << ',' << (r.delayMs ? Digits(*r.delayMs) : std::string());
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
        if (o.measured)
            out << Cell(r.measured ? Fixed(*r.measured, 6) : std::string("-"), gainWidth + 4)
                << Cell(r.measuredDiff ? Fixed(*r.measuredDiff, 6) : std::string("-"), gainWidth + 4);
        if (o.groupDelay) out << Cell(r.delayMs ? Digits(*r.delayMs, 10) : std::string("-"), delayWidth);
        out << '\n';
    }
}

void Item(const ResponseOptions& o, const char* name, const std::string& value, std::ostream& out) {
    if (o.csv)
        out << name << ',' << value << '\n';
    else
        out << std::left << std::setw(21) << name << std::right << value << '\n';
}

// The archiving sweep of one circuit: its fit, and its gain and phase at
// every column, as the plots store them.
struct Archived {
    Sweep::Archived a;
    std::vector<SweepRow> rows;
};

void Summary(const ResponseOptions& o, const Archived& archived, std::optional<double> offset, std::ostream& out) {
    const Sweep::Fit& f = archived.a.fit;
    const std::vector<SweepRow>& rows = archived.rows;
    out << '\n';
    // With the wiper tied to ground the gain is -inf at every column: there are
    // no extremes and no scales, only the fit's starting values, and the phase
    // of a zero means nothing. Say what the circuit does instead.
    bool grounded = true;
    for (int c = 0; c <= o.range.columns && grounded; ++c) grounded = rows[c].gain == -HUGE_VALL;
    if (grounded) {
        Item(o, "output", o.csv ? "grounded" : "grounded (the gain is -inf dB at every column: no extremes, no scales)",
             out);
        return;
    }
    // The fit keeps only the top 12 dB of gains more than 30 dB apart: its
    // lower gain is then no extreme of the sweep, which is named apart.
    long double lowest = rows[0].gain;
    for (int c = 1; c <= o.range.columns; ++c) lowest = std::min(lowest, rows[c].gain);
    const std::pair<const char*, std::string> items[] = {
        {"gain_max_db", Digits(f.maxT)},
        {"gain_min_db", Digits(lowest)},
        {"magnitude_min_db", Digits(f.minT)},
        {"magnitude_mid_db", Digits(f.MedT)},
        {"phase_max_rad", Digits(archived.a.maxP)},
        {"phase_min_rad", Digits(archived.a.minP)},
        // The degree mode's, at the phase plot's 57 degrees to the radian.
        {"phase_mid_deg", Digits(archived.a.MedP)},
        {"height", std::to_string(o.height)},
        {"magnitude_gr_uniteY", Digits(f.magUniteY)},
        {"magnitude_yorig", std::to_string(f.magOrig)},
        {"phase_gr_uniteY", Digits(f.phUniteY)},
        {"phase_yorig", std::to_string(f.phOrig)},
    };
    for (const auto& [name, value] : items) Item(o, name, value, out);
    if (offset) Item(o, "measured_offset_db", Digits(*offset), out);
}

// The archiving sweep of circuit c over r; the fit is that of plots
// `height` rows high.
Archived Archive(const Circuit& c, const Range& r, int height) {
    const Sweep::Axis axis = Sweep::AxisOf(r.from, r.to);
    const int columns = r.columns;
    // The columns swept once, for the fit and the listing alike.
    std::vector<FastXmit::Point> z(static_cast<std::size_t>(std::max(columns, 0)) + 1);
    FastXmit::Columns sweep(UserCircuit::ToNetwork(c), axis.kp1, axis.kp2p1, columns);
    if (columns >= 0)
        for (FastXmit::Point& p : z) p = sweep.Next();
    Archived archived;
    // The summary's scales are those of the degree mode, the phase plot's start-up unit.
    archived.a = Sweep::Archive({{1, z}}, axis, columns, height, height, true);
    archived.rows.reserve(z.size());
    for (int k = 0; k <= columns; ++k)
        archived.rows.push_back({Sweep::xF(k, columns, axis), Sweep::Gain(z[k]), z[k].arg});
    return archived;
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

std::vector<SweepRow> NetworkAt(const Nodal::Circuit& n, const std::vector<long double>& freqs) {
    Nodal::Engine engine(n);
    std::vector<SweepRow> rows;
    rows.reserve(freqs.size());
    for (long double f : freqs) {
        std::complex<long double> z;
        try {
            z = engine.Transmittance(UnComplex_Log::DEUX_PI * f);
        } catch (const Nodal::Unsolvable& e) {
            throw UsageError("--network: at " + Digits(f) + " Hz: " + e.what());
        }
        const long double gain = 20 * std::log10(std::abs(z)), phase = std::arg(z);
        if (std::isnan(gain) || gain == HUGE_VALL || !std::isfinite(phase))
            throw UsageError("--network: at " + Digits(f) + " Hz: the gain is not a number the output can hold");
        rows.push_back({f, gain, phase});
    }
    return rows;
}

} // namespace

std::vector<SweepRow> NetworkRows(const Nodal::Circuit& n, const Range& r) {
    const Sweep::Axis axis = Sweep::AxisOf(r.from, r.to);
    std::vector<long double> freqs;
    for (int k = 0; k <= r.columns; ++k) freqs.push_back(Sweep::xF(k, r.columns, axis));
    return NetworkAt(n, freqs);
}

std::vector<SweepRow> NetworkRows(const Nodal::Circuit& n, const std::vector<long double>& freqs) {
    return NetworkAt(n, freqs);
}

void PrintNetworks(std::ostream& out) {
    std::vector<std::array<std::string, 4>> lines = {{"name", "pots (law, setting)", "presets", "display name"}};
    for (const Networks::Builtin& b : Networks::All()) {
        const Nodal::Circuit c = Networks::Circuit(b);
        std::string pots, presets;
        for (const Nodal::Pot& p : c.pots)
            pots += (pots.empty() ? "" : ", ") + Networks::PotName(p) + " (" +
                    std::string(CircuitFile::TaperText(p.law)) + ", " + Digits(p.setting / 10.0L) + ")";
        for (const Networks::Preset& p : b.presets) presets += (presets.empty() ? "" : ", ") + std::string(p.name);
        lines.push_back({b.name, pots, presets.empty() ? "-" : presets, b.title});
    }
    // Left-aligned columns two blanks apart; the display name, last, in UTF-8, is not padded.
    std::array<std::size_t, 3> width{};
    for (const auto& l : lines)
        for (std::size_t i = 0; i < width.size(); ++i) width[i] = std::max(width[i], l[i].size());
    for (const auto& l : lines) {
        for (std::size_t i = 0; i < width.size(); ++i) out << l[i] << std::string(width[i] - l[i].size() + 2, ' ');
        out << l[3] << '\n';
    }
}

void PrintNetwork(const std::string& name, std::ostream& out) {
    const Networks::Builtin* b = Networks::Find(name);
    if (!b) throw UsageError("'" + Echo(name) + "': no built-in network of that name (see tonestack-cli networks)");
    // The netlist reader takes ASCII only: the display name stays in the listing.
    out << "* " << b->name << '\n' << b->netlist;
    for (const Networks::Preset& p : b->presets) {
        out << "* --preset " << p.name << " (" << p.origin << "):";
        for (const Networks::Value& v : p.values) out << ' ' << v.part << '=' << v.value;
        out << '\n';
    }
}

std::vector<SweepRow> SweepRows(const Circuit& c, const Range& r) {
    return Archive(c, r, ResponseOptions{}.height).rows;
}

namespace {

// The value a CSV reader gets back from Digits(v): the measured columns are
// worked out from the rows as printed, so that the file agrees with itself and
// a response read back as a measurement differs from its curve by exactly 0.
double AsPrinted(long double v) {
    const std::string text = Digits(v);
    double d = 0;
    std::from_chars(text.data(), text.data() + text.size(), d);
    return d;
}

// The curve's gain at f, for --align FREQ.
long double GainAt(const ResponseOptions& o, long double f) {
    return o.network ? NetworkRows(*o.network, std::vector<long double>{f}).front().gain
                     : AtFrequencies(o.circuit, {f}).front().gain;
}

// The measured columns of rows, and the level they were shifted by.
double SetMeasured(const ResponseOptions& o, std::vector<Row>& rows) {
    const Measured::Curve& m = *o.measured;
    std::vector<double> freqs, gains;
    for (const Row& r : rows) {
        freqs.push_back(AsPrinted(r.freq));
        gains.push_back(AsPrinted(r.gain));
    }
    const std::string band = Digits(m.freq.front()) + " to " + Digits(m.freq.back()) + " Hz";
    std::optional<double> offset = 0.0;
    if (o.alignLeastSquares) {
        offset = Measured::OffsetLeastSquares(m, freqs, gains);
        if (!offset)
            throw UsageError("--align: lsq: no row with a finite gain lies in the measured band, " + band);
    } else if (o.alignAt) {
        const long double g = GainAt(o, *o.alignAt);
        offset = Measured::OffsetAt(m, static_cast<double>(*o.alignAt), AsPrinted(g));
        if (!offset) throw UsageError("--align: the gain at " + Digits(*o.alignAt) + " Hz is not finite");
    }
    const Measured::Compared c = Measured::Compare(m, *offset, freqs, gains);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].measured = c.measured[i];
        rows[i].measuredDiff = c.difference[i];
    }
    return *offset;
}

} // namespace

void PrintResponse(const ResponseOptions& o, std::ostream& out) {
    // The group delay from the derivative of the nodal solve, of the physical phase.
    // A grounded output, or a zero of the output on the axis, has no phase to
    // differentiate: its cells stay empty.
    std::optional<Nodal::Engine> engine;
    try {
        if (o.groupDelay) engine.emplace(o.network ? *o.network : Nodal::FromUser(o.circuit));
    } catch (const Nodal::Unsolvable&) {
    }
    std::vector<SweepRow> reference;
    if (o.reference)
        reference = o.freqs.empty() ? SweepRows(*o.reference, o.range) : AtFrequencies(*o.reference, o.freqs);
    const auto at = [&reference](std::size_t i) {
        return i < reference.size() ? std::optional<SweepRow>(reference[i]) : std::nullopt;
    };
    // Every row first: the least-squares level needs them all.
    // Reserved: grown by doubling, the rows would be copied and fresh pages
    // faulted in several times over, a good part of a short command's time.
    std::vector<Row> printed;
    printed.reserve(o.freqs.empty() ? static_cast<std::size_t>(o.range.columns) + 1 : o.freqs.size());
    std::optional<Archived> archived;
    if (o.network) {
        const bool sweep = o.freqs.empty();
        const std::vector<SweepRow> rows = sweep ? NetworkRows(*o.network, o.range) : NetworkRows(*o.network, o.freqs);
        for (std::size_t i = 0; i < rows.size(); ++i)
            printed.push_back({sweep ? std::optional<int>(static_cast<int>(i)) : std::nullopt, rows[i].freq,
                               rows[i].gain, rows[i].phase, at(i)});
    } else if (!o.freqs.empty()) {
        const std::vector<SweepRow> rows = AtFrequencies(o.circuit, o.freqs);
        for (std::size_t i = 0; i < rows.size(); ++i)
            printed.push_back({std::nullopt, rows[i].freq, rows[i].gain, rows[i].phase, at(i)});
    } else {
        archived = Archive(o.circuit, o.range, o.height);
        const std::vector<SweepRow>& rows = archived->rows;
        for (std::size_t c = 0; c < rows.size(); ++c)
            printed.push_back({static_cast<int>(c), rows[c].freq, rows[c].gain, rows[c].phase, at(c)});
    }
    std::optional<double> offset;
    if (o.measured) offset = SetMeasured(o, printed);
    if (engine)
        for (Row& r : printed) try {
                r.delayMs = 1000 * TransferFunction::SolvedGroupDelay(*engine, UnComplex_Log::DEUX_PI * r.freq);
            } catch (const Nodal::Unsolvable&) {
            }
    Header(o, out);
    for (const Row& r : printed) Print(o, r, out);
    if (o.summary && archived) Summary(o, *archived, offset, out);
}

void PrintFamily(const FamilyOptions& o, std::ostream& out) {
    // Settings 10 down to 0, the order of the program's family slots.
    std::vector<std::vector<SweepRow>> curves;
    std::string header = "column,frequency_hz";
    for (int setting = Family::Curves - 1; setting >= 0; --setting) {
        if (o.network) {
            Nodal::Circuit n = *o.network;
            n.pots[o.networkPot].setting = setting * 10;
            try {
                curves.push_back(o.freqs.empty() ? NetworkRows(n, o.range) : NetworkRows(n, o.freqs));
            } catch (const UsageError& e) {
                throw UsageError("--pot " + Networks::PotName(n.pots[o.networkPot]) + " at " +
                                 std::to_string(setting) + ": " + e.what());
            }
        } else {
            Circuit c = o.circuit;
            PotSetting(c, o.pot) = setting * 10;
            curves.push_back(o.freqs.empty() ? SweepRows(c, o.range) : AtFrequencies(c, o.freqs));
        }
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
