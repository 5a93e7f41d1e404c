// Networks typed as netlists: values as SPICE reads them, the network read
// back part by part, what is refused and on which line, and the deck written
// from it run through ngspice and gnucap against the nodal engine.
#include "NetlistReader.h"
#include "Nodal.h"
#include "UnComplex_Log.h"
#include "UserCircuit.h"

#include "SpicePoints.h"
#include "SystemTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

namespace {

using UnComplex_Log::DEUX_PI;
constexpr long double Pi = UnComplex_Log::PI;

// Each case gives the text, the unit passed to ReadValue, and the value expected, with -1 standing
// for a refusal. As these cases show, "M" and "m" both read as milli and "meg" as mega, and "F" is
// femto. A trailing unit is accepted only when it matches the unit passed, so "22nH" as f and
// "100ohms" are refused.
TEST(NetlistReaderValue, ReadsSpiceSpellings) {
    const struct {
        const char* text;
        const char* unit;
        long double value;
    } cases[] = {
        {"100k", "ohm", 100e3L}, {"100K", "ohm", 100e3L}, {"22n", "f", 22e-9L},      {"22nF", "f", 22e-9L},
        {"1.5H", "h", 1.5L},     {"1.5", "h", 1.5L},      {"4.7meg", "ohm", 4.7e6L}, {"4.7MEG", "ohm", 4.7e6L},
        {"1m", "h", 1e-3L},      {"1M", "ohm", 1e-3L},    {"10uF", "f", 10e-6L},     {"2.2e3", "ohm", 2.2e3L},
        {"1F", "f", 1e-15L},     {"100ohm", "ohm", 100},  {"1e-3k", "ohm", 1},       {"3p3", "f", -1},
        {"0", "ohm", 0},         {"1g", "ohm", 1e9L},     {"2t", "ohm", 2e12L},      {".5", "ohm", 0.5L},
        {"k", "ohm", -1},        {"1x", "ohm", -1},       {"1..2", "ohm", -1},       {"--1", "ohm", -1},
        {"1e", "ohm", -1},       {"", "ohm", -1},         {"1kk", "ohm", -1},        {"-1k", "ohm", -1},
        {"1kohmx", "ohm", -1},   {"22nH", "f", -1},       {"1e999", "ohm", -1},      {"1e1234567", "ohm", -1},
        {"1,5k", "ohm", -1},     {"100ohms", "ohm", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "' as " << c.unit);
        // Starting v at an odd value lets a refusal's message show whether ReadValue wrote to v
        // before refusing.
        long double v = -7;
        const bool read = NetlistReader::ReadValue(c.text, c.unit, v);
        // No case that reads is negative, since "-1k" is refused, so a negative expectation can
        // only mean a refusal.
        if (c.value < 0) {
            EXPECT_FALSE(read) << "read as " << static_cast<double>(v);
        } else {
            // A failed read is fatal here and returns from the whole test, so later cases are not
            // tried.
            ASSERT_TRUE(read);
            // The expected values are long double literals and are compared exactly, so a parse
            // that is close but not exact fails: "1e-3k" must give exactly 1.
            EXPECT_EQ(v, c.value);
        }
    }
}

// Every element, every directive, both grounds, either case and comments.
TEST(NetlistReader, ReadsANetworkPartByPart) {
    const std::string text = "* a comment\n"
                             "R1 IN a 100k ; a comment after\n"
                             "c1 a GND 22n\r\n"
                             "\n"
                             "L1 a b 1.5H\n"
                             "Pvol b 0 Out 250k law=LOG setting=7.5\n"
                             "pt b out 0 1meg setting=0 law=revlog\n"
                             ".input in\n"
                             ".OUTPUT out\n"
                             ".source 1k\n"
                             ".load r=1meg c=100p\n"
                             ".end\n"
                             "this line is not read\n";
    // Node names are lowercased and GND joins 0. The other nodes are numbered in order of first
    // use, with 0 always at index 0.
    const NetlistReader::Network n = NetlistReader::Read(text);
    const Nodal::Circuit& c = n.circuit;
    // Resistors, capacitors and inductors go into parts; the two P lines go into pots instead.
    ASSERT_EQ(c.parts.size(), 3u);
    ASSERT_EQ(c.pots.size(), 2u);
    EXPECT_EQ(c.nodes, (std::vector<std::string>{"0", "in", "a", "b", "out"}));
    EXPECT_EQ(c.parts[0].name, "r1");
    EXPECT_EQ(c.parts[1].kind, Nodal::Kind::Capacitor);
    // GND on the c1 line has become node 0.
    EXPECT_EQ(c.parts[1].b, 0);
    EXPECT_EQ(c.parts[1].value, 22e-9L);
    EXPECT_EQ(c.parts[2].kind, Nodal::Kind::Inductor);
    EXPECT_EQ(c.pots[0].law, Controls::Taper::log10);
    // A setting of 7.5 is stored as 75, in tenths.
    EXPECT_EQ(c.pots[0].setting, 75);
    // A pot's fields are end, end, wiper, total, so Pvol's wiper "Out" is node 4.
    EXPECT_EQ(c.pots[0].wiper, 4);
    EXPECT_EQ(c.pots[1].law, Controls::Taper::revlog);
    EXPECT_EQ(c.pots[1].setting, 0);
    EXPECT_EQ(c.pots[1].total, 1e6L);
    // These values are node indices: 1 is "in" and 4 is "out".
    EXPECT_EQ(c.input, 1);
    EXPECT_EQ(c.output, 4);
    EXPECT_EQ(c.sourceR, 1000);
    EXPECT_EQ(c.loadR, 1e6L);
    EXPECT_EQ(c.loadC, 100e-12L);
    EXPECT_EQ(n.partLines, (std::vector<int>{2, 3, 5}));
    EXPECT_EQ(n.potLines, (std::vector<int>{6, 7}));
}

TEST(NetlistReader, RefusesWithTheLineAndTheReason) {
    const std::string ok = "R1 in out 10k\nC1 out 0 10n\n.input in\n.output out\n";
    const struct {
        const char* name;
        std::string text;
        int line;
        const char* reason;
    } cases[] = {
        {"unknown element", "R1 in out 10k\nQ1 out 0 0 npn\n.input in\n.output out\n", 2, "unknown element 'Q1'"},
        {"voltage source", "V1 in 0 1\n" + ok, 1, "unknown element 'V1'"},
        {"unknown directive", ok + ".tran 1u 1m\n", 5, "unknown directive '.tran'"},
        {"missing node", "R1 in\n" + ok, 1, "r1: missing node"},
        {"missing value", "R1 in out\n.input in\n.output out\n", 1, "r1: missing value"},
        {"a field after the value", "R1 in out 10k 5\n.input in\n.output out\n", 1, "after the value"},
        {"duplicate name", ok + "r1 in out 1k\n", 5, "duplicate name 'r1'"},
        {"duplicate across kinds", "C1 in 0 1n\n" + ok, 3, "duplicate name 'C1'"},
        {"bad value", "R1 in out 10q\nC1 out 0 10n\n.input in\n.output out\n", 1, "r1: bad value '10q'"},
        {"negative value", "R1 in out -10k\nC1 out 0 10n\n.input in\n.output out\n", 1, "bad value '-10k'"},
        {"capacitor of 0", "R1 in out 10k\nC1 out 0 0\n.input in\n.output out\n", 2, "not above 0"},
        {"both ends on one node", "R1 in in 10k\n" + ok, 1, "both ends on one node"},
        {"bad node name", "R1 in o-ut 10k\n" + ok, 1, "node 'o-ut'"},
        {"bad part name", "R-1 in out 10k\n.input in\n.output out\n", 1, "name 'R-1'"},
        {"pot without law", ok + "P1 in out 0 100k setting=5\n", 5, "p1: missing law="},
        {"pot without setting", ok + "P1 in out 0 100k law=lin\n", 5, "p1: missing setting="},
        {"pot with an unknown law", ok + "P1 in out 0 100k law=exp setting=5\n", 5, "unknown law 'exp'"},
        {"pot past 10", ok + "P1 in out 0 100k law=lin setting=10.5\n", 5, "bad setting '10.5'"},
        {"pot in hundredths", ok + "P1 in out 0 100k law=lin setting=2.25\n", 5, "bad setting '2.25'"},
        {"pot with a key twice", ok + "P1 in out 0 100k law=lin law=log setting=1\n", 5, "comes twice"},
        {"pot missing its wiper", ok + "P1 in out\n", 5, "p1: missing node"},
        {"pot without total", ok + "P1 in out 0\n", 5, "p1: missing total"},
        {"pot of 0 ohm", ok + "P1 in out 0 0 law=lin setting=1\n", 5, "not above 0"},
        {"no input", "R1 in out 10k\nC1 out 0 10n\n.output out\n", 0, "no .input line"},
        {"no output", "R1 in out 10k\nC1 out 0 10n\n.input in\n", 0, "no .output line"},
        {"input twice", ok + ".input out\n", 5, ".input given twice, first on line 3"},
        {"input on ground", "R1 in out 10k\nC1 out 0 10n\n.input gnd\n.output out\n", 3, "the input is ground"},
        {"output on ground", "R1 in out 10k\nC1 out 0 10n\n.input in\n.output 0\n", 4, "the output is ground"},
        {"bad source", ok + ".source -5\n", 5, ".source: bad value '-5'"},
        {"load of 0 ohm", ok + ".load r=0\n", 5, "not above 0"},
        {"load with an unknown key", ok + ".load l=1\n", 5, "neither r= nor c="},
        {"a control character", "R1 in out 10k\x01\n" + ok, 1, "printable ASCII"},
        {"floating node", "R1 in out 10k\nC1 out 0 10n\nR2 out x 1k\n.input in\n.output out\n", 3,
         "node x is floating"},
        {"island", ok + "R2 x y 1k\nC2 x y 1n\n", 5, "node x is floating: connected neither"},
        {"source shorted", "R1 in out 10k\nC1 out 0 10n\nR0 in 0 0\n.input in\n.output out\n", 4,
         "the source is shorted"},
        {"source shorted by a pot at an end", ok + "P1 in 0 0 10k law=log setting=10\n", 3, "the source is shorted"},
        {"output on nothing", "R1 in a 10k\nC1 a 0 10n\n.input in\n.output out\n", 4,
         "node out is connected to nothing"},
    };
    // Read must throw Unreadable for every case; a normal return is reported as a failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ":\n" << c.text);
        try {
            NetlistReader::Read(c.text);
            ADD_FAILURE() << "read";
        } catch (const NetlistReader::Unreadable& e) {
            EXPECT_EQ(e.line, c.line) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << "refused with: " << e.what() << "\nexpected: " << c.reason;
        }
    }
}

// The limits are checked before the work: each refusal names its line.
TEST(NetlistReader, RefusesPastItsLimits) {
    // Each text starts from the same valid four-line network and grows until it passes one limit.
    const std::string ok = "R1 in out 10k\nC1 out 0 10n\n.input in\n.output out\n";
    std::string nodes = ok, parts = ok, huge = ok;
    // The loop runs MaxNodes + 1 times, which is one more than needed, so the limit is passed
    // before the text ends.
    for (int i = 0; i <= NetlistReader::MaxNodes; ++i)
        nodes += "R" + std::to_string(i + 10) + " n" + std::to_string(i) + " n" + std::to_string(i + 1) + " 1k\n";
    // Parts start at R10 so none clashes with R1 from ok. ok holds 2 parts, so after line L there
    // are L - 2 parts. The count first exceeds MaxParts at line MaxParts + 3, which is the
    // expected 4 + MaxParts - 1.
    for (int i = 0; i < NetlistReader::MaxParts; ++i) parts += "R" + std::to_string(i + 10) + " in out 1k\n";
    while (huge.size() <= NetlistReader::MaxText) huge += "* filler filler filler filler filler filler\n";
    const struct {
        const char* name;
        std::string text;
        int line;
        const char* reason;
    } cases[] = {
        {"a long line", ok + "* " + std::string(NetlistReader::MaxLine, 'x') + "\n", 5, "longer than"},
        // in and out, n0 and n1 on line 5, then one node more a line.
        {"too many nodes", nodes, 2 + NetlistReader::MaxNodes, "more than 100 nodes"},
        {"too many parts", parts, 4 + NetlistReader::MaxParts - 1, "more than 400 parts"},
        {"too much text", huge, 0, "the text is over"},
    };
    // As above, Read must throw, and both the line and a fragment of the reason must match.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            NetlistReader::Read(c.text);
            ADD_FAILURE() << "read";
        } catch (const NetlistReader::Unreadable& e) {
            EXPECT_EQ(e.line, c.line) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

// ---------------------------------------------------------------------------
// Decks through the simulators

struct DeckCase {
    // Names the case in the trace of a failing run.
    const char* name;
    // Text in the reader's own format, read before each run.
    std::string netlist;
};

// The decks between them cover an inductor, a source resistance with an RC load, pots used as
// dividers and as a variable resistor, and parts of 0 that short two nodes.
std::vector<DeckCase> DeckCases() {
    return {
        {"RC low-pass", "R1 in out 10k\nC1 out 0 10n\n.input in\n.output out\n"},
        {"RLC band-pass with an inductor",
         "R1 in a 1k\nL1 a out 100m\nC1 out 0 100n\nR2 out 0 4.7k\n.input in\n.output out\n"},
        {"a volume pot between a source and a load",
         "C1 in a 22n\nP1 a 0 out 500k law=log setting=6.5\nR1 a b 100k\nC2 b 0 1n\n"
         ".input in\n.output out\n.source 2.2k\n.load r=1meg c=150p\n"},
        {"shorts: a pot at an end, a resistor and an inductor of 0",
         "R1 in a 47k\nR0 a b 0\nC1 b out 4.7n\nP1 out 0 c 100k law=log15 setting=10\nL0 c d 0\nR2 d 0 10k\n"
         "C2 c 0 470p\n.input in\n.output out\n"},
        {"a bridged T with a pot as a variable resistor",
         "C1 in a 10n\nC2 a out 10n\nR1 in out 33k\nP1 a 0 0 250k law=revlog setting=3\nR2 out 0 1meg\n"
         "L1 in out 2H\n.input in\n.output out\n.source 600\n"},
    };
}

// The decks run in both simulators; ngspice agrees with the engine within
// 1e-9 (relative gain, phase in radians), gnucap, which prints fewer exact
// digits and makes a 0 V source a conductance of 1e6 S, within 1e-5.
TEST(NetlistReaderDeck, SimulatorsGiveTheEnginesGainAndPhase) {
    // One temporary directory serves every run of both simulators.
    SystemTools::TempDir tmp("tonestack-reader");
    for (const char* simulator : {"ngspice", "gnucap"}) {
        const bool gnucap = std::string(simulator) == "gnucap";
        const long double tol = gnucap ? 1e-5L : 1e-9L;
        long double worstGain = 0, worstPhase = 0;
        std::size_t checked = 0;
        std::vector<std::pair<std::string, Nodal::Circuit>> circuits;
        // Every deck is read again for each simulator, so both simulators see the same circuits.
        for (const DeckCase& d : DeckCases()) circuits.emplace_back(d.name, NetlistReader::Read(d.netlist).circuit);
        // The default network, with its pots as pots.
        UserCircuit::Circuit u;
        // The pot settings are given in percent, with the treble pot on a different taper from the
        // others.
        u.bassPc = 35, u.midPc = 0, u.treblePc = 100, u.trebleTaper = Controls::Taper::log20;
        u.sourceR = 1000, u.loadR = 1e6L;
        circuits.emplace_back("the default network", Nodal::FromUser(u));
        for (const auto& [name, circuit] : circuits) {
            SCOPED_TRACE(testing::Message() << simulator << ", " << name);
            const std::string deck = NetlistReader::Deck(circuit, 10, 100000, 10);
            const SpicePoints::Run run = SpicePoints::Simulate(simulator, deck, tmp.path());
            // On failure the deck and the simulator's output are printed, so the run can be
            // repeated by hand.
            ASSERT_EQ(run.status, 0) << deck << run.out << run.err;
            EXPECT_EQ(run.out.find("^ ?"), std::string::npos) << run.out;
            // A run that returns too few points stops this circuit at once rather than comparing a
            // partial sweep.
            ASSERT_GE(run.points.size(), 41u) << deck << run.out << run.err;
            Nodal::Engine engine(circuit);
            for (const SpicePoints::Point& p : run.points) {
                // The engine takes angular frequency, so each printed point's f in hertz is scaled
                // by 2π before the comparison.
                const std::complex<long double> z = engine.Transmittance(DEUX_PI * p.f);
                // The gain is compared as a ratio, so the tolerance is relative. For example, a
                // simulator gain of 0.5001 against an engine gain of 0.5 gives 2e-4.
                const long double dGain = std::fabs(p.modu / std::abs(z) - 1);
                // remainder folds the difference into [-π, π], so phases that differ by a whole
                // turn agree. A phase of 3.14 against -3.14 gives about 0.0032, not 6.28.
                const long double dPhase = std::fabs(std::remainder(p.arg - std::arg(z), 2 * Pi));
                // The largest differences are kept only for the summary printed after each
                // simulator's runs.
                worstGain = std::max(worstGain, dGain);
                worstPhase = std::max(worstPhase, dPhase);
                EXPECT_LE(dGain, tol) << std::setprecision(17) << static_cast<double>(p.f) << " Hz: engine "
                                      << static_cast<double>(std::abs(z)) << ", " << simulator << " "
                                      << static_cast<double>(p.modu) << "\n"
                                      << deck;
                EXPECT_LE(dPhase, tol) << std::setprecision(17) << static_cast<double>(p.f) << " Hz: engine "
                                       << static_cast<double>(std::arg(z)) << " rad, " << simulator << " "
                                       << static_cast<double>(p.arg) << "\n"
                                       << deck;
                ++checked;
            }
        }
        // The summary is printed even when every point passes, so the margin left under the
        // tolerance can be seen.
        std::cout << simulator << ", " << checked << " points: largest relative gain difference "
                  << static_cast<double>(worstGain) << ", largest phase difference " << static_cast<double>(worstPhase)
                  << " rad\n";
    }
}

// The deck's own names stay clear of the user's: a user's node called src
// and parts called R_SOURCE and R_LOAD take nothing from the deck's.
TEST(NetlistReaderDeck, DeckNamesAvoidTheNetworksOwn) {
    // The user's network takes the names the deck would otherwise use for its own source and load:
    // the node src and the parts R_SOURCE and R_LOAD.
    const Nodal::Circuit c = NetlistReader::Read("R_SOURCE in src 1k\nR_LOAD src out 1k\nC1 out 0 1n\nR2 src 0 1meg\n"
                                                 ".input in\n.output out\n.source 50\n.load r=10k\n")
                                 .circuit;
    // With the user's names taken, the deck's source node becomes src1 and its parts R_SOURCE1 and
    // R_LOAD1.
    const std::string deck = NetlistReader::Deck(c, 10, 1000, 2);
    // The deck drives its own node with an AC source of amplitude 1. The 50 ohm from .source then
    // runs to the input, and the 10k from .load runs from the output to ground.
    EXPECT_NE(deck.find("\nVin src1 0 DC 0 AC 1\n"), std::string::npos) << deck;
    EXPECT_NE(deck.find("\nR_SOURCE1 src1 in 50\n"), std::string::npos) << deck;
    EXPECT_NE(deck.find("\nR_LOAD1 out 0 10k\n"), std::string::npos) << deck;
    // The card order the simulators that read as they go need.
    const std::size_t options = deck.find(".options"), print = deck.find(".print"), ac = deck.find(".ac"),
                      end = deck.find(".end");
    // A card that is absent gives npos, the largest size_t, so it compares as coming after every
    // card that is found.
    EXPECT_LT(options, deck.find("\nC1 "));
    EXPECT_LT(deck.find("\nC1 "), print);
    EXPECT_LT(print, ac);
    EXPECT_LT(ac, end);
}

} // namespace
