// The netlist run through ngspice must give back CalcXmit's gain and phase at
// the plot's own column frequencies, and say in its text what the schematic
// calls each part.
#include "DirectSolve.h"
#include "LoadNetwork.h"
#include "Netlist.h"
#include "Network.h"
#include "Sweep.h"
#include "UnComplex_Log.h"

#include "SystemTools.h"

#include "RandomDraws.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using DirectSolve::Circuit;
using UnComplex_Log::DEUX_PI;

constexpr long double Pi = UnComplex_Log::PI;
constexpr Circuit kDefaults{100000, 100000, 265000, 2.5e-10L, 1e-7L, 4.7e-8L, 0, 250000};

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using SystemTools::FindOnPath;


struct SpicePoint {
    long double f = 0, modu = 0, arg = 0;
};

struct SpiceRun {
    int status = -1;
    std::string out, err;
    std::vector<SpicePoint> points;
};

// The three lines each analysis prints, in order; anything else ngspice says
// (its banner, "Doing analysis at ...") is skipped. stderr is kept apart: its
// progress reports would otherwise land in the middle of a line.
std::vector<SpicePoint> ParsePoints(const std::string& out) {
    std::vector<SpicePoint> points;
    std::istringstream in(out);
    std::string line;
    const std::pair<const char*, long double SpicePoint::*> fields[] = {
        {"real(frequency) = ", &SpicePoint::f}, {"vm(out) = ", &SpicePoint::modu}, {"vp(out) = ", &SpicePoint::arg}};
    std::size_t next = 0;
    while (std::getline(in, line)) {
        const std::string prefix = fields[next].first;
        if (line.rfind(prefix, 0) != 0) continue;
        if (next == 0) points.emplace_back();
        points.back().*fields[next].second = std::strtold(line.c_str() + prefix.size(), nullptr);
        next = (next + 1) % std::size(fields);
    }
    if (next != 0) ADD_FAILURE() << "a point without all three values:\n" << out;
    return points;
}

SpiceRun RunNgspice(const std::string& netlist, const fs::path& dir, const std::string& name) {
    static const fs::path ngspice = FindOnPath("ngspice");
    SpiceRun run;
    // ngspice is part of the tool set the build scripts install: missing, it is a failure.
    if (ngspice.empty()) {
        ADD_FAILURE() << "ngspice not found on PATH";
        return run;
    }
    const fs::path deck = dir / (name + ".cir"), out = dir / (name + ".out"), err = dir / (name + ".err");
    std::ofstream(deck) << netlist;
    std::string cmd;
    for (const auto& [before, path] : {std::pair{"", &ngspice}, {" -b ", &deck}, {" > ", &out}, {" 2> ", &err}}) {
        cmd += before;
        cmd += '"';
        cmd += path->string();
        cmd += '"';
    }
    const int rc = std::system(cmd.c_str());
    run.status = rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    run.out = Read(out);
    run.err = Read(err);
    run.points = ParsePoints(run.out);
    return run;
}

// The plot's column frequencies, as the sweeps take them.
std::vector<long double> Columns(long double p1, long double p2, int columns) {
    Sweep::Writable().p1 = p1;
    Sweep::Writable().p2 = p2;
    Sweep::RecomputeRange();
    std::vector<long double> f;
    for (int c = 0; c <= columns; ++c) f.push_back(Sweep::xF(c, columns));
    return f;
}

// Circuits drawn log-uniformly over realistic values, the pot legs now and
// then at an end stop; the raw engine output keeps them the same everywhere.
class CircuitSource : public RandomDraws {
public:
    using RandomDraws::RandomDraws;

    Circuit Next() {
        Circuit c;
        c.R1 = LogUniform(10e3L, 1e6L);
        c.R5 = OneIn(4) ? 0 : LogUniform(1e3L, 1e6L);
        c.R6 = LogUniform(1e3L, 2e6L);
        c.C2 = LogUniform(47e-12L, 1e-8L);
        c.C3 = LogUniform(1e-9L, 1e-6L);
        c.C4 = LogUniform(1e-9L, 1e-6L);
        c.Ra1 = OneIn(4) ? 0 : LogUniform(1e3L, 1e6L);
        c.Ra2 = OneIn(4) ? 0 : LogUniform(1e3L, 1e6L);
        return c;
    }

};

struct Case {
    std::string name;
    Circuit circuit;
    long double p1, p2;
    int columns;
};

std::vector<Case> Cases() {
    auto with = [](auto change) {
        Circuit c = kDefaults;
        change(c);
        return c;
    };
    std::vector<Case> cases = {
        {"defaults", kDefaults, 10, 40000, 40},
        // All three pots at 0: the treble wiper at the bass end, the mid pot shorted.
        {"pots at 0", with([](Circuit& c) { c.Ra1 = 250000, c.Ra2 = 0, c.R6 = 15000, c.R5 = 0; }), 10, 40000, 40},
        // The treble pot at mid travel, bass and mid at their lowest non-zero step.
        {"pots between", with([](Circuit& c) { c.Ra1 = 125000, c.Ra2 = 125000, c.R6 = 15500, c.R5 = 200; }), 20,
         20000, 33},
        {"switch closed", with([](Circuit& c) { c.R1 = 50000; }), 10, 40000, 40},
        {"treble pot of 0 ohm", with([](Circuit& c) { c.Ra1 = 0, c.Ra2 = 0; }), 1, 1e5L, 25},
        {"series resistor of 0 ohm", with([](Circuit& c) { c.R1 = 0; }), 10, 40000, 20},
        // Ranges: a narrow one, a wide one and the widest plot.
        {"narrow range", kDefaults, 100, 101, 7},
        {"wide range", with([](Circuit& c) { c.R5 = 28000, c.R6 = 37500; }), 0.5L, 1e6L, 60},
        {"1440 columns", kDefaults, 10, 40000, 1440},
    };
    CircuitSource source(0x4E71'15Bull);
    for (int i = 0; i < 8; ++i) cases.push_back({"random " + std::to_string(i), source.Next(), 5, 50000, 30});
    return cases;
}

// The network and the range variables as they were before the test.
class NetlistTest : public testing::Test {
protected:
    void SetUp() override {
        Network::Reset();
        Sweep::Reset();
    }
    void TearDown() override {
        Network::Reset();
        Sweep::Reset();
    }
};

// ---------------------------------------------------------------------------
// ngspice against CalcXmit

TEST_F(NetlistTest, NgspiceGivesCalcXmitsGainAndPhaseAtTheColumns) {
    SystemTools::TempDir tmp("tonestack-netlist");
    // Gain in dB and phase in radians, both absolute. ngspice prints 17
    // digits of its double solve, which agrees with the program's far more
    // closely than this.
    constexpr long double tol = 1e-9L;
    long double worstGain = 0, worstPhase = 0, worstFreq = 0;
    std::size_t checked = 0;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(testing::Message() << c.name << ": " << c.circuit << ", " << static_cast<double>(c.p1) << " to "
                                        << static_cast<double>(c.p2) << " Hz, " << c.columns << " columns");
        LoadNetwork(c.circuit);
        const SpiceRun run = RunNgspice(Netlist::Text(c.p1, c.p2, c.columns), tmp.path(), "case");
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        const std::vector<long double> columns = Columns(c.p1, c.p2, c.columns);
        ASSERT_EQ(run.points.size(), columns.size()) << run.out;
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const SpicePoint& p = run.points[k];
            // The column's frequency, read back through 21 printed digits and a double.
            const long double df = std::fabs(p.f / columns[k] - 1);
            worstFreq = std::max(worstFreq, df);
            EXPECT_LT(df, 1e-15L) << "column " << k << ": ngspice at " << std::setprecision(21) << p.f << " Hz";

            Network::CalcXmit(DEUX_PI * p.f);
            ASSERT_GT(p.modu, 0) << "column " << k;
            const long double gain = 20 * std::log10(Network::RS.modu);
            const long double spiceGain = 20 * std::log10(p.modu);
            const long double dGain = std::fabs(gain - spiceGain);
            const long double dPhase = std::fabs(std::remainder(Network::RS.arg - p.arg, 2 * Pi));
            worstGain = std::max(worstGain, dGain);
            worstPhase = std::max(worstPhase, dPhase);
            EXPECT_LE(dGain, tol) << "column " << k << " at " << std::setprecision(17) << p.f << " Hz: "
                                  << gain << " dB, ngspice " << spiceGain << " dB";
            EXPECT_LE(dPhase, tol) << "column " << k << " at " << std::setprecision(17) << p.f << " Hz: "
                                   << Network::RS.arg << " rad, ngspice " << p.arg << " rad";
            ++checked;
        }
    }
    std::cout << "ngspice, " << checked << " points: largest gain difference " << static_cast<double>(worstGain)
              << " dB, largest phase difference " << static_cast<double>(worstPhase)
              << " rad, largest relative frequency difference " << static_cast<double>(worstFreq) << "\n";
}

// With the lower treble leg and the bass leg both shorted, the wiper is
// grounded: the program's gain is -inf dB, and the netlist must still run and
// say 0 rather than stop on a logarithm.
TEST_F(NetlistTest, GroundedOutputRunsAndGivesZero) {
    SystemTools::TempDir tmp("tonestack-netlist");
    Circuit c = kDefaults;
    c.Ra1 = 250000, c.Ra2 = 0, c.R6 = 0;
    LoadNetwork(c);
    const SpiceRun run = RunNgspice(Netlist::Text(10, 40000, 10), tmp.path(), "grounded");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    ASSERT_EQ(run.points.size(), 11u) << run.out;
    for (const SpicePoint& p : run.points) {
        EXPECT_EQ(p.modu, 0) << static_cast<double>(p.f) << " Hz";
        Network::CalcXmit(DEUX_PI * p.f);
        EXPECT_EQ(Network::RS.modu, 0) << static_cast<double>(p.f) << " Hz";
    }
}

// ---------------------------------------------------------------------------
// The text itself

struct Element {
    std::string name, a, b, value, comment; // comment: the line above it
};

// Element lines up to the control block, each with the comment line above it.
std::map<std::string, Element> Elements(const std::string& text, std::string& title) {
    std::map<std::string, Element> elements;
    std::istringstream in(text);
    std::getline(in, title);
    std::string line, comment;
    while (std::getline(in, line) && line != ".control") {
        if (line.rfind("*", 0) == 0) {
            comment = line;
            continue;
        }
        std::istringstream words(line);
        Element e;
        words >> e.name >> e.a >> e.b;
        std::getline(words >> std::ws, e.value);
        e.comment = comment;
        comment.clear();
        EXPECT_EQ(elements.count(e.name), 0u) << "twice: " << e.name;
        elements[e.name] = e;
    }
    return elements;
}

TEST_F(NetlistTest, ComponentsNodesAndTheSchematicsNames) {
    struct Part {
        const char* name; // as the netlist names it
        const char* a;
        const char* b;
        long double Circuit::* value;
        std::vector<std::string> named; // what its comment must say
        bool resistor;
    };
    const Part parts[] = {
        {"R1", "in", "slope", &Circuit::R1, {"R6", "R21", "switch"}, true},
        {"C2", "in", "top", &Circuit::C2, {"C2", "treble"}, false},
        {"Ra1", "top", "out", &Circuit::Ra1, {"AIGUS", "C2 end", "wiper"}, true},
        {"Ra2", "out", "bass", &Circuit::Ra2, {"AIGUS", "wiper", "bass end"}, true},
        {"C3", "slope", "bass", &Circuit::C3, {"C3", "bass"}, false},
        {"C4", "slope", "mid", &Circuit::C4, {"C4", "middle"}, false},
        {"R5", "mid", "0", &Circuit::R5, {"MEDIUMS"}, true},
        {"R6", "bass", "0", &Circuit::R6, {"GRAVES", "R26"}, true},
    };
    // The defaults (Ra1 at 0), every leg shorted at once, and no leg shorted.
    const Circuit circuits[] = {
        kDefaults,
        {0, 0, 0, 1e-9L, 2.2e-8L, 4.7e-8L, 0, 0},
        {47000, 33000, 120000, 1e-9L, 4.7e-8L, 2.2e-8L, 82000, 150000},
    };
    for (const Circuit& c : circuits) {
        SCOPED_TRACE(testing::Message() << c);
        LoadNetwork(c);
        const std::string text = Netlist::Text(10, 40000, 8);
        std::string title;
        const auto elements = Elements(text, title);
        EXPECT_FALSE(title.empty() || title[0] == '*' || title[0] == '.') << title;
        ASSERT_EQ(elements.count("Vin"), 1u) << text;
        const Element& source = elements.at("Vin");
        EXPECT_EQ(source.a + " " + source.b + " " + source.value, "in 0 DC 0 AC 1");
        EXPECT_EQ(elements.size(), std::size(parts) + 1) << text;
        for (const Part& p : parts) {
            const long double v = c.*p.value;
            // A shorted leg is a 0 V source of the same name.
            const std::string name = p.resistor && v == 0 ? std::string("V") + p.name : std::string(p.name);
            ASSERT_EQ(elements.count(name), 1u) << "no " << name << " in\n" << text;
            const Element& e = elements.at(name);
            EXPECT_EQ(e.a, p.a) << name;
            EXPECT_EQ(e.b, p.b) << name;
            if (name[0] == 'V') {
                EXPECT_EQ(e.value, "DC 0") << name;
            } else {
                // Every digit: the value reads back exactly.
                char* end = nullptr;
                EXPECT_EQ(std::strtold(e.value.c_str(), &end), v) << name << " " << e.value;
                EXPECT_EQ(*end, '\0') << name << " " << e.value;
            }
            for (const std::string& word : p.named)
                EXPECT_NE(e.comment.find(word), std::string::npos) << name << ": '" << e.comment << "' lacks " << word;
        }
        EXPECT_NE(text.find("\n.control\n"), std::string::npos);
        const std::string end = "\nquit\n.endc\n.end\n";
        EXPECT_EQ(text.substr(text.size() - end.size()), end);
    }
}

// One analysis per column at its own frequency, each printed, and no number
// that is not one.
TEST_F(NetlistTest, OneAnalysisPerColumnAtItsFrequency) {
    LoadNetwork(kDefaults);
    const struct {
        long double p1, p2;
        int columns;
    } ranges[] = {{10, 40000, 800}, {100, 100, 3}, {0.1L, 1e7L, 1}, {1e-300L, 1e300L, 1440}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(testing::Message() << static_cast<double>(r.p1) << " to " << static_cast<double>(r.p2) << ", "
                                        << r.columns << " columns");
        const std::string text = Netlist::Text(r.p1, r.p2, r.columns);
        const std::vector<long double> expected = Columns(r.p1, r.p2, r.columns);
        std::istringstream in(text.substr(text.find("\n.control\n")));
        std::vector<long double> analysed;
        std::size_t prints = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("ac ", 0) == 0) {
                std::istringstream words(line);
                std::string ac, lin, from, to;
                int points = 0;
                words >> ac >> lin >> points >> from >> to;
                EXPECT_EQ(lin + " " + std::to_string(points), "lin 1") << line;
                EXPECT_EQ(from, to) << line;
                analysed.push_back(std::strtold(from.c_str(), nullptr));
            }
            if (line == "print line real(frequency) vm(out) vp(out)") ++prints;
        }
        ASSERT_EQ(analysed.size(), expected.size());
        EXPECT_EQ(prints, expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(analysed[k], expected[k]) << "column " << k;
        for (const char* word : {"nan", "inf", "NaN", "INF"}) EXPECT_EQ(text.find(word), std::string::npos) << word;
    }
}

// Nothing ngspice would misread is printed, and a refusal names the part.
TEST_F(NetlistTest, RefusesWhatANetlistCannotHold) {
    constexpr long double nan = std::numeric_limits<long double>::quiet_NaN();
    constexpr long double inf = std::numeric_limits<long double>::infinity();
    struct Refusal {
        const char* what;
        long double Circuit::* part; // null: the range is at fault
        long double value;
        long double p1, p2;
        int columns;
        const char* named;
    };
    const Refusal cases[] = {
        {"R1 nan", &Circuit::R1, nan, 10, 40000, 10, "R1"},
        {"R5 negative", &Circuit::R5, -1, 10, 40000, 10, "R5"},
        {"R6 inf", &Circuit::R6, inf, 10, 40000, 10, "R6"},
        {"Ra1 beyond a double", &Circuit::Ra1, 1e400L, 10, 40000, 10, "Ra1"},
        {"Ra2 below the doubles", &Circuit::Ra2, 1e-400L, 10, 40000, 10, "Ra2"},
        {"C2 zero", &Circuit::C2, 0, 10, 40000, 10, "C2"},
        {"C3 negative", &Circuit::C3, -1e-9L, 10, 40000, 10, "C3"},
        {"C4 -inf", &Circuit::C4, -inf, 10, 40000, 10, "C4"},
        {"lower bound 0", nullptr, 0, 0, 40000, 10, "lower bound"},
        {"lower bound nan", nullptr, 0, nan, 40000, 10, "lower bound"},
        {"upper bound below the lower", nullptr, 0, 100, 99, 10, "upper bound"},
        {"upper bound inf", nullptr, 0, 10, inf, 10, "upper bound"},
        {"no columns", nullptr, 0, 10, 40000, 0, "columns"},
        {"negative columns", nullptr, 0, 10, 40000, -5, "columns"},
    };
    for (const Refusal& r : cases) {
        SCOPED_TRACE(r.what);
        Circuit c = kDefaults;
        if (r.part) c.*r.part = r.value;
        LoadNetwork(c);
        Sweep::Writable().p1 = 20, Sweep::Writable().p2 = 20000;
        Sweep::RecomputeRange();
        const long double kp1 = Sweep::kp1, kp2p1 = Sweep::kp2p1;
        try {
            const std::string text = Netlist::Text(r.p1, r.p2, r.columns);
            ADD_FAILURE() << "written:\n" << text.substr(0, 600);
        } catch (const Netlist::Unwritable& e) {
            EXPECT_NE(std::string(e.what()).find(r.named), std::string::npos) << e.what();
        }
        // The plots' range is theirs, refused or not.
        EXPECT_EQ(Sweep::p1, 20);
        EXPECT_EQ(Sweep::p2, 20000);
        EXPECT_EQ(Sweep::kp1, kp1);
        EXPECT_EQ(Sweep::kp2p1, kp2p1);
    }
}

// Writing a netlist leaves the plots' range as it was.
TEST_F(NetlistTest, LeavesThePlotsRangeAsItWas) {
    LoadNetwork(kDefaults);
    Sweep::Writable().p1 = 20, Sweep::Writable().p2 = 20000;
    Sweep::RecomputeRange();
    const long double kp1 = Sweep::kp1, kp2p1 = Sweep::kp2p1;
    EXPECT_FALSE(Netlist::Text(1, 1e6L, 100).empty());
    EXPECT_EQ(Sweep::p1, 20);
    EXPECT_EQ(Sweep::p2, 20000);
    EXPECT_EQ(Sweep::kp1, kp1);
    EXPECT_EQ(Sweep::kp2p1, kp2p1);
}

} // namespace
