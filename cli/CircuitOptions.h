#pragma once
// The circuit and the sweep that every command takes, as the options give them.
#include "UserCircuit.h"

#include <string>

namespace Cli {

// The circuit as the schematic's boxes give it.
using Circuit = UserCircuit::Circuit;

struct Range {
    long double from = 10, to = 40000;
    int columns = 800;
    // The bounds as the user wrote them, on the command line or in a circuit
    // file: a message quotes what was typed, not the number read from it.
    std::string fromText = "10", toText = "40000";
};

} // namespace Cli
