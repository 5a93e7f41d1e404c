/*
 * Finds the drawing executable from this process's own path and hands the command over to it.
 * DrawingProgram tries the file beside the executable, then, when built with
 * TONESTACK_DRAW_FROM_BINDIR, that path relative to the executable's folder. RunDrawingProgram
 * marks the environment with its pid, flushes output and replaces the process with execv. Each
 * failure prints one line on stderr and returns 2.
 */
#include "DrawingProgram.h"

#include "Echo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace Cli {

std::string DrawingProgram() {
    namespace fs = std::filesystem;
    std::error_code error;
    // The program's own file, not argv[0]: neither PATH nor the caller's
    // folder decides which program runs.
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    // Without a readable /proc/self/exe no candidate can be built, so this reports not found.
    if (error) return {};
    const fs::path dir = self.parent_path();
    std::vector<fs::path> candidates = {dir / DrawingProgramName};
#ifdef TONESTACK_DRAW_FROM_BINDIR
    candidates.push_back((dir / TONESTACK_DRAW_FROM_BINDIR).lexically_normal());
#endif
    for (const fs::path& c : candidates)
        if (fs::is_regular_file(c, error) && ::access(c.c_str(), X_OK) == 0) return c.string();
    return {};
}

int RunDrawingProgram(char** argv, const std::string& command) {
    const std::string program = DrawingProgram();
    if (program.empty()) {
        std::cerr << "tonestack-cli " << command << ": the drawing program " << DrawingProgramName
                  << " was not found: the installation is incomplete\n";
        return 2;
    }
    const std::string self = std::to_string(::getpid());
    const char* mark = std::getenv(HandOverMark);
    // The pid survives execv, so finding it here means an exec from this same process started this
    // tool again.
    if (mark && mark == self) {
        std::cerr << "tonestack-cli " << command << ": the drawing program " << Echo(program, 160)
                  << " is this tool itself, not its drawing build: the installation is broken\n";
        return 2;
    }
    if (::setenv(HandOverMark, self.c_str(), 1) != 0) {
        std::cerr << "tonestack-cli " << command << ": cannot start " << Echo(program, 160) << ": "
                  << std::strerror(errno) << '\n';
        return 2;
    }
    // Both streams are flushed, because buffered output still unwritten is lost when execv
    // replaces the process image.
    std::cout.flush();
    std::fflush(stdout);
    ::execv(program.c_str(), argv);
    // execv returns only on failure, with errno set.
    std::cerr << "tonestack-cli " << command << ": cannot start " << program << ": " << std::strerror(errno) << '\n';
    return 2;
}

} // namespace Cli
