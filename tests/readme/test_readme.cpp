// Every command example of the README runs as written, on what this build
// made: from a copy of the project's folder (each entry linked, build/ being
// this build), after the setup examples, in bash with -e and pipefail, with
// the offscreen platform; each must end with status 0 and leave the files it
// says it writes.
#include "ReadmeExamples.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ReadmeExamples::Example;

// Whole file as text; a file that cannot be opened gives an empty string.
std::string Read(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ---------------------------------------------------------------------------
// Reading the examples

TEST(ReadmeExamples, FindsTheBlocksAndTheirMarkers) {
    const std::string readme = "# Title\n"
                               "```\n"
                               "echo one\n"
                               "```\n"
                               "text\n"
                               "<!-- example: setup -->\n"
                               "```sh\n"
                               "export X=1\n"
                               "```\n"
                               "```ini\n"
                               "[Description]\n"
                               "```\n"
                               "<!-- example: skip, takes an hour -->\n"
                               "\n"
                               "```bash\n"
                               "make everything\n"
                               "again\n"
                               "```\n";
    const ReadmeExamples::Reading r = ReadmeExamples::Read(readme);
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    ASSERT_EQ(r.examples.size(), 3u);
    const struct {
        int line;
        const char* text;
        Example::Kind kind;
        const char* reason;
    } expected[] = {{2, "echo one\n", Example::Kind::Run, ""},
                    {7, "export X=1\n", Example::Kind::Setup, ""},
                    {15, "make everything\nagain\n", Example::Kind::Skip, "takes an hour"}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(r.examples[i].line, expected[i].line);
        EXPECT_EQ(r.examples[i].text, expected[i].text);
        EXPECT_EQ(r.examples[i].kind, expected[i].kind);
        EXPECT_EQ(r.examples[i].reason, expected[i].reason);
    }
}

// Each README here holds exactly one defect and must give exactly one problem naming it.
TEST(ReadmeExamples, SaysWhatItCannotRead) {
    const struct {
        const char* what;
        const char* readme;
        const char* problem;
    } cases[] = {
        {"a skip without a reason", "<!-- example: skip -->\n```\nx\n```\n", "without a reason"},
        {"a marker over prose", "<!-- example: setup -->\nsome text\n```\nx\n```\n", "no block after it"},
        {"a marker at the end", "```\nx\n```\n<!-- example: skip, later -->\n", "no block after it"},
        {"a marker over a block of another language", "<!-- example: skip, data -->\n```ini\nx\n```\n", "ini"},
        {"a block never closed", "```\nx\n", "never closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadmeExamples::Reading r = ReadmeExamples::Read(c.readme);
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_NE(r.problems[0].find(c.problem), std::string::npos) << r.problems[0];
    }
}

// Cover redirections, "2>&1" and a '>' after a comment, both --pdf spellings, a continued line,
// svg output, and a command that writes nothing.
TEST(ReadmeExamples, FilesABlockWrites) {
    const struct {
        const char* block;
        std::vector<std::string> files;
    } cases[] = {
        {"tool family --pot bass > bass.csv\n", {"bass.csv"}},
        {"tool netlist > t.cir && ngspice -b t.cir\n", {"t.cir"}},
        {"tool response 2>&1 | head # > not.this\n", {}},
        {"tool print --pdf magnitude.pdf --theme blanc\ntool print --pdf=both.pdf\n", {"magnitude.pdf", "both.pdf"}},
        {"tool plot --out out --bass 4 \\\n    --title-block x\n", {"out/magnitude.png", "out/phase.png"}},
        {"tool plot --format svg --out d\n", {"d/magnitude.svg", "d/phase.svg"}},
        {"tool response --from 10 --to 20\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        EXPECT_EQ(ReadmeExamples::WrittenFiles(c.block), c.files);
    }
}

// ---------------------------------------------------------------------------
// Running them

// A folder that looks like the project's to the examples: every entry of the
// source folder linked, build/ being this build, and room for what they write.
class ProjectCopy {
public:
    // mkdtemp makes a fresh, unique base; names starting with "build", plus "out" and ".git", are
    // not linked, so this build's folder can take the build/ name and nothing left from earlier
    // runs shows through.
    ProjectCopy() {
        std::string pattern = (fs::temp_directory_path() / "tonestack-readme-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        base_ = pattern;
        fs::create_directory(root());
        for (const fs::directory_entry& e : fs::directory_iterator(TONESTACK_SOURCE_DIR)) {
            const std::string name = e.path().filename().string();
            // "build" matches any name starting with it, build-debug for instance.
            if (name.rfind("build", 0) == 0 || name == "out" || name == ".git") continue;
            fs::create_symlink(e.path(), root() / name);
        }
        fs::create_directory_symlink(TONESTACK_BUILD_DIR, root() / "build");
    }
    // remove_all deletes the links themselves, not the folders they point to; errors are ignored
    // so cleanup never throws.
    ~ProjectCopy() {
        std::error_code ec;
        fs::remove_all(base_, ec);
    }
    fs::path root() const { return base_ / "tonestack"; }
    // Scripts and their output files go in the base, outside root, so the examples never see them.
    fs::path scratch() const { return base_; }

private:
    fs::path base_;
};

struct BlockRun {
    int status = -1;
    std::string out, err;
};

// Writes the script to the scratch folder and runs it from the copy's root with stdin at
// /dev/null. The status is the exit code, or -1 when system fails or the shell did not exit
// normally. A timeout gives timeout's own non-zero status.
BlockRun RunBlock(const ProjectCopy& copy, const std::string& script, const std::string& name) {
    const fs::path file = copy.scratch() / (name + ".sh");
    const fs::path out = copy.scratch() / (name + ".out");
    const fs::path err = copy.scratch() / (name + ".err");
    // The temporary stream is flushed and closed at the end of this statement, before the shell
    // reads the file.
    std::ofstream(file) << script;
    // A hung example fails rather than holds the suite.
    const std::string cmd = "cd '" + copy.root().string() + "' && timeout 120 bash -e -o pipefail '" +
                            file.string() + "' > '" + out.string() + "' 2> '" + err.string() + "' < /dev/null";
    const int rc = std::system(cmd.c_str());
    BlockRun r;
    // WIFEXITED and WEXITSTATUS decode the wait status that system returns on POSIX.
    r.status = rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = Read(out);
    r.err = Read(err);
    return r;
}

TEST(Readme, EveryCommandExampleRunsAsWritten) {
    // Each reading problem fails the test but does not stop the runs that follow.
    const ReadmeExamples::Reading r = ReadmeExamples::Read(Read(fs::path(TONESTACK_SOURCE_DIR) / "README.md"));
    for (const std::string& p : r.problems) ADD_FAILURE() << "README.md, " << p;
    ASSERT_FALSE(r.examples.empty()) << "no example found in README.md";
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A build tool counts only at the start or after whitespace, ;, &, | or (, so a path that
    // merely contains "cmake" is not taken for one.
    static const std::regex builds(R"((^|[\s;&|(])(\./run\.sh|\./test\.sh|cmake|ninja)\b)");
    ProjectCopy copy;
    std::string setup;
    int ran = 0;
    // Examples run in README order in the same copy, so a later one sees what earlier ones left.
    for (const Example& e : r.examples) {
        SCOPED_TRACE(testing::Message() << "README.md, the block at line " << e.line << ":\n" << e.text);
        if (e.kind == Example::Kind::Skip) {
            std::printf("[  NOTE    ] README.md line %d not run: %s\n", e.line, e.reason.c_str());
            continue;
        }
        // The setup commands and the builds are what this test runs after, on
        // this very build: run from here, they would configure it afresh.
        if (std::regex_search(e.text, builds)) {
            ADD_FAILURE() << "an example that builds, not marked as skipped: not run";
            continue;
        }
        const std::vector<std::string> files = ReadmeExamples::WrittenFiles(e.text);
        // A file already there would satisfy the checks below without this run. Because examples
        // share the copy, a file written by two examples fails here the second time.
        for (const std::string& f : files)
            EXPECT_FALSE(fs::exists(copy.root() / f)) << f << " is there before the example writes it";
        // Every setup block read so far is put before this one's text, so one script runs both
        // under -e.
        const BlockRun run = RunBlock(copy, setup + e.text, "line" + std::to_string(e.line));
        EXPECT_EQ(run.status, 0) << "stdout:\n" << run.out.substr(0, 2000) << "\nstderr:\n" << run.err.substr(0, 2000);
        for (const std::string& f : files) {
            std::error_code ec;
            // The file must exist as a regular file and hold at least one byte.
            EXPECT_TRUE(fs::is_regular_file(copy.root() / f)) << f << " not written";
            EXPECT_GT(fs::file_size(copy.root() / f, ec), 0u) << f << " is empty";
        }
        // A setup block runs once on its own and is then added, so it comes before every later
        // example.
        if (e.kind == Example::Kind::Setup) setup += e.text;
        ++ran;
    }
    EXPECT_GT(ran, 0);
}

} // namespace
