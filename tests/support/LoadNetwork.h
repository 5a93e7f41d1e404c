#pragma once
// Puts a circuit of the reference solve into the network's variables, so that
// both analyses work on the same parts.
#include "DirectSolve.h"
#include "Network.h"

inline void LoadNetwork(const DirectSolve::Circuit& c) {
    Network::R1 = c.R1;
    Network::R5 = c.R5;
    Network::R6 = c.R6;
    Network::C2 = c.C2;
    Network::C3 = c.C3;
    Network::C4 = c.C4;
    Network::Ra1 = c.Ra1;
    Network::Ra2 = c.Ra2;
}
