// The built-in networks: the default entry is the program's own network to
// CalcXmit's digits, every network computes at every setting of its pots and
// with every preset, and each deck runs in ngspice to the engine's answer.
#include "Networks.h"

#include "NetlistReader.h"
#include "Network.h"
#include "Nodal.h"
#include "UnComplex_Log.h"
#include "UserCircuit.h"

#include "SpicePoints.h"
#include "SystemTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <iomanip>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using UnComplex_Log::DEUX_PI;
// Pi in long double, for folding argument differences modulo 2 Pi.
constexpr long double Pi = UnComplex_Log::PI;

// Each network bare, then with each of its presets.
struct Variant {
    // Label for SCOPED_TRACE: the network's name, with " --preset " and the preset's name for a
    // preset variant.
    std::string what;
    Nodal::Circuit circuit;
};

// Builds the list afresh on each call, so a test that changes a variant's pot settings changes
// only its own copy.
std::vector<Variant> Variants() {
    std::vector<Variant> out;
    for (const Networks::Builtin& b : Networks::All()) {
        // Without a preset pointer Networks::Circuit gives the bare network; with one, that
        // preset's values applied.
        out.push_back({b.name, Networks::Circuit(b)});
        for (const Networks::Preset& p : b.presets)
            out.push_back({std::string(b.name) + " --preset " + p.name, Networks::Circuit(b, &p)});
    }
    return out;
}

// Every combination of the settings given, one per pot.
void EachSetting(Nodal::Circuit& c, const std::vector<int>& settings, const std::function<void()>& f,
                 std::size_t pot = 0) {
    // Recursion over the pots: with n pots and k settings f runs k^n times, e.g. 3 pots at 11
    // settings is 1331 calls; with no pots it runs once.
    if (pot == c.pots.size()) return f();
    for (int s : settings) {
        // Writes into the caller's circuit, so when the loops end every pot is left at the list's
        // last setting.
        c.pots[pot].setting = s;
        EachSetting(c, settings, f, pot + 1);
    }
}

std::string Settings(const Nodal::Circuit& c) {
    std::string s;
    // Settings are percentages shown on the knob's 0 to 10 scale, e.g. 70 as "7.000000" through
    // to_string.
    for (const Nodal::Pot& p : c.pots) s += " " + Networks::PotName(p) + "=" + std::to_string(p.setting / 10.0);
    return s;
}

// Names must be distinct and of lowercase letters and digits only, Find must return the very
// entry, every network has a pot, and every preset's values must be accepted.
TEST(Networks, CatalogueNamesAreDistinctAndEachPresetNamesItsParts) {
    std::set<std::string> names;
    for (const Networks::Builtin& b : Networks::All()) {
        SCOPED_TRACE(b.name);
        EXPECT_TRUE(names.insert(b.name).second) << "twice: " << b.name;
        EXPECT_NE(std::string(b.title), "");
        for (char ch : std::string(b.name)) EXPECT_TRUE(std::islower(ch) || std::isdigit(ch)) << b.name;
        EXPECT_EQ(Networks::Find(b.name), &b);
        const Nodal::Circuit c = Networks::Circuit(b);
        EXPECT_FALSE(c.pots.empty());
        std::set<std::string> presets;
        for (const Networks::Preset& p : b.presets) {
            EXPECT_TRUE(presets.insert(p.name).second) << "twice: " << p.name;
            EXPECT_EQ(Networks::FindPreset(b, p.name), &p);
            // A fresh copy of the bare circuit per preset, so one preset's values are never
            // applied over another's.
            Nodal::Circuit set = c;
            for (const Networks::Value& v : p.values)
                EXPECT_NO_THROW(Networks::SetValue(set, v.part, v.value)) << v.part;
        }
    }
    // Find gives nullptr for an unknown name; each listed name must be in the catalogue.
    EXPECT_EQ(Networks::Find("nothing"), nullptr);
    for (const char* n : {"fmv", "default", "topboost", "baxandall", "blend", "tilt", "fixedmid"})
        EXPECT_NE(Networks::Find(n), nullptr) << n;
}

// The catalogue's default entry is the network CalcXmit computes: the
// schematic's default values, and random settings and laws of its pots.
TEST(Networks, DefaultEntryIsCalcXmitsNetwork) {
    const Networks::Builtin* b = Networks::Find("default");
    ASSERT_NE(b, nullptr);
    // A fixed seed makes the draws the same on every run.
    std::mt19937 rng(20261218);
    std::uniform_int_distribution<int> setting(0, 100);
    long double worst = 0;
    for (int draw = 0; draw < 200; ++draw) {
        UserCircuit::Circuit u;
        Nodal::Circuit c = Networks::Circuit(*b);
        // Draw 0 keeps the default settings on both sides; later draws set the same percentages in
        // the UserCircuit and in the catalogue circuit's pots.
        if (draw > 0) {
            u.treblePc = setting(rng), u.bassPc = setting(rng), u.midPc = setting(rng);
            Networks::FindPot(c, "treble")->setting = u.treblePc;
            Networks::FindPot(c, "bass")->setting = u.bassPc;
            Networks::FindPot(c, "mid")->setting = u.midPc;
        }
        SCOPED_TRACE(testing::Message() << "draw " << draw << Settings(c));
        // CalcXmit's side works from Network::Values derived from the user's circuit; the engine
        // works from the catalogue circuit with its pots.
        const Network::Values v = UserCircuit::ToNetwork(u);
        Nodal::Engine engine(c);
        // The factor is the tenth root of 10, ten points per decade from 10 Hz towards 100 kHz.
        for (long double f = 10; f <= 100000; f *= 1.2589254117941673L) {
            const long double w = DEUX_PI * f;
            const UnComplex_Log::complex rs = Network::Transmittance(v, w).RS;
            const std::complex<long double> z = engine.Transmittance(w);
            // A zero modulus from CalcXmit has no phase, so only the engine's modulus is checked,
            // and it must be exactly 0.
            if (rs.modu == 0) {
                EXPECT_EQ(std::abs(z), 0) << f << " Hz";
                continue;
            }
            // Relative modulus error and argument error folded into [-Pi, Pi]; worst keeps the
            // larger of both for the summary line.
            const long double dm = std::fabs(std::abs(z) / rs.modu - 1);
            const long double da = std::fabs(std::remainder(std::arg(z) - rs.arg, 2 * Pi));
            worst = std::max({worst, dm, da});
            EXPECT_LE(dm, 1e-12L) << std::setprecision(21) << f << " Hz: CalcXmit " << rs.modu << ", entry "
                                  << std::abs(z);
            EXPECT_LE(da, 1e-12L) << std::setprecision(21) << f << " Hz: CalcXmit " << rs.arg << " rad, entry "
                                  << std::arg(z);
        }
    }
    // Printed, not asserted, to show the margin under the 1e-12 bound.
    std::cout << "largest difference from CalcXmit " << static_cast<double>(worst) << '\n';
}

// No built-in network is refused at any whole setting of its pots, nor any
// pot at any tenth with the others at 0, 5 or 10; and with every preset, at
// 0, 5 and 10 of each pot, the answer is finite from 10 Hz to 100 kHz.
TEST(Networks, EveryNetworkAndPresetComputesAtEverySetting) {
    // Three passes per variant. First, every whole knob position of every pot, construction only.
    // Second, each pot through all 101 settings with the others at 0, 50 or 100. Third, a sweep at
    // 0, 50 and 100 of each pot.
    for (Variant& v : Variants()) {
        SCOPED_TRACE(v.what);
        Nodal::Circuit& c = v.circuit;
        EachSetting(c, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, [&] {
            // Only construction is checked in this pass; no frequency is solved.
            EXPECT_NO_THROW(Nodal::Engine{c}) << Settings(c);
        });
        for (std::size_t pot = 0; pot < c.pots.size(); ++pot) {
            for (int others : {0, 50, 100}) {
                // A copy, so c keeps its settings and the last pass sets its own.
                Nodal::Circuit t = c;
                for (Nodal::Pot& p : t.pots) p.setting = others;
                for (int s = 0; s <= 100; ++s) {
                    t.pots[pot].setting = s;
                    EXPECT_NO_THROW(Nodal::Engine{t}) << Settings(t);
                }
            }
        }
        EachSetting(c, {0, 50, 100}, [&] {
            Nodal::Engine engine(c);
            // The factor is the twentieth root of 10, twenty points per decade; the bound of
            // 100001 admits a last point that the repeated product puts just above 100000.
            for (long double f = 10; f <= 100001; f *= 1.1220184543019633L) {
                std::complex<long double> z;
                // An ASSERT inside the lambda returns only from this call, so the remaining
                // frequencies of this setting are skipped but the other settings still run.
                ASSERT_NO_THROW(z = engine.Transmittance(DEUX_PI * f)) << Settings(c) << " at " << f << " Hz";
                EXPECT_TRUE(std::isfinite(z.real()) && std::isfinite(z.imag()))
                    << Settings(c) << " at " << static_cast<double>(f) << " Hz";
                // A passive network cannot gain; 1e-12 above 1 is left for rounding.
                EXPECT_LE(std::abs(z), 1 + 1e-12L) << "a passive network gains nothing" << Settings(c);
            }
        });
    }
}

// Every network, bare and with each preset, at a few settings, through ngspice.
TEST(Networks, DecksRunInNgspiceToTheEnginesAnswer) {
    // Decks and ngspice's output go under one temporary directory for the whole run.
    SystemTools::TempDir tmp("tonestack-networks");
    long double worstGain = 0, worstPhase = 0;
    std::size_t checked = 0;
    for (Variant& v : Variants()) {
        // Patterns dealt round the pots in turn: {0, 100} on three pots gives 0, 100, 0, and {30,
        // 70, 100} on two gives 30, 70.
        const std::vector<std::vector<int>> settings = {{50}, {100}, {0, 100}, {30, 70, 100}};
        for (const std::vector<int>& s : settings) {
            // Each pot takes the settings in turn, round the list.
            for (std::size_t i = 0; i < v.circuit.pots.size(); ++i) v.circuit.pots[i].setting = s[i % s.size()];
            SCOPED_TRACE(v.what + Settings(v.circuit));
            // A sweep from 10 Hz to 100 kHz; the run must end with status 0 and return at least 21
            // points before any is compared, and each failure prints the deck and ngspice's
            // output.
            const std::string deck = NetlistReader::Deck(v.circuit, 10, 100000, 5);
            const SpicePoints::Run run = SpicePoints::Simulate("ngspice", deck, tmp.path());
            ASSERT_EQ(run.status, 0) << deck << run.out << run.err;
            ASSERT_GE(run.points.size(), 21u) << deck << run.out << run.err;
            Nodal::Engine engine(v.circuit);
            for (const SpicePoints::Point& p : run.points) {
                const std::complex<long double> z = engine.Transmittance(DEUX_PI * p.f);
                // Where the engine gives exactly 0 there is no phase, so ngspice must give a zero
                // modulus too.
                if (std::abs(z) == 0) {
                    EXPECT_EQ(p.modu, 0) << p.f << " Hz";
                    continue;
                }
                const long double dGain = std::fabs(p.modu / std::abs(z) - 1);
                const long double dPhase = std::fabs(std::remainder(p.arg - std::arg(z), 2 * Pi));
                worstGain = std::max(worstGain, dGain);
                worstPhase = std::max(worstPhase, dPhase);
                // The bound is 1e-9, looser than the 1e-12 held between the engine and CalcXmit.
                EXPECT_LE(dGain, 1e-9L) << std::setprecision(17) << static_cast<double>(p.f) << " Hz\n" << deck;
                EXPECT_LE(dPhase, 1e-9L) << std::setprecision(17) << static_cast<double>(p.f) << " Hz\n" << deck;
                // Counts the compared points for the summary; zero-modulus points are not counted.
                ++checked;
            }
        }
    }
    std::cout << checked << " points: largest relative gain difference " << static_cast<double>(worstGain)
              << ", largest phase difference " << static_cast<double>(worstPhase) << " rad\n";
}

// Each knob does what its name says, from 0 to 10 with the others at 5:
// bass and treble raise their end of the band, mid the middle; a tone or tilt
// knob leans the response from the bass towards the treble.
TEST(Networks, EveryKnobTurnsTheWayItsNameSays) {
    // A new engine per call, so whatever settings the given circuit has are the ones solved.
    const auto gain = [](const Nodal::Circuit& c, long double f) {
        Nodal::Engine engine(c);
        return 20 * std::log10(std::abs(engine.Transmittance(DEUX_PI * f)));
    };
    for (Variant& v : Variants()) {
        // Every pot starts at the middle; each then swings from 0 to 100 alone.
        for (Nodal::Pot& p : v.circuit.pots) p.setting = 50;
        for (std::size_t i = 0; i < v.circuit.pots.size(); ++i) {
            const std::string name = Networks::PotName(v.circuit.pots[i]);
            SCOPED_TRACE(v.what + ", " + name);
            Nodal::Circuit low = v.circuit, high = v.circuit;
            low.pots[i].setting = 0;
            high.pots[i].setting = 100;
            // What the knob moves: a gain, or the difference of two for a knob that leans.
            std::function<long double(const Nodal::Circuit&)> measure;
            // Bass and treble are judged on the difference of two gains, so a change of the whole
            // level does not pass for one end rising.
            if (name == "bass")
                measure = [&](const Nodal::Circuit& c) { return gain(c, 40) - gain(c, 2000); };
            else if (name == "treble")
                measure = [&](const Nodal::Circuit& c) { return gain(c, 10000) - gain(c, 400); };
            else if (name == "mid")
                measure = [&](const Nodal::Circuit& c) { return gain(c, 500); };
            else if (name == "tone" || name == "tilt")
                measure = [&](const Nodal::Circuit& c) { return gain(c, 8000) - gain(c, 50); };
            // A pot whose name matches no role leaves measure empty and fails the variant.
            ASSERT_TRUE(measure) << "a pot of no known role";
            // At 10 the measure must beat that at 0 by more than 1 dB.
            EXPECT_GT(measure(high), measure(low) + 1) << "at 10 " << static_cast<double>(measure(high))
                                                       << " dB, at 0 " << static_cast<double>(measure(low)) << " dB";
        }
    }
}

TEST(Networks, SetValueRefusesWhatNoPartTakes) {
    Nodal::Circuit c = Networks::Circuit(*Networks::Find("fmv"));
    const struct {
        const char* part;
        const char* value;
    } refused[] = {{"r9", "1k"}, {"treble", "0"}, {"treble", "1uF"}, {"c1", "0"}, {"c1", "10kohm"},
                   {"r1", "abc"}, {"r1", "-1k"}, {"ptreble", "1meg"}};
    // Refused: an unknown part, a pot of 0 or in farads, a capacitor of 0 or in ohms, unreadable
    // or negative text, and a name that is no part's.
    for (const auto& r : refused) {
        SCOPED_TRACE(std::string(r.part) + "=" + r.value);
        EXPECT_THROW(Networks::SetValue(c, r.part, r.value), Networks::Refused);
    }
    // Part names match whatever their case: R1 sets the first part and Bass sets the bass pot's
    // total.
    Networks::SetValue(c, "R1", "47k");
    Networks::SetValue(c, "Bass", "500k");
    EXPECT_EQ(c.parts[0].value, 47000);
    EXPECT_EQ(Networks::FindPot(c, "bass")->total, 500000);
}

} // namespace
