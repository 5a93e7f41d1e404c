#pragma once
// One component of the network changed in place, as if the schematic had
// moved it, for tests that start from a given state.
#include "Network.h"

inline void SetNetwork(long double Network::Values::*part, long double v) {
    Network::Values n = Network::Now();
    n.*part = v;
    Network::Load(n);
}
