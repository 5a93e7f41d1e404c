// poles, coefficients and response --group-delay on the command line: the
// printed polynomials against the nodal engine's solve, the printed roots as
// roots of them, the group delay column against the roots' formula, and the
// refusals.
#include "Networks.h"
#include "Nodal.h"
#include "UserCircuit.h"

#include "SpicePoints.h"
#include "CliRun.h"
#include "SystemTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

namespace {

using cld = std::complex<long double>;
// long double throughout, because roots and coefficients are checked to 1e-15 and 1e-12.
constexpr long double Pi = std::numbers::pi_v<long double>;

using CliRun::Outcome;

// The tool run to its end, its output through files in a folder of its own.
Outcome RunCli(const std::vector<std::string>& args) {
    // Made on the first call and shared by every run in this file.
    static SystemTools::TempDir dir("tonestack-cli-transfer");
    return CliRun::Run(TONESTACK_CLI, args, dir.path());
}

// The CSV's lines, each split at its commas.
std::vector<std::vector<std::string>> Rows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::istringstream c(line);
        for (std::string cell; std::getline(c, cell, ',');) cells.push_back(cell);
        // getline yields no cell after a trailing comma, so one is added. That way "a,b," has
        // three cells, and an empty last column still counts.
        if (!line.empty() && line.back() == ',') cells.push_back("");
        rows.push_back(cells);
    }
    return rows;
}

// strtold gives 0 for text that is not a number, with no error raised.
long double Number(const std::string& s) { return std::strtold(s.c_str(), nullptr); }

// a[i] is the coefficient of s^i, lowest power first as in the CSV's power column, and the loop
// works down from the highest. For {1,2,3} at s = 2 it gives (3·2 + 2)·2 + 1 = 17.
cld Horner(const std::vector<long double>& a, cld s) {
    cld v = 0;
    for (std::size_t i = a.size(); i-- > 0;) v = v * s + a[i];
    return v;
}

// Each built-in network at a setting of its pots off the middle, the first
// preset when it has one; and the default circuit through its own options.
struct Case {
    std::string what;
    std::vector<std::string> args;
    Nodal::Circuit circuit; // what they give
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const Networks::Builtin& b : Networks::All()) {
        Case c{b.name, {"--network", b.name}, Networks::Circuit(b)};
        if (!b.presets.empty()) {
            c.args.insert(c.args.end(), {"--preset", b.presets[0].name});
            // The preset is applied first, and the --set options below then override its pots.
            c.circuit = Networks::Circuit(b, &b.presets[0]);
        }
        // Settings run 3, 7, 0, 4, 8, 1, 5, 9, 2, 6, 10 and then repeat, so neighbouring pots
        // differ and 0 and 10 are both reached. The circuit's setting is ten times the
        // command-line value.
        int setting = 3;
        for (Nodal::Pot& p : c.circuit.pots) {
            c.args.push_back("--set");
            c.args.push_back(Networks::PotName(p) + "=" + std::to_string(setting));
            p.setting = setting * 10;
            setting = (setting + 4) % 11;
        }
        cases.push_back(c);
    }
    UserCircuit::Circuit u;
    // These match --mid 2, --bass 7 and --treble 4 in the options below.
    u.midPc = 20, u.bassPc = 70, u.treblePc = 40;
    u.sourceR = 38000;
    u.loadR = 1e6L;
    cases.push_back({"default circuit",
                     {"--mid", "2", "--bass", "7", "--treble", "4", "--source-r", "38k", "--load-r", "1meg"},
                     Nodal::FromUser(u)});
    return cases;
}

struct Printed {
    std::vector<long double> numerator, denominator;
    std::vector<cld> poles, zeros;
    // Stays -1 unless a cancelled_pairs row is read, which the test then catches with ASSERT_GE.
    int cancelled = -1;
};

// Runs coefficients and then poles with the same options, collecting the polynomials and the
// printed roots. Each root row's frequency and Q are checked against the root as they are read.
Printed Print(const Case& c) {
    Printed p;
    std::vector<std::string> args = {"coefficients", "--format", "csv"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Outcome r = RunCli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto rows = Rows(r.out);
    EXPECT_GE(rows.size(), 2u) << r.out;
    // With no rows there is nothing to read; the checks above have already failed.
    if (rows.empty()) return p;
    EXPECT_EQ(rows[0], (std::vector<std::string>{"power", "numerator", "denominator"}));
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].size(), 3u) << r.out;
        if (rows[i].size() != 3) continue;
        // The power column must be the row's position, so index i of each vector is the
        // coefficient of s^i.
        EXPECT_EQ(rows[i][0], std::to_string(i - 1));
        p.numerator.push_back(Number(rows[i][1]));
        p.denominator.push_back(Number(rows[i][2]));
    }
    // Only the command changes; --format csv and the network options stay.
    args[0] = "poles";
    r = RunCli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    for (const auto& row : Rows(r.out)) {
        // A root row has five cells: kind, real part, imaginary part, frequency in Hz and Q.
        if (row.size() == 5 && (row[0] == "pole" || row[0] == "zero")) {
            const cld root(Number(row[1]), Number(row[2]));
            (row[0] == "pole" ? p.poles : p.zeros).push_back(root);
            const long double hz = std::abs(root) / (2 * Pi);
            EXPECT_NEAR(Number(row[3]), hz, 1e-15L * hz) << "frequency of " << root;
            if (root.imag() != 0)
                EXPECT_NEAR(Number(row[4]) * 2 * std::fabs(root.real()) / std::abs(root), 1, 1e-15L) << "Q of " << root;
            else
                EXPECT_EQ(row[4], "-");
        }
        if (row.size() == 2 && row[0] == "cancelled_pairs") p.cancelled = std::stoi(row[1]);
    }
    return p;
}

TEST(CliTransfer, PrintedPolynomialsAndRootsAreTheNetworks) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        const Printed p = Print(c);
        ASSERT_FALSE(p.denominator.empty());
        // The leading denominator coefficient is 1, so its size minus one is its degree.
        EXPECT_EQ(p.denominator.back(), 1) << "D is monic";
        Nodal::Engine engine(c.circuit);
        // N(jω)/D(jω) from the printed coefficients must match the engine's solve within 1e-9
        // relative, from 10 Hz to 100 kHz.
        for (long double hz : {10.0L, 63.0L, 440.0L, 2500.0L, 17000.0L, 100000.0L}) {
            const cld solved = engine.Transmittance(2 * Pi * hz);
            const cld s(0, 2 * Pi * hz), printed = Horner(p.numerator, s) / Horner(p.denominator, s);
            EXPECT_LE(std::abs(printed - solved), 1e-9L * std::abs(solved)) << static_cast<double>(hz) << " Hz";
        }
        // Every root printed is one of its polynomial, and with the pairs
        // that cancelled they are all of them.
        ASSERT_GE(p.cancelled, 0);
        // Each cancelled pair removes one pole and one zero, so printed poles plus cancelled pairs
        // make the degree of D.
        EXPECT_EQ(p.poles.size() + p.cancelled, p.denominator.size() - 1);
        std::size_t nDegree = p.numerator.size() - 1;
        while (nDegree > 0 && p.numerator[nDegree] == 0) --nDegree;
        EXPECT_EQ(p.zeros.size() + p.cancelled, nDegree);
        auto isRoot = [](const std::vector<long double>& a, cld r) {
            long double size = 0;
            // The residual is measured against the sum of |a_i|·|r|^i, the size of the terms
            // added. Large roots therefore fail only if their error exceeds rounding.
            for (std::size_t i = 0; i < a.size(); ++i) size += std::fabs(a[i]) * std::pow(std::abs(r), i);
            return std::abs(Horner(a, r)) <= 1e-12L * size;
        };
        for (cld r : p.poles) EXPECT_TRUE(isRoot(p.denominator, r)) << "pole " << r;
        for (cld r : p.zeros) EXPECT_TRUE(isRoot(p.numerator, r)) << "zero " << r;
    }
}

// The column of response --group-delay against -dphi/dw summed over the
// roots poles prints.
TEST(CliTransfer, GroupDelayColumnIsTheRootsFormula) {
    // The group delay must be -dφ/dω summed over the printed roots.
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        const Printed p = Print(c);
        std::vector<std::string> args = {"response", "--format", "csv", "--group-delay", "--freq", "20,150,1000,9000"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome r = RunCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto rows = Rows(r.out);
        // The header plus one row for each of the four frequencies asked for.
        ASSERT_EQ(rows.size(), 5u) << r.out;
        ASSERT_EQ(rows[0].back(), "group_delay_ms");
        for (std::size_t i = 1; i < rows.size(); ++i) {
            // Column 1 holds the frequency in Hz.
            const long double w = 2 * Pi * Number(rows[i][1]);
            long double t = 0, scale = 0;
            // A root r = a + jb adds arg(jω - r) to the phase, and d/dω of that is -a/(a² + (ω -
            // b)²). So the delay is the sum of term over the zeros minus the sum over the poles. A
            // pole at -1000 rad/s at ω = 0 adds 1000/1e6 = 1 ms. Cancelled pairs add nothing.
            auto term = [w](cld x) { return x.real() / (x.real() * x.real() + (w - x.imag()) * (w - x.imag())); };
            for (cld z : p.zeros) t += term(z), scale += std::fabs(term(z));
            for (cld q : p.poles) t -= term(q), scale += std::fabs(term(q));
            // The column is in milliseconds. The tolerance scales with the sum of the terms'
            // magnitudes, so a small sum of large terms is still judged fairly.
            EXPECT_NEAR(Number(rows[i].back()) / 1000, t, 1e-9L * scale) << rows[i][1] << " Hz";
        }
    }
}

// Each bad command line exits with 2, prints nothing on standard output, and writes one line that
// begins with the tool's name and the command.
TEST(CliTransfer, BadInvocationsAreOneLineAndStatus2) {
    const std::vector<std::vector<std::string>> cases = {
        {"poles", "--bogus"},
        {"coefficients", "--format", "xml"},
        {"poles", "--network", "no-such-network"},
        {"coefficients", "--set", "treble=5"},
        {"poles", "--network", "fmv", "--treble", "5"},
        {"poles", "--network", "fmv", "--set", "treble=11"},
        {"coefficients", "--network", "fmv", "--part", "c9=1n"},
        {"poles", "--network", "tilt", "--preset", "nothing"},
        {"poles", "--mid", "eleven"},
        {"coefficients", "--switch", "closed", "--R6", "0", "--R21", "0"},
        {"response", "--group-delay=yes"},
    };
    for (const auto& args : cases) {
        std::string line;
        // The command line joined back into one string for the trace.
        for (const std::string& a : args) line += a + ' ';
        SCOPED_TRACE(line);
        const Outcome r = RunCli(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.rfind("tonestack-cli " + args[0] + ": ", 0), 0u) << r.err;
    }
}

TEST(CliTransfer, HelpNamesTheColumns) {
    for (const char* command : {"poles", "coefficients"}) {
        const Outcome r = RunCli({command, "--help"});
        EXPECT_EQ(r.status, 0);
        // Each command's help opens with its own usage line.
        EXPECT_NE(r.out.find(std::string("Usage: tonestack-cli ") + command), std::string::npos) << r.out;
    }
    const Outcome main = RunCli({"--help"});
    EXPECT_NE(main.out.find("  poles "), std::string::npos);
    EXPECT_NE(main.out.find("  coefficients "), std::string::npos);
    // The response command's help names the option the group delay test uses.
    EXPECT_NE(RunCli({"response", "--help"}).out.find("--group-delay"), std::string::npos);
}

} // namespace
