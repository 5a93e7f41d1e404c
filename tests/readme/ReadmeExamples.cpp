/*
 * Parses README text into runnable shell examples and lists the output files a block names. Read
 * walks the lines once, holding at most one pending marker comment until the next fence consumes
 * it; blank lines may separate them, any other line turns the marker into a reported problem.
 * Fenced blocks of other languages are read and dropped. WrittenFiles first strips comments and
 * joins continued lines, then matches redirections, --pdf and --out on each joined command.
 */
#include "ReadmeExamples.h"

#include <regex>
#include <sstream>

namespace ReadmeExamples {

namespace {

// Strips spaces, tabs and carriage returns at both ends; a line of only those gives an empty
// string.
std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

Reading Read(const std::string& readme) {
    // The whole trimmed line must be the comment; the reason is captured lazily, so spaces before
    // "-->" are left out, and it is empty when no comma follows the kind.
    static const std::regex marker(R"(^<!--\s*example:\s*(setup|skip)\s*(?:,\s*(.*?))?\s*-->$)");
    static const std::regex opening(R"(^```\s*(\w*)\s*$)");
    Reading r;
    std::istringstream in(readme);
    std::string line;
    int number = 0;
    // The marker waiting for its block, and where it was.
    std::string pendingKind, pendingReason;
    int pendingLine = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string t = Trimmed(line);
        std::smatch m;
        if (std::regex_match(t, m, marker)) {
            // A second marker before any block reports the first and takes its place.
            if (!pendingKind.empty())
                r.problems.push_back("line " + std::to_string(pendingLine) + ": a marker with no block after it");
            pendingKind = m[1];
            pendingReason = m[2];
            pendingLine = number;
            continue;
        }
        if (!std::regex_match(t, m, opening)) {
            // Only blank lines may stand between a marker and its block.
            if (!t.empty() && !pendingKind.empty()) {
                r.problems.push_back("line " + std::to_string(pendingLine) + ": a marker with no block after it");
                pendingKind.clear();
            }
            continue;
        }
        // An unlabelled fence gives an empty language. Body lines are kept untrimmed; only a line
        // that trims to exactly ``` closes the block.
        const std::string language = m[1];
        Example e;
        e.line = number;
        bool closed = false;
        while (std::getline(in, line)) {
            ++number;
            if (Trimmed(line) == "```") {
                closed = true;
                break;
            }
            e.text += line + "\n";
        }
        if (!closed) {
            r.problems.push_back("line " + std::to_string(e.line) + ": a block that is never closed");
            // Reading stops here: every later line would lie inside the open block.
            break;
        }
        // Blocks in other languages are not examples, but a marker placed over one is still
        // reported below.
        const bool commands = language.empty() || language == "sh" || language == "bash" || language == "shell";
        if (pendingKind == "setup") e.kind = Example::Kind::Setup;
        if (pendingKind == "skip") {
            e.kind = Example::Kind::Skip;
            e.reason = pendingReason;
            // The skip is kept even without a reason, so it is not run, and a problem is reported
            // as well.
            if (e.reason.empty())
                r.problems.push_back("line " + std::to_string(pendingLine) + ": a skip without a reason");
        }
        if (!pendingKind.empty() && !commands)
            r.problems.push_back("line " + std::to_string(pendingLine) + ": a marker over a block of " + language);
        pendingKind.clear();
        if (commands) r.examples.push_back(e);
    }
    if (!pendingKind.empty())
        r.problems.push_back("line " + std::to_string(pendingLine) + ": a marker with no block after it");
    return r;
}

std::vector<std::string> WrittenFiles(const std::string& block) {
    std::vector<std::string> files;
    // Comments aside, and lines continued by a backslash joined.
    std::string commands;
    std::istringstream in(block);
    for (std::string line; std::getline(in, line);) {
        // Only " #" starts a comment, so a '#' glued to a word stays; the space before it is
        // erased too.
        if (const auto hash = line.find(" #"); hash != std::string::npos) line.erase(hash);
        // A trailing backslash is dropped and the next line appended directly, so "--bass 4 \"
        // followed by "--title-block x" stays one command.
        if (!line.empty() && line.back() == '\\') {
            line.pop_back();
            commands += line;
        } else {
            commands += line + "\n";
        }
    }
    // A '>' right after a digit, '>' or '&' is not a target, so "2>&1" adds nothing; the target
    // stops at whitespace, &, |, ; or '>'.
    static const std::regex redirection(R"((?:^|[^0-9>&])>\s*([^\s&|;>]+))");
    static const std::regex pdf(R"(--pdf[ =](\S+))");
    static const std::regex out(R"(--out[ =](\S+))");
    static const std::regex svgFormat(R"(--format[ =]svg)");
    std::istringstream lines(commands);
    for (std::string c; std::getline(lines, c);) {
        for (std::sregex_iterator i(c.begin(), c.end(), redirection), end; i != end; ++i) files.push_back((*i)[1]);
        for (std::sregex_iterator i(c.begin(), c.end(), pdf), end; i != end; ++i) files.push_back((*i)[1]);
        // --format svg changes the extension only for --out in the same joined command.
        const bool svg = std::regex_search(c, svgFormat);
        for (std::sregex_iterator i(c.begin(), c.end(), out), end; i != end; ++i)
            for (const char* plot : {"magnitude", "phase"})
                files.push_back((*i)[1].str() + "/" + plot + (svg ? ".svg" : ".png"));
    }
    return files;
}

} // namespace ReadmeExamples
