// The model alone: a change is checked whole before anything moves, applied
// whole, and told to the listeners once; the views are never refused.
#include "Controls.h"
#include "Model.h"
#include "Network.h"
#include "Sweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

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
    EXPECT_EQ(Sweep::cmt[1], "Pot mediums à 10");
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

} // namespace
