#pragma once
// Where tonestack-cli finds tonestack-draw, which draws its plots and prints
// with the windows' own code.
#include <string>

namespace Cli {

inline constexpr const char* DrawingProgramName = "tonestack-draw";

// The drawing program beside tonestack-cli (the build tree), or where the
// install puts it relative to bin/ (any prefix, a package unpacked anywhere);
// empty when neither is an executable file.
std::string DrawingProgram();

// Replaces this process by the drawing program with the same arguments;
// returns only on failure, having said why on stderr, with the status to exit with.
int RunDrawingProgram(char** argv, const std::string& command);

} // namespace Cli
