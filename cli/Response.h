#pragma once
#include "Options.h"

#include <ostream>

namespace Cli {

// Prints the response for options from ParseResponse, which has checked that
// the circuit is computable over them; the network and the sweep state are
// left as the evaluation put them.
void PrintResponse(const ResponseOptions& o, std::ostream& out);

} // namespace Cli
