#pragma once
// A circuit as the user gives it, in the schematic's boxes or on the command
// line: the parts as drawn and named there, the switch and the three knob
// settings. One mapping turns it into the network's component values, for the
// schematic, the command-line tool and the families alike.
#include "Network.h"

namespace UserCircuit {

enum class Pot { mid, bass, treble };

struct Circuit {
    long double R6 = 100000, R21 = 100000;
    bool switchClosed = false;
    long double C2 = 250e-12L, C3 = 100e-9L, C4 = 47e-9L;
    long double treblePot = 250000, bassPot = 250000, midPot = 100000, R26 = 15000;
    int treblePc = 100, bassPc = 100, midPc = 100; // settings in hundredths of the travel
    bool operator==(const Circuit&) const = default;
};

// The network's parts that come from the boxes of one control of the schematic.
enum Part : unsigned {
    Series = 1,     // R6 and R21 through the switch: the network's R1
    Capacitors = 2, // C2, C3, C4
    Treble = 4,     // Ra1, Ra2
    Bass = 8,       // R6 (the bass leg with R26)
    Mid = 16,       // R5
    All = 31,
};

// The network's values with the parts in `parts` mapped from c and the others
// taken from `base`.
Network::Values ToNetwork(const Circuit& c, unsigned parts = All, const Network::Values& base = {});

// The setting of p in c, in hundredths of the travel.
int& Setting(Circuit& c, Pot p);
// The part of the network that pot p moves.
Part PartOf(Pot p);

} // namespace UserCircuit
