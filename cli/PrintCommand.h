#pragma once
#include "Options.h"

namespace Cli {

// Prints the magnitude window, or the combined window after a merge, into a
// PDF file through the program's own print function. The file appears whole
// or not at all. Returns the exit status.
int RunPrint(const PrintOptions& o, int argc, char** argv);

// Draws and prints the picture of RunPrint once the application exists.
int DrawPrint(const PrintOptions& o);

} // namespace Cli
