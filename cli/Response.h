#pragma once
#include "Options.h"

#include <ostream>

namespace Cli {

// Prints the response for these options; the network and the sweep state are
// left as the evaluation put them.
void PrintResponse(const ResponseOptions& o, std::ostream& out);

} // namespace Cli
