#pragma once
// A circuit as the user gives it, in the schematic's boxes or on the command
// line: the parts as drawn and named there, the switch, the three knob
// settings and the law of each pot, and the stage that drives the network and
// the one it drives. One mapping turns it into the network's component values,
// for the schematic, the command-line tool and the families alike.
#include "Controls.h"
#include "Network.h"

#include <optional>

namespace UserCircuit {

enum class Pot { mid, bass, treble };

using Controls::Taper;

struct Circuit {
    long double R6 = 100000, R21 = 100000;
    bool switchClosed = false;
    long double C2 = 250e-12L, C3 = 100e-9L, C4 = 47e-9L;
    long double treblePot = 250000, bassPot = 250000, midPot = 100000, R26 = 15000;
    int treblePc = 100, bassPc = 100, midPc = 100; // settings in hundredths of the travel
    // The law of each pot's track.
    Taper trebleTaper = Taper::lin, bassTaper = Taper::log10, midTaper = Taper::log10;
    // The driving stage's output resistance (0: an ideal source), and the
    // load on the output: a resistor (none: no resistor, an open output) in
    // parallel with a capacitance (0: none).
    long double sourceR = 0;
    std::optional<long double> loadR;
    long double loadC = 0;
    bool operator==(const Circuit&) const = default;
};

// The network's parts that come from the boxes of one control of the schematic.
enum Part : unsigned {
    Series = 1,     // R6 and R21 through the switch: the network's R1
    Capacitors = 2, // C2, C3, C4
    Treble = 4,     // Ra1, Ra2
    Bass = 8,       // R6 (the bass leg with R26)
    Mid = 16,       // R5
    SourceLoad = 32, // Rs, RL, CL
    All = 63,
};

// The network's values with the parts in `parts` mapped from c and the others
// taken from `base`.
Network::Values ToNetwork(const Circuit& c, unsigned parts = All, const Network::Values& base = {});

// The pots' resistances as c's settings and laws give them: the treble pot's
// two legs, the bass pot alone (without R26) and the middle pot.
struct PotLegs {
    long double ra1 = 0, ra2 = 0, bass = 0, mid = 0;
};
PotLegs Legs(const Circuit& c);

// The setting of p in c, in hundredths of the travel.
int& Setting(Circuit& c, Pot p);
// The law of p's track in c.
Taper& TaperOf(Circuit& c, Pot p);
Taper TaperOf(const Circuit& c, Pot p);
// The part of the network that pot p moves.
Part PartOf(Pot p);

} // namespace UserCircuit
