/*
 * Maps a user circuit onto the network's component values, one group of parts per bit of a Part
 * mask, and, for each Pot, picks its setting, its law and the network part it moves.
 */
#include "UserCircuit.h"

namespace UserCircuit {

// Starts from base and overwrites only the groups whose bit is set in parts, so a call with a
// single bit rebuilds just what one control moves.
Network::Values ToNetwork(const Circuit& c, unsigned parts, const Network::Values& base) {
    Network::Values v = base;
    // With the switch closed, R1 is Controls::Parallel of R6 and R21; with it open, R6 alone.
    if (parts & Series) v.R1 = c.switchClosed ? Controls::Parallel(c.R6, c.R21) : c.R6;
    if (parts & Capacitors) {
        v.C2 = c.C2;
        v.C3 = c.C3;
        v.C4 = c.C4;
    }
    // The treble setting goes in reversed, as Controls::Max minus treblePc.
    if (parts & Treble) Controls::TrebleLegs(c.trebleTaper, Controls::Max - c.treblePc, c.treblePot, v.Ra1, v.Ra2);
    if (parts & Bass) v.R6 = Controls::BassLeg(c.bassTaper, c.bassPc, c.bassPot, c.R26);
    if (parts & Mid) v.R5 = Controls::MidLeg(c.midTaper, c.midPc, c.midPot);
    if (parts & SourceLoad) {
        v.Rs = c.sourceR;
        // No load resistor becomes Network::NoLoad.
        v.RL = c.loadR.value_or(Network::NoLoad);
        v.CL = c.loadC;
    }
    return v;
}

PotLegs Legs(const Circuit& c) {
    PotLegs l;
    Controls::TrebleLegs(c.trebleTaper, Controls::Max - c.treblePc, c.treblePot, l.ra1, l.ra2);
    l.bass = Controls::BassPot(c.bassTaper, c.bassPc, c.bassPot);
    l.mid = Controls::MidLeg(c.midTaper, c.midPc, c.midPot);
    return l;
}

// Pot::mid, and any value outside the listed cases, falls through to the mid member.
int& Setting(Circuit& c, Pot p) {
    switch (p) {
    case Pot::bass: return c.bassPc;
    case Pot::treble: return c.treblePc;
    case Pot::mid: break;
    }
    return c.midPc;
}

Taper& TaperOf(Circuit& c, Pot p) {
    switch (p) {
    case Pot::bass: return c.bassTaper;
    case Pot::treble: return c.trebleTaper;
    case Pot::mid: break;
    }
    return c.midTaper;
}

Taper TaperOf(const Circuit& c, Pot p) {
    switch (p) {
    case Pot::bass: return c.bassTaper;
    case Pot::treble: return c.trebleTaper;
    case Pot::mid: break;
    }
    return c.midTaper;
}

Part PartOf(Pot p) {
    switch (p) {
    case Pot::bass: return Bass;
    case Pot::treble: return Treble;
    case Pot::mid: break;
    }
    return Mid;
}

} // namespace UserCircuit
