#pragma once
// The circuit and the sweep that every command takes, as the options give them.
#include "UserCircuit.h"

namespace Cli {

// The circuit as the schematic's boxes give it.
using Circuit = UserCircuit::Circuit;

struct Range {
    long double from = 10, to = 40000;
    int columns = 800;
};

} // namespace Cli
