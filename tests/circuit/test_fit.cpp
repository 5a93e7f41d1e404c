// Fitting values to a target: known values found again from a curve the
// engine made with them, the series search against every combination, the
// impedance level held, a measurement's free level, and the refusals.
#include "Fit.h"
#include "NetlistReader.h"
#include "Networks.h"
#include "Nodal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

std::vector<double> LogFreqs(int count, double from = 20, double to = 20000) {
    std::vector<double> f;
    for (int i = 0; i < count; ++i) f.push_back(from * std::pow(to / from, i / (count - 1.0)));
    return f;
}

Nodal::Circuit Builtin(const char* name) {
    const Networks::Builtin* b = Networks::Find(name);
    EXPECT_NE(b, nullptr) << name;
    return Networks::Circuit(*b, b->presets.empty() ? nullptr : &b->presets[0]);
}

Nodal::Circuit Network(const std::string& name) {
    if (name == "user") return Nodal::FromUser(UserCircuit::Circuit{});
    if (name == "inductive")
        return NetlistReader::Read("R1 in a 1k\nL1 a out 100m\nC1 out 0 100n\nR2 out 0 10k\nL2 in b 10m\n"
                                   "R3 b out 47k\n.input in\n.output out\n")
            .circuit;
    return Builtin(name.c_str());
}

// The value of a part or a pot's total, by Fit's names.
long double& Value(Nodal::Circuit& c, const std::string& name) {
    for (Nodal::Part& p : c.parts)
        if (p.name == name) return p.value;
    for (Nodal::Pot& p : c.pots)
        if (p.name == name || p.name == "p" + name) return p.total;
    ADD_FAILURE() << "no part " << name;
    static long double none = 0;
    return none;
}

long double ValueIn(Nodal::Circuit c, const std::string& name) { return Value(c, name); }

Nodal::Circuit Scaled(Nodal::Circuit c, const std::vector<std::string>& names, const std::vector<double>& factors) {
    for (std::size_t i = 0; i < names.size(); ++i) Value(c, names[i]) *= factors[i];
    return c;
}

struct Recovery {
    std::string network;
    std::vector<std::string> free;
    std::vector<double> truth; // factors on the network's values the target is made with
};

// From 30 % off either way, the values the target was computed with, to 1e-6.
TEST(Fit, RecoversTheValuesOfAComputedTarget) {
    const std::vector<Recovery> cases{
        {"user", {"C3"}, {1.17}},
        {"user", {"C3", "R6"}, {0.83, 1.21}},
        {"user", {"R6", "C3", "C4"}, {1.13, 0.91, 1.27}},
        {"fmv", {"c2"}, {0.77}},
        {"fmv", {"r1", "c3"}, {1.19, 0.88}},
        {"fmv", {"r1", "c2", "c3"}, {0.87, 1.23, 1.09}},
        {"baxandall", {"c3"}, {1.31}},
        {"baxandall", {"c1", "c2"}, {0.79, 1.14}},
        {"baxandall", {"r3", "c1", "c4"}, {1.08, 0.86, 1.22}},
        {"fmv", {"treble", "c1"}, {0.81, 1.16}},   // a pot's total
        {"user", {"GRAVES", "C4"}, {1.24, 0.85}},
        {"inductive", {"l1", "c1"}, {1.12, 0.9}},
    };
    for (const Recovery& k : cases) {
        SCOPED_TRACE(k.network + " freeing " + std::to_string(k.free.size()));
        const Nodal::Circuit base = Network(k.network);
        const Nodal::Circuit truth = Scaled(base, k.free, k.truth);
        const Fit::Target target = Fit::Computed(truth, LogFreqs(61));
        std::vector<double> away;
        for (std::size_t i = 0; i < k.free.size(); ++i) away.push_back(k.truth[i] * (i % 2 ? 0.7 : 1.3));
        Fit::Settings s;
        s.free = k.free;
        s.series = Fit::Series::none;
        const Fit::Result r = Fit::Run(Scaled(base, k.free, away), target, s);
        ASSERT_EQ(r.parts.size(), k.free.size());
        EXPECT_GT(r.rmsStart, 1e-3);
        EXPECT_LT(r.rmsFitted, 1e-6);
        Nodal::Circuit expected = truth;
        for (std::size_t i = 0; i < k.free.size(); ++i) {
            const long double want = Value(expected, k.free[i]);
            EXPECT_NEAR(static_cast<double>(r.parts[i].fitted / want), 1.0, 1e-6) << k.free[i];
            EXPECT_NEAR(static_cast<double>(r.parts[i].start / want), i % 2 ? 0.7 : 1.3, 1e-12) << k.free[i];
            EXPECT_FALSE(r.parts[i].held);
        }
    }
}

// A setting fitted continuously lands on the target's, then stays there once
// rounded to the tenth; a part freed beside it is found too.
TEST(Fit, RecoversASettingAndRoundsItToTheTenth) {
    Nodal::Circuit truth = Builtin("fmv");
    Networks::FindPot(truth, "bass")->setting = 37;
    const Fit::Target target = Fit::Computed(truth, LogFreqs(61));
    Nodal::Circuit start = truth;
    Networks::FindPot(start, "bass")->setting = 60;
    Value(start, "c3") *= 1.3;
    Fit::Settings s;
    s.free = {"bass.setting", "c3"};
    s.series = Fit::Series::none;
    const Fit::Result r = Fit::Run(start, target, s);
    ASSERT_EQ(r.parts.size(), 2u);
    EXPECT_EQ(r.parts[0].name, "bass.setting");
    EXPECT_DOUBLE_EQ(static_cast<double>(r.parts[0].start), 6.0);
    EXPECT_NEAR(static_cast<double>(r.parts[0].fitted), 3.7, 1e-6);
    EXPECT_DOUBLE_EQ(static_cast<double>(r.parts[0].snapped), 3.7);
    EXPECT_NEAR(static_cast<double>(r.parts[1].snapped / ValueIn(truth, "c3")), 1.0, 1e-6);
    EXPECT_LT(r.rmsSnapped, 1e-6);
    Nodal::Circuit applied = Fit::Applied(start, r, true);
    EXPECT_EQ(Networks::FindPot(applied, "bass")->setting, 37);
    EXPECT_NEAR(static_cast<double>(Value(applied, "c3") / Value(truth, "c3")), 1.0, 1e-6);
}

// A target no whole setting reaches: once the setting is rounded, the part
// beside it is what fitting it alone at that setting gives.
TEST(Fit, ThePartsAreFittedAgainAroundTheRoundedSetting) {
    Nodal::Circuit truth = Builtin("fmv");
    Networks::FindPot(truth, "bass")->setting = 37;
    Value(truth, "r1") *= 1.25; // not freed: the fit cannot reach the target
    const Fit::Target target = Fit::Computed(truth, LogFreqs(61));
    Nodal::Circuit start = Builtin("fmv");
    Fit::Settings s;
    s.free = {"bass.setting", "c3"};
    s.series = Fit::Series::none;
    const Fit::Result r = Fit::Run(start, target, s);
    const long double rounded = std::round(r.parts[0].fitted * 10) / 10;
    EXPECT_GT(std::fabs(r.parts[0].fitted - rounded), 1e-3);
    EXPECT_DOUBLE_EQ(static_cast<double>(r.parts[0].snapped), static_cast<double>(rounded));
    Nodal::Circuit held = start;
    Networks::FindPot(held, "bass")->setting = static_cast<int>(std::lround(rounded * 10));
    Fit::Settings alone = s;
    alone.free = {"c3"};
    const Fit::Result a = Fit::Run(held, target, alone);
    EXPECT_NEAR(static_cast<double>(r.parts[1].snapped / a.parts[0].fitted), 1.0, 1e-6);
    EXPECT_NEAR(r.rmsSnapped, a.rmsFitted, 1e-9);
}

// The series value of index n k + i of a decade: the test's own list.
long double SeriesValue(Fit::Series s, int k, std::size_t i) {
    return static_cast<long double>(Fit::Decade(s)[i]) * std::pow(10.0L, k);
}

struct Search {
    std::string network;
    std::vector<std::string> free;
    std::vector<double> truth;
    Fit::Series series;
};

// The snapped values are the best of every combination of the series' values
// within half a decade either side of each fitted value, the cost computed by
// Fit::Cost. The target is made with another part changed too, so that no
// combination matches it and the nearest values need not be the best.
TEST(Fit, SnappedValuesAreTheBestCombinationOfTheSeries) {
    const std::vector<Search> cases{
        {"user", {"C4", "R6"}, {1.37, 0.64}, Fit::Series::E12},
        {"fmv", {"r1", "c3"}, {1.41, 0.57}, Fit::Series::E24},
        {"fmv", {"r1", "c2", "c3"}, {0.73, 1.43, 1.16}, Fit::Series::E12},
        {"baxandall", {"r3", "c1", "c4"}, {1.36, 0.81, 1.52}, Fit::Series::E6},
        {"baxandall", {"c1", "c3"}, {1.26, 0.69}, Fit::Series::E24},
    };
    for (const Search& k : cases) {
        SCOPED_TRACE(k.network + " freeing " + std::to_string(k.free.size()));
        const Nodal::Circuit base = Network(k.network);
        Nodal::Circuit truth = Scaled(base, k.free, k.truth);
        // A part not freed, off by 20 %: the fit cannot reach the target.
        Nodal::Part* other = nullptr;
        for (Nodal::Part& p : truth.parts)
            if (std::find(k.free.begin(), k.free.end(), p.name) == k.free.end() && p.value > 0 && !other) other = &p;
        ASSERT_NE(other, nullptr);
        other->value *= 1.2;
        const Fit::Target target = Fit::Computed(truth, LogFreqs(41));
        Fit::Settings s;
        s.free = k.free;
        s.series = k.series;
        const Fit::Result r = Fit::Run(base, target, s);
        EXPECT_GT(r.rmsFitted, 1e-3);

        std::vector<std::vector<long double>> lists;
        for (const Fit::Freed& f : r.parts) {
            std::vector<long double> list;
            const int e = static_cast<int>(std::floor(std::log10(f.fitted)));
            for (int d = e - 1; d <= e + 1; ++d)
                for (std::size_t i = 0; i < Fit::Decade(k.series).size(); ++i) {
                    const long double v = SeriesValue(k.series, d, i);
                    if (std::fabs(std::log10(v / f.fitted)) <= 0.5) list.push_back(v);
                }
            lists.push_back(list);
        }
        std::vector<std::size_t> pick(lists.size(), 0), best;
        double bestCost = INFINITY;
        for (;;) {
            Nodal::Circuit trial = base;
            for (std::size_t i = 0; i < lists.size(); ++i) Value(trial, k.free[i]) = lists[i][pick[i]];
            const double cost = Fit::Cost(trial, target, s);
            if (cost < bestCost) {
                bestCost = cost;
                best = pick;
            }
            std::size_t i = 0;
            while (i < pick.size() && ++pick[i] == lists[i].size()) pick[i++] = 0;
            if (i == pick.size()) break;
        }
        Nodal::Circuit bestCircuit = base;
        for (std::size_t i = 0; i < lists.size(); ++i) {
            Value(bestCircuit, k.free[i]) = lists[i][best[i]];
            EXPECT_NEAR(static_cast<double>(r.parts[i].snapped / lists[i][best[i]]), 1.0, 1e-12) << k.free[i];
        }
        EXPECT_NEAR(r.rmsSnapped, Fit::RmsDb(bestCircuit, target, s), 1e-9);
        EXPECT_GE(r.rmsSnapped, r.rmsFitted - 1e-9);
    }
}

// Every part of an unloaded RC network freed: the curve does not change along
// R k, C / k, so the first resistor is held and the others follow it. The
// network's curve fixes three ratios of its four parts: that line is all the
// freedom there is.
TEST(Fit, HoldsTheImpedanceLevelWhenEveryPartIsFreed) {
    const Nodal::Circuit truth =
        NetlistReader::Read("C1 out 0 10n\nR1 in out 10k\nR2 out 0 22k\nC2 in out 1n\n.input in\n.output out\n")
            .circuit;
    const Fit::Target target = Fit::Computed(truth, LogFreqs(61));
    const std::vector<std::string> names{"c1", "r1", "r2", "c2"};
    const Nodal::Circuit start = Scaled(truth, names, {1.3, 1.3, 0.7, 1.3});
    Fit::Settings s;
    s.free = {"c1", "r1", "r2", "c2"};
    s.series = Fit::Series::none;
    const Fit::Result r = Fit::Run(start, target, s);
    ASSERT_EQ(r.parts.size(), 4u);
    EXPECT_EQ(r.parts[1].name, "r1");
    EXPECT_TRUE(r.parts[1].held);
    EXPECT_EQ(r.parts[1].fitted, r.parts[1].start);
    EXPECT_LT(r.rmsFitted, 1e-6);
    // On the line through the truth at R1's start: R k, C / k with k = 1.3.
    const double want[] = {1 / 1.3, 1.3, 1.3, 1 / 1.3};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(static_cast<double>(r.parts[i].fitted / ValueIn(truth, names[i])), want[i], 1e-6) << names[i];
    }
    // A load sets the level: nothing is held then.
    Nodal::Circuit loaded = start;
    loaded.loadR = 1e6;
    Nodal::Circuit loadedTruth = truth;
    loadedTruth.loadR = 1e6;
    const Fit::Result l = Fit::Run(loaded, Fit::Computed(loadedTruth, LogFreqs(61)), s);
    for (const Fit::Freed& f : l.parts) EXPECT_FALSE(f.held) << f.name;
}

// Against a measurement the level is free: a target 7 dB up gives the same
// values, and the offset that closes the gap.
TEST(Fit, AMeasurementsLevelIsFree) {
    const Nodal::Circuit truth = Builtin("fmv");
    Fit::Target target = Fit::Computed(truth, LogFreqs(61));
    for (double& g : target.gainDb) g += 7;
    target.phaseDeg.clear();
    target.measured = true;
    Fit::Settings s;
    s.free = {"c2", "r1"};
    s.series = Fit::Series::none;
    const Fit::Result r = Fit::Run(Scaled(truth, {"c2", "r1"}, {1.3, 0.7}), target, s);
    EXPECT_NEAR(static_cast<double>(r.parts[0].fitted / ValueIn(truth, "c2")), 1.0, 1e-6);
    EXPECT_LT(r.rmsSnapped, 1e-6);
    EXPECT_NEAR(r.offsetDb, 7, 1e-6);
}

// The phase counts when weighed: a target whose phase alone says where a part is.
TEST(Fit, ThePhaseWeighsWhenAsked) {
    const Nodal::Circuit truth =
        NetlistReader::Read("R1 in a 10k\nC1 a 0 10n\nR2 a out 22k\nC2 out 0 4.7n\n.input in\n.output out\n").circuit;
    Fit::Target target = Fit::Computed(truth, LogFreqs(61));
    Fit::Settings s;
    s.free = {"c2"};
    s.series = Fit::Series::none;
    s.weightPhase = 1;
    const double matched = Fit::Cost(truth, target, s);
    for (double& p : target.phaseDeg) p += 5;
    const double off = Fit::Cost(truth, target, s);
    EXPECT_LT(matched, 1e-20);
    EXPECT_NEAR(off, 61 * 0.25, 1e-9);
    s.weightPhase = 0;
    EXPECT_LT(Fit::Cost(truth, target, s), 1e-20);
}

TEST(Fit, SeriesSteps) {
    struct Case {
        long double v;
        Fit::Series s;
        int step;
        long double want;
    };
    const Case cases[] = {
        {46e-9L, Fit::Series::E12, 0, 47e-9L},  {47e-9L, Fit::Series::E12, 2, 68e-9L},
        {8.2e3L, Fit::Series::E12, 1, 10e3L},   {1e3L, Fit::Series::E6, -1, 680},
        {9.3e5L, Fit::Series::E24, 0, 9.1e5L},  {9.3e5L, Fit::Series::E24, 1, 1e6L},
        {1.0e5L, Fit::Series::E96, -1, 97.6e3L}, {123.4L, Fit::Series::none, 0, 123.4L},
        {9.9L, Fit::Series::E6, 0, 10},
    };
    for (const Case& k : cases)
        EXPECT_NEAR(static_cast<double>(Fit::Step(k.v, k.s, k.step) / k.want), 1.0, 1e-12)
            << static_cast<double>(k.v) << " step " << k.step;
    EXPECT_EQ(Fit::Decade(Fit::Series::E96).size(), 96u);
}

TEST(Fit, Refusals) {
    const Nodal::Circuit c = Builtin("fmv");
    const Fit::Target target = Fit::Computed(c, LogFreqs(20));
    struct Case {
        std::vector<std::string> free;
        double from, to;
    };
    const Case cases[] = {
        {{}, 20, 20000},                     // nothing freed
        {{"r9"}, 20, 20000},                 // no such part
        {{"c2", "C2"}, 20, 20000},           // freed twice
        {{"c2", "r1", "c3"}, 100, 200},      // one point in the band
        {{"r1.setting"}, 20, 20000},         // a resistor has no setting
    };
    for (const Case& k : cases) {
        Fit::Settings s;
        s.free = k.free;
        s.from = k.from;
        s.to = k.to;
        EXPECT_THROW(Fit::Run(c, target, s), Fit::Refused) << (k.free.empty() ? "" : k.free[0]);
    }
}

} // namespace
