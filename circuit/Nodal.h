#pragma once
// The transmittance of any passive network of resistors, capacitors,
// inductors and potentiometers, by nodal analysis at each frequency.
//
// The source drives the input node through its output resistance and the
// load (a resistor in parallel with a capacitance) hangs on the output node,
// as Network::Values has them. Capacitors and inductors take their physical
// impedances 1/(jwC) and jwL, so the phase is the physical one, not
// CalcXmit's conjugate.
//
// A part of exactly 0 ohm (a pot's leg at an end, a resistor of 0, an
// inductor of 0 H) joins its two nodes: they are merged into one before the
// system is built, which is exact, where a small resistance would bend the
// answer and an extra branch current would enlarge the system. An ideal
// source fixes the input node at 1 V, which leaves the system; a source with
// a resistance is its Norton equivalent, a current of 1/Rs into the input
// beside a conductance of 1/Rs to ground.
#include "Controls.h"
#include "Network.h"
#include "UserCircuit.h"

#include <complex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Nodal {

// What the engine cannot compute; the message names the node or the part.
// node is the index of the node at fault, or -1; part the name of the part
// at fault, or empty.
struct Unsolvable : std::domain_error {
    explicit Unsolvable(const std::string& what, int atNode = -1, std::string atPart = {})
        : std::domain_error(what), node(atNode), part(std::move(atPart)) {}
    int node;
    std::string part;
};

enum class Kind { Resistor, Capacitor, Inductor };

// A two-terminal part between nodes a and b (indices into Circuit::nodes),
// its value in ohms, farads or henries.
struct Part {
    std::string name;
    Kind kind = Kind::Resistor;
    int a = 0, b = 0;
    long double value = 0;
};

// A potentiometer: its two ends and its wiper, its total resistance, the law
// of its track and its setting in hundredths of the travel (0..100, the
// program's pc). The leg from the wiper to end b is Law(law, setting) of the
// total, the leg from end a to the wiper the rest: at 100 the wiper sits on
// a, at 0 on b, whatever the law.
struct Pot {
    std::string name;
    int a = 0, b = 0, wiper = 0;
    long double total = 0;
    Controls::Taper law = Controls::Taper::lin;
    int setting = 0;
};

// The leg from the wiper to end b, and the one from end a to the wiper.
struct PotLegs {
    long double wiperToB = 0, aToWiper = 0;
};
PotLegs Legs(const Pot& p);

// A network: node 0 is ground; the other nodes are named for the messages.
struct Circuit {
    std::vector<std::string> nodes{"0"};
    std::vector<Part> parts;
    std::vector<Pot> pots;
    int input = 0, output = 0;
    // The driving stage and the load, as in Network::Values: Rs 0 is an ideal
    // source, RL NoLoad no resistor, CL 0 no capacitance.
    long double sourceR = 0, loadR = Network::NoLoad, loadC = 0;

    // The index of the node called name, added when new.
    int Node(const std::string& name);
};

// The network solved at any frequency. The nodes, the merges and the
// matrix are worked out once, here; Transmittance then allocates nothing.
class Engine {
public:
    // Throws Unsolvable for a network with no answer at any frequency: a value
    // that is negative or not finite, the input joined to ground by parts of
    // 0 ohm (the source shorted), a node joined to the rest by a single
    // terminal, a part of the network connected neither to the input nor to
    // ground, an input or output that is no node of it.
    explicit Engine(const Circuit& c);

    // Vout / Vsource at w (rad/s, above 0). Throws Unsolvable when the system
    // is singular there (a tank with nothing else at its node, at resonance).
    std::complex<long double> Transmittance(long double w);

    // The number of unknowns of the system: the nodes left once merged, less
    // ground and an ideally driven input.
    int Unknowns() const { return n_; }

    // The output's unknown: its index, or -1 when it is ground and -2 when it
    // is the ideally driven input. The unknowns keep the output last.
    int OutputUnknown() const { return out_; }

    // The augmented system [Y(s) | b(s)], n x (n + 1) row by row, at any
    // complex frequency s: the capacitors as sC, the inductors as 1/(sL).
    // With derivative, its derivative in s instead. Nothing is refused here:
    // the transfer function's interpolation needs the determinant wherever it
    // falls, and the derivative of the solve builds on a system already solved.
    std::vector<std::complex<long double>> System(std::complex<long double> s, bool derivative = false) const;

    // The number of reactive parts the system holds (the load's capacitance
    // among them): the bound on the transfer function's degree.
    int Capacitors() const { return static_cast<int>(capacitors_.size()); }
    int Inductors() const { return static_cast<int>(inductors_.size()); }

private:
    // An admittance between two unknowns; an index of -1 is ground, -2 the
    // input held at 1 V by an ideal source.
    struct Stamp {
        int p, q;
        long double value; // conductance, capacitance or inductance
    };
    void Add(std::complex<long double> y, int p, int q);

    int n_ = 0;
    int out_ = -1; // the output's unknown, or -1 (grounded) or -2 (the driven input)
    std::vector<Stamp> capacitors_, inductors_;
    std::vector<std::complex<long double>> base_; // the conductances, n_ x (n_ + 1) with the right-hand side
    std::vector<std::complex<long double>> m_;    // the working copy
    std::vector<long double> baseScale_, scale_;   // the sizes of the admittances stamped into each row
};

// The default network as a nodal circuit, from its component values: the
// legs as resistors, Network::Values' source and load. Its nodes are in,
// slope, top, out, bass, mid, 0.
Circuit FromValues(const Network::Values& v);

// The same network from the user's circuit, the three pots as pots with
// their laws and settings, R21 beside R6 when the switch is closed, R26 under
// the bass pot.
Circuit FromUser(const UserCircuit::Circuit& c);

} // namespace Nodal
