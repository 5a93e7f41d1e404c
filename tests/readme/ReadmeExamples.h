#pragma once
// The command examples of a README: its fenced shell blocks, each run as it
// stands unless the HTML comment just above it says otherwise:
//   <!-- example: setup -->            run before every later example (PATH and the like)
//   <!-- example: skip, REASON -->     not run, for the reason given
#include <string>
#include <vector>

namespace ReadmeExamples {

struct Example {
    enum class Kind { Run, Setup, Skip };
    int line = 0;      // of the opening fence, from 1
    std::string text;  // the block's lines, each ending in '\n'
    Kind kind = Kind::Run;
    std::string reason; // of a skip
};

struct Reading {
    std::vector<Example> examples;
    std::vector<std::string> problems; // a marker without its block, a skip without a reason, an open fence
};

// Blocks fenced by ``` with no language, or sh, bash, shell; others (text,
// ini, ...) hold no commands.
Reading Read(const std::string& readme);

// The files a block says it writes: the target of each '>' redirection,
// --pdf FILE, and for --out DIR the two plots, DIR/magnitude and DIR/phase
// (.png, or .svg with --format svg).
std::vector<std::string> WrittenFiles(const std::string& block);

} // namespace ReadmeExamples
