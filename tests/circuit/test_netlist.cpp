// The netlist run through ngspice must give back the program's gain and phase,
// at the frequencies of its sweep by decades and at the plot's own columns, the
// sweep run through gnucap too,
// name each part as the schematic does, and write each value in its shortest
// SPICE spelling.
#include "Controls.h"
#include "Netlist.h"
#include "Network.h"
#include "Sweep.h"
#include "UnComplex_Log.h"
#include "UserCircuit.h"

#include "SystemTools.h"

#include "RandomDraws.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// gtest finds it beside the type.
namespace UserCircuit {
inline std::ostream& operator<<(std::ostream& os, const Circuit& c) {
    return os << std::setprecision(17) << "R6 " << static_cast<double>(c.R6) << (c.switchClosed ? " closed" : " open")
              << " R21 " << static_cast<double>(c.R21) << ", C2 " << static_cast<double>(c.C2) << " C3 "
              << static_cast<double>(c.C3) << " C4 " << static_cast<double>(c.C4) << ", treble "
              << static_cast<double>(c.treblePot) << " at " << c.treblePc << ", bass "
              << static_cast<double>(c.bassPot) << " at " << c.bassPc << " R26 " << static_cast<double>(c.R26)
              << ", mid " << static_cast<double>(c.midPot) << " at " << c.midPc << ", laws "
              << static_cast<int>(c.trebleTaper) << static_cast<int>(c.bassTaper) << static_cast<int>(c.midTaper)
              << ", source " << static_cast<double>(c.sourceR) << " load "
              << (c.loadR ? static_cast<double>(*c.loadR) : -1.0) << " || " << static_cast<double>(c.loadC);
}
} // namespace UserCircuit

namespace {

namespace fs = std::filesystem;
using UserCircuit::Circuit;
using UnComplex_Log::DEUX_PI;

constexpr long double Pi = UnComplex_Log::PI;

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The program's own answer at f Hz.
Network::Results Program(const Circuit& c, long double f) {
    return Network::Transmittance(UserCircuit::ToNetwork(c), DEUX_PI * f);
}

// ---------------------------------------------------------------------------
// Running ngspice

// ngspice prints 6 digits unless told more, and only `set numdgt` tells it
// (it takes no print precision from a deck's .options): its init file in the
// folder it runs in says 17, so that a comparison at 1e-9 measures the solve
// and not the printing. The phase comes in degrees, as most SPICEs print it.
constexpr const char* kSpiceInit = "set numdgt=17\nset units=degrees\n";

struct SpiceRun {
    int status = -1;
    std::string out, err;
};

SpiceRun RunNgspice(const std::string& netlist, const fs::path& dir, const std::string& name) {
    static const fs::path ngspice = SystemTools::FindOnPath("ngspice");
    SpiceRun run;
    // ngspice is part of the tool set the build scripts install: missing, it is a failure.
    if (ngspice.empty()) {
        ADD_FAILURE() << "ngspice not found on PATH";
        return run;
    }
    std::ofstream(dir / ".spiceinit") << kSpiceInit;
    std::ofstream(dir / (name + ".cir")) << netlist;
    // Run in the folder, where ngspice finds the init file before the user's own.
    const std::string cmd = "cd '" + dir.string() + "' && '" + ngspice.string() + "' -b '" + name + ".cir' > '" +
                            name + ".out' 2> '" + name + ".err'";
    const int rc = std::system(cmd.c_str());
    run.status = rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    run.out = Read(dir / (name + ".out"));
    run.err = Read(dir / (name + ".err"));
    return run;
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The table `.print ac` makes: its column names, and one row of numbers per
// point as printed, in order. A header printed again over a new page must
// name the same columns.
struct Table {
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> rows;
};

Table ParseTable(const std::string& out) {
    Table t;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> w = Words(line);
        if (w.empty()) continue;
        if (w[0] == "Index") {
            if (t.names.empty()) t.names = w;
            EXPECT_EQ(w, t.names) << "a header of other columns";
            continue;
        }
        if (t.names.empty() || w.size() != t.names.size() ||
            !std::all_of(w[0].begin(), w[0].end(), [](unsigned char ch) { return std::isdigit(ch); }))
            continue;
        EXPECT_EQ(w[0], std::to_string(t.rows.size())) << "rows out of order";
        t.rows.emplace_back(w.begin() + 1, w.end());
    }
    return t;
}

long double ToNumber(const std::string& text) {
    char* end = nullptr;
    const long double v = std::strtold(text.c_str(), &end);
    EXPECT_EQ(*end, '\0') << "not a number: " << text;
    return v;
}

// Significant digits of a printed number.
int Digits(const std::string& text) {
    int n = 0;
    for (const char ch : text.substr(0, text.find_first_of("eE"))) n += std::isdigit(static_cast<unsigned char>(ch));
    return n;
}

// ---------------------------------------------------------------------------
// Circuits

// Circuits as the schematic gives them, drawn log-uniformly over realistic
// values, the settings anywhere on their travel and now and then at an end.
class CircuitSource : public RandomDraws {
public:
    using RandomDraws::RandomDraws;

    int Setting() { return OneIn(4) ? (OneIn(2) ? 0 : 100) : static_cast<int>(Raw() % 101); }

    Circuit Next() {
        Circuit c;
        c.R6 = LogUniform(10e3L, 1e6L);
        c.R21 = LogUniform(10e3L, 1e6L);
        c.switchClosed = OneIn(2);
        c.C2 = LogUniform(47e-12L, 1e-8L);
        c.C3 = LogUniform(1e-9L, 1e-6L);
        c.C4 = LogUniform(1e-9L, 1e-6L);
        c.treblePot = LogUniform(10e3L, 1e6L);
        c.bassPot = LogUniform(10e3L, 2e6L);
        c.midPot = LogUniform(1e3L, 1e6L);
        c.R26 = OneIn(4) ? 0 : LogUniform(1e3L, 50e3L);
        c.treblePc = Setting();
        c.bassPc = Setting();
        c.midPc = Setting();
        return c;
    }
};

template <class Change>
Circuit With(Change change) {
    Circuit c;
    change(c);
    return c;
}

struct Case {
    std::string name;
    Circuit circuit;
    long double p1, p2;
    int columns;
};

std::vector<Case> Cases() {
    std::vector<Case> cases = {
        {"defaults", Circuit{}, 10, 40000, 40},
        // All three pots at 0: the treble wiper at the bass end, the mid pot shorted.
        {"pots at 0", With([](Circuit& c) { c.treblePc = c.bassPc = c.midPc = 0; }), 10, 40000, 40},
        {"pots between", With([](Circuit& c) { c.treblePc = 50, c.bassPc = 1, c.midPc = 1; }), 20, 20000, 33},
        {"switch closed", With([](Circuit& c) { c.switchClosed = true, c.R21 = 47000; }), 10, 40000, 40},
        {"switch closed, R6 of 0 ohm", With([](Circuit& c) { c.switchClosed = true, c.R6 = 0; }), 10, 40000, 20},
        {"switch closed, R21 of 0 ohm", With([](Circuit& c) { c.switchClosed = true, c.R21 = 0; }), 10, 40000, 20},
        {"treble pot of 0 ohm", With([](Circuit& c) { c.treblePot = 0; }), 1, 1e5L, 25},
        {"R6 of 0 ohm", With([](Circuit& c) { c.R6 = 0; }), 10, 40000, 20},
        {"bass pot at 0 over R26", With([](Circuit& c) { c.bassPc = 0; }), 10, 40000, 20},
        {"R26 of 0 ohm", With([](Circuit& c) { c.R26 = 0; }), 10, 40000, 20},
        // Ranges: a narrow one, a wide one, the widest plot, one of a single frequency.
        {"narrow range", Circuit{}, 100, 101, 7},
        {"wide range", With([](Circuit& c) { c.midPc = 60, c.bassPc = 10; }), 0.5L, 1e6L, 60},
        {"1440 columns", Circuit{}, 10, 40000, 1440},
        {"one frequency", Circuit{}, 1000, 1000, 5},
    };
    CircuitSource source(0x4E71'15Bull);
    for (int i = 0; i < 10; ++i) cases.push_back({"random " + std::to_string(i), source.Next(), 5, 50000, 30});
    return cases;
}

// The network as it was before the test.
class NetlistTest : public testing::Test {
protected:
    void SetUp() override { Network::Reset(); }
    void TearDown() override { Network::Reset(); }
};

// ---------------------------------------------------------------------------
// The sweep by decades through ngspice

TEST_F(NetlistTest, NgspiceSweepGivesTheProgramsGainAndPhase) {
    SystemTools::TempDir tmp("tonestack-netlist");
    // Gain ratio relative, phase absolute in radians.
    constexpr long double tol = 1e-9L;
    long double worstGain = 0, worstPhase = 0;
    std::size_t checked = 0;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(testing::Message() << c.name << ": " << c.circuit << "; " << static_cast<double>(c.p1) << " to "
                                        << static_cast<double>(c.p2) << " Hz, " << c.columns << " columns");
        const std::string deck = Netlist::Text(c.circuit, c.p1, c.p2, c.columns);
        const SpiceRun run = RunNgspice(deck, tmp.path(), "case");
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(run.err.find("rror"), std::string::npos) << run.err;
        const Table t = ParseTable(run.out);
        ASSERT_EQ(t.names, (std::vector<std::string>{"Index", "frequency", "vdb(out)", "vp(out)"})) << run.out;
        ASSERT_FALSE(t.rows.empty()) << run.out;

        // The sweep: from the lower bound, never past the upper one, no step
        // wider than a column, at least as many intervals as columns.
        const long double p1 = static_cast<double>(c.p1), p2 = static_cast<double>(c.p2);
        const long double column = std::pow(p2 / p1, 1.0L / c.columns);
        std::vector<long double> f;
        for (const auto& row : t.rows) f.push_back(ToNumber(row[0]));
        EXPECT_LT(std::fabs(f.front() / p1 - 1), 1e-15L) << "first point " << static_cast<double>(f.front());
        EXPECT_LE(f.back(), p2 * (1 + 1e-13L)) << "last point " << static_cast<double>(f.back());
        if (p1 == p2) {
            EXPECT_EQ(f.size(), 1u);
        } else {
            EXPECT_GE(f.size(), static_cast<std::size_t>(c.columns) + 1);
            EXPECT_GT(f.back(), p2 / column) << "the last column's width is left out";
        }
        for (std::size_t k = 1; k < f.size(); ++k)
            EXPECT_LE(f[k] / f[k - 1], column * (1 + 1e-12L)) << "step to point " << k;

        for (std::size_t k = 0; k < t.rows.size(); ++k) {
            const auto& row = t.rows[k];
            // The table is worth a comparison at 1e-9 only with every digit printed.
            ASSERT_GE(Digits(row[1]), 16) << "ngspice printed " << row[1] << ": " << kSpiceInit << " not read?";
            const long double gain = std::pow(10.0L, ToNumber(row[1]) / 20);
            const long double phase = ToNumber(row[2]) * Pi / 180;
            const Network::Results r = Program(c.circuit, f[k]);
            const long double dGain = std::fabs(gain / r.RS.modu - 1);
            const long double dPhase = std::fabs(std::remainder(r.RS.arg - phase, 2 * Pi));
            worstGain = std::max(worstGain, dGain);
            worstPhase = std::max(worstPhase, dPhase);
            EXPECT_LE(dGain, tol) << "point " << k << " at " << row[0] << " Hz: gain " << std::setprecision(17)
                                  << r.RS.modu << ", ngspice " << gain;
            EXPECT_LE(dPhase, tol) << "point " << k << " at " << row[0] << " Hz: phase " << std::setprecision(17)
                                   << r.RS.arg << " rad, ngspice " << phase << " rad";
            ++checked;
        }
    }
    std::cout << "ngspice sweeps, " << checked << " points: largest relative gain difference "
              << static_cast<double>(worstGain) << ", largest phase difference " << static_cast<double>(worstPhase)
              << " rad\n";
}

// With the lower treble leg and the whole bass leg shorted, the wiper is
// grounded: the program's gain is 0, which has no dB. The deck prints the
// gain as a ratio then, and ngspice must run it and say 0.
TEST_F(NetlistTest, GroundedOutputRunsAndGivesZero) {
    SystemTools::TempDir tmp("tonestack-netlist");
    const Circuit c = With([](Circuit& x) { x.treblePc = 0, x.bassPc = 0, x.R26 = 0; });
    const SpiceRun run = RunNgspice(Netlist::Text(c, 10, 40000, 10), tmp.path(), "grounded");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("rror"), std::string::npos) << run.err;
    const Table t = ParseTable(run.out);
    ASSERT_EQ(t.names, (std::vector<std::string>{"Index", "frequency", "vm(out)", "vp(out)"})) << run.out;
    ASSERT_GE(t.rows.size(), 11u) << run.out;
    for (const auto& row : t.rows) {
        EXPECT_EQ(ToNumber(row[1]), 0) << row[0] << " Hz";
        EXPECT_EQ(Program(c, ToNumber(row[0])).RS.modu, 0) << row[0] << " Hz";
    }
}

// ---------------------------------------------------------------------------
// One analysis per column through ngspice

struct ColumnPoint {
    long double f = 0, modu = 0, arg = 0;
};

// The three lines each analysis prints, in order; anything else ngspice says
// is skipped.
std::vector<ColumnPoint> ParseColumnPoints(const std::string& out) {
    std::vector<ColumnPoint> points;
    std::istringstream in(out);
    const std::pair<const char*, long double ColumnPoint::*> fields[] = {
        {"real(frequency) = ", &ColumnPoint::f}, {"vm(out) = ", &ColumnPoint::modu}, {"vp(out) = ", &ColumnPoint::arg}};
    std::size_t next = 0;
    for (std::string line; std::getline(in, line);) {
        const std::string prefix = fields[next].first;
        if (line.rfind(prefix, 0) != 0) continue;
        if (next == 0) points.emplace_back();
        points.back().*fields[next].second = std::strtold(line.c_str() + prefix.size(), nullptr);
        next = (next + 1) % std::size(fields);
    }
    if (next != 0) ADD_FAILURE() << "a point without all three values:\n" << out;
    return points;
}

// The plot's column frequencies, as the sweeps take them.
std::vector<long double> Columns(long double p1, long double p2, int columns) {
    const Sweep::Axis axis = Sweep::AxisOf(p1, p2);
    std::vector<long double> f;
    for (int c = 0; c <= columns; ++c) f.push_back(Sweep::xF(c, columns, axis));
    return f;
}

TEST_F(NetlistTest, NgspiceGivesTheProgramsGainAndPhaseAtTheColumns) {
    SystemTools::TempDir tmp("tonestack-netlist");
    // Gain in dB and phase in radians, both absolute: the deck itself sets
    // 17 digits and radians.
    constexpr long double tol = 1e-9L;
    long double worstGain = 0, worstPhase = 0;
    std::size_t checked = 0;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(testing::Message() << c.name << ": " << c.circuit << "; " << static_cast<double>(c.p1) << " to "
                                        << static_cast<double>(c.p2) << " Hz, " << c.columns << " columns");
        const std::string deck = Netlist::Text(c.circuit, c.p1, c.p2, c.columns, Netlist::Analysis::Columns);
        const SpiceRun run = RunNgspice(deck, tmp.path(), "case");
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        const std::vector<ColumnPoint> points = ParseColumnPoints(run.out);
        const std::vector<long double> columns = Columns(c.p1, c.p2, c.columns);
        ASSERT_EQ(points.size(), columns.size()) << run.out;
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const ColumnPoint& p = points[k];
            // The column's frequency, read back through 21 printed digits and a double.
            EXPECT_LT(std::fabs(p.f / columns[k] - 1), 1e-15L) << "column " << k << ": ngspice at "
                                                               << std::setprecision(21) << p.f << " Hz";
            const Network::Results r = Program(c.circuit, p.f);
            ASSERT_GT(p.modu, 0) << "column " << k;
            const long double dGain = std::fabs(20 * std::log10(r.RS.modu) - 20 * std::log10(p.modu));
            const long double dPhase = std::fabs(std::remainder(r.RS.arg - p.arg, 2 * Pi));
            worstGain = std::max(worstGain, dGain);
            worstPhase = std::max(worstPhase, dPhase);
            EXPECT_LE(dGain, tol) << "column " << k << " at " << std::setprecision(17) << p.f << " Hz";
            EXPECT_LE(dPhase, tol) << "column " << k << " at " << std::setprecision(17) << p.f << " Hz: "
                                   << r.RS.arg << " rad, ngspice " << p.arg << " rad";
            ++checked;
        }
    }
    std::cout << "ngspice per column, " << checked << " points: largest gain difference "
              << static_cast<double>(worstGain) << " dB, largest phase difference " << static_cast<double>(worstPhase)
              << " rad\n";
}

// ---------------------------------------------------------------------------
// The driving stage and the load, through ngspice

// The stages a tone stack sits between, and the laws of its pots.
std::vector<Case> LoadedCases() {
    const auto stage = [](long double rs, std::optional<long double> rl, long double cl) {
        return [=](Circuit& c) { c.sourceR = rs, c.loadR = rl, c.loadC = cl; };
    };
    std::vector<Case> cases = {
        {"cathode follower 1k", With(stage(1000, std::nullopt, 0)), 10, 40000, 40},
        {"cathode follower 820R into a 1M volume pot", With(stage(820, 1e6L, 0)), 10, 40000, 40},
        {"plate resistance 38k", With(stage(38000, std::nullopt, 0)), 10, 40000, 40},
        {"plate 38k, 1M volume pot, 220p Miller", With(stage(38000, 1e6L, 220e-12L)), 10, 40000, 40},
        {"plate 62k5, 1M, 470p Miller, bass at 3", With([](Circuit& c) {
             c.sourceR = 62500, c.loadR = 1e6L, c.loadC = 470e-12L, c.bassPc = 30, c.midPc = 40;
         }),
         20, 20000, 33},
        {"ideal source, 100p Miller alone", With(stage(0, std::nullopt, 100e-12L)), 10, 40000, 40},
        {"ideal source into 1M", With(stage(0, 1e6L, 0)), 10, 40000, 40},
        {"38k into 500p, treble at 0, mid at 0", With([](Circuit& c) {
             c.sourceR = 38000, c.loadC = 500e-12L, c.treblePc = 0, c.midPc = 0;
         }),
         10, 40000, 40},
        {"laws: treble log20, bass revlog, mid lin, 1k into 1M", With([](Circuit& c) {
             c.trebleTaper = Controls::Taper::log20, c.bassTaper = Controls::Taper::revlog;
             c.midTaper = Controls::Taper::lin, c.treblePc = 35, c.bassPc = 65, c.midPc = 55;
             c.sourceR = 1000, c.loadR = 1e6L;
         }),
         10, 40000, 40},
        {"laws alone: log15 everywhere", With([](Circuit& c) {
             c.trebleTaper = c.bassTaper = c.midTaper = Controls::Taper::log15;
             c.treblePc = 45, c.bassPc = 25, c.midPc = 75;
         }),
         10, 40000, 40},
    };
    CircuitSource source(0x10AD'ED57ull);
    for (int i = 0; i < 4; ++i) {
        Circuit c = source.Next();
        // The treble pot at 0 leaves some totals a leg of a few 1e-14 ohm
        // instead of 0 (the linear law's own rounding), which the deck writes
        // as that resistor and ngspice cannot solve to 1e-9: not the stage's
        // matter, so such a draw is drawn again.
        while (UserCircuit::Legs(c).ra2 > 0 && UserCircuit::Legs(c).ra2 < 1e-6L) c = source.Next();
        c.sourceR = source.LogUniform(500, 100e3L);
        c.loadR = source.LogUniform(100e3L, 2e6L);
        c.loadC = source.LogUniform(100e-12L, 500e-12L);
        cases.push_back({"random stage " + std::to_string(i), c, 5, 50000, 30});
    }
    return cases;
}

TEST_F(NetlistTest, NgspiceGivesTheLoadedResponse) {
    SystemTools::TempDir tmp("tonestack-netlist");
    constexpr long double tol = 1e-9L;
    long double worstGain = 0, worstPhase = 0;
    std::size_t checked = 0;
    for (const Case& c : LoadedCases()) {
        SCOPED_TRACE(testing::Message() << c.name << ": " << c.circuit);
        // The sweep by decades: gain in dB (printed with every digit), phase in degrees.
        const SpiceRun run = RunNgspice(Netlist::Text(c.circuit, c.p1, c.p2, c.columns), tmp.path(), "loaded");
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(run.err.find("rror"), std::string::npos) << run.err;
        const Table t = ParseTable(run.out);
        ASSERT_EQ(t.names, (std::vector<std::string>{"Index", "frequency", "vdb(out)", "vp(out)"})) << run.out;
        ASSERT_GE(t.rows.size(), static_cast<std::size_t>(c.columns)) << run.out;
        for (const auto& row : t.rows) {
            const long double f = ToNumber(row[0]);
            const long double gain = std::pow(10.0L, ToNumber(row[1]) / 20);
            const long double phase = ToNumber(row[2]) * Pi / 180;
            const Network::Results r = Program(c.circuit, f);
            const long double dGain = std::fabs(gain / r.RS.modu - 1);
            const long double dPhase = std::fabs(std::remainder(r.RS.arg - phase, 2 * Pi));
            worstGain = std::max(worstGain, dGain);
            worstPhase = std::max(worstPhase, dPhase);
            EXPECT_LE(dGain, tol) << row[0] << " Hz: gain " << std::setprecision(17) << r.RS.modu << ", ngspice "
                                  << gain;
            EXPECT_LE(dPhase, tol) << row[0] << " Hz: phase " << std::setprecision(17) << r.RS.arg << ", ngspice "
                                   << phase;
            ++checked;
        }
        // One analysis per column, at the plot's own frequencies.
        const SpiceRun cols = RunNgspice(Netlist::Text(c.circuit, c.p1, c.p2, c.columns, Netlist::Analysis::Columns),
                                         tmp.path(), "loaded-columns");
        ASSERT_EQ(cols.status, 0) << cols.out << cols.err;
        const std::vector<ColumnPoint> points = ParseColumnPoints(cols.out);
        ASSERT_EQ(points.size(), static_cast<std::size_t>(c.columns) + 1) << cols.out;
        for (const ColumnPoint& p : points) {
            const Network::Results r = Program(c.circuit, p.f);
            EXPECT_LE(std::fabs(p.modu / r.RS.modu - 1), tol) << static_cast<double>(p.f) << " Hz";
            EXPECT_LE(std::fabs(std::remainder(r.RS.arg - p.arg, 2 * Pi)), tol) << static_cast<double>(p.f) << " Hz";
            ++checked;
        }
    }
    std::cout << "ngspice with source and load, " << checked << " points: largest relative gain difference "
              << static_cast<double>(worstGain) << ", largest phase difference " << static_cast<double>(worstPhase)
              << " rad\n";
}

// One analysis per column at its own frequency, each printed, and no number
// that is not one.
TEST_F(NetlistTest, OneAnalysisPerColumnAtItsFrequency) {
    const struct {
        long double p1, p2;
        int columns;
    } ranges[] = {{10, 40000, 800}, {100, 100, 3}, {0.1L, 1e7L, 1}, {1e-300L, 1e300L, 1440}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(testing::Message() << static_cast<double>(r.p1) << " to " << static_cast<double>(r.p2) << ", "
                                        << r.columns << " columns");
        const std::string text = Netlist::Text(Circuit{}, r.p1, r.p2, r.columns, Netlist::Analysis::Columns);
        const std::vector<long double> expected = Columns(r.p1, r.p2, r.columns);
        ASSERT_NE(text.find("\n.control\n"), std::string::npos);
        EXPECT_EQ(text.find(".ac "), std::string::npos) << "a sweep beside the analyses";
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
        const std::string end = "\nquit\n.endc\n.end\n";
        EXPECT_EQ(text.substr(text.size() - end.size()), end);
    }
}

// ---------------------------------------------------------------------------
// SPICE values

// What a SPICE reads: a number, then a scale factor (case does not matter, M
// is milli and MEG mega), taken here with a correctly rounding reader.
double SpiceRead(const std::string& text, std::string* why = nullptr) {
    static const std::regex spelling(R"(^([0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE]([-+]?[0-9]+))?([A-Za-z]*)$)");
    std::smatch m;
    if (!std::regex_match(text, m, spelling)) {
        if (why) *why = "not a number";
        return std::numeric_limits<double>::quiet_NaN();
    }
    std::string scale = m[3];
    for (char& ch : scale) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    static const std::map<std::string, int> powers = {{"", 0},   {"T", 12},  {"G", 9},   {"MEG", 6}, {"K", 3},
                                                      {"M", -3}, {"U", -6}, {"N", -9}, {"P", -12}, {"F", -15}};
    const auto p = powers.find(scale);
    if (p == powers.end()) {
        if (why) *why = "unknown scale '" + scale + "'";
        return std::numeric_limits<double>::quiet_NaN();
    }
    const int exponent = (m[2].matched ? std::stoi(m[2]) : 0) + p->second;
    return std::strtod((m[1].str() + "e" + std::to_string(exponent)).c_str(), nullptr);
}

// The significant digits of a spelling, without leading or trailing zeros.
std::string Significant(const std::string& text) {
    std::string d;
    for (const char ch : text.substr(0, text.find_first_of("eE")))
        if (std::isdigit(static_cast<unsigned char>(ch))) d += ch;
    d.erase(0, std::min(d.find_first_not_of('0'), d.size()));
    d.erase(d.find_last_not_of('0') + 1);
    return d;
}

// ---------------------------------------------------------------------------
// The sweep by decades through gnucap

// gnucap runs each analysis card as it reads it, with the print list and the
// options it has been given so far, and prints its own table: nothing at all
// from a deck whose `.print` comes after the `.ac`.
SpiceRun RunGnucap(const std::string& netlist, const fs::path& dir, const std::string& name) {
    static const fs::path gnucap = SystemTools::FindOnPath("gnucap");
    SpiceRun run;
    // Like ngspice, part of the tool set the build scripts install.
    if (gnucap.empty()) {
        ADD_FAILURE() << "gnucap not found on PATH";
        return run;
    }
    std::ofstream(dir / (name + ".cir")) << netlist;
    const std::string cmd = "cd '" + dir.string() + "' && '" + gnucap.string() + "' -b '" + name + ".cir' > '" +
                            name + ".out' 2> '" + name + ".err' < /dev/null";
    const int rc = std::system(cmd.c_str());
    run.status = rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    run.out = Read(dir / (name + ".out"));
    run.err = Read(dir / (name + ".err"));
    return run;
}

// A number as gnucap prints it: a sign, the digits, and one of its scale
// letters (12.589K, 3.2u, 1.5Meg) or an exponent. NaN when it is not one.
double GnucapNumber(const std::string& text) {
    if (text.empty()) return std::numeric_limits<double>::quiet_NaN();
    return text[0] == '-' ? -SpiceRead(text.substr(1)) : SpiceRead(text);
}

// gnucap's `.print ac` table: the header "#Freq" and the printed names, then a
// row of numbers per point. Only the lines after the header with as many
// numbers as it has names count; gnucap's errors and notes are lines of words.
Table ParseGnucapTable(const std::string& out) {
    Table t;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> w = Words(line);
        if (w.empty()) continue;
        if (w[0] == "#Freq") {
            if (t.names.empty()) t.names = w;
            EXPECT_EQ(w, t.names) << "a header of other columns";
            continue;
        }
        if (t.names.empty() || w.size() != t.names.size() ||
            !std::all_of(w.begin(), w.end(), [](const std::string& x) { return !std::isnan(GnucapNumber(x)); }))
            continue;
        t.rows.push_back(w);
    }
    return t;
}

// The same deck that ngspice runs: gnucap must print the program's gain and
// phase at each frequency of its own sweep over the plot's range.
TEST_F(NetlistTest, GnucapSweepGivesTheProgramsGainAndPhase) {
    SystemTools::TempDir tmp("tonestack-netlist");
    // Gain ratio relative, phase absolute in radians, as for ngspice: the deck
    // asks for 17 digits, which gnucap prints. gnucap makes a voltage source
    // a conductance of 1e6 S, so a part of 0 ohm (a 0 V source) stamps that
    // beside the circuit's 1e-5 S and leaves the solve some 1e-11 / 1e-16 of
    // its digits: such a deck is held to what that leaves, the others to
    // ngspice's tolerance.
    constexpr long double tol = 1e-9L, shortTol = 1e-5L;
    long double worstGain = 0, worstPhase = 0, worstShortGain = 0, worstShortPhase = 0;
    std::size_t checked = 0;
    std::vector<Case> cases = Cases();
    for (Case& c : LoadedCases()) cases.push_back(std::move(c));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ": " << c.circuit << "; " << static_cast<double>(c.p1) << " to "
                                        << static_cast<double>(c.p2) << " Hz, " << c.columns << " columns");
        const std::string deck = Netlist::Text(c.circuit, c.p1, c.p2, c.columns);
        const bool shorts = deck.find("\nV", deck.find("\nVin ") + 1) != std::string::npos;
        const long double caseTol = shorts ? shortTol : tol;
        const SpiceRun run = RunGnucap(deck, tmp.path(), "case");
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        // gnucap marks what it could not read with a caret and a question mark.
        EXPECT_EQ(run.out.find("^ ?"), std::string::npos) << run.out;
        const Table t = ParseGnucapTable(run.out);
        ASSERT_EQ(t.names, (std::vector<std::string>{"#Freq", "vdb(out)", "vp(out)"})) << deck << run.out;

        // gnucap's sweep: from the lower bound, no step wider than a column,
        // up to the upper bound's column at least.
        const long double p1 = static_cast<double>(c.p1), p2 = static_cast<double>(c.p2);
        const long double column = std::pow(p2 / p1, 1.0L / c.columns);
        ASSERT_FALSE(t.rows.empty()) << run.out;
        std::vector<long double> f;
        for (const auto& row : t.rows) f.push_back(GnucapNumber(row[0]));
        EXPECT_LT(std::fabs(f.front() / p1 - 1), 1e-14L) << "first point " << static_cast<double>(f.front());
        if (p1 == p2)
            EXPECT_EQ(f.size(), 1u);
        else
            EXPECT_GT(f.back(), p2 / column) << "the last column's width is left out";
        for (std::size_t k = 1; k < f.size(); ++k)
            EXPECT_LE(f[k] / f[k - 1], column * (1 + 1e-12L)) << "step to point " << k;

        for (std::size_t k = 0; k < t.rows.size(); ++k) {
            const auto& row = t.rows[k];
            const long double gain = std::pow(10.0L, GnucapNumber(row[1]) / 20.0L);
            const long double phase = GnucapNumber(row[2]) * Pi / 180;
            const Network::Results r = Program(c.circuit, f[k]);
            const long double dGain = std::fabs(gain / r.RS.modu - 1);
            const long double dPhase = std::fabs(std::remainder(r.RS.arg - phase, 2 * Pi));
            long double& wg = shorts ? worstShortGain : worstGain;
            long double& wp = shorts ? worstShortPhase : worstPhase;
            wg = std::max(wg, dGain);
            wp = std::max(wp, dPhase);
            EXPECT_LE(dGain, caseTol) << "point " << k << " at " << row[0] << " Hz: gain " << std::setprecision(17)
                                      << r.RS.modu << ", gnucap " << gain;
            EXPECT_LE(dPhase, caseTol) << "point " << k << " at " << row[0] << " Hz: phase " << std::setprecision(17)
                                       << r.RS.arg << " rad, gnucap " << phase << " rad";
            ++checked;
        }
    }
    std::cout << "gnucap sweeps, " << checked << " points: largest relative gain difference "
              << static_cast<double>(worstGain) << ", largest phase difference " << static_cast<double>(worstPhase)
              << " rad; with a part of 0 ohm " << static_cast<double>(worstShortGain) << " and "
              << static_cast<double>(worstShortPhase) << " rad\n";
}

// The grounded wiper's deck prints the gain as a ratio: gnucap too must run
// it and say next to 0. Its shorts are 1 uohm each against the circuit's
// 100 kohm, which leave the wiper some 1e-10 of the input.
TEST_F(NetlistTest, GnucapGroundedOutputGivesZero) {
    SystemTools::TempDir tmp("tonestack-netlist");
    const Circuit c = With([](Circuit& x) { x.treblePc = 0, x.bassPc = 0, x.R26 = 0; });
    const SpiceRun run = RunGnucap(Netlist::Text(c, 10, 40000, 10), tmp.path(), "grounded");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const Table t = ParseGnucapTable(run.out);
    ASSERT_EQ(t.names, (std::vector<std::string>{"#Freq", "vm(out)", "vp(out)"})) << run.out;
    ASSERT_GE(t.rows.size(), 11u) << run.out;
    for (const auto& row : t.rows) EXPECT_LE(std::fabs(GnucapNumber(row[1])), 1e-9) << row[0] << " Hz";
}

TEST(NetlistValue, ShortestSpellings) {
    const struct {
        double v;
        const char* text;
    } cases[] = {
        {250e-12, "250p"},  {100e-9, "100n"},  {47e-9, "47n"},     {265000, "265k"},   {15000, "15k"},
        {250000, "250k"},   {50000, "50k"},    {1000, "1k"},       {100000, "1e5"},    {1e6, "1e6"},
        {2.2e6, "2200k"},  {22e6, "22MEG"},  {4.7e-3, "4.7m"},  {1.5e-15, "1.5f"},  {3.3e12, "3.3T"},   {1.2e9, "1.2G"},
        {0, "0"},           {0.5, "0.5"},      {1500, "1500"},     {250, "250"},       {1e-300, "1e-300"},
        {0.1, "0.1"},       {12345678, "12345678"}, {1.25e-5, "12.5u"}, {DBL_MAX, "1.7976931348623157e308"},
        {DBL_MIN, "2.2250738585072014e-308"}, {1.0 / 3, "0.3333333333333333"}, {1e-4, "100u"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Netlist::Value(c.v), c.text);
        EXPECT_EQ(SpiceRead(c.text), c.v) << "the expected text itself does not read back";
    }
}

// Any double reads back as itself, with no more significant digits than the
// shortest that do, and never longer than the exponent form of those digits.
TEST(NetlistValue, ReadsBackWithTheFewestDigits) {
    RandomDraws draws(0x5A1CE'5EEDull);
    for (int i = 0; i < 20000; ++i) {
        double v;
        switch (i % 4) {
        case 0: v = static_cast<double>(draws.LogUniform(1e-18L, 1e15L)); break; // where the suffixes are
        case 1: v = static_cast<double>(draws.LogUniform(DBL_MIN, 1e300L)); break;
        case 2: v = std::round(static_cast<double>(draws.LogUniform(1, 1e7L))) * std::pow(10.0, int(draws.Raw() % 31) - 18); break;
        default: v = static_cast<double>(draws.LogUniform(1, 1000)) * 1e3; break;
        }
        if (!(v > 0) || !std::isfinite(v)) continue;
        const std::string text = Netlist::Value(v);
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << v << " written " << text);
        std::string why;
        ASSERT_EQ(SpiceRead(text, &why), v) << why;
        char shortest[64];
        const auto r = std::to_chars(shortest, shortest + sizeof shortest, v, std::chars_format::scientific);
        const std::string s(shortest, r.ptr);
        EXPECT_EQ(Significant(text), Significant(s)) << "the shortest digits are those of " << s;
        // The exponent form of the shortest digits, "2.5e-10".
        const std::string exponentForm = s.substr(0, s.find('e')) + "e" + std::to_string(std::stoi(s.substr(s.find('e') + 1)));
        EXPECT_LE(text.size(), exponentForm.size()) << exponentForm;
        EXPECT_TRUE(text.find('M') == std::string::npos || text.find("MEG") != std::string::npos);
    }
}

// ---------------------------------------------------------------------------
// The text itself

struct Element {
    std::string name, a, b, value, comment; // comment: the line above it
};

// Element lines up to the analysis, each with the comment line above it; the
// options before them are no element.
std::map<std::string, Element> Elements(const std::string& text, std::string& title) {
    std::map<std::string, Element> elements;
    std::istringstream in(text);
    std::getline(in, title);
    std::string comment;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".options ", 0) == 0) continue;
        if (line[0] == '.') break;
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

TEST_F(NetlistTest, PartsAsTheSchematicNamesThem) {
    struct Part {
        const char* name; // as the netlist names it
        const char* a;
        const char* b;
        long double (*value)(const Circuit&);
        std::vector<std::string> named; // what its comment must say
        bool resistor;
    };
    // The legs as the pot laws give them, written out here.
    const Part parts[] = {
        {"R6", "in", "slope", [](const Circuit& c) { return c.R6; }, {"R6"}, true},
        {"C2", "in", "top", [](const Circuit& c) { return c.C2; }, {"C2", "treble"}, false},
        {"RAIGUS1", "top", "out", [](const Circuit& c) { return c.treblePot * (100 - c.treblePc) / 100; },
         {"AIGUS", "C2 end", "wiper"}, true},
        {"RAIGUS2", "out", "bass", [](const Circuit& c) { return c.treblePot * c.treblePc / 100; },
         {"AIGUS", "wiper", "bass end"}, true},
        {"C3", "slope", "bass", [](const Circuit& c) { return c.C3; }, {"C3", "bass"}, false},
        {"C4", "slope", "mid", [](const Circuit& c) { return c.C4; }, {"C4", "middle"}, false},
        {"RMEDIUMS", "mid", "0",
         [](const Circuit& c) { return c.midPot * (c.midPc < 50 ? c.midPc / 500.0L : (1.8L * c.midPc - 80) / 100); },
         {"MEDIUMS"}, true},
        {"RGRAVES", "bass", "foot",
         [](const Circuit& c) { return c.bassPot * (c.bassPc < 50 ? c.bassPc / 500.0L : (1.8L * c.bassPc - 80) / 100); },
         {"GRAVES", "R26"}, true},
        {"R26", "foot", "0", [](const Circuit& c) { return c.R26; }, {"R26"}, true},
    };
    const Part r21 = {"R21", "in", "slope", [](const Circuit& c) { return c.R21; }, {"R21", "parallel", "switch"}, true};
    const Circuit circuits[] = {
        Circuit{},
        With([](Circuit& c) { c.switchClosed = true, c.R21 = 22000; }),
        // Every leg that can be shorted at once, R21 beside a shorted R6.
        With([](Circuit& c) { c.R6 = 0, c.switchClosed = true, c.treblePc = 100, c.bassPc = 0, c.midPc = 0; }),
        With([](Circuit& c) { c.treblePc = 0, c.R26 = 0, c.bassPc = 45, c.midPc = 75, c.C2 = 1e-9L; }),
        With([](Circuit& c) { c.treblePc = 37, c.bassPc = 62, c.midPc = 3, c.treblePot = 1e6L, c.R21 = 0; }),
    };
    for (const Circuit& c : circuits) {
        SCOPED_TRACE(testing::Message() << c);
        for (const Netlist::Analysis analysis : {Netlist::Analysis::Decades, Netlist::Analysis::Columns}) {
            const std::string text = Netlist::Text(c, 10, 40000, 8, analysis);
            std::string title;
            const auto elements = Elements(text, title);
            EXPECT_FALSE(title.empty() || title[0] == '*' || title[0] == '.') << title;
            ASSERT_EQ(elements.count("Vin"), 1u) << text;
            const Element& source = elements.at("Vin");
            EXPECT_EQ(source.a + " " + source.b + " " + source.value, "in 0 DC 0 AC 1");
            std::vector<Part> expected(std::begin(parts), std::end(parts));
            if (c.switchClosed) expected.push_back(r21);
            EXPECT_EQ(elements.size(), expected.size() + 1) << text;
            for (const Part& p : expected) {
                const long double v = p.value(c);
                // A shorted leg is a 0 V source of the same name.
                const std::string name = p.resistor && v == 0 ? std::string("V") + p.name : std::string(p.name);
                ASSERT_EQ(elements.count(name), 1u) << "no " << name << " in\n" << text;
                const Element& e = elements.at(name);
                EXPECT_EQ(e.a, p.a) << name;
                EXPECT_EQ(e.b, p.b) << name;
                if (name[0] == 'V') {
                    EXPECT_EQ(e.value, "DC 0") << name;
                } else {
                    // The value reads back as the double nearest to the program's.
                    std::string why;
                    EXPECT_EQ(SpiceRead(e.value, &why), static_cast<double>(v)) << name << " " << e.value << " " << why;
                }
                for (const std::string& word : p.named)
                    EXPECT_NE(e.comment.find(word), std::string::npos)
                        << name << ": '" << e.comment << "' lacks " << word;
            }
        }
    }
}

// The sweep's line: the range as written, and points per decade at least as
// many as the plot's columns per decade, and not one more than needed.
TEST_F(NetlistTest, SweepByDecadesOverThePlotsRange) {
    const struct {
        long double p1, p2;
        int columns;
    } ranges[] = {{10, 40000, 800}, {10, 40000, 1440}, {20, 20000, 600}, {100, 101, 7},
                  {0.1L, 1e7L, 1},  {1e-300L, 1e300L, 1440}, {1, 10, 10}, {1000, 1e6L, 3}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(testing::Message() << static_cast<double>(r.p1) << " to " << static_cast<double>(r.p2) << ", "
                                        << r.columns << " columns");
        const std::string text = Netlist::Text(Circuit{}, r.p1, r.p2, r.columns);
        std::vector<std::string> sweep, print, cards;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(".ac ", 0) == 0) sweep = Words(line);
            if (line.rfind(".print ", 0) == 0) print = Words(line);
            // The cards in the order a simulator that acts on each as it
            // reads it needs: the options before any part, the print list
            // before the sweep.
            if (line[0] == '.' || line.rfind("Vin ", 0) == 0) cards.push_back(Words(line)[0]);
        }
        EXPECT_EQ(cards, (std::vector<std::string>{".options", "Vin", ".print", ".ac", ".end"})) << text;
        EXPECT_EQ(text.find(".control"), std::string::npos) << "only ngspice reads a control block";
        EXPECT_EQ(print, (std::vector<std::string>{".print", "ac", "vdb(out)", "vp(out)"}));
        ASSERT_EQ(sweep.size(), 5u) << text;
        EXPECT_EQ(sweep[1], "dec");
        EXPECT_EQ(SpiceRead(sweep[3]), static_cast<double>(r.p1));
        EXPECT_EQ(SpiceRead(sweep[4]), static_cast<double>(r.p2));
        const long double perDecade = ToNumber(sweep[2]);
        const long double needed = r.columns / std::log10(r.p2 / r.p1);
        EXPECT_GE(perDecade, needed);
        EXPECT_LE(perDecade, std::ceil(needed) + 1);
        for (const char* word : {"nan", "inf", "NaN", "INF"}) EXPECT_EQ(text.find(word), std::string::npos) << word;
        EXPECT_EQ(text.substr(text.size() - 6), "\n.end\n");
    }
    // A range of one frequency is one analysis there; a dec sweep of no width has no point in ngspice.
    const std::string one = Netlist::Text(Circuit{}, 440, 440, 12);
    EXPECT_NE(one.find("\n.ac lin 1 440 440\n"), std::string::npos) << one;
}

// Nothing a simulator would misread is written, and a refusal names the part.
TEST_F(NetlistTest, RefusesWhatANetlistCannotHold) {
    constexpr long double nan = std::numeric_limits<long double>::quiet_NaN();
    constexpr long double inf = std::numeric_limits<long double>::infinity();
    struct Refusal {
        const char* what;
        void (*change)(Circuit&);
        long double p1, p2;
        int columns;
        const char* named;
    };
    const Refusal cases[] = {
        {"R6 nan", [](Circuit& c) { c.R6 = nan; }, 10, 40000, 10, "R6"},
        {"R21 negative, switch closed", [](Circuit& c) { c.R21 = -1, c.switchClosed = true; }, 10, 40000, 10, "R21"},
        {"R6 and R21 both 0, switch closed", [](Circuit& c) { c.R6 = c.R21 = 0, c.switchClosed = true; }, 10, 40000,
         10, "R21"},
        {"R26 inf", [](Circuit& c) { c.R26 = inf; }, 10, 40000, 10, "R26"},
        {"treble pot beyond a double", [](Circuit& c) { c.treblePot = 1e400L, c.treblePc = 50; }, 10, 40000, 10,
         "RAIGUS"},
        {"bass pot's leg below the doubles", [](Circuit& c) { c.bassPot = 1e-305L, c.bassPc = 1; }, 10, 40000, 10,
         "RGRAVES"},
        {"mid pot negative", [](Circuit& c) { c.midPot = -1e3L; }, 10, 40000, 10, "RMEDIUMS"},
        {"C2 zero", [](Circuit& c) { c.C2 = 0; }, 10, 40000, 10, "C2"},
        {"C3 negative", [](Circuit& c) { c.C3 = -1e-9L; }, 10, 40000, 10, "C3"},
        {"C4 -inf", [](Circuit& c) { c.C4 = -inf; }, 10, 40000, 10, "C4"},
        {"lower bound 0", [](Circuit&) {}, 0, 40000, 10, "lower bound"},
        {"lower bound nan", [](Circuit&) {}, nan, 40000, 10, "lower bound"},
        {"upper bound below the lower", [](Circuit&) {}, 100, 99, 10, "upper bound"},
        {"upper bound inf", [](Circuit&) {}, 10, inf, 10, "upper bound"},
        // More points per decade than a simulator's int counts.
        {"upper bound a hair above the lower", [](Circuit&) {}, 1000, 1000 * (1 + 1e-13L), 10, "upper bound"},
        {"no columns", [](Circuit&) {}, 10, 40000, 0, "columns"},
        {"negative columns", [](Circuit&) {}, 10, 40000, -5, "columns"},
    };
    for (const Refusal& r : cases) {
        SCOPED_TRACE(r.what);
        Circuit c;
        r.change(c);
        for (const Netlist::Analysis analysis : {Netlist::Analysis::Decades, Netlist::Analysis::Columns}) {
            // Only the sweep by decades counts points per decade.
            if (analysis == Netlist::Analysis::Columns && std::string(r.what).find("hair") != std::string::npos)
                continue;
            try {
                const std::string text = Netlist::Text(c, r.p1, r.p2, r.columns, analysis);
                ADD_FAILURE() << "written:\n" << text.substr(0, 600);
            } catch (const Netlist::Unwritable& e) {
                EXPECT_NE(std::string(e.what()).find(r.named), std::string::npos) << e.what();
            }
        }
    }
}

// The stage's parts under their names and nodes: the source behind RSOURCE,
// the load from the output to ground; without them, not a line more.
TEST_F(NetlistTest, SourceAndLoadParts) {
    Circuit c;
    c.sourceR = 38000;
    c.loadR = 1e6L;
    c.loadC = 220e-12L;
    std::string title;
    const auto elements = Elements(Netlist::Text(c, 10, 40000, 8), title);
    ASSERT_EQ(elements.count("Vin"), 1u);
    EXPECT_EQ(elements.at("Vin").a + " " + elements.at("Vin").b, "src 0");
    const struct {
        const char *name, *a, *b, *value, *named;
    } parts[] = {{"RSOURCE", "src", "in", "38k", "driving stage"},
                 {"RCHARGE", "out", "0", "1e6", "load"},
                 {"CCHARGE", "out", "0", "220p", "load"}};
    for (const auto& p : parts) {
        SCOPED_TRACE(p.name);
        ASSERT_EQ(elements.count(p.name), 1u);
        const Element& e = elements.at(p.name);
        EXPECT_EQ(e.a, p.a);
        EXPECT_EQ(e.b, p.b);
        EXPECT_EQ(e.value, p.value);
        EXPECT_NE(e.comment.find(p.named), std::string::npos) << e.comment;
    }
    // A stage of 0 ohm into no load is the plain deck, byte for byte.
    Circuit none;
    none.sourceR = 0;
    none.loadR.reset();
    none.loadC = 0;
    EXPECT_EQ(Netlist::Text(none, 10, 40000, 8), Netlist::Text(Circuit{}, 10, 40000, 8));
    // A load of 0 ohm shorts the output, and a negative stage is no part.
    for (const auto& change : {std::function<void(Circuit&)>([](Circuit& x) { x.loadR = 0.0L; }),
                               std::function<void(Circuit&)>([](Circuit& x) { x.sourceR = -1; }),
                               std::function<void(Circuit&)>([](Circuit& x) { x.loadC = -1e-12L; })}) {
        Circuit bad;
        change(bad);
        EXPECT_THROW(Netlist::Text(bad, 10, 40000, 8), Netlist::Unwritable);
    }
}

} // namespace
