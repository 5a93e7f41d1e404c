#include "UserCircuit.h"

#include "Controls.h"

namespace UserCircuit {

Network::Values ToNetwork(const Circuit& c, unsigned parts, const Network::Values& base) {
    Network::Values v = base;
    if (parts & Series) v.R1 = c.switchClosed ? Controls::Parallel(c.R6, c.R21) : c.R6;
    if (parts & Capacitors) {
        v.C2 = c.C2;
        v.C3 = c.C3;
        v.C4 = c.C4;
    }
    if (parts & Treble) Controls::TrebleLegs(Controls::Max - c.treblePc, c.treblePot, v.Ra1, v.Ra2);
    if (parts & Bass) v.R6 = Controls::BassLeg(c.bassPc, c.bassPot, c.R26);
    if (parts & Mid) v.R5 = Controls::MidLeg(c.midPc, c.midPot);
    return v;
}

int& Setting(Circuit& c, Pot p) {
    switch (p) {
    case Pot::bass: return c.bassPc;
    case Pot::treble: return c.treblePc;
    case Pot::mid: break;
    }
    return c.midPc;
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
