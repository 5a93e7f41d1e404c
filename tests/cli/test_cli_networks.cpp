// The built-in networks and netlist files on the command line: the listing,
// response, family and netlist with --network against the nodal engine and
// ngspice, and the refusals.
#include "NetlistReader.h"
#include "Networks.h"
#include "Nodal.h"
#include "UnComplex_Log.h"

#include "SpicePoints.h"
#include "CliRun.h"
#include "SystemTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

namespace {

using UnComplex_Log::DEUX_PI;
// The long double π, used with remainder below to wrap phase differences into one turn.
constexpr long double Pi = UnComplex_Log::PI;

using CliRun::Outcome;

// The tool run to its end, its output through files in dir.
Outcome RunCli(const std::vector<std::string>& args, const std::string& program = TONESTACK_CLI) {
    // One static temporary directory serves every run in this file. program defaults to the tool
    // itself; one test passes /bin/bash instead.
    static SystemTools::TempDir dir("tonestack-cli-networks");
    return CliRun::Run(program, args, dir.path());
}

// Unlike a split that keeps a trailing empty field, this one drops it: "a\nb\n" gives {"a", "b"}.
// Line counts below are therefore the header plus the rows.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cell;
    std::istringstream in(s);
    while (std::getline(in, cell, sep)) out.push_back(cell);
    return out;
}

// A case per network: its first preset when it has one, and a setting of its first pot.
struct Case {
    // Points at the network's entry in Networks::All().
    const Networks::Builtin* b;
    std::vector<std::string> args; // --network ... --preset ... --set ...
    Nodal::Circuit circuit;        // what they give
};

// The command-line options and the expected circuit are built side by side. The first preset goes
// into both when there is one, and the first pot is set to 2.5 on the command line and to 25 in
// the circuit, so the circuit's setting is ten times the command's.
std::vector<Case> Cases() {
    std::vector<Case> out;
    for (const Networks::Builtin& b : Networks::All()) {
        Case c{&b, {"--network", b.name}, Networks::Circuit(b)};
        if (!b.presets.empty()) {
            c.args.insert(c.args.end(), {"--preset", b.presets.front().name});
            c.circuit = Networks::Circuit(b, &b.presets.front());
        }
        // Takes pots[0], so every catalogued network is expected to have at least one pot.
        c.args.insert(c.args.end(), {"--set", Networks::PotName(c.circuit.pots[0]) + "=2.5"});
        c.circuit.pots[0].setting = 25;
        out.push_back(c);
    }
    return out;
}

// Gain (dB) and phase (rad) printed against the engine's at the printed frequency.
void ExpectEngine(const Nodal::Circuit& c, long double f, long double gain, long double phase,
                  const std::string& what) {
    Nodal::Engine engine(c);
    // Transmittance takes an angular frequency, so f in Hz is multiplied by 2π.
    const std::complex<long double> z = engine.Transmittance(DEUX_PI * f);
    EXPECT_NEAR(static_cast<double>(gain), static_cast<double>(20 * std::log10(std::abs(z))), 1e-10)
        << what << " at " << f;
    // remainder maps the phase difference into [-π, π], so phases that differ by a whole turn
    // still match.
    EXPECT_NEAR(static_cast<double>(std::remainder(phase - std::arg(z), 2 * Pi)), 0, 1e-12) << what << " at " << f;
}

TEST(CliNetworks, ListsEveryNetworkWithItsPotsAndPresets) {
    const Outcome r = RunCli({"networks"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = Split(r.out, '\n');
    // A header line, then one line per network in the catalogue's order.
    ASSERT_EQ(lines.size(), Networks::All().size() + 1) << r.out;
    for (std::size_t i = 0; i < Networks::All().size(); ++i) {
        const Networks::Builtin& b = Networks::All()[i];
        const std::string& line = lines[i + 1];
        // rfind from position 0 checks that the line starts with the name and a space.
        EXPECT_EQ(line.rfind(std::string(b.name) + " ", 0), 0u) << line;
        EXPECT_NE(line.find(b.title), std::string::npos) << line;
        for (const Nodal::Pot& p : Networks::Circuit(b).pots)
            EXPECT_NE(line.find(Networks::PotName(p) + " ("), std::string::npos) << line;
        for (const Networks::Preset& p : b.presets) EXPECT_NE(line.find(p.name), std::string::npos) << line;
        // The netlist printed for the name reads back as the catalogue's network.
        const Outcome one = RunCli({"networks", b.name});
        ASSERT_EQ(one.status, 0) << one.err;
        EXPECT_EQ(NetlistReader::Read(one.out).circuit.parts.size(), Networks::Circuit(b).parts.size());
    }
}

TEST(CliNetworks, ResponsePrintsARowPerFrequencyAsTheEngineGivesIt) {
    for (const Case& c : Cases()) {
        std::vector<std::string> args = {"response", "--format", "csv", "--columns", "40",
                                         "--from",   "20",       "--to",  "20k"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.b->name);
        const Outcome r = RunCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::vector<std::string> lines = Split(r.out, '\n');
        // 40 columns give 41 frequencies (columns 0 to 40) plus the header, so 42 lines.
        ASSERT_EQ(lines.size(), 42u) << r.out;
        EXPECT_EQ(lines[0], "column,frequency_hz,gain_db,phase_rad");
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::vector<std::string> f = Split(lines[i], ',');
            ASSERT_EQ(f.size(), 4u) << lines[i];
            EXPECT_EQ(f[0], std::to_string(i - 1));
            ExpectEngine(c.circuit, std::stold(f[1]), std::stold(f[2]), std::stold(f[3]), lines[i]);
        }
        EXPECT_NEAR(std::stod(Split(lines[1], ',')[1]), 20, 1e-12);
        // The first and last rows land on the --from and --to values; "20k" is read as 20000.
        EXPECT_NEAR(std::stod(Split(lines[41], ',')[1]), 20000, 1e-8);
        // At given frequencies, and as a table.
        args = {"response", "--freq", "50,1k,7.5k"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome t = RunCli(args);
        ASSERT_EQ(t.status, 0) << t.err;
        const std::vector<std::string> rows = Split(t.out, '\n');
        ASSERT_EQ(rows.size(), 4u) << t.out;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            std::istringstream in(rows[i]);
            std::string column;
            long double f = 0, gain = 0, phase = 0;
            in >> column >> f >> gain >> phase;
            // Rows at given frequencies have no column number and show "-" instead.
            EXPECT_EQ(column, "-");
            Nodal::Engine engine(c.circuit);
            const std::complex<long double> z = engine.Transmittance(DEUX_PI * f);
            // The table's text is checked to 1e-6, not the 1e-10 used for the CSV.
            EXPECT_NEAR(static_cast<double>(gain), static_cast<double>(20 * std::log10(std::abs(z))), 1e-6) << rows[i];
        }
    }
}

// Each curve of a network's family is what response prints with --set at that setting.
TEST(CliNetworks, FamilyTurnsTheNetworksOwnPot) {
    for (const Case& c : Cases()) {
        const Nodal::Circuit& n = c.circuit;
        // Turns the network's last pot, which may differ from the first pot that Cases sets.
        const std::string pot = Networks::PotName(n.pots.back());
        SCOPED_TRACE(std::string(c.b->name) + " --pot " + pot);
        std::vector<std::string> base = {"--network", c.b->name, "--columns", "6"};
        if (!c.b->presets.empty()) base.insert(base.end(), {"--preset", c.b->presets.front().name});
        std::vector<std::string> args = {"family", "--pot", pot};
        args.insert(args.end(), base.begin(), base.end());
        const Outcome r = RunCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> lines = Split(r.out, '\n');
        // 6 columns give 7 frequencies and a header.
        ASSERT_EQ(lines.size(), 8u) << r.out;
        for (int s : {10, 4, 0}) {
            std::vector<std::string> one = {"response", "--format", "csv", "--set", pot + "=" + std::to_string(s)};
            one.insert(one.end(), base.begin(), base.end());
            const Outcome o = RunCli(one);
            ASSERT_EQ(o.status, 0) << o.err;
            const std::vector<std::string> rows = Split(o.out, '\n');
            ASSERT_EQ(rows.size(), 8u);
            for (std::size_t i = 1; i < rows.size(); ++i) {
                const std::vector<std::string> fam = Split(lines[i], ','), resp = Split(rows[i], ',');
                // Column and frequency, then a gain and phase pair for each of the 11 settings
                // from 10 down to 0: 2 + 22 = 24 cells.
                ASSERT_EQ(fam.size(), 24u);
                // Settings run from 10 downward, so setting s is pair 10 - s: s = 10 starts at
                // cell 2, s = 4 at cell 14, s = 0 at cell 22.
                const std::size_t at = 2 + 2 * static_cast<std::size_t>(10 - s);
                // The family's cells must match response's text exactly, not just its value.
                EXPECT_EQ(fam[at], resp[2]) << "setting " << s << ", row " << i;
                EXPECT_EQ(fam[at + 1], resp[3]) << "setting " << s << ", row " << i;
            }
        }
    }
}

// The deck of each network runs in ngspice to the engine's answer.
TEST(CliNetworks, NetlistRunsInNgspice) {
    SystemTools::TempDir tmp("tonestack-cli-networks-deck");
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.b->name);
        // 10 columns from 10 Hz to 100 kHz, so ngspice must report at least 11 points.
        std::vector<std::string> args = {"netlist", "--columns", "10", "--from", "10", "--to", "100k"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome r = RunCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const SpicePoints::Run run = SpicePoints::Simulate("ngspice", r.out, tmp.path());
        ASSERT_EQ(run.status, 0) << r.out << run.err;
        ASSERT_GE(run.points.size(), 11u) << r.out << run.out;
        Nodal::Engine engine(c.circuit);
        for (const SpicePoints::Point& p : run.points) {
            const std::complex<long double> z = engine.Transmittance(DEUX_PI * p.f);
            // Magnitude is checked as a relative error within 1e-9, and phase within 1e-9 rad
            // modulo a turn.
            EXPECT_LE(std::fabs(p.modu / std::abs(z) - 1), 1e-9L) << p.f << " Hz\n" << r.out;
            EXPECT_LE(std::fabs(std::remainder(p.arg - std::arg(z), 2 * Pi)), 1e-9L) << p.f << " Hz\n" << r.out;
        }
    }
}

// A netlist file, or a pipe, gives what the same network by name gives, and
// takes --set, --part and the source's options.
TEST(CliNetworks, NetlistFileIsReadAsTheBuiltIn) {
    SystemTools::TempDir tmp("tonestack-cli-networks-file");
    const std::string file = (tmp.path() / "stack.cir").string();
    // The file holds the exact netlist text of the built-in fmv.
    std::ofstream(file) << Networks::Find("fmv")->netlist;
    const std::vector<std::string> tail = {"--set", "bass=7", "--part", "R1=47k", "--source-r", "1k", "--freq",
                                           "100,1000,10000"};
    std::vector<std::string> byFile = {"response", "--network", file}, byName = {"response", "--network", "fmv"};
    byFile.insert(byFile.end(), tail.begin(), tail.end());
    byName.insert(byName.end(), tail.begin(), tail.end());
    const Outcome a = RunCli(byFile), b = RunCli(byName);
    ASSERT_EQ(a.status, 0) << a.err;
    // Read from the file or named as built-in, the network must give the same output byte for
    // byte.
    EXPECT_EQ(a.out, b.out);
    // And the options changed the network: R1, the bass pot and the source.
    Nodal::Circuit n = Networks::Circuit(*Networks::Find("fmv"));
    // The expected circuit gets the same changes by hand; setting 70 is the command's bass=7, on
    // the tenfold scale.
    Networks::SetValue(n, "r1", "47k");
    Networks::FindPot(n, "bass")->setting = 70;
    n.sourceR = 1000;
    // From a pipe, as a shell's <(...) gives one.
    std::string piped = "'" TONESTACK_CLI "' response --network <(cat '" + file + "')";
    for (const std::string& t : tail) piped += " '" + t + "'";
    const Outcome p = RunCli({"-c", piped}, "/bin/bash");
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(p.out, b.out);
    const std::vector<std::string> rows = Split(a.out, '\n');
    ASSERT_EQ(rows.size(), 4u);
    // rows[0] is the header and rows[1] is 100 Hz, so rows[2] is 1000 Hz.
    std::istringstream in(rows[2]);
    std::string column;
    long double f = 0, gain = 0;
    in >> column >> f >> gain;
    Nodal::Engine engine(n);
    const long double expected = 20 * std::log10(std::abs(engine.Transmittance(DEUX_PI * f)));
    EXPECT_NEAR(static_cast<double>(gain), static_cast<double>(expected), 1e-6);
}

TEST(CliNetworks, BadInvocationsExitTwoOnOneLine) {
    SystemTools::TempDir tmp("tonestack-cli-networks-bad");
    const std::string refused = (tmp.path() / "refused.cir").string();
    std::ofstream(refused) << "R1 in out 1k\nC1 out 0 1n\nX1 out 0 1k\n.input in\n.output out\n";
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"response", "--network", "nothing"}, "no built-in network of that name"},
        {{"response", "--network", ""}, "must name a network"},
        {{"response", "--network", "fmv", "--preset", "nothing"}, "is no preset of fmv"},
        {{"response", "--network", "tilt", "--preset", "plexi"}, "it has none"},
        {{"response", "--network", "fmv", "--set", "volume=5"}, "names no pot of the network"},
        {{"response", "--network", "fmv", "--set", "bass=12"}, "must be a setting from 0 to 10"},
        {{"response", "--network", "fmv", "--set", "bass"}, "must be POT=SETTING"},
        {{"response", "--network", "fmv", "--part", "r9=1k"}, "no part or pot of that name"},
        {{"response", "--network", "fmv", "--part", "c1=0"}, "c1 takes a capacitance above 0"},
        {{"response", "--network", "fmv", "--part", "r1=ten"}, "r1 takes a resistance"},
        {{"response", "--network", "fmv", "--R6", "10k"}, "an option of the default network"},
        {{"response", "--network", "fmv", "--summary"}, "not with --network"},
        {{"response", "--preset", "plexi"}, "given without --network"},
        {{"response", "--set", "bass=2"}, "given without --network"},
        {{"response", "--network", refused}, "line 3: unknown element 'X1'"},
        {{"response", "--network", tmp.path().string()}, "Is a directory"},
        {{"response", "--network", "fmv", "--network", "tilt"}, "given twice"},
        {{"family", "--network", "fmv", "--pot", "tone"}, "names no pot of the network (treble, bass, mid)"},
        {{"family", "--network", "fmv", "--pot", "bass", "--set", "bass=3"}, "leave it out"},
        {{"family", "--network", "blend"}, "--pot: missing"},
        {{"netlist", "--network", "fmv", "--columns-exact"}, "one sweep by decades"},
        {{"networks", "nothing"}, "no built-in network of that name"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += " " + a;
        SCOPED_TRACE(shown);
        const Outcome r = RunCli(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // Every refusal starts with the tool's name and the command, then a colon and a space.
        EXPECT_EQ(r.err.rfind("tonestack-cli " + c.args[0] + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST(CliNetworks, HelpListsTheNetworkOptions) {
    for (const char* command : {"response", "family", "netlist"}) {
        const Outcome r = RunCli({command, "--help"});
        ASSERT_EQ(r.status, 0);
        for (const char* option : {"--network", "--preset", "--set", "--part"})
            EXPECT_NE(r.out.find(std::string("  ") + option + " "), std::string::npos) << command << " " << option;
    }
    const Outcome main = RunCli({"--help"});
    // The main help lists the networks command, and networks --help itself succeeds.
    EXPECT_NE(main.out.find("  networks "), std::string::npos);
    EXPECT_EQ(RunCli({"networks", "--help"}).status, 0);
}

} // namespace
