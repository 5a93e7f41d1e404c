/*
 * Reads a text table of frequency, gain and optional phase into a Curve, then interpolates and
 * compares such a curve against gains computed elsewhere. Read strips a byte-order mark and line
 * ends and feeds each line in turn to Line. Line skips blanks and comment lines, takes one
 * lettered line before the data as a header (ExportHeader spots this program's CSV export and
 * fixes its columns), lets the first data line choose the separator and column count, and holds
 * every later line to them. Add checks each point, and any failure throws Unreadable with the line
 * number. GainAt interpolates in log frequency, and OffsetAt, OffsetLeastSquares and Compare build
 * on it.
 */
#include "Measured.h"

#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Measured {

// An `at` of 0 marks a fault of the whole text, so the message then carries no "line" prefix.
Unreadable::Unreadable(int at, const std::string& reason)
    : std::domain_error(at ? "line " + std::to_string(at) + ": " + reason : reason), line(at), why(reason) {}

namespace {

constexpr double DegreesPerRadian = 180 / 3.14159265358979323846;

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
    return s;
}

// A field as the messages show it: a file's bytes may be anything, a message
// is one line of printable ASCII.
std::string Shown(std::string_view s) {
    // At most 40 bytes are shown, and any byte outside printable ASCII becomes '?', so a tab or a
    // high byte never reaches a message.
    constexpr std::size_t most = 40;
    std::string out;
    for (const char c : s.substr(0, most)) out += c >= 0x20 && c < 0x7f ? c : '?';
    if (s.size() > most) out += "...";
    return "'" + out + "'";
}

std::string SeparatorName(char sep) {
    return sep == ' ' ? std::string("blanks") : "'" + std::string(1, sep) + "'";
}

// On blank runs for ' ', else on every sep: "1;;2" has an empty field.
std::vector<std::string_view> Split(std::string_view line, char sep) {
    // Examples: "1;;2" with ';' gives "1", "", "2"; "  1  2 " with ' ' gives "1", "2". A line
    // without the separator comes back as one trimmed field.
    std::vector<std::string_view> fields;
    if (sep == ' ') {
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && Blank(line[i])) ++i;
            const std::size_t from = i;
            while (i < line.size() && !Blank(line[i])) ++i;
            if (i > from) fields.push_back(line.substr(from, i - from));
        }
        return fields;
    }
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = line.find(sep, from);
        fields.push_back(Trim(line.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from)));
        if (at == std::string_view::npos) return fields;
        from = at + 1;
    }
}

// The header of a CSV file, with "..." quoted fields and "" for a quote in
// them, as the windows' export writes the curves' labels.
std::vector<std::string> SplitQuoted(std::string_view line) {
    // Starts with one empty field, so an empty line yields one field and a trailing comma adds an
    // empty last one; `"a""b",c` gives `a"b` and `c`.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

bool NotFiniteWord(std::string_view field) {
    // The sign is dropped and the letters lowered, so "-INF" and "NaN" match; this only picks a
    // sharper message, since Number refuses them anyway.
    field = Trim(field);
    if (!field.empty() && (field.front() == '+' || field.front() == '-')) field.remove_prefix(1);
    std::string lower;
    for (const char c : field) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "nan" || lower == "inf" || lower == "infinity";
}

// The double nearest the decimal text, NumberText's form checked first so that
// the files take what the boxes take; nothing when it is not a number.
std::optional<double> Number(std::string_view field, bool decimalComma) {
    field = Trim(field);
    // A comma is refused unless it may be a decimal comma. With ',' as separator the fields hold
    // none; with ';' or blanks, "-3,5" reads as -3.5.
    if (field.empty() || (!decimalComma && field.find(',') != std::string_view::npos)) return std::nullopt;
    if (NumberText::ScanReal(field).refusal != NumberText::Refusal::None) return std::nullopt;
    std::string text(field);
    std::replace(text.begin(), text.end(), ',', '.');
    const char* first = text.data();
    // from_chars takes no leading '+', so it is stepped over here.
    if (*first == '+') ++first;
    double v = 0;
    const auto r = std::from_chars(first, text.data() + text.size(), v);
    // The whole text must be consumed, so "1.5x" is refused; out-of-range text sets ec and is
    // refused too.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string FieldProblem(std::string_view field) {
    field = Trim(field);
    if (field.empty()) return "an empty field";
    if (NotFiniteWord(field)) return Shown(field) + " is not a finite number";
    return Shown(field) + " is not a number";
}

// The numbers of fields, or nothing with why set.
std::optional<std::vector<double>> Numbers(const std::vector<std::string_view>& fields, bool decimalComma,
                                           std::string& why) {
    // Stops at the first bad field, whose description goes into why.
    std::vector<double> values;
    for (const std::string_view f : fields) {
        const std::optional<double> v = Number(f, decimalComma);
        if (!v) {
            why = FieldProblem(f);
            return std::nullopt;
        }
        values.push_back(*v);
    }
    return values;
}

// The separator that makes a first data line of line, or nothing.
std::optional<char> Detect(std::string_view line) {
    // A ';' anywhere settles the choice outright. A ',' is tried next, as separator with no
    // decimal commas, then blanks. For example "1e3 -3,5" splits at its comma into "1e3 -3" and
    // "5", fails, and is then read with blanks as 1000 and -3.5.
    std::string unused;
    const auto fits = [&](char sep) {
        const std::vector<std::string_view> f = Split(line, sep);
        return f.size() >= 2 && f.size() <= 3 && Numbers(f, sep != ',', unused);
    };
    if (line.find(';') != std::string_view::npos) return fits(';') ? std::optional<char>(';') : std::nullopt;
    if (line.find(',') != std::string_view::npos && fits(',')) return ',';
    return fits(' ') ? std::optional<char>(' ') : std::nullopt;
}

bool HasLetter(std::string_view line) {
    return std::any_of(line.begin(), line.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// Where this program's export keeps its columns.
struct Exported {
    // Column indices within the header's fields; fields is the count every exported data line must
    // have.
    std::size_t fields = 0, freq = 0, gain = 0;
    std::optional<std::size_t> phase;
    bool summaryFollows = false; // the command line's: a blank line, then the summary
};

std::optional<Exported> ExportHeader(std::string_view line, int number) {
    const std::vector<std::string> f = SplitQuoted(line);
    Exported e;
    // SplitQuoted always returns at least one field, so f[0] exists.
    if (f[0] == "frequence_hz") {
        e.freq = 0;
    } else if (f.size() >= 2 && f[0] == "column" && f[1] == "frequency_hz") {
        e.freq = 1;
        e.summaryFollows = true;
    } else {
        return std::nullopt;
    }
    e.fields = f.size();
    std::optional<std::size_t> gain;
    for (std::size_t i = 0; i < f.size(); ++i) {
        // rfind at 0 is a prefix test, so "gain_db" followed by anything matches, and the earliest
        // matching column wins.
        if (!gain && f[i].rfind("gain_db", 0) == 0) gain = i;
        if (!e.phase && f[i].rfind("phase_rad", 0) == 0) e.phase = i;
    }
    // A recognised header without a gain column is an error rather than a plain header.
    if (!gain) throw Unreadable(number, "this program's CSV header without a gain_db column");
    e.gain = *gain;
    return e;
}

// One Reader reads one text: header, exported and columns carry from line to line, and columns
// stays 0 until the first data line.
class Reader {
public:
    Curve Read(std::string_view text);

private:
    void Line(std::string_view line, int number);
    void Add(double f, double g, std::optional<double> phase, int number);

    Curve curve;
    std::optional<Exported> exported;
    bool header = false;
    bool ended = false;   // the exported table's blank line has been met
    std::size_t columns = 0; // numbers on each data line, from the first one
    int firstData = 0;
};

void Reader::Add(double f, double g, std::optional<double> phase, int number) {
    // The point cap is tested first, so an oversized table stops at MaxPoints lines of data.
    if (curve.freq.size() >= MaxPoints)
        throw Unreadable(number, "more than " + std::to_string(MaxPoints) + " points");
    if (!(f > 0)) throw Unreadable(number, "the frequency must be above 0 Hz");
    if (!(std::fabs(g) <= MaxGainDb))
        throw Unreadable(number, "the gain must lie within -400 and 400 dB");
    // Frequencies must rise strictly: a repeated frequency is refused, which GainAt's search
    // relies on.
    if (!curve.freq.empty() && !(f > curve.freq.back()))
        throw Unreadable(number, "the frequency is not above the previous line's: frequencies must rise");
    curve.freq.push_back(f);
    curve.gain.push_back(g);
    // Phase is pushed only when given, and the column count is fixed, so phase ends up either
    // empty or as long as freq.
    if (phase) curve.phase.push_back(*phase);
}

void Reader::Line(std::string_view line, int number) {
    if (line.size() > MaxLine) throw Unreadable(number, "longer than " + std::to_string(MaxLine) + " bytes");
    // Any control byte except tab is refused (CR was already cut off by Read), so a binary file
    // fails on its first line.
    for (const char c : line)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
            throw Unreadable(number, "a control byte: not a text file");
    line = Trim(line);
    if (line.empty()) {
        // A blank line ends the table only in the command line's export and only after a point;
        // elsewhere it is skipped.
        if (exported && exported->summaryFollows && !curve.freq.empty()) ended = true;
        return;
    }
    if (line.front() == '*' || line.front() == '#' || line.front() == '"') return;
    std::string why;
    if (exported) {
        // Exported lines are always split at commas; only the frequency, gain and phase fields are
        // parsed, so the other columns may hold anything.
        const std::vector<std::string_view> f = Split(line, ',');
        if (f.size() != exported->fields)
            throw Unreadable(number, std::to_string(f.size()) + " fields where the header has " +
                                         std::to_string(exported->fields));
        std::vector<std::string_view> wanted = {f[exported->freq], f[exported->gain]};
        if (exported->phase) wanted.push_back(f[*exported->phase]);
        const std::optional<std::vector<double>> v = Numbers(wanted, false, why);
        if (!v) throw Unreadable(number, why);
        // Exported phases are in radians, and the curve keeps degrees.
        Add((*v)[0], (*v)[1], exported->phase ? std::optional<double>((*v)[2] * DegreesPerRadian) : std::nullopt,
            number);
        return;
    }
    if (!columns) {
        const std::optional<char> sep = Detect(line);
        if (!sep) {
            // Only the first lettered line before any data can be a header; a later one, or one
            // without letters, falls through to the throw. Its fields are first checked for nan or
            // inf words, so "100 nan" is reported as not finite instead of being taken as a
            // header.
            if (!header && HasLetter(line)) {
                for (const std::string_view f : Split(line, ' '))
                    for (const std::string_view g : Split(f, ','))
                        for (const std::string_view h : Split(g, ';'))
                            if (NotFiniteWord(h)) throw Unreadable(number, FieldProblem(h));
                header = true;
                exported = ExportHeader(line, number);
                if (exported) curve.separator = ',';
                curve.exported = exported.has_value();
                return;
            }
            throw Unreadable(number, "not 2 or 3 numbers (frequency in Hz, gain in dB, optional phase in degrees)");
        }
        curve.separator = *sep;
        // Detect only accepts 2 or 3 fields, so columns is 2 or 3 from here on.
        columns = Split(line, *sep).size();
        firstData = number;
    }
    const std::vector<std::string_view> f = Split(line, curve.separator);
    if (f.size() != columns)
        throw Unreadable(number, std::to_string(f.size()) + " fields separated by " + SeparatorName(curve.separator) +
                                     " where line " + std::to_string(firstData) + " has " + std::to_string(columns));
    const std::optional<std::vector<double>> v = Numbers(f, curve.separator != ',', why);
    if (!v) throw Unreadable(number, why);
    // A third plain column is a phase already in degrees, kept as it is.
    Add((*v)[0], (*v)[1], columns == 3 ? std::optional<double>((*v)[2]) : std::nullopt, number);
}

Curve Reader::Read(std::string_view text) {
    // The size is checked before any line is read.
    if (text.size() > MaxBytes) throw Unreadable(0, "larger than " + std::to_string(MaxBytes / 1024 / 1024) + " MiB");
    // A byte-order mark, which spreadsheets put before their CSV.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.remove_prefix(3);
    int number = 0;
    // Once ended is set, the export's summary after its blank line is never read.
    while (!text.empty() && !ended) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        Line(line, ++number);
    }
    // A number of 0 means the text had no line at all, perhaps only a byte-order mark.
    if (curve.freq.empty()) throw Unreadable(0, number ? "no data lines" : "empty");
    if (curve.freq.size() < 2) throw Unreadable(0, "one point only: a curve needs two");
    return curve;
}

} // namespace

Curve Read(std::string_view text) { return Reader().Read(text); }

std::optional<double> GainAt(const Curve& c, double f) {
    // Outside the curve's span there is no gain: nothing is extrapolated.
    if (c.freq.empty() || !(f >= c.freq.front() && f <= c.freq.back())) return std::nullopt;
    // lower_bound finds the first frequency not below f; since f lies above front here, b is at
    // least 1 whenever it is no exact match.
    const std::size_t b = static_cast<std::size_t>(std::lower_bound(c.freq.begin(), c.freq.end(), f) - c.freq.begin());
    if (c.freq[b] == f) return c.gain[b];
    const std::size_t a = b - 1;
    // Differences of logarithms, not the logarithm of a ratio: 1e300 / 1e-300
    // is no double. Two points so close that their logarithms agree share one
    // gain between them.
    const double span = std::log(c.freq[b]) - std::log(c.freq[a]);
    // Linear in log frequency: with -6 dB at 100 Hz and -26 dB at 1000 Hz, f = 316.2 gives t = 0.5
    // and -16 dB.
    const double t = span > 0 ? std::clamp((std::log(f) - std::log(c.freq[a])) / span, 0.0, 1.0) : 0;
    return c.gain[a] + t * (c.gain[b] - c.gain[a]);
}

std::optional<double> OffsetAt(const Curve& c, double f, double curveGain) {
    const std::optional<double> g = GainAt(c, f);
    if (!g || !std::isfinite(curveGain)) return std::nullopt;
    // Positive where the other curve lies above the measurement.
    return curveGain - *g;
}

std::optional<double> OffsetLeastSquares(const Curve& c, const std::vector<double>& freqs,
                                         const std::vector<double>& curveGain) {
    // The constant minimising the squared differences is their mean, taken only over frequencies
    // where both gains exist; differences of 2 and 4 dB give 3.
    double sum = 0;
    std::size_t n = 0;
    // Pairs run to the shorter of the two vectors.
    for (std::size_t i = 0; i < freqs.size() && i < curveGain.size(); ++i) {
        const std::optional<double> g = GainAt(c, freqs[i]);
        if (!g || !std::isfinite(curveGain[i])) continue;
        sum += curveGain[i] - *g;
        ++n;
    }
    if (n == 0) return std::nullopt;
    return sum / static_cast<double>(n);
}

Compared Compare(const Curve& c, double offset, const std::vector<double>& freqs,
                 const std::vector<double>& curveGain) {
    Compared r;
    // One entry per frequency: the measured gain shifted by offset, and a difference only where
    // both gains exist.
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        std::optional<double> g = GainAt(c, freqs[i]);
        if (g) *g += offset;
        r.measured.push_back(g);
        const bool finite = i < curveGain.size() && std::isfinite(curveGain[i]);
        r.difference.push_back(g && finite ? std::optional<double>(*g - curveGain[i]) : std::nullopt);
    }
    return r;
}

} // namespace Measured
