// The tolerance and sensitivity commands: their CSV against the bands and
// sensitivities computed here, the seed, and the refusals.
#include "Networks.h"
#include "Nodal.h"
#include "Tolerance.h"

#include "SpicePoints.h"
#include "CliRun.h"
#include "SystemTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

namespace {

using CliRun::Outcome;

// A folder of its own for this file, made on the first call. Every run uses it as its working
// folder.
Outcome RunCli(const std::vector<std::string>& args) {
    static SystemTools::TempDir dir("tonestack-cli-tolerance");
    return CliRun::Run(TONESTACK_CLI, args, dir.path());
}

// Cells between separators. Because getline stops at the end, a trailing separator adds no empty
// cell, so "a\nb\n" gives {"a","b"}. Empty cells in the middle are kept, so "a,,b" gives three
// cells.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cell;
    std::istringstream in(s);
    while (std::getline(in, cell, sep)) out.push_back(cell);
    return out;
}

// The CSV writes a decibel value of -inf as that text, and it is read here as negative infinity
// without relying on stod. Any other text that is not a number makes stod throw.
double Number(const std::string& s) {
    if (s == "-inf") return -HUGE_VAL;
    return std::stod(s);
}

// Exactly equal, which also covers equal infinities since inf - inf is NaN. Otherwise the values
// must agree within 1e-12 of the larger of |a| and 1: within 1e-10 when a = 100, and an absolute
// 1e-12 near zero.
bool Close(double a, double b) { return a == b || std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), 1.0); }

// The command's rows against the band computed here for the same circuit and settings.
struct BandCase {
    // Names the case in traces.
    std::string what;
    // The command line after "tolerance".
    std::vector<std::string> args;
    // The circuit those options must give.
    Nodal::Circuit circuit;
    // Part names with tolerance fractions: a PCT of 1 on the command line is 0.01 here.
    std::vector<std::pair<const char*, double>> tolerances;
    int runs;
    // Cases with no --seed expect 1, so their rows match only if the command's default seed is 1.
    std::uint64_t seed;
    bool normal;
};

// Reference settings built by hand to match each case's options. For fmv, "--set treble=3" becomes
// a pot setting of 30 on pots[0] and "r1=47k" becomes 47000. Seed 18446744073709551615 is 2^64 −
// 1, the largest std::uint64_t.
std::vector<BandCase> BandCases() {
    const Networks::Builtin& fmv = *Networks::Find("fmv");
    Nodal::Circuit blackface = Networks::Circuit(fmv, Networks::FindPreset(fmv, "blackface"));
    blackface.pots[0].setting = 30;
    for (Nodal::Part& p : blackface.parts)
        if (p.name == "r1") p.value = 47000;
    const Networks::Builtin& bax = *Networks::Find("baxandall");
    UserCircuit::Circuit closed;
    // These match "--switch closed" and "--treble 5.5" (55 percent). "r21" is given in lower case
    // on the command line but named "R21" here. "30%" with its sign is taken as 0.30.
    closed.switchClosed = true;
    closed.treblePc = 55;
    return {
        {"default circuit", {"--runs", "300", "--seed", "5", "--columns", "60"},
         Nodal::FromUser(UserCircuit::Circuit{}), {}, 300, 5, false},
        {"default circuit, closed switch, tolerances",
         {"--switch", "closed", "--treble", "5.5", "--tol", "r21=1", "--tol", "AIGUS=30%", "--runs", "200",
          "--distribution", "normal", "--freq", "50,1000,8000"},
         Nodal::FromUser(closed), {{"R21", 0.01}, {"AIGUS", 0.30}}, 200, 1, true},
        {"fmv blackface",
         {"--network", "fmv", "--preset", "blackface", "--set", "treble=3", "--part", "r1=47k", "--tol", "c1=1",
          "--runs", "250", "--seed", "18446744073709551615", "--from", "20", "--to", "20k", "--columns", "30"},
         blackface, {{"c1", 0.01}}, 250, 18446744073709551615ULL, false},
        {"baxandall", {"--network", "baxandall", "--tol", "bass=0", "--runs", "1", "--freq", "100,10000"},
         Networks::Circuit(bax), {{"bass", 0}}, 1, 1, false},
    };
}

TEST(CliTolerance, PrintsTheBandsAsComputedHere) {
    for (const BandCase& c : BandCases()) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"tolerance"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome r = RunCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::vector<std::string> lines = Split(r.out, '\n');
        // At least the header and one row.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], "frequency_hz,nominal_db,worst_low_db,worst_high_db,mc_p5_db,mc_p95_db,"
                            "nominal_deg,worst_low_deg,worst_high_deg,mc_p5_deg,mc_p95_deg");
        std::vector<double> freqs;
        // The frequencies are read back from the command's own first column, so the reference band
        // is computed at exactly those points, whichever sweep --columns, --from, --to or --freq
        // chose.
        for (std::size_t i = 1; i < lines.size(); ++i) freqs.push_back(Number(Split(lines[i], ',')[0]));
        Tolerance::Settings s;
        s.params = Tolerance::Params(c.circuit);
        // SetTolerance returns false for a name that is not a part of the circuit.
        for (const auto& [name, fraction] : c.tolerances) ASSERT_TRUE(Tolerance::SetTolerance(s.params, name, fraction));
        s.runs = c.runs;
        s.seed = c.seed;
        s.distribution = c.normal ? Tolerance::Distribution::Normal : Tolerance::Distribution::Uniform;
        const Tolerance::Band b = Tolerance::Compute(c.circuit, freqs, s);
        for (std::size_t k = 0; k < freqs.size(); ++k) {
            const std::vector<std::string> cells = Split(lines[k + 1], ',');
            ASSERT_EQ(cells.size(), 11u) << lines[k + 1];
            // Same order as the header; the nominal values are long double and are narrowed to
            // compare with the CSV.
            const double want[] = {freqs[k],         static_cast<double>(b.nominalDb[k]),
                                   b.worstLowDb[k],  b.worstHighDb[k],
                                   b.mcLowDb[k],     b.mcHighDb[k],
                                   static_cast<double>(b.nominalDeg[k]), b.worstLowDeg[k],
                                   b.worstHighDeg[k], b.mcLowDeg[k],
                                   b.mcHighDeg[k]};
            for (std::size_t i = 0; i < cells.size(); ++i)
                EXPECT_TRUE(Close(Number(cells[i]), want[i])) << "column " << i << ": " << lines[k + 1];
            // The Monte Carlo 5th and 95th percentiles must lie inside the worst-case low and high
            // bounds.
            EXPECT_LE(Number(cells[2]), Number(cells[4])) << lines[k + 1];
            EXPECT_LE(Number(cells[5]), Number(cells[3])) << lines[k + 1];
        }
    }
}

// Two runs with one seed print the same bytes, and changing only the seed changes the output.
TEST(CliTolerance, ASeedGivesTheSameCsv) {
    const std::vector<std::string> args = {"tolerance", "--runs", "400", "--columns", "40", "--seed", "77"};
    const Outcome a = RunCli(args), b = RunCli(args);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    std::vector<std::string> other = args;
    // back() is the seed's value, 77, so only the seed differs.
    other.back() = "78";
    EXPECT_NE(RunCli(other).out, a.out);
}

TEST(CliTolerance, SensitivityPrintsEachPart) {
    struct Case {
        std::vector<std::string> args;
        Nodal::Circuit circuit;
        long double freq;
    };
    const Networks::Builtin& tilt = *Networks::Find("tilt");
    Nodal::Circuit loaded = Networks::Circuit(tilt);
    // These match "--source-r 38k" and "--load-r 1meg". "2k5" must be read as 2500 Hz.
    loaded.sourceR = 38000, loaded.loadR = 1e6L;
    for (const Case& c : {Case{{"--freq", "1000"}, Nodal::FromUser(UserCircuit::Circuit{}), 1000},
                          Case{{"--freq", "2k5", "--network", "tilt", "--source-r", "38k", "--load-r", "1meg"},
                               loaded, 2500}}) {
        std::vector<std::string> args = {"sensitivity", "--format", "csv"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome r = RunCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> lines = Split(r.out, '\n');
        const std::vector<Tolerance::Sensitivity> want = Tolerance::Sensitivities(c.circuit, c.freq);
        // One header row, then one row per part in the same order as Sensitivities returns them.
        ASSERT_EQ(lines.size(), want.size() + 1) << r.out;
        EXPECT_EQ(lines[0], "part,value,db_per_pct,deg_per_pct");
        for (std::size_t i = 0; i < want.size(); ++i) {
            const std::vector<std::string> cells = Split(lines[i + 1], ',');
            ASSERT_EQ(cells.size(), 4u);
            EXPECT_EQ(cells[0], want[i].name);
            EXPECT_TRUE(Close(Number(cells[1]), static_cast<double>(want[i].value))) << lines[i + 1];
            EXPECT_TRUE(Close(Number(cells[2]), static_cast<double>(want[i].dbPerPercent))) << lines[i + 1];
            EXPECT_TRUE(Close(Number(cells[3]), static_cast<double>(want[i].degPerPercent))) << lines[i + 1];
        }
        // The table has the same rows, aligned.
        args[2] = "table";
        const Outcome t = RunCli(args);
        ASSERT_EQ(t.status, 0) << t.err;
        // The table has the same number of lines, and its first line is the header beginning "part
        // ".
        EXPECT_EQ(Split(t.out, '\n').size(), want.size() + 1);
        EXPECT_EQ(t.out.rfind("part ", 0), 0u) << t.out;
    }
}

TEST(CliTolerance, RefusesBadInvocationsOnOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // 1000001 and 0 are just outside the run limits, and 18446744073709551616 is 2^64, one past
    // the largest seed. Options of the default network are refused once another network is chosen.
    const Case cases[] = {
        {{"tolerance", "--runs", "1000001"}, "--runs: '1000001' must be a whole number from 1 to 1000000"},
        {{"tolerance", "--runs", "0"}, "--runs: '0' must be a whole number from 1 to 1000000"},
        {{"tolerance", "--seed", "-3"}, "--seed: '-3' must be a whole number"},
        {{"tolerance", "--seed", "18446744073709551616"}, "--seed: '18446744073709551616' must be"},
        {{"tolerance", "--distribution", "gauss"}, "--distribution: 'gauss' must be uniform or normal"},
        {{"tolerance", "--tol", "R99=5"}, "--tol: 'R99=5' names no part of the circuit (R6, C2, C3, C4, R26,"},
        {{"tolerance", "--tol", "R6=51"}, "--tol: 'R6=51' must be PART=PCT"},
        {{"tolerance", "--tol", "R6=-1"}, "--tol: 'R6=-1' must be PART=PCT"},
        {{"tolerance", "--tol", "R6"}, "--tol: 'R6' must be PART=PCT"},
        {{"tolerance", "--network", "fmv", "--tol", "R6=5"}, "names no part of the circuit (r1, c1, c2, c3,"},
        {{"tolerance", "--network", "fmv", "--R6", "1k"}, "--R6: an option of the default network"},
        {{"tolerance", "--freq", "100", "--columns", "9"}, "--freq: give either --freq or a sweep"},
        {{"tolerance", "--frobnicate", "1"}, "--frobnicate: unknown option"},
        {{"sensitivity"}, "--freq: missing"},
        {{"sensitivity", "--freq", "0"}, "--freq: '0' must be a frequency above 0"},
        {{"sensitivity", "--freq", "1k", "--format", "json"}, "--format: 'json' must be table or csv"},
        {{"sensitivity", "--freq", "1k", "--preset", "blackface"}, "--preset: given without --network"},
    };
    for (const Case& c : cases) {
        const Outcome r = RunCli(c.args);
        // c.args.back() names the case in failure messages.
        EXPECT_EQ(r.status, 2) << c.args.back();
        EXPECT_EQ(r.out, "") << c.args.back();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The first newline is the last character, so the refusal is exactly one line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

TEST(CliTolerance, HelpNamesTheCommandsAndOptions) {
    const Outcome main = RunCli({"--help"});
    // The two leading spaces match how the main help lists commands.
    EXPECT_NE(main.out.find("  tolerance "), std::string::npos);
    EXPECT_NE(main.out.find("  sensitivity "), std::string::npos);
    const Outcome t = RunCli({"tolerance", "--help"});
    EXPECT_EQ(t.status, 0);
    for (const char* o : {"--runs N", "--seed S", "--distribution uniform|normal", "--tol PART=PCT", "--network"})
        EXPECT_NE(t.out.find(o), std::string::npos) << o;
    const Outcome s = RunCli({"sensitivity", "--help"});
    EXPECT_EQ(s.status, 0);
    EXPECT_NE(s.out.find("--freq F"), std::string::npos);
}

} // namespace
