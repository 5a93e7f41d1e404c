#pragma once
// Where tonestack-cli finds tonestack-draw, which draws its plots and prints
// with the windows' own code.
#include <string>

namespace Cli {

inline constexpr const char* DrawingProgramName = "tonestack-draw";

// What tonestack-cli puts in the environment when it hands a command over:
// its process id, which the drawing program keeps through the exec. A tool
// without the drawing code that finds its own id there was started by itself
// (tonestack-cli copied or linked in the drawing program's place) and must
// not start itself again; the drawing program removes it at once, so that no
// program it starts inherits it.
inline constexpr const char* HandOverMark = "TONESTACK_CLI_HANDED_OVER";

// The drawing program beside tonestack-cli (the build tree), or where the
// install puts it relative to bin/ (any prefix, a package unpacked anywhere);
// empty when neither is an executable file.
std::string DrawingProgram();

// Replaces this process by the drawing program with the same arguments;
// returns only on failure (this tool found in the drawing program's place
// among them), having said why on stderr, with the status to exit with.
int RunDrawingProgram(char** argv, const std::string& command);

} // namespace Cli
