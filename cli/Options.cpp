#include "Options.h"

#include "Controls.h"
#include "Network.h"
#include "NumberFormat.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <regex>

namespace Cli {

namespace {

struct Arg {
    std::string name;  // "--R6"
    std::string value; // as given
};

[[noreturn]] void Refuse(const Arg& a, const std::string& why) {
    throw UsageError(a.name + ": '" + a.value + "' " + why);
}

long double Number(const Arg& a) {
    auto v = ParseValue(a.value);
    if (!v) Refuse(a, "is not a finite number");
    return *v;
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
    int v = 0;
    const char* first = a.value.data();
    const char* last = first + a.value.size();
    auto r = std::from_chars(first, last, v);
    if (a.value.empty() || r.ec != std::errc() || r.ptr != last || v < lo || v > hi)
        Refuse(a, "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return v;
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
        if (h == handlers.end()) throw UsageError(name + ": unknown option (see --help)");
        if (!value) {
            if (i + 1 >= args.size()) throw UsageError(name + ": missing value");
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
    static const std::regex form(R"(^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?(f|p|n|u|µ|m|k|K|M|G)?$)");
    std::smatch m;
    if (!std::regex_match(text, m, form)) return std::nullopt;
    const std::string suffix = m[3].str();
    const std::string digits = text.substr(0, text.size() - suffix.size());
    long double v = 0;
    const char* first = digits.data();
    const char* last = first + digits.size();
    if (*first == '+') ++first; // from_chars takes no plus sign
    auto r = std::from_chars(first, last, v);
    if (r.ec != std::errc() || r.ptr != last) return std::nullopt;
    static const std::map<std::string, long double> scale = {
        {"", 1},      {"f", 1e-15L}, {"p", 1e-12L}, {"n", 1e-9L}, {"u", 1e-6L}, {"µ", 1e-6L},
        {"m", 1e-3L}, {"k", 1e3L},   {"K", 1e3L},   {"M", 1e6L},  {"G", 1e9L}};
    v *= scale.at(suffix);
    // The network's complex numbers are held in doubles: a value beyond their
    // range would come out as inf or nan rows, not as a refusal.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<double>::max()) return std::nullopt;
    return v;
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
    h["--height"] = [&o](const Arg& a) { o.height = Integer(a, 1, 100000); };
    Walk(args, h, {{"--summary", [&o] { o.summary = true; }}}, help);
    if (help) return o;
    CheckCircuit(o.circuit);
    CheckRange(o.range);
    if (!o.freqs.empty() && rangeGiven)
        throw UsageError("--freq: give either --freq or a sweep (--from, --to, --columns), not both");
    if (!o.freqs.empty() && o.summary)
        throw UsageError("--summary: the summary describes the sweep, not the frequencies of --freq");
    return o;
}

PlotOptions ParsePlot(const std::vector<std::string>& args, bool& help) {
    PlotOptions o;
    std::map<std::string, Handler> h;
    AddCircuit(h, o.circuit);
    AddRange(h, o.range);
    h.erase("--columns"); // the width sets the columns
    h["--out"] = [&o](const Arg& a) {
        if (a.value.empty()) Refuse(a, "must name a folder");
        o.outDir = a.value;
    };
    h["--width"] = [&o](const Arg& a) { o.width = Integer(a, 100, 1440); };
    h["--height"] = [&o](const Arg& a) { o.height = Integer(a, 100, 4000); };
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
    Walk(args, h, {}, help);
    if (help) return o;
    if (o.outDir.empty()) throw UsageError("--out: missing (the folder for magnitude.png and phase.png)");
    CheckCircuit(o.circuit);
    CheckRange(o.range);
    return o;
}

void ApplyCircuit(const Circuit& c) {
    using namespace Network;
    R1 = c.switchClosed ? Controls::Parallel(c.R6, c.R21) : c.R6;
    C2 = c.C2;
    C3 = c.C3;
    C4 = c.C4;
    Ra = c.treblePot;
    Controls::TrebleLegs(Controls::Max - c.treblePc, Ra, Ra1, Ra2);
    Rb = c.bassPot;
    R6 = Controls::BassLeg(c.bassPc, Rb, c.R26);
    Rm = c.midPot;
    R5 = Controls::MidLeg(c.midPc, Rm);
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
           "  --height H           plot height in pixels for --summary (default 488)\n"
           "  --help               this text\n";
}

std::string PlotHelp() {
    return std::string("Usage: tonestack-cli plot --out DIR [options]\n"
                       "Writes DIR/magnitude.png and DIR/phase.png, the two plots as the program shows them\n"
                       "right after confirming the range.\n\n") +
           circuitHelp + "\n" + rangeHelp +
           "\nPicture:\n"
           "  --out DIR            folder to write into (created if missing)\n"
           "  --width W            plot width in pixels, 100..1440 (default 800)\n"
           "  --height H           plot height in pixels, 100..4000 (default 488)\n"
           "  --theme gris|blanc|noir  colour theme (default gris)\n"
           "  --unit deg|rad       unit of the phase plot (default deg)\n"
           "  --help               this text\n";
}

std::string MainHelp() {
    return "Usage: tonestack-cli COMMAND [options]\n\n"
           "Commands:\n"
           "  response   print the transmittance (gain in dB, phase in radians)\n"
           "  plot       write the magnitude and phase plots as PNG pictures\n\n"
           "tonestack-cli COMMAND --help lists the options of a command.\n";
}

} // namespace Cli
