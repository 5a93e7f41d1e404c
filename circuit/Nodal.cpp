#include "Nodal.h"
#include "NodeSets.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <utility>

namespace Nodal {

namespace {

using cld = std::complex<long double>;

// Products and sums without the library's care for infinities at every
// step: a result that is not finite is refused once, at the end.
inline cld Mul(cld a, cld b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}
inline cld Inverse(cld a) {
    const long double q = a.real() * a.real() + a.imag() * a.imag();
    return {a.real() / q, -a.imag() / q};
}
inline long double Size(cld a) { return std::fabs(a.real()) + std::fabs(a.imag()); }

// Below this fraction of the admittances stamped into its row, a pivot is
// rounding left over from admittances that cancel (a tank at resonance): the
// system has no answer there. The row's own entries are no measure: they
// are the sums that cancelled.
constexpr long double SingularFraction = 64 * LDBL_EPSILON;

[[noreturn]] void Refuse(const std::string& what, int node = -1, const std::string& part = {}) {
    throw Unsolvable(what, node, part);
}

std::string Number(long double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Lg", v);
    return buf;
}

// A leg of a pot at an end of its travel comes out of the law's products as
// some 1e-19 of the total, either side of 0, where the law means 0: as a
// conductance 1e18 times the others it would cost the solve most of its
// digits, or refuse as singular. Within 1e-15 of the total it is the short it
// stands for.
long double Snapped(long double leg, long double total) { return std::fabs(leg) <= 1e-15L * total ? 0 : leg; }

// One two-terminal branch once the pots are split into their legs.
struct Branch {
    const std::string* name;
    Kind kind;
    int a, b;
    long double value;
};

} // namespace

int Circuit::Node(const std::string& name) {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i] == name) return static_cast<int>(i);
    nodes.push_back(name);
    return static_cast<int>(nodes.size() - 1);
}

PotLegs Legs(const Pot& p) {
    // The treble pot's legs as the program has always split them, the law's
    // fraction going to the leg from the wiper to the end the setting rises from.
    PotLegs l;
    Controls::TrebleLegs(p.law, Controls::Max - p.setting, p.total, l.aToWiper, l.wiperToB);
    l.aToWiper = Snapped(l.aToWiper, p.total);
    l.wiperToB = Snapped(l.wiperToB, p.total);
    return l;
}

Engine::Engine(const Circuit& c) {
    const int nodes = static_cast<int>(c.nodes.size());
    auto nodeName = [&](int i) { return "node " + c.nodes[static_cast<std::size_t>(i)]; };
    auto inRange = [&](int i) { return i >= 0 && i < nodes; };
    if (!inRange(c.input)) Refuse("the input is no node of the network");
    if (!inRange(c.output)) Refuse("the output is no node of the network");
    if (c.input == 0) Refuse("the source is shorted: the input is ground");
    if (!std::isfinite(c.sourceR) || c.sourceR < 0)
        Refuse("source resistance " + Number(c.sourceR) + ": not a resistance");
    if (!(c.loadR > 0)) Refuse("load resistance " + Number(c.loadR) + ": not a load above 0 ohm");
    if (!std::isfinite(c.loadC) || c.loadC < 0) Refuse("load capacitance " + Number(c.loadC) + ": not a capacitance");

    std::vector<Branch> branches;
    for (const Part& p : c.parts) {
        if (!inRange(p.a) || !inRange(p.b)) Refuse(p.name + ": a terminal on no node", -1, p.name);
        if (!std::isfinite(p.value) || p.value < 0)
            Refuse(p.name + " = " + Number(p.value) + ": not a value a part has", -1, p.name);
        branches.push_back({&p.name, p.kind, p.a, p.b, p.value});
    }
    for (const Pot& p : c.pots) {
        if (!inRange(p.a) || !inRange(p.b) || !inRange(p.wiper)) Refuse(p.name + ": a terminal on no node", -1, p.name);
        if (!std::isfinite(p.total) || p.total < 0)
            Refuse(p.name + " = " + Number(p.total) + ": not a total a pot has", -1, p.name);
        if (p.setting < 0 || p.setting > Controls::Max) Refuse(p.name + ": a setting off the travel", -1, p.name);
        const PotLegs legs = Legs(p);
        branches.push_back({&p.name, Kind::Resistor, p.a, p.wiper, legs.aToWiper});
        branches.push_back({&p.name, Kind::Resistor, p.wiper, p.b, legs.wiperToB});
    }

    // Shorts first: a resistance or an inductance of 0 makes one node of two,
    // a capacitance of 0 is no part at all.
    Sets merged(nodes);
    for (const Branch& b : branches)
        if (b.kind != Kind::Capacitor && b.value == 0) merged.Join(b.a, b.b);
    if (merged.Find(c.input) == 0) Refuse("the source is shorted: parts of 0 ohm join the input to ground", c.input);

    // What is left: each merged node's terminals, and what reaches what. The
    // source joins the input to ground; a load joins the output to it.
    std::vector<int> terminals(nodes, 0);
    Sets reach(nodes);
    std::vector<Branch> live;
    for (const Branch& b : branches) {
        const int p = merged.Find(b.a), q = merged.Find(b.b);
        if (p == q || b.value == 0) continue;
        ++terminals[p], ++terminals[q];
        reach.Join(p, q);
        live.push_back({b.name, b.kind, p, q, b.value});
    }
    const int in = merged.Find(c.input), out = merged.Find(c.output);
    reach.Join(in, 0);
    const bool loaded = c.loadR != Network::NoLoad || c.loadC != 0;
    if (loaded && out != 0) ++terminals[out], reach.Join(out, 0);

    for (int i = 1; i < nodes; ++i) {
        const int r = merged.Find(i);
        if (r == 0 || r != i) continue; // each merged node once, under its first name
        if (terminals[r] == 0 && r != in) Refuse(nodeName(i) + " is connected to nothing", i);
        if (terminals[r] == 0) Refuse(nodeName(i) + ", the input, drives nothing", i);
        if (terminals[r] == 1 && r != in)
            Refuse(nodeName(i) + " is floating: a single terminal joins it to the network", i);
        if (reach.Find(r) != reach.Find(0))
            Refuse(nodeName(i) + " is floating: connected neither to the input nor to ground", i);
    }

    // The unknowns: every merged node but ground, and the input when an
    // ideal source holds it; the output last, so that its voltage is the
    // last pivot's quotient and needs no substitution back.
    std::vector<int> unknown(nodes, -1);
    const bool ideal = c.sourceR == 0;
    for (int i = 1; i < nodes; ++i) {
        if (merged.Find(i) != i || i == out) continue;
        unknown[i] = ideal && i == in ? -2 : n_++;
    }
    if (out != 0) unknown[out] = ideal && out == in ? -2 : n_++;
    out_ = unknown[out];

    base_.assign(static_cast<std::size_t>(n_) * (n_ + 1), cld{});
    m_ = base_;
    baseScale_.assign(n_, 0);
    scale_ = baseScale_;
    for (const Branch& b : live) {
        const Stamp s{unknown[b.a], unknown[b.b], b.value};
        switch (b.kind) {
        case Kind::Resistor: Add(1 / b.value, s.p, s.q); break;
        case Kind::Capacitor: capacitors_.push_back(s); break;
        case Kind::Inductor: inductors_.push_back(s); break;
        }
    }
    if (!ideal) {
        const long double g = 1 / c.sourceR;
        Add(g, unknown[in], -1);
        if (unknown[in] >= 0) base_[static_cast<std::size_t>(unknown[in]) * (n_ + 1) + n_] += g;
    }
    if (out != 0) {
        if (c.loadR != Network::NoLoad) Add(1 / c.loadR, out_, -1);
        if (c.loadC != 0) capacitors_.push_back({out_, -1, c.loadC});
    }
}

void Engine::Add(cld y, int p, int q) {
    const std::size_t w = static_cast<std::size_t>(n_) + 1;
    auto one = [&](int row, int other) {
        if (row < 0) return;
        base_[row * w + row] += y;
        baseScale_[row] += Size(y);
        if (other >= 0) base_[row * w + other] -= y;
        // The other end held at 1 V by the source: its current moves to the right.
        if (other == -2) base_[row * w + n_] += y;
    };
    one(p, q);
    one(q, p);
}

std::complex<long double> Engine::Transmittance(long double w) {
    if (out_ == -1) return 0;
    if (out_ == -2) return 1;
    const int n = n_;
    const std::size_t width = static_cast<std::size_t>(n) + 1;
    std::copy(base_.begin(), base_.end(), m_.begin());
    std::copy(baseScale_.begin(), baseScale_.end(), scale_.begin());
    auto stamp = [&](cld y, int p, int q) {
        auto one = [&](int row, int other) {
            if (row < 0) return;
            m_[row * width + row] += y;
            scale_[row] += Size(y);
            if (other >= 0) m_[row * width + other] -= y;
            if (other == -2) m_[row * width + n] += y;
        };
        one(p, q);
        one(q, p);
    };
    for (const Stamp& s : capacitors_) stamp(cld(0, w * s.value), s.p, s.q);
    for (const Stamp& s : inductors_) stamp(cld(0, -1 / (w * s.value)), s.p, s.q);

    // Gaussian elimination with partial pivoting on the augmented matrix.
    for (int k = 0; k < n; ++k) {
        int pivot = k;
        long double best = Size(m_[k * width + k]);
        for (int i = k + 1; i < n; ++i) {
            const long double s = Size(m_[i * width + k]);
            if (s > best) best = s, pivot = i;
        }
        if (!(best > SingularFraction * scale_[pivot]))
            Refuse("the network's system is singular at " + Number(w / UnComplex_Log::DEUX_PI) + " Hz");
        if (pivot != k) {
            std::swap_ranges(m_.begin() + k * width, m_.begin() + (k + 1) * width, m_.begin() + pivot * width);
            std::swap(scale_[k], scale_[pivot]);
        }
        const cld inv = Inverse(m_[k * width + k]);
        for (int i = k + 1; i < n; ++i) {
            const cld f = Mul(m_[i * width + k], inv);
            if (f == cld{}) continue;
            for (std::size_t j = k + 1; j < width; ++j) m_[i * width + j] -= Mul(f, m_[k * width + j]);
        }
    }
    const cld v = Mul(m_[(n - 1) * width + n], Inverse(m_[(n - 1) * width + (n - 1)]));
    if (!std::isfinite(v.real()) || !std::isfinite(v.imag()))
        Refuse("no finite answer at " + Number(w / UnComplex_Log::DEUX_PI) + " Hz");
    return v;
}

std::vector<std::complex<long double>> Engine::System(cld s, bool derivative) const {
    const std::size_t width = static_cast<std::size_t>(n_) + 1;
    std::vector<cld> m = derivative ? std::vector<cld>(base_.size()) : base_;
    auto stamp = [&](cld y, int p, int q) {
        auto one = [&](int row, int other) {
            if (row < 0) return;
            m[row * width + row] += y;
            if (other >= 0) m[row * width + other] -= y;
            if (other == -2) m[row * width + n_] += y;
        };
        one(p, q);
        one(q, p);
    };
    for (const Stamp& c : capacitors_) stamp(derivative ? cld(c.value) : s * c.value, c.p, c.q);
    for (const Stamp& l : inductors_) stamp(derivative ? -1.0L / (s * s * l.value) : 1.0L / (s * l.value), l.p, l.q);
    return m;
}

Circuit FromValues(const Network::Values& v) {
    Circuit c;
    // The legs come from the pots' laws: at an end, the rounding of 0 is 0.
    const long double treble = v.Ra1 + v.Ra2;
    const long double ra1 = Snapped(v.Ra1, treble), ra2 = Snapped(v.Ra2, treble);
    // R5 and R6 have no other leg to measure by; a law's rounding below 0
    // is some 1e-19 of a total far below a gigohm.
    const long double r5 = v.R5 < 0 && v.R5 > -1e-9L ? 0 : v.R5;
    const long double r6 = v.R6 < 0 && v.R6 > -1e-9L ? 0 : v.R6;
    const int in = c.Node("in"), slope = c.Node("slope"), top = c.Node("top"), out = c.Node("out"),
              bass = c.Node("bass"), mid = c.Node("mid");
    c.parts = {{"R1", Kind::Resistor, in, slope, v.R1},    {"C2", Kind::Capacitor, in, top, v.C2},
               {"Ra1", Kind::Resistor, top, out, ra1},     {"Ra2", Kind::Resistor, out, bass, ra2},
               {"C3", Kind::Capacitor, slope, bass, v.C3}, {"C4", Kind::Capacitor, slope, mid, v.C4},
               {"R5", Kind::Resistor, mid, 0, r5},         {"R6", Kind::Resistor, bass, 0, r6}};
    c.input = in;
    c.output = out;
    c.sourceR = v.Rs;
    c.loadR = v.RL;
    c.loadC = v.CL;
    return c;
}

Circuit FromUser(const UserCircuit::Circuit& u) {
    Circuit c;
    const int in = c.Node("in"), slope = c.Node("slope"), top = c.Node("top"), out = c.Node("out"),
              bass = c.Node("bass"), mid = c.Node("mid"), foot = c.Node("foot");
    c.parts = {{"R6", Kind::Resistor, in, slope, u.R6},
               {"C2", Kind::Capacitor, in, top, u.C2},
               {"C3", Kind::Capacitor, slope, bass, u.C3},
               {"C4", Kind::Capacitor, slope, mid, u.C4},
               {"R26", Kind::Resistor, foot, 0, u.R26}};
    if (u.switchClosed) c.parts.push_back({"R21", Kind::Resistor, in, slope, u.R21});
    // The bass and middle pots are variable resistors: the wiper on end a,
    // the law's share of the total between them and end b.
    c.pots = {{"AIGUS", top, bass, out, u.treblePot, u.trebleTaper, u.treblePc},
              {"GRAVES", foot, bass, foot, u.bassPot, u.bassTaper, u.bassPc},
              {"MEDIUMS", 0, mid, 0, u.midPot, u.midTaper, u.midPc}};
    c.input = in;
    c.output = out;
    c.sourceR = u.sourceR;
    c.loadR = u.loadR.value_or(Network::NoLoad);
    c.loadC = u.loadC;
    return c;
}

} // namespace Nodal
