#include "Netlist.h"

#include "Network.h"
#include "Sweep.h"

#include <cfloat>
#include <charconv>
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

// Finite and within the doubles ngspice reads, 0 aside.
bool Readable(long double v) {
    const long double m = std::fabs(v);
    return std::isfinite(v) && m <= DBL_MAX && (m == 0 || m >= DBL_MIN);
}

[[noreturn]] void Refuse(std::string_view part, long double v, std::string_view why) {
    throw Unwritable(std::string(part) + " = " + (std::isnan(v) ? std::string("nan") : Number(v)) + ": " +
                     std::string(why));
}

long double Resistance(std::string_view part, long double v) {
    if (!Readable(v) || v < 0) Refuse(part, v, "not a resistance a netlist can hold");
    return v;
}

long double Capacitance(std::string_view part, long double v) {
    if (!Readable(v) || !(v > 0)) Refuse(part, v, "not a capacitance a netlist can hold");
    return v;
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

    // ngspice quietly turns a 0 ohm resistor into a small one, which moves
    // the answer by far more than the program's rounding; a 0 V source joins
    // its two nodes exactly, at the cost of one branch current.
    void Resistor(std::string_view name, std::string_view a, std::string_view b, long double r) {
        Resistance(name, r);
        if (r == 0) {
            std::string source(1, 'V');
            source += name;
            Line({source, a, b, "DC 0"});
        } else {
            Line({name, a, b, Number(r)});
        }
    }

    void Capacitor(std::string_view name, std::string_view a, std::string_view b, long double c) {
        Capacitance(name, c);
        Line({name, a, b, Number(c)});
    }
};

} // namespace

std::string Text(long double p1, long double p2, int columns) { return Text(Network::Now(), p1, p2, columns); }

std::string Text(const Network::Values& v, long double p1, long double p2, int columns) {
    if (!Readable(p1) || !(p1 > 0)) Refuse("lower bound", p1, "not a frequency a netlist can hold");
    if (!Readable(p2) || !(p2 >= p1)) Refuse("upper bound", p2, "not a frequency from the lower bound up");
    if (columns < 1) throw Unwritable("columns = " + std::to_string(columns) + ": a sweep needs at least 1");

    Writer w;
    w.Line({"Tone stack: 1 V AC at node in, output at node out (the treble pot's wiper)"});
    w.Comment("Values in ohms and farads as the program computes with them, under the program's names;");
    w.Comment("the comments give the schematic's. Nodes: slope joins R1, C3 and C4; top joins C2 and the");
    w.Comment("treble pot; bass is the treble pot's lower end; mid joins C4 and the middle pot.");
    w.Comment("A leg of 0 ohm is a 0 V source: it joins its nodes exactly.");
    w.Line({"Vin in 0 DC 0 AC 1"});
    w.Comment("R6 of the schematic (in parallel with R21 when the switch is closed)");
    w.Resistor("R1", "in", "slope", v.R1);
    w.Comment("C2, treble capacitor");
    w.Capacitor("C2", "in", "top", v.C2);
    w.Comment("AIGUS (treble pot), leg from the C2 end to the wiper");
    w.Resistor("Ra1", "top", "out", v.Ra1);
    w.Comment("AIGUS (treble pot), leg from the wiper to the bass end");
    w.Resistor("Ra2", "out", "bass", v.Ra2);
    w.Comment("C3, bass capacitor");
    w.Capacitor("C3", "slope", "bass", v.C3);
    w.Comment("C4, middle capacitor");
    w.Capacitor("C4", "slope", "mid", v.C4);
    w.Comment("MEDIUMS (middle pot) as a variable resistor");
    w.Resistor("R5", "mid", "0", v.R5);
    w.Comment("GRAVES (bass pot) as a variable resistor, with R26 below it");
    w.Resistor("R6", "bass", "0", v.R6);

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
    w.text += "quit\n.endc\n.end\n";
    return w.text;
}

} // namespace Netlist
