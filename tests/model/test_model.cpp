// The model alone: a change is checked whole before anything moves, applied
// whole, and told to the listeners once; the views are never refused.
#include "Controls.h"
#include "Model.h"
#include "Network.h"
#include "Sweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Everything a change can move, as the read side shows it.
struct Snapshot {
    UserCircuit::Circuit circuit;
    Network::Values network;
    long double p1 = 0, p2 = 0;
    bool family = false;
    Family::Pot pot = Family::Pot::mid;
    int current = 0;
    std::vector<Network::Values> reference;
    Model::View mag, ph;
    bool radians = false, fitAlways = false;
    Sweep::Fit fit;
    std::string firstLabel;
};

Snapshot Take() {
    Snapshot s;
    s.circuit = Model::Circuit();
    s.network = Network::Now();
    s.p1 = Model::p1;
    s.p2 = Model::p2;
    s.family = Model::FamilyShown();
    s.pot = Model::FamilyPot();
    s.current = Model::IdC;
    s.reference = Model::Reference();
    s.mag = Model::MagnitudeView();
    s.ph = Model::PhaseView();
    s.radians = Model::Radians();
    s.fitAlways = Model::FitAlways();
    s.fit = Model::LastFit();
    s.firstLabel = Model::cmt[1];
    return s;
}

void ExpectSame(const Snapshot& have, const Snapshot& want) {
    EXPECT_EQ(have.circuit, want.circuit) << "circuit";
    EXPECT_EQ(have.network, want.network) << "network";
    EXPECT_EQ(have.p1, want.p1) << "range";
    EXPECT_EQ(have.p2, want.p2) << "range";
    EXPECT_EQ(have.family, want.family) << "family shown";
    EXPECT_EQ(have.pot, want.pot) << "family's pot";
    EXPECT_EQ(have.current, want.current) << "current curve";
    EXPECT_EQ(have.reference, want.reference) << "reference";
    EXPECT_EQ(have.mag, want.mag) << "magnitude view";
    EXPECT_EQ(have.ph, want.ph) << "phase view";
    EXPECT_EQ(have.radians, want.radians) << "phase unit";
    EXPECT_EQ(have.fitAlways, want.fitAlways) << "fit always";
    EXPECT_EQ(have.fit.magUniteY, want.fit.magUniteY) << "fit";
    EXPECT_EQ(have.fit.magOrig, want.fit.magOrig) << "fit";
    EXPECT_EQ(have.fit.phUniteY, want.fit.phUniteY) << "fit";
    EXPECT_EQ(have.fit.phOrig, want.fit.phOrig) << "fit";
    EXPECT_EQ(have.firstLabel, want.firstLabel) << "curve labels";
}

// A change of every kind at once, none of which overflows on its own.
Model::Change EveryKind() {
    Model::Change c;
    UserCircuit::Circuit circuit;
    circuit.bassPot = 500000;
    circuit.bassPc = 30;
    c.circuit = circuit;
    c.range = Model::Range{20, 20000};
    c.family = Family::Pot::bass;
    c.current = 3;
    Network::Values reference = Network::Defaults();
    reference.R5 = 4700;
    c.reference = std::vector<Network::Values>{reference};
    c.mag = Model::View{900, 500, 250, 0, 0};
    c.ph = Model::View{900, 400, 200, 0, 0};
    c.radians = true;
    c.fitAlways = true;
    c.fit = true;
    return c;
}

// The treble capacitor so small that the network overflows at the bottom of
// the default range and computes from a kilohertz up.
UserCircuit::Circuit VanishingTrebleCapacitor() {
    UserCircuit::Circuit c;
    c.C2 = 1e-300L;
    return c;
}

class ModelTest : public testing::Test {
protected:
    void SetUp() override {
        Model::Reset();
        Model::Listen([this](const Model::Outcome& o) { told.push_back(o.what); });
        Model::Change axes;
        axes.mag = Model::View{800, 488, 244, 0, 0};
        axes.ph = Model::View{800, 488, 244, 0, 0};
        Model::Apply(axes);
        Model::Confirm(10, 40000);
        told.clear();
    }
    void TearDown() override { Model::Reset(); }
    // The middle pot's total is harmless at setting 0 and overflows the
    // computation at a family's upper settings.
    void HugeMiddleTotalAtZero() {
        UserCircuit::Circuit c = Model::Circuit();
        c.midPot = 1e308L;
        c.midPc = 0;
        Model::Change change;
        change.circuit = c;
        change.parts = UserCircuit::Mid;
        ASSERT_TRUE(Model::Apply(change).applied);
        told.clear();
    }
    std::vector<unsigned> told;
};

TEST_F(ModelTest, ConfirmationPutsTheDefaultCircuitAndFitsBothPlots) {
    EXPECT_EQ(Network::Now(), Network::Defaults());
    EXPECT_EQ(Model::Circuit(), UserCircuit::Circuit{});
    EXPECT_FALSE(Model::FamilyShown());
    EXPECT_EQ(Model::cmt[1], "Pot mediums à 10");
    // The fit is the model's: both plots' scales and origins come from it.
    const Sweep::Fit& f = Model::LastFit();
    EXPECT_GT(f.magUniteY, 0);
    EXPECT_EQ(Model::MagnitudeView().unitY, f.magUniteY);
    EXPECT_EQ(Model::MagnitudeView().origin, f.magOrig);
    EXPECT_EQ(Model::PhaseView().unitY, f.phUniteY);
    EXPECT_EQ(Model::PhaseView().origin, f.phOrig);
}

TEST_F(ModelTest, ACircuitIsMappedOnlyInThePartsItChanges) {
    UserCircuit::Circuit c = Model::Circuit();
    c.bassPot = 500000;
    c.bassPc = 50;
    c.midPot = 1; // not asked for: the middle leg keeps its value
    Model::Change change;
    change.circuit = c;
    change.parts = UserCircuit::Bass;
    ASSERT_TRUE(Model::Apply(change).applied);
    EXPECT_EQ(Network::R6, Controls::BassLeg(50, 500000, 15000));
    EXPECT_EQ(Network::R5, Network::Defaults().R5);
    EXPECT_EQ(Model::Circuit().bassPot, 500000);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0] & Model::CircuitChanged);
}

// What each refused change would have moved stays where it was, and nobody hears of it.
TEST_F(ModelTest, ARefusedChangeMovesNothing) {
    struct Case {
        const char* name;
        Model::Change change;
    };
    UserCircuit::Circuit huge = Model::Circuit();
    huge.R6 = 1e308L; // the series resistor overflows the determinant
    Model::Change circuit;
    circuit.circuit = huge;
    circuit.parts = UserCircuit::All;
    HugeMiddleTotalAtZero();
    Model::Change family;
    family.family = Family::Pot::mid;
    family.fit = true;
    const Case cases[] = {{"circuit", circuit}, {"family", family}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Network::Values network = Network::Now();
        const UserCircuit::Circuit user = Model::Circuit();
        const Sweep::Fit fit = Model::LastFit();
        const Model::Outcome o = Model::Apply(c.change);
        EXPECT_FALSE(o.applied);
        ASSERT_TRUE(o.overflowAt);
        EXPECT_TRUE(*o.overflowAt >= 10 && *o.overflowAt <= 40000);
        EXPECT_EQ(Network::Now(), network);
        EXPECT_EQ(Model::Circuit(), user);
        EXPECT_FALSE(Model::FamilyShown());
        EXPECT_EQ(Model::LastFit().magUniteY, fit.magUniteY);
        EXPECT_TRUE(told.empty());
    }
}

TEST_F(ModelTest, AFamilyTakesItsTotalsFromTheCircuitTheUserGave) {
    UserCircuit::Circuit c = Model::Circuit();
    c.bassPot = 470000;
    Model::Change change;
    change.circuit = c;
    change.parts = UserCircuit::Bass;
    ASSERT_TRUE(Model::Apply(change).applied);
    Model::Confirm(10, 40000); // back to the default circuit, totals included
    Model::Change family;
    family.family = Family::Pot::bass;
    ASSERT_TRUE(Model::Apply(family).applied);
    const std::vector<Sweep::Curve> curves = Model::Curves();
    ASSERT_EQ(curves.size(), 11u);
    for (const Sweep::Curve& curve : curves) {
        SCOPED_TRACE(curve.slot);
        EXPECT_EQ(curve.values.R6, Controls::BassLeg(10 * Family::Setting(curve.slot), 250000, 15000));
        EXPECT_EQ(curve.values.R5, Network::Defaults().R5);
    }
    EXPECT_EQ(curves.back().slot, 1) << "the current curve is drawn last";
}

TEST_F(ModelTest, AxesAreNeverRefusedAndTheSameAxesAreNoNews) {
    HugeMiddleTotalAtZero();
    Model::Change axes;
    axes.mag = Model::MagnitudeView();
    axes.mag->width = 1440; // more columns: a resize is taken whatever the curves do there
    EXPECT_TRUE(Model::Apply(axes).applied);
    EXPECT_EQ(Model::MagnitudeView().width, 1440);
    EXPECT_EQ(told.size(), 1u);
    EXPECT_TRUE(Model::Apply(axes).applied);
    EXPECT_EQ(told.size(), 1u) << "the same axes again were told";
}

// A refused change moves nothing of all it carries, whichever part of it
// overflows, and nobody hears of it.
TEST_F(ModelTest, ARefusedChangeLeavesEveryValueAsItWas) {
    Model::Change circuit = EveryKind();
    circuit.circuit->R6 = 1e308L; // the series resistor overflows the determinant
    Model::Change reference = EveryKind();
    Network::Values huge = Network::Defaults();
    huge.R1 = 1e308L;
    reference.reference = std::vector<Network::Values>{Network::Defaults(), huge};
    Model::Change family = EveryKind();
    family.circuit.reset();
    family.family = Family::Pot::mid;
    const struct {
        const char* name;
        Model::Change change;
    } cases[] = {{"the circuit overflows", circuit}, {"the reference overflows", reference}, {"a family overflows", family}};
    HugeMiddleTotalAtZero();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Snapshot before = Take();
        const Model::Outcome o = Model::Apply(c.change);
        EXPECT_FALSE(o.applied);
        EXPECT_TRUE(o.overflowAt);
        ExpectSame(Take(), before);
        EXPECT_TRUE(told.empty()) << told.size() << " listeners told";
    }
}

// An accepted change is in force whole when the listeners hear of it, and
// they hear once.
TEST_F(ModelTest, AnAcceptedChangeCommitsEverythingAndTellsOnce) {
    std::vector<Snapshot> seen;
    Model::Listen([&seen](const Model::Outcome&) { seen.push_back(Take()); });
    const Model::Change c = EveryKind();
    const Model::Outcome o = Model::Apply(c);
    ASSERT_TRUE(o.applied);
    const Snapshot after = Take();
    EXPECT_EQ(after.circuit, *c.circuit);
    EXPECT_EQ(after.network, UserCircuit::ToNetwork(*c.circuit));
    EXPECT_EQ(after.p1, 20);
    EXPECT_EQ(after.p2, 20000);
    EXPECT_TRUE(after.family);
    EXPECT_EQ(after.pot, Family::Pot::bass);
    EXPECT_EQ(after.current, 3);
    EXPECT_EQ(after.reference, **c.reference);
    EXPECT_EQ(after.mag.width, 900);
    EXPECT_EQ(after.ph.height, 400);
    EXPECT_TRUE(after.radians);
    EXPECT_TRUE(after.fitAlways);
    EXPECT_EQ(after.mag.unitY, o.fit.magUniteY) << "the plots take the fit";
    EXPECT_EQ(after.ph.origin, o.fit.phOrig) << "the plots take the fit";
    constexpr unsigned every = Model::CircuitChanged | Model::RangeChanged | Model::FamilyChanged |
                               Model::CurrentChanged | Model::ViewChanged | Model::ReferenceChanged | Model::Fitted;
    EXPECT_EQ(o.what, every);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], every);
    ASSERT_EQ(seen.size(), 1u);
    ExpectSame(seen[0], after);
}

// The check runs on the state the change proposes, not on the one in force:
// what overflows there may be fine with the rest of the change, and the other
// way round.
TEST_F(ModelTest, TheCheckRunsOnTheProposedValues) {
    Model::Change narrow;
    narrow.range = Model::Range{1000, 10000};
    Model::Change wide;
    wide.range = Model::Range{10, 40000};
    Model::Change tiny;
    tiny.circuit = VanishingTrebleCapacitor();
    UserCircuit::Circuit hugeMiddle;
    hugeMiddle.midPot = 1e308L;
    hugeMiddle.midPc = 0;
    Model::Change hugeMiddleAlone;
    hugeMiddleAlone.circuit = hugeMiddle;
    Network::Values tinyNetwork = Network::Defaults();
    tinyNetwork.C2 = 1e-300L;
    Model::Change tinyReference;
    tinyReference.reference = std::vector<Network::Values>{tinyNetwork};

    const auto with = [](Model::Change a, const Model::Change& b) {
        if (b.circuit) a.circuit = b.circuit;
        if (b.range) a.range = b.range;
        if (b.family) a.family = b.family;
        if (b.reference) a.reference = b.reference;
        return a;
    };
    Model::Change family;
    family.family = Family::Pot::mid;
    Model::Change defaults;
    defaults.circuit = UserCircuit::Circuit{};

    const struct {
        const char* name;
        std::vector<Model::Change> before; // each accepted
        Model::Change change;
        bool accepted;
    } cases[] = {
        {"a circuit overflowing on the range in force, with a range where it computes", {}, with(tiny, narrow), true},
        {"a circuit computing on the range in force, with a range where it overflows", {narrow}, with(tiny, wide), false},
        {"a range where the circuit in force overflows, with a circuit that computes there",
         {narrow, tiny},
         with(wide, defaults),
         true},
        {"a family overflowing with the circuit in force, with a circuit where it computes",
         {hugeMiddleAlone},
         with(family, defaults),
         true},
        {"a circuit computing alone, with a family where it overflows", {}, with(family, hugeMiddleAlone), false},
        {"a reference overflowing on the range in force, with a range where it computes", {}, with(tinyReference, narrow),
         true},
        {"a reference computing on the range in force, with a range where it overflows",
         {narrow},
         with(tinyReference, wide),
         false},
    };
    // Each half alone does the opposite of the whole: the cases would pass
    // whatever the check looked at otherwise.
    {
        SCOPED_TRACE("the halves alone");
        EXPECT_FALSE(Model::Apply(tiny).applied);
        EXPECT_FALSE(Model::Apply(tinyReference).applied);
        ASSERT_TRUE(Model::Apply(hugeMiddleAlone).applied);
        EXPECT_FALSE(Model::Apply(family).applied);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model::Confirm(10, 40000);
        for (const Model::Change& b : c.before) ASSERT_TRUE(Model::Apply(b).applied);
        const Snapshot before = Take();
        told.clear();
        const Model::Outcome o = Model::Apply(c.change);
        EXPECT_EQ(o.applied, c.accepted);
        EXPECT_EQ(o.overflowAt.has_value(), !c.accepted);
        EXPECT_EQ(told.size(), c.accepted ? 1u : 0u);
        if (c.accepted) {
            const Model::Change& w = c.change;
            EXPECT_EQ(Model::p1, w.range ? w.range->p1 : before.p1);
            EXPECT_EQ(Model::Circuit(), w.circuit ? *w.circuit : before.circuit);
            EXPECT_EQ(Model::FamilyShown(), w.family ? true : before.family);
            EXPECT_EQ(Model::Reference(), w.reference ? **w.reference : before.reference);
        } else {
            ExpectSame(Take(), before);
        }
    }
}

} // namespace
