#pragma once
// Puts a circuit of the reference solve into the network's variables, so that
// both analyses work on the same parts.
#include "DirectSolve.h"
#include "Network.h"
#include "SetNetwork.h"

inline Network::Values ValuesOf(const DirectSolve::Circuit& c) {
    return {c.R1, c.R5, c.R6, c.C2, c.C3, c.C4, c.Ra1, c.Ra2};
}

inline void LoadNetwork(const DirectSolve::Circuit& c) { Network::Load(ValuesOf(c)); }

