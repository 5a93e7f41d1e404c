#include "Netlist.h"

#include "Controls.h"
#include "Network.h"
#include "Sweep.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <string_view>

namespace Netlist {

namespace {

// Every digit a long double holds, whatever the process locale: Qt sets it, and
// a decimal comma would read as two numbers.
std::string Number(long double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 21);
    return std::string(buf, r.ptr);
}

// Finite and within the doubles a simulator reads, 0 aside.
bool Readable(long double v) {
    const long double m = std::fabs(v);
    return std::isfinite(v) && m <= DBL_MAX && (m == 0 || m >= DBL_MIN);
}

[[noreturn]] void Refuse(std::string_view part, long double v, std::string_view why) {
    throw Unwritable(std::string(part) + " = " + (std::isnan(v) ? std::string("nan") : Number(v)) + ": " +
                     std::string(why));
}

// d0.d1d2... x 10^exponent, written out without an exponent.
std::string Plain(const std::string& digits, int exponent) {
    const int n = static_cast<int>(digits.size());
    if (exponent >= n - 1) return digits + std::string(exponent - (n - 1), '0');
    if (exponent >= 0) return digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
    return "0." + std::string(-exponent - 1, '0') + digits;
}

struct Writer {
    std::string text;

    // Words joined by blanks, one line.
    void Line(std::initializer_list<std::string_view> words) {
        const char* sep = "";
        for (std::string_view w : words) {
            text += sep;
            text += w;
            sep = " ";
        }
        text += '\n';
    }

    void Comment(std::string_view line) { Line({"*", line}); }

    // A simulator quietly turns a 0 ohm resistor into a small one, which moves
    // the answer by far more than the program's rounding; a 0 V source joins
    // its two nodes exactly, at the cost of one branch current.
    void Resistor(std::string_view name, std::string_view a, std::string_view b, long double r) {
        if (!Readable(r) || r < 0) Refuse(name, r, "not a resistance a netlist can hold");
        if (r == 0) {
            std::string source(1, 'V');
            source += name;
            Line({source, a, b, "DC 0"});
        } else {
            Line({name, a, b, Value(static_cast<double>(r))});
        }
    }

    void Capacitor(std::string_view name, std::string_view a, std::string_view b, long double c) {
        if (!Readable(c) || !(c > 0)) Refuse(name, c, "not a capacitance a netlist can hold");
        Line({name, a, b, Value(static_cast<double>(c))});
    }
};

// The comment of a pot's leg: its name, and its law unless it is the one it
// has always had, which the comments have always named.
std::string Law(Controls::Taper t) {
    switch (t) {
    case Controls::Taper::lin: return "LIN";
    case Controls::Taper::log10: return "LOG";
    case Controls::Taper::log15: return "LOG 15 %";
    case Controls::Taper::log20: return "LOG 20 %";
    case Controls::Taper::revlog: return "reverse LOG";
    }
    return "LOG";
}

void Parts(Writer& w, const UserCircuit::Circuit& c, bool& grounded) {
    const UserCircuit::PotLegs legs = UserCircuit::Legs(c);
    const long double ra1 = legs.ra1, ra2 = legs.ra2, bass = legs.bass, mid = legs.mid;

    if (c.sourceR == 0) {
        w.Line({"Vin in 0 DC 0 AC 1"});
    } else {
        // The driving stage: its voltage at node src, its output resistance
        // from there to the network's input.
        w.Line({"Vin src 0 DC 0 AC 1"});
        w.Comment("RSOURCE, output resistance of the driving stage");
        w.Resistor("RSOURCE", "src", "in", c.sourceR);
    }
    w.Comment("R6, series resistor");
    w.Resistor("R6", "in", "slope", c.R6);
    if (c.switchClosed) {
        // Two shorts side by side make a loop of sources no simulator solves,
        // and no parallel value either.
        if (c.R6 == 0 && c.R21 == 0)
            Refuse("R21", c.R21, "with R6 also 0 behind the closed switch, the two have no parallel value");
        w.Comment("R21, in parallel with R6: the switch is closed");
        w.Resistor("R21", "in", "slope", c.R21);
    }
    w.Comment("C2, treble capacitor");
    w.Capacitor("C2", "in", "top", c.C2);
    const std::string treble = "AIGUS (treble pot, " + Law(c.trebleTaper) + "), leg from ";
    w.Comment(treble + "the C2 end to the wiper");
    w.Resistor("RAIGUS1", "top", "out", ra1);
    w.Comment(treble + "the wiper to the bass end");
    w.Resistor("RAIGUS2", "out", "bass", ra2);
    w.Comment("C3, bass capacitor");
    w.Capacitor("C3", "slope", "bass", c.C3);
    w.Comment("C4, middle capacitor");
    w.Capacitor("C4", "slope", "mid", c.C4);
    w.Comment("MEDIUMS (middle pot, " + Law(c.midTaper) + ") as a variable resistor");
    w.Resistor("RMEDIUMS", "mid", "0", mid);
    w.Comment("GRAVES (bass pot, " + Law(c.bassTaper) + ") as a variable resistor, R26 below it");
    w.Resistor("RGRAVES", "bass", "foot", bass);
    w.Comment("R26");
    w.Resistor("R26", "foot", "0", c.R26);
    if (c.loadR) {
        // A load of 0 ohm would short the output: the output is then no node
        // to print, and no value of the program's either.
        if (!(*c.loadR > 0)) Refuse("RCHARGE", *c.loadR, "not a load resistance above 0");
        w.Comment("RCHARGE, load resistance on the output");
        w.Resistor("RCHARGE", "out", "0", *c.loadR);
    }
    if (c.loadC != 0) {
        w.Comment("CCHARGE, load capacitance on the output");
        w.Capacitor("CCHARGE", "out", "0", c.loadC);
    }
    grounded = ra2 == 0 && bass == 0 && c.R26 == 0;
}

// The points per decade of the sweep for a range of p1..p2 (p1 < p2) over
// `columns` columns; 0 when no int holds them.
long long PointsPerDecade(double p1, double p2, int columns) {
    const long double decades = std::log10(static_cast<long double>(p2) / p1);
    // A hair over the columns: a simulator that spreads floor(decades x points)
    // steps over the range must not round one of them away.
    const long double points = std::ceil((columns + 1e-6L) / decades);
    return points >= 1 && points <= INT_MAX ? static_cast<long long>(points) : 0;
}

// The options go before the circuit and the analysis: a simulator that runs
// each analysis card as it meets it has taken none given after.
void Options(Writer& w) {
    w.Comment("Every digit a double holds in the printed table, where the simulator takes it from .options.");
    w.Line({".options numdgt=17"});
}

// The print list before the sweep, for the same reason: a simulator that runs
// the sweep as soon as it reads it prints only what it was asked before.
void Decades(Writer& w, double p1, double p2, int columns, bool grounded) {
    if (grounded) {
        // The wiper shorted to ground has no gain in dB to print.
        w.Comment("The wiper is shorted to ground: its gain, 0, as a ratio; its phase.");
        w.Line({".print ac vm(out) vp(out)"});
    } else {
        w.Comment("Gain in dB and phase at the wiper. ngspice prints 6 digits unless its .spiceinit says");
        w.Comment("'set numdgt=17'; its phase is in radians, in degrees after 'set units=degrees'.");
        w.Line({".print ac vdb(out) vp(out)"});
    }
    const std::string from = Value(p1), to = Value(p2);
    if (p1 == p2) {
        // Every column at the one frequency; a dec sweep of no width has no point.
        w.Comment("The plot's range is the single frequency " + from + " Hz.");
        w.Line({".ac lin 1", from, from});
    } else {
        const long long perDecade = PointsPerDecade(p1, p2, columns);
        if (perDecade == 0) Refuse("upper bound", p2, "too close to the lower bound for a sweep by decades");
        w.Comment("The plot's range, " + from + " to " + to + " Hz, with at least as many points per decade as its " +
                  std::to_string(columns) + " columns.");
        w.Line({".ac dec", std::to_string(perDecade), from, to});
    }
}

void Columns(Writer& w, long double p1, long double p2, int columns) {
    // A dec sweep takes a whole number of points per decade and misses the
    // columns between them; one analysis per column lands on each.
    w.Comment("One analysis per plot column, 0 to " + std::to_string(columns) + ", at the plot's own frequencies;");
    w.Comment("each prints the frequency (Hz), the gain as a ratio and the phase (radians).");
    w.text += ".control\nset numdgt=17\nunset units\n";
    const long double kp1 = UnComplex_Log::log(p1), kp2p1 = UnComplex_Log::log(p2 / p1);
    for (int c = 0; c <= columns; ++c) {
        const long double f = Sweep::xF(c, columns, kp1, kp2p1);
        if (!Readable(f)) Refuse("frequency of column " + std::to_string(c), f, "not a frequency a netlist can hold");
        const std::string hz = Number(f);
        // Each analysis makes a plot of its own; dropping it once printed keeps
        // 1441 of them from slowing ngspice down.
        w.text += "ac lin 1 " + hz + " " + hz + "\nprint line real(frequency) vm(out) vp(out)\ndestroy\n";
    }
    w.text += "quit\n.endc\n";
}

} // namespace

std::string Value(double v) {
    if (v == 0) return "0";
    if (v < 0) return "-" + Value(-v);
    // The shortest digits that read back as v, whatever the spelling.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
    const std::size_t e = s.find('e');
    std::string digits;
    for (const char ch : s.substr(0, e))
        if (ch != '.') digits += ch;
    int exponent = 0;
    const std::string_view power = s.substr(e + 1);
    std::from_chars(power.data() + (power[0] == '+'), power.data() + power.size(), exponent);

    // On a tie the plain spelling wins, then a suffix, the smaller first (100n
    // rather than 0.1u), then an exponent.
    std::string best = Plain(digits, exponent);
    static constexpr struct {
        int power;
        const char* suffix;
    } scales[] = {{-15, "f"}, {-12, "p"}, {-9, "n"}, {-6, "u"}, {-3, "m"}, {3, "k"}, {6, "MEG"}, {9, "G"}, {12, "T"}};
    for (const auto& scale : scales) {
        std::string t = Plain(digits, exponent - scale.power) + scale.suffix;
        if (t.size() < best.size()) best = std::move(t);
    }
    std::string t(1, digits[0]);
    if (digits.size() > 1) t += "." + digits.substr(1);
    t += "e" + std::to_string(exponent);
    if (t.size() < best.size()) best = std::move(t);
    return best;
}

std::string Text(const UserCircuit::Circuit& c, long double p1, long double p2, int columns, Analysis analysis) {
    if (!Readable(p1) || !(p1 > 0)) Refuse("lower bound", p1, "not a frequency a netlist can hold");
    if (!Readable(p2) || !(p2 >= p1)) Refuse("upper bound", p2, "not a frequency from the lower bound up");
    if (columns < 1) throw Unwritable("columns = " + std::to_string(columns) + ": a sweep needs at least 1");

    Writer w;
    w.Line({"Tone stack: 1 V AC at node in, output at node out (the treble pot's wiper)"});
    w.Comment("Values in ohms and farads, under the schematic's names. Nodes: slope joins R6, C3 and C4;");
    w.Comment("top joins C2 and the treble pot; bass is the treble pot's lower end; mid joins C4 and the");
    w.Comment("middle pot; foot joins the bass pot and R26.");
    w.Comment("A part of 0 ohm is a 0 V source: it joins its nodes exactly.");
    if (analysis == Analysis::Decades) Options(w);
    bool grounded = false;
    Parts(w, c, grounded);
    if (analysis == Analysis::Columns)
        Columns(w, p1, p2, columns);
    else
        Decades(w, static_cast<double>(p1), static_cast<double>(p2), columns, grounded);
    w.text += ".end\n";
    return w.text;
}

} // namespace Netlist
