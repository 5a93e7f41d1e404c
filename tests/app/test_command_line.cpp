// The program's own arguments: --help and --version are answered on stdout
// without opening a window; any other argument starts the windows as always.
#include "SystemTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

struct Outcome {
    int status = -1; // exit status, or -1 if it did not exit normally
    std::string out, err;
};

std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A platform plugin that does not exist: a program that starts Qt's windows
// with it stops at once with an error, so an answer printed with status 0 is
// one given without them.
Outcome RunProgram(const std::vector<std::string>& args) {
    SystemTools::TempDir dir("tonestack-args");
    const std::string out = (dir.path() / "out").string(), err = (dir.path() / "err").string();
    std::vector<std::string> all = {TONESTACK_GUI_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"QT_QPA_PLATFORM=no-such-platform"};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0) env.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    Outcome r;
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << TONESTACK_GUI_PROGRAM << ": " << rc;
        return r;
    }
    int ws = 0;
    while (waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
    }
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
}

TEST(ProgramArguments, HelpAndVersionAreAnsweredWithoutWindows) {
    struct Case {
        std::vector<std::string> args;
        std::string start; // of stdout
    };
    const Case cases[] = {
        {{"--help"}, "Usage : tonestack "},
        {{"-h"}, "Usage : tonestack "},
        {{"--help", "Titre"}, "Usage : tonestack "},
        {{"--version"}, std::string("tonestack ") + TONESTACK_VERSION + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const Outcome r = RunProgram(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.rfind(c.start, 0), 0u) << r.out;
        EXPECT_EQ(r.out.back(), '\n');
    }
    // The help names its options, in French.
    const std::string help = RunProgram({"--help"}).out;
    for (const char* part : {"--help", "-h", "--version", "Titre.ini", "affiche"})
        EXPECT_NE(help.find(part), std::string::npos) << part << " missing from\n" << help;
    // The version is the build's, alone on its line.
    EXPECT_EQ(RunProgram({"--version"}).out, std::string("tonestack ") + TONESTACK_VERSION + "\n");
}

// Anything else is the description's argument, as before: the program goes
// on to its windows, which this platform cannot give it.
TEST(ProgramArguments, OtherArgumentsStillStartTheWindows) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"x"}, {"--helpx"}, {"-v"}, {"help"}, {"Titre.ini", "--help"}}) {
        const std::string what = args.empty() ? "(none)" : args.front();
        const Outcome r = RunProgram(args);
        EXPECT_NE(r.status, 0) << what;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_NE(r.err.find("no-such-platform"), std::string::npos) << what << ": " << r.err;
    }
}

// --lang names the windows' language: one they do not speak stops the program
// before them, with one line; a known one goes on to them, and the arguments
// after it read as they always have.
TEST(ProgramArguments, AnUnknownLanguageIsRefusedBeforeTheWindows) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--lang", "xx"}, {"--lang"}, {"--lang=de"}, {"Titre", "--lang", "english"}}) {
        const std::string what = args.back();
        const Outcome r = RunProgram(args);
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_NE(r.err.find("--lang"), std::string::npos) << what << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
        EXPECT_EQ(r.err.find("no-such-platform"), std::string::npos) << what << ": " << r.err;
    }
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--lang", "en"}, {"--lang=fr"}, {"--lang", "en", "Titre"}}) {
        const Outcome r = RunProgram(args);
        EXPECT_NE(r.status, 0) << args.back();
        EXPECT_NE(r.err.find("no-such-platform"), std::string::npos) << args.back() << ": " << r.err;
    }
    const Outcome help = RunProgram({"--lang", "en", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage : tonestack ", 0), 0u) << help.out;
}

} // namespace
