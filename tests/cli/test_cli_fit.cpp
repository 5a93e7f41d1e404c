// The fit command: the values a measured or computed curve was made with
// found again, its CSV, and its refusals.
#include "SpicePoints.h"
#include "CliRun.h"
#include "SystemTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

namespace {

using CliRun::Outcome;

// One directory for the whole test process, made on the first call and kept by the static; every
// saved target and every run below share it, so each test must use its own file names.
SystemTools::TempDir& Dir() {
    static SystemTools::TempDir dir("tonestack-cli-fit");
    return dir;
}

std::string PathOf(const std::string& name) { return (Dir().path() / name).string(); }

// Runs the command line built as TONESTACK_CLI with the given arguments and the shared directory;
// the outcome's status, out and err are what every test below checks.
Outcome RunCli(const std::vector<std::string>& args) {
    return CliRun::Run(TONESTACK_CLI, args, Dir().path());
}

// The command's standard output kept as a file.
std::string Saved(const std::vector<std::string>& args, const std::string& name) {
    // A failing run is recorded but does not stop the test: its output, perhaps empty, is still
    // written and the path returned, so the failure shows again later when the file is read.
    const Outcome r = RunCli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::ofstream(PathOf(name)) << r.out;
    return PathOf(name);
}

// getline gives no cell after a final separator, so "a\n" splits to one line, while a blank line
// in the middle gives an empty string, which ReadCsv takes as the end of the part rows.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cell;
    std::istringstream in(s);
    while (std::getline(in, cell, sep)) out.push_back(cell);
    return out;
}

// One entry per freed part in name, start, fitted and snapped, in the order of the CSV rows; the
// held column and the points count are not kept.
struct Fitted {
    std::vector<std::string> name;
    std::vector<double> start, fitted, snapped;
    double rmsStart = 0, rmsFitted = 0, rmsSnapped = 0, offset = 0;
};

Fitted ReadCsv(const std::string& out) {
    Fitted f;
    const std::vector<std::string> lines = Split(out, '\n');
    EXPECT_EQ(lines.at(0), "part,start,fitted,snapped,held");
    std::size_t k = 1;
    // The part rows run up to the first empty line, where k stops: with the header, two rows and a
    // blank line, k is 3, so the summary header is at 4 and its values at 5.
    for (; k < lines.size() && !lines[k].empty(); ++k) {
        const std::vector<std::string> cells = Split(lines[k], ',');
        f.name.push_back(cells.at(0));
        f.start.push_back(std::stod(cells.at(1)));
        f.fitted.push_back(std::stod(cells.at(2)));
        f.snapped.push_back(std::stod(cells.at(3)));
    }
    EXPECT_EQ(lines.at(k + 1), "rms_db_start,rms_db_fitted,rms_db_snapped,offset_db,points");
    const std::vector<std::string> sums = Split(lines.at(k + 2), ',');
    f.rmsStart = std::stod(sums.at(0));
    f.rmsFitted = std::stod(sums.at(1));
    f.rmsSnapped = std::stod(sums.at(2));
    f.offset = std::stod(sums.at(3));
    return f;
}

// A target to make, the file it is saved as, and the fit options that free parts of it, with want
// giving the values those parts were made with, in the order the fit lists them.
struct Case {
    std::string what;
    std::vector<std::string> made;   // the command that makes the target
    std::string file;                // its name
    std::vector<std::string> fit;    // the fit's own options
    std::vector<double> want;        // the freed parts' values in the target
};

// The response of a circuit with other values, written by the command line,
// read back as a measurement: the fit finds those values, and the series
// (here holding them) keeps them.
TEST(CliFit, FindsTheValuesTheTargetWasMadeWith) {
    // The targets are two responses saved as CSV and a circuit file; the fmv fit's band, 30 to
    // 15000, lies inside the 20 to 20k the target was computed over.
    const std::vector<Case> cases{
        {"default circuit, measured",
         {"response", "--format", "csv", "--C3", "68n", "--R6", "82k"},
         "default.csv",
         {"--free", "C3,R6"},
         {68e-9, 82e3}},
        {"default circuit, circuit file",
         {"circuit", "--C4", "33n", "--treble", "4"},
         "target.tonestack",
         {"--free", "C4,AIGUS.setting"},
         {33e-9, 4}},
        {"fmv, measured",
         {"response", "--format", "csv", "--network", "fmv", "--preset", "blackface", "--part", "c2=120n",
          "--part", "r1=82k", "--part", "c3=39n", "--from", "20", "--to", "20k"},
         "fmv.csv",
         {"--network", "fmv", "--preset", "blackface", "--free", "r1,c2,c3", "--band", "30,15000"},
         {82e3, 120e-9, 39e-9}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string target = Saved(k.made, k.file);
        // Each target is fitted twice, with no series and with E24; 68n, 82k, 33n, 120n and 39n
        // are all E24 values, so snapping to E24 must give them back.
        for (const char* series : {"none", "E24"}) {
            std::vector<std::string> args = {"fit", "--target", target, "--format", "csv", "--series", series};
            args.insert(args.end(), k.fit.begin(), k.fit.end());
            const Outcome r = RunCli(args);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            const Fitted f = ReadCsv(r.out);
            ASSERT_EQ(f.fitted.size(), k.want.size());
            for (std::size_t i = 0; i < k.want.size(); ++i) {
                // Ratios make the bound relative, so 68e-9 and 82e3 are held to the same 1e-6, and
                // snapped to a tighter 1e-9.
                EXPECT_NEAR(f.fitted[i] / k.want[i], 1.0, 1e-6) << f.name[i];
                EXPECT_NEAR(f.snapped[i] / k.want[i], 1.0, 1e-9) << f.name[i];
            }
            // A start error above 0.01 dB shows the fit had something to find, so a small fitted
            // error means the values were found and not merely kept.
            EXPECT_GT(f.rmsStart, 0.01);
            EXPECT_LT(f.rmsFitted, 1e-6);
            EXPECT_LT(f.rmsSnapped, 1e-6);
            EXPECT_LT(std::fabs(f.offset), 1e-6);
        }
    }
}

// The table: one row per freed part, the residuals under them.
TEST(CliFit, PrintsATable) {
    const std::string target = Saved({"response", "--format", "csv", "--C3", "56n"}, "table.csv");
    const Outcome r = RunCli({"fit", "--target", target, "--free", "c3", "--series", "E12"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Split(r.out, '\n');
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(Split(lines[0], ' ').front(), "part");
    std::istringstream row(lines[1]);
    std::string name;
    double start = 0, fitted = 0, snapped = 0;
    // The table is read by whitespace, so column widths do not matter; 1e-7 is the start value the
    // fit reports for C3.
    row >> name >> start >> fitted >> snapped;
    EXPECT_EQ(name, "C3");
    EXPECT_DOUBLE_EQ(start, 1e-7);
    EXPECT_NEAR(fitted / 56e-9, 1.0, 1e-5);
    EXPECT_NEAR(snapped / 56e-9, 1.0, 1e-12);
    EXPECT_EQ(lines[3].rfind("rms_db", 0), 0u);
}

TEST(CliFit, RefusesBadInvocations) {
    const std::string measured = Saved({"response", "--format", "csv", "--C3", "68n"}, "bad.csv");
    // A target of three lines with two numbers each, for the case where --weight-phase 1 must be
    // refused with "has none".
    std::ofstream(PathOf("nophase.txt")) << "100 -3\n1000 -6\n10000 -9\n";
    std::ofstream(PathOf("garbage.txt")) << "this is no measurement\n";
    const std::string noPhase = PathOf("nophase.txt"), garbage = PathOf("garbage.txt");
    struct Bad {
        std::vector<std::string> args;
        std::string fragment;
    };
    const std::vector<Bad> cases{
        {{"--target", measured}, "--free: missing"},
        {{"--free", "C3"}, "--target: missing"},
        {{"--target", measured, "--free", "C3,R99"}, "'R99', no part of the circuit"},
        {{"--target", measured, "--free", "C3,,R6"}, "none empty"},
        {{"--target", measured, "--free", "C3.setting"}, "no part of the circuit"},
        {{"--target", measured, "--network", "fmv", "--free", "R6"}, "no part of the circuit"},
        {{"--target", PathOf("absent.csv"), "--free", "C3"}, "No such file"},
        {{"--target", garbage, "--free", "C3"}, "--target: '"},
        {{"--target", PathOf("absent.tonestack"), "--free", "C3"}, "--target: '"},
        {{"--target", measured, "--free", "C3", "--band", "5,1000"}, "outside the target"},
        {{"--target", measured, "--free", "C3", "--band", "100,50000"}, "outside the target"},
        {{"--target", measured, "--free", "C3", "--band", "1000"}, "F1,F2"},
        {{"--target", measured, "--free", "C3", "--band", "1000,100"}, "F1 below F2"},
        {{"--target", measured, "--free", "C3,R6,C4", "--band", "100,101"}, "too few"},
        {{"--target", measured, "--free", "C3", "--series", "E7"}, "E6, E12, E24, E96 or none"},
        {{"--target", measured, "--free", "C3", "--weight-phase", "-1"}, "from 0 to 1000"},
        {{"--target", noPhase, "--free", "C3", "--weight-phase", "1"}, "has none"},
        {{"--target", measured, "--free", "C3", "--format", "xml"}, "table or csv"},
    };
    for (const Bad& b : cases) {
        std::vector<std::string> args = {"fit"};
        args.insert(args.end(), b.args.begin(), b.args.end());
        const Outcome r = RunCli(args);
        SCOPED_TRACE(b.fragment);
        // Every refusal exits with 2, writes nothing to standard output and exactly one line to
        // standard error; with an empty err both sides of the last check are npos, so the fragment
        // check is what rules that out.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(b.fragment), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

TEST(CliFit, Help) {
    const Outcome r = RunCli({"fit", "--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"--target", "--free", "--series", "--band", "--weight-phase", "--format", "--network"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    // The top-level help must list the fit command, indented by two spaces.
    EXPECT_NE(RunCli({"--help"}).out.find("  fit "), std::string::npos);
}

} // namespace
