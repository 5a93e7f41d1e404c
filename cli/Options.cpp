#include "Options.h"

#include "CircuitCheck.h"
#include "Controls.h"
#include "Network.h"
#include "NumberFormat.h"
#include "NumberText.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string_view>

namespace Cli {

namespace {

struct Arg {
    std::string name;  // "--R6"
    std::string value; // as given
};

[[noreturn]] void Refuse(const Arg& a, const std::string& why) {
    throw UsageError(Echo(a.name) + ": '" + Echo(a.value) + "' " + why);
}

// The SI suffixes. No suffix is the end of another, so the first match is the one.
struct Suffix {
    std::string_view text;
    long double scale;
};
constexpr Suffix suffixes[] = {
    {"f", 1e-15L}, {"p", 1e-12L}, {"n", 1e-9L}, {"u", 1e-6L},
    {"\xc2\xb5", 1e-6L}, // µ, the micro sign
    {"\xce\xbc", 1e-6L}, // μ, the Greek letter, which some keyboards give instead
    {"m", 1e-3L},  {"k", 1e3L},   {"K", 1e3L},  {"M", 1e6L},  {"G", 1e9L},
};

NumberText::Reading ReadValue(std::string_view text) {
    long double scale = 1;
    for (const Suffix& s : suffixes) {
        if (text.size() > s.text.size() && text.substr(text.size() - s.text.size()) == s.text) {
            text.remove_suffix(s.text.size());
            scale = s.scale;
            break;
        }
    }
    NumberText::Reading r = NumberText::ScanReal(text, ".");
    if (r.refusal != NumberText::Refusal::None) return r;
    // 1e308G runs over the top of the doubles, 1e-300f under the bottom.
    r.value *= scale;
    if (!NumberText::InDoubleRange(r.value)) return {0, NumberText::Refusal::Range};
    return r;
}

long double Number(const Arg& a) {
    const NumberText::Reading r = ReadValue(a.value);
    if (r.refusal == NumberText::Refusal::Syntax)
        Refuse(a, "is not a number (plain, exponent or with an SI suffix, '.' as the decimal separator)");
    if (r.refusal == NumberText::Refusal::Range) Refuse(a, "is out of range (0, or a size from 2.2e-308 to 1.8e308)");
    return r.value;
}

long double Capacitance(const Arg& a) {
    long double v = Number(a);
    if (v <= 0) Refuse(a, "must be a capacitance above 0");
    return v;
}

long double Resistance(const Arg& a) {
    long double v = Number(a);
    if (v < 0) Refuse(a, "must be a resistance of 0 or more");
    return v;
}

long double Frequency(const Arg& a, const std::string& text) {
    Arg one{a.name, text};
    long double v = Number(one);
    if (v <= 0) Refuse(one, "must be a frequency above 0");
    return v;
}

// A knob setting 0..10 in tenths, as hundredths of the travel.
int Setting(const Arg& a) {
    long double v = Number(a);
    if (v < 0 || v > 10) Refuse(a, "must be a setting from 0 to 10");
    long double tenths = v * 10;
    long double whole = std::nearbyint(tenths);
    if (std::fabs(tenths - whole) > 1e-9L) Refuse(a, "must be a setting in steps of 0.1");
    // Tenths of a setting are hundredths of the travel: 4.5 is pc 45.
    return static_cast<int>(whole);
}

int Integer(const Arg& a, int lo, int hi) {
    const std::optional<int> v = NumberText::ReadInt(a.value);
    if (!v || *v < lo || *v > hi)
        Refuse(a, "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return *v;
}

using Handler = std::function<void(const Arg&)>;

void AddCircuit(std::map<std::string, Handler>& h, Circuit& c) {
    h["--R6"] = [&c](const Arg& a) { c.R6 = Resistance(a); };
    h["--R21"] = [&c](const Arg& a) { c.R21 = Resistance(a); };
    h["--R26"] = [&c](const Arg& a) { c.R26 = Resistance(a); };
    h["--C2"] = [&c](const Arg& a) { c.C2 = Capacitance(a); };
    h["--C3"] = [&c](const Arg& a) { c.C3 = Capacitance(a); };
    h["--C4"] = [&c](const Arg& a) { c.C4 = Capacitance(a); };
    h["--treble-pot"] = [&c](const Arg& a) { c.treblePot = Resistance(a); };
    h["--bass-pot"] = [&c](const Arg& a) { c.bassPot = Resistance(a); };
    h["--mid-pot"] = [&c](const Arg& a) { c.midPot = Resistance(a); };
    h["--treble"] = [&c](const Arg& a) { c.treblePc = Setting(a); };
    h["--bass"] = [&c](const Arg& a) { c.bassPc = Setting(a); };
    h["--mid"] = [&c](const Arg& a) { c.midPc = Setting(a); };
    h["--switch"] = [&c](const Arg& a) {
        if (a.value == "open")
            c.switchClosed = false;
        else if (a.value == "closed")
            c.switchClosed = true;
        else
            Refuse(a, "must be open or closed");
    };
}

void AddRange(std::map<std::string, Handler>& h, Range& r) {
    h["--from"] = [&r](const Arg& a) { r.from = Frequency(a, a.value); };
    h["--to"] = [&r](const Arg& a) { r.to = Frequency(a, a.value); };
    h["--columns"] = [&r](const Arg& a) { r.columns = Integer(a, 1, 1440); };
}

// Walks the arguments: "--name value" or "--name=value"; flags take no value.
void Walk(const std::vector<std::string>& args, std::map<std::string, Handler>& handlers,
          const std::map<std::string, std::function<void()>>& flags, bool& help) {
    help = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (name == "--help" || name == "-h") {
            help = true;
            return;
        }
        if (auto f = flags.find(name); f != flags.end() && !value) {
            f->second();
            continue;
        }
        auto h = handlers.find(name);
        if (h == handlers.end()) throw UsageError(Echo(name) + ": unknown option (see --help)");
        if (!value) {
            if (i + 1 >= args.size()) throw UsageError(Echo(name) + ": missing value");
            value = args[++i];
        }
        h->second(Arg{name, *value});
    }
}

void CheckCircuit(const Circuit& c) {
    if (c.switchClosed && c.R6 == 0 && c.R21 == 0)
        throw UsageError("--switch: 'closed' puts R6 and R21 in parallel, and both are 0");
}

void CheckRange(const Range& r) {
    if (!(r.from < r.to))
        throw UsageError("--from: '" + Digits(r.from, 12) + "' must be below --to '" + Digits(r.to, 12) + "'");
}

} // namespace

std::optional<long double> ParseValue(const std::string& text) {
    const NumberText::Reading r = ReadValue(text);
    if (r.refusal != NumberText::Refusal::None) return std::nullopt;
    return r.value;
}

namespace {

// Characters that would end the line, move the cursor or reorder the text of
// a message on a terminal.
bool MovesText(char32_t c) {
    return c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x200e && c <= 0x200f) || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

// Length of the well-formed UTF-8 sequence at text[i] and its code point, or 0.
std::size_t Utf8At(const std::string& text, std::size_t i, char32_t& cp) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t len = 0;
    if (b < 0x80) return cp = b, 1;
    if ((b & 0xe0) == 0xc0) len = 2, cp = b & 0x1f;
    else if ((b & 0xf0) == 0xe0) len = 3, cp = b & 0x0f;
    else if ((b & 0xf8) == 0xf0) len = 4, cp = b & 0x07;
    else return 0;
    if (i + len > text.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xc0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3f);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return len;
}

} // namespace

// 40 characters by default: a value longer than that is a mistake, not a number to read.
std::string Echo(const std::string& text, std::size_t shown) {
    std::string out;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        if (count == shown) {
            out += "...";
            break;
        }
        char32_t cp = 0;
        const std::size_t len = Utf8At(text, i, cp);
        char buf[16];
        if (len == 0) {
            std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(text[i]));
            out += buf;
            ++i;
            continue;
        }
        if (cp == '\n')
            out += "\\n";
        else if (cp == '\t')
            out += "\\t";
        else if (cp == '\r')
            out += "\\r";
        else if (MovesText(cp)) {
            std::snprintf(buf, sizeof buf, cp < 0x80 ? "\\x%02x" : "\\u%04x", static_cast<unsigned>(cp));
            out += buf;
        } else
            out.append(text, i, len);
        i += len;
    }
    return out;
}

ResponseOptions ParseResponse(const std::vector<std::string>& args, bool& help) {
    ResponseOptions o;
    bool rangeGiven = false;
    std::map<std::string, Handler> h;
    AddCircuit(h, o.circuit);
    AddRange(h, o.range);
    for (const char* n : {"--from", "--to", "--columns"}) {
        h[n] = [inner = h[n], &rangeGiven](const Arg& a) {
            inner(a);
            rangeGiven = true;
        };
    }
    h["--freq"] = [&o](const Arg& a) {
        o.freqs.clear();
        std::size_t start = 0;
        for (;;) {
            std::size_t comma = a.value.find(',', start);
            o.freqs.push_back(Frequency(a, a.value.substr(start, comma - start)));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    };
    h["--format"] = [&o](const Arg& a) {
        if (a.value == "csv")
            o.csv = true;
        else if (a.value == "table")
            o.csv = false;
        else
            Refuse(a, "must be table or csv");
    };
    h["--height"] = [&o](const Arg& a) { o.height = Integer(a, MinPlotHeight, 100000); };
    Walk(args, h, {{"--summary", [&o] { o.summary = true; }}}, help);
    if (help) return o;
    CheckCircuit(o.circuit);
    CheckRange(o.range);
    if (!o.freqs.empty() && rangeGiven)
        throw UsageError("--freq: give either --freq or a sweep (--from, --to, --columns), not both");
    if (!o.freqs.empty() && o.summary)
        throw UsageError("--summary: the summary describes the sweep, not the frequencies of --freq");
    if (o.freqs.empty())
        CheckComputable(o.circuit, o.range);
    else
        CheckComputable(o.circuit, o.freqs);
    return o;
}

namespace {

// What the plot and print commands draw: the circuit, the range, the size,
// the theme and the phase unit.
void AddPicture(std::map<std::string, Handler>& h, PlotOptions& o) {
    AddCircuit(h, o.circuit);
    AddRange(h, o.range);
    h.erase("--columns"); // the width sets the columns
    h["--width"] = [&o](const Arg& a) { o.width = Integer(a, 100, 1440); };
    h["--height"] = [&o](const Arg& a) { o.height = Integer(a, MinPlotHeight, 4000); };
    h["--theme"] = [&o](const Arg& a) {
        if (a.value != "gris" && a.value != "blanc" && a.value != "noir") Refuse(a, "must be gris, blanc or noir");
        o.theme = a.value;
    };
    h["--unit"] = [&o](const Arg& a) {
        if (a.value == "deg")
            o.radians = false;
        else if (a.value == "rad")
            o.radians = true;
        else
            Refuse(a, "must be deg or rad");
    };
}

void CheckPicture(const PlotOptions& o) {
    CheckCircuit(o.circuit);
    CheckRange(o.range);
    // The plots sweep one column per pixel of the width, before any picture is made.
    CheckComputable(o.circuit, Range{o.range.from, o.range.to, o.width});
}

} // namespace

PlotOptions ParsePlot(const std::vector<std::string>& args, bool& help) {
    PlotOptions o;
    std::map<std::string, Handler> h;
    AddPicture(h, o);
    h["--out"] = [&o](const Arg& a) {
        if (a.value.empty()) Refuse(a, "must name a folder");
        o.outDir = a.value;
    };
    h["--format"] = [&o](const Arg& a) {
        if (a.value == "png")
            o.svg = false;
        else if (a.value == "svg")
            o.svg = true;
        else
            Refuse(a, "must be png or svg");
    };
    Walk(args, h, {}, help);
    if (help) return o;
    if (o.outDir.empty()) throw UsageError("--out: missing (the folder for the magnitude and phase pictures)");
    CheckPicture(o);
    return o;
}

PrintOptions ParsePrint(const std::vector<std::string>& args, bool& help) {
    PrintOptions o;
    std::map<std::string, Handler> h;
    AddPicture(h, o.picture);
    h["--pdf"] = [&o](const Arg& a) {
        if (a.value.empty()) Refuse(a, "must name a file");
        o.pdf = a.value;
    };
    h["--page"] = [&o](const Arg& a) {
        if (a.value == "A4")
            o.letter = false;
        else if (a.value == "Letter")
            o.letter = true;
        else
            Refuse(a, "must be A4 or Letter");
    };
    Walk(args, h, {{"--combined", [&o] { o.combined = true; }}}, help);
    if (help) return o;
    if (o.pdf.empty()) throw UsageError("--pdf: missing (the PDF file to print into)");
    CheckPicture(o.picture);
    return o;
}

NetlistOptions ParseNetlist(const std::vector<std::string>& args, bool& help) {
    NetlistOptions o;
    std::map<std::string, Handler> h;
    AddCircuit(h, o.circuit);
    AddRange(h, o.range);
    Walk(args, h, {}, help);
    if (help) return o;
    CheckCircuit(o.circuit);
    CheckRange(o.range);
    CheckComputable(o.circuit, o.range);
    return o;
}

namespace {

struct PotName {
    Family::Pot pot;
    const char* name;    // as --pot takes it
    const char* setting; // the option of its setting
};
constexpr PotName potNames[] = {
    {Family::Pot::mid, "mid", "--mid"}, {Family::Pot::bass, "bass", "--bass"}, {Family::Pot::treble, "treble", "--treble"}};

const PotName& NameOf(Family::Pot p) {
    for (const PotName& n : potNames)
        if (n.pot == p) return n;
    return potNames[0];
}

} // namespace

FamilyOptions ParseFamily(const std::vector<std::string>& args, bool& help) {
    FamilyOptions o;
    std::map<std::string, Handler> h;
    AddCircuit(h, o.circuit);
    AddRange(h, o.range);
    std::vector<std::string> settingsGiven;
    for (const PotName& n : potNames) {
        h[n.setting] = [inner = h[n.setting], &settingsGiven](const Arg& a) {
            inner(a);
            settingsGiven.push_back(a.name);
        };
    }
    h["--pot"] = [&o](const Arg& a) {
        for (const PotName& n : potNames) {
            if (a.value == n.name) {
                o.pot = n.pot;
                return;
            }
        }
        Refuse(a, "must be mid, bass or treble");
    };
    Walk(args, h, {}, help);
    if (help) return o;
    const PotName& family = NameOf(o.pot);
    // The family turns that knob itself: a setting given for it would be
    // silently ignored, which is never what was meant.
    for (const std::string& given : settingsGiven)
        if (given == family.setting)
            throw UsageError(given + ": the family of --pot " + family.name +
                             " takes that pot from 10 down to 0; leave it out");
    CheckCircuit(o.circuit);
    CheckRange(o.range);
    // Every curve is checked before any is printed: a refusal half-way
    // through the table would leave a file that looks whole.
    for (int setting = Family::Curves - 1; setting >= 0; --setting) {
        Circuit c = o.circuit;
        PotSetting(c, o.pot) = setting * 10;
        try {
            CheckComputable(c, o.range);
        } catch (const UsageError& e) {
            throw UsageError(std::string("--pot ") + family.name + " at " + std::to_string(setting) + ": " + e.what());
        }
    }
    return o;
}

namespace {

[[noreturn]] void Overflows(long double freq) {
    throw UsageError("the component values overflow the computation at " + Digits(freq, 12) +
                     " Hz (the gain or the phase is not a finite number)");
}

} // namespace

void CheckComputable(const Circuit& c, const Range& r) {
    if (const auto f = CircuitCheck::FirstFailureOnSweep(UserCircuit::ToNetwork(c), r.from, r.to, r.columns))
        Overflows(*f);
}

void CheckComputable(const Circuit& c, const std::vector<long double>& freqs) {
    if (const auto f = CircuitCheck::FirstFailureAt(UserCircuit::ToNetwork(c), freqs)) Overflows(*f);
}

namespace {
const char* const circuitHelp =
    "Circuit (values in ohms and farads: 250000, 2.5e-10, or with a suffix: 250k, 250p, 47n, 1M):\n"
    "  --R6 VALUE           series resistor (default 100k)\n"
    "  --R21 VALUE          resistor put in parallel with R6 by the switch (default 100k)\n"
    "  --switch open|closed R21 switch (default open)\n"
    "  --C2 VALUE           treble capacitor (default 250p)\n"
    "  --C3 VALUE           bass capacitor (default 100n)\n"
    "  --C4 VALUE           middle capacitor (default 47n)\n"
    "  --treble-pot VALUE   treble pot total, LIN (default 250k)\n"
    "  --bass-pot VALUE     bass pot total, LOG (default 250k)\n"
    "  --mid-pot VALUE      middle pot total, LOG (default 100k)\n"
    "  --R26 VALUE          resistor below the bass pot (default 15k)\n"
    "  --treble S, --bass S, --mid S\n"
    "                       knob settings 0..10 in steps of 0.1 (default 10: thumb at the top)\n";
const char* const rangeHelp =
    "Range:\n"
    "  --from HZ            lower bound (default 10)\n"
    "  --to HZ              upper bound (default 40000)\n";
} // namespace

std::string ResponseHelp() {
    return std::string("Usage: tonestack-cli response [options]\n"
                       "Evaluates the tone stack's transmittance over a logarithmic sweep or at given frequencies.\n\n") +
           circuitHelp + "\n" + rangeHelp +
           "  --columns N          plot columns: rows for columns 0..N (default 800, at most 1440)\n"
           "  --freq F1,F2,...     evaluate at these frequencies instead of the sweep\n\n"
           "Output:\n"
           "  --format table|csv   aligned columns (default) or CSV with\n"
           "                       column,frequency_hz,gain_db,phase_rad (17 significant digits)\n"
           "  --summary            add the sweep's extremes and, for --height, the scales and origins\n"
           "  --height H           plot height in pixels for --summary, 100..100000 (default 488)\n"
           "  --help               this text\n";
}

std::string PlotHelp() {
    return std::string("Usage: tonestack-cli plot --out DIR [options]\n"
                       "Writes DIR/magnitude.png and DIR/phase.png (or .svg), the two plots as the program\n"
                       "shows them right after confirming the range.\n\n") +
           circuitHelp + "\n" + rangeHelp +
           "\nPicture:\n"
           "  --out DIR            folder to write into (created if missing)\n"
           "  --format png|svg     picture format (default png)\n"
           "  --width W            plot width in pixels, 100..1440 (default 800)\n"
           "  --height H           plot height in pixels, 100..4000 (default 488)\n"
           "  --theme gris|blanc|noir  colour theme (default gris)\n"
           "  --unit deg|rad       unit of the phase plot (default deg)\n"
           "  --help               this text\n";
}

std::string PrintHelp() {
    return std::string("Usage: tonestack-cli print --pdf FILE [options]\n"
                       "Prints the magnitude window, as the program prints it, on one page of a PDF file:\n"
                       "the window's picture at the page's top-left corner at its size on a screen of\n"
                       "the same resolution, cut at the page's edge.\n\n") +
           circuitHelp + "\n" + rangeHelp +
           "\nPicture:\n"
           "  --width W            plot width in pixels, 100..1440 (default 800)\n"
           "  --height H           plot height in pixels, 100..4000 (default 488)\n"
           "  --theme gris|blanc|noir  colour theme (default gris)\n"
           "  --unit deg|rad       unit of the phase plot (default deg)\n"
           "  --combined           print the combined window instead: both plots merged at\n"
           "                       680 x 360, their scales fitted at --width x --height\n\n"
           "Output:\n"
           "  --pdf FILE           the PDF file to write (replaced if it exists; written whole or not at all)\n"
           "  --page A4|Letter     paper size (default A4)\n"
           "  --help               this text\n";
}

std::string NetlistHelp() {
    return std::string("Usage: tonestack-cli netlist [options]\n"
                       "Prints the circuit as a SPICE netlist that 'ngspice -b FILE' runs as it is: a 1 V AC\n"
                       "source at node in, the output at node out, and one AC analysis per column 0..N at the\n"
                       "sweep's own frequencies, each printing the frequency (Hz), the gain as a ratio (vm)\n"
                       "and the phase in radians (vp). A resistance of 0 is written as a 0 V source.\n\n") +
           circuitHelp + "\n" + rangeHelp +
           "  --columns N          sweep columns: analyses at columns 0..N (default 800, at most 1440)\n"
           "  --help               this text\n";
}

std::string FamilyHelp() {
    return std::string("Usage: tonestack-cli family [options]\n"
                       "Prints the curve family of one pot as CSV: the pot at settings 10, 9, .. 0, the rest of\n"
                       "the circuit as the options give. One row per column 0..N:\n"
                       "  column,frequency_hz,gain_db_10,phase_rad_10,...,gain_db_0,phase_rad_0\n"
                       "(17 significant digits; each curve is what 'response --format csv' gives at that setting).\n\n"
                       "Family:\n"
                       "  --pot mid|bass|treble  the pot that takes the 11 settings (default mid); its own\n"
                       "                       setting option (--mid, --bass or --treble) is then refused\n\n") +
           circuitHelp + "\n" + rangeHelp +
           "  --columns N          sweep columns: rows for columns 0..N (default 800, at most 1440)\n"
           "  --help               this text\n";
}

std::string MainHelp() {
    return "Usage: tonestack-cli COMMAND [options]\n\n"
           "Commands:\n"
           "  response   print the transmittance (gain in dB, phase in radians)\n"
           "  family     print the curves of one pot at settings 10 down to 0, as CSV\n"
           "  netlist    print the circuit as a SPICE netlist for ngspice\n"
           "  plot       write the magnitude and phase plots as PNG or SVG pictures\n"
           "  print      print the magnitude window (or the combined window) into a PDF file\n\n"
           "tonestack-cli COMMAND --help lists the options of a command.\n";
}

} // namespace Cli
