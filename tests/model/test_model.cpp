// The model alone: a change is checked whole before anything moves, applied
// whole, and told to the listeners once; the views are never refused.
#include "Controls.h"
#include "Model.h"
#include "Network.h"
#include "PlotRows.h"
#include "Sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The plots' settings go through the same door, each told with its own bit.
// They change no curve: with the fit after every change on, a plot moved by
// hand stays where it was, and nothing is fitted again.
TEST_F(ModelTest, PlotSettingsAreToldWithTheirOwnBitAndRefitNothing) {
    Model::Change always;
    always.fitAlways = true;
    ASSERT_TRUE(Model::Apply(always).applied);
    Model::Change moved;
    moved.mag = Model::MagnitudeView();
    moved.mag->origin += 37;
    ASSERT_TRUE(Model::Apply(moved).applied);
    Model::Change black;
    black.theme = Plot::Thfla;
    Model::Change readout;
    readout.interaction = Plot::aff_val_mag;
    Model::Change both;
    both.theme = Plot::Thimp;
    both.interaction = Plot::place_cartouche;
    const struct {
        const char* name;
        Model::Change change;
        unsigned what;
    } cases[] = {{"theme", black, Model::ThemeChanged},
                 {"interaction mode", readout, Model::InteractionChanged},
                 {"both", both, Model::ThemeChanged | Model::InteractionChanged}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model::Change back;
        back.theme = Plot::Thstd;
        back.interaction = Plot::aucun;
        ASSERT_TRUE(Model::Apply(back).applied);
        told.clear();
        const Snapshot before = Take();
        const Model::Outcome o = Model::Apply(c.change);
        EXPECT_TRUE(o.applied);
        EXPECT_EQ(o.what, c.what);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], c.what);
        ExpectSame(Take(), before);
        if (c.change.theme) {
            EXPECT_EQ(Model::ActiveTheme().data, c.change.theme->data);
        }
        if (c.change.interaction) {
            EXPECT_EQ(Model::Interaction(), *c.change.interaction);
        }
        EXPECT_TRUE(Model::Apply(c.change).applied);
        EXPECT_EQ(told.size(), 1u) << "the same setting again was told";
    }
}

// A refused change keeps the colours and the mode it carried out, too.
TEST_F(ModelTest, ARefusedChangeKeepsThePlotSettings) {
    Model::Change c = EveryKind();
    c.circuit->R6 = 1e308L;
    c.theme = Plot::Thfla;
    c.interaction = Plot::mod_orig_db;
    EXPECT_FALSE(Model::Apply(c).applied);
    EXPECT_EQ(Model::ActiveTheme().data, Plot::Thstd.data);
    EXPECT_EQ(Model::Interaction(), Plot::aucun);
    EXPECT_TRUE(told.empty());
}

// Back to the start, the plots are grey and no mode is in force.
TEST_F(ModelTest, ResetGivesTheStandardThemeAndNoMode) {
    Model::Change c;
    c.theme = Plot::Thfla;
    c.interaction = Plot::aff_val_arg;
    ASSERT_TRUE(Model::Apply(c).applied);
    Model::Reset();
    EXPECT_EQ(Model::ActiveTheme().data, Plot::Thstd.data);
    EXPECT_EQ(Model::Interaction(), Plot::aucun);
}

// The archive's extremes are the model's, found over the curves drawn; the
// network's outputs are left at the last column of the current curve.
TEST_F(ModelTest, TheArchiveGivesItsExtremesToTheModel) {
    const Sweep::Axis axis = Sweep::AxisOf(10, 40000);
    const std::vector<Model::Response>& curves = Model::Responses(800);
    ASSERT_EQ(curves.size(), 1u);
    const Sweep::Archived a = Sweep::Archive({{1, curves[0].z}}, axis, 800, 488, 488, true);
    double top = -HUGE_VAL, bottom = HUGE_VAL;
    for (const FastXmit::Point& z : curves[0].z) {
        top = std::max(top, z.arg);
        bottom = std::min(bottom, z.arg);
    }
    EXPECT_EQ(a.maxP, top);
    EXPECT_EQ(a.minP, bottom);
    EXPECT_EQ(Model::maxP, a.maxP);
    EXPECT_EQ(Model::minP, a.minP);
    EXPECT_EQ(Model::MedP, (static_cast<long double>(top) + bottom) / 2 * 57) << "degree mode: 57 degrees to the radian";
    EXPECT_EQ(Network::RS.modu, curves[0].z[800].modu);
    EXPECT_EQ(Network::RS.arg, curves[0].z[800].arg);

    // A family: the extremes over its eleven curves, the outputs the current one's.
    Model::Change family;
    family.family = Family::Pot::bass;
    family.current = 4;
    family.fit = true;
    ASSERT_TRUE(Model::Apply(family).applied);
    top = -HUGE_VAL, bottom = HUGE_VAL;
    for (const Model::Response& r : Model::Responses(800))
        for (const FastXmit::Point& z : r.z) {
            top = std::max(top, z.arg);
            bottom = std::min(bottom, z.arg);
        }
    EXPECT_EQ(Model::maxP, top);
    EXPECT_EQ(Model::minP, bottom);
    EXPECT_EQ(Model::Responses(800).back().slot, 4);
    EXPECT_EQ(Network::RS.arg, Model::Responses(800).back().z[800].arg);
}

// The whole fit returns the phase's extremes and writes nothing: the model
// takes them when it applies the fit.
TEST_F(ModelTest, TheWholeFitReturnsItsExtremes) {
    const long double maxP = Model::maxP, minP = Model::minP, MedP = Model::MedP;
    const Model::WholeFit w = Model::FitWhole({-3, 1}, {{0.25L, -0.5L}}, 488, 488, false, Model::LastFit());
    ASSERT_TRUE(w.phase);
    EXPECT_EQ(w.phase->maxP, 0.25L);
    EXPECT_EQ(w.phase->minP, -0.5L);
    EXPECT_EQ(w.phase->MedP, -0.125L);
    EXPECT_EQ(Model::maxP, maxP);
    EXPECT_EQ(Model::minP, minP);
    EXPECT_EQ(Model::MedP, MedP);
    EXPECT_FALSE(Model::FitWhole({-3, 1}, {{NAN}}, 488, 488, false, Model::LastFit()).phase);

    // Over the reference's curve too, which the archive leaves out.
    Network::Values reference = Network::Defaults();
    reference.C3 *= 100;
    Model::Change whole;
    whole.reference = std::vector<Network::Values>{reference};
    whole.fitWhole = true;
    ASSERT_TRUE(Model::Apply(whole).applied);
    double top = -HUGE_VAL, bottom = HUGE_VAL;
    for (const auto* z : {&Model::Responses(800)[0].z, &Model::ReferenceResponses(800)[0]})
        for (const FastXmit::Point& p : *z) {
            top = std::max(top, p.arg);
            bottom = std::min(bottom, p.arg);
        }
    ASSERT_TRUE(top > maxP || bottom < minP) << "the reference does not widen the span";
    EXPECT_EQ(Model::maxP, top);
    EXPECT_EQ(Model::minP, bottom);
}

// A confirmation labels the mid pot's settings; a family its own pot's.
TEST_F(ModelTest, CurveLabels) {
    EXPECT_EQ(Model::IdC, 1);
    EXPECT_EQ(Model::NbCourbes, 11);
    EXPECT_FALSE(Model::multic);
    EXPECT_EQ(Model::cmt[1], "Pot mediums à 10");
    EXPECT_EQ(Model::cmt[11], "Pot mediums à 0");
    Model::Change family;
    family.family = Family::Pot::bass;
    ASSERT_TRUE(Model::Apply(family).applied);
    EXPECT_TRUE(Model::multic);
    EXPECT_EQ(Model::cmt[2], "Pot basses à 9");
}

// The rows each plot draws: the gain and phase of every column of the
// model's responses, at the views' scales and origins; a slot not drawn is
// empty; the rows follow every change applied.
TEST_F(ModelTest, RowsAreTheResponsesOnTheViews) {
    const auto expectRows = [](const char* what) {
        SCOPED_TRACE(what);
        const Model::View& mag = Model::MagnitudeView();
        const Model::View& ph = Model::PhaseView();
        const long double k = Model::Radians() ? ph.unitY : ph.unitY * UnComplex_Log::DegreesPerRadian;
        const Model::PlotRows& rows = Model::Rows();
        std::vector<bool> drawn(Sweep::Slots + 1);
        for (const Model::Response& r : Model::Responses(mag.width)) {
            drawn[r.slot] = true;
            const Model::CurveRows& c = rows.curves[r.slot];
            std::vector<long double> phRows(mag.width + 1);
            for (int col = 0; col <= mag.width; ++col) {
                const long double gain = 20 * std::log10(r.z[col].modu);
                ASSERT_EQ(c.gain[col], gain) << "slot " << r.slot << ", column " << col;
                ASSERT_EQ(c.magRows[col], Model::RoundRow(mag.origin - gain * mag.unitY)) << col;
                ASSERT_EQ(c.computed[col], r.z[col].arg) << col;
                // As given, or a turn lower where the row jumps from ten columns before.
                long double p = r.z[col].arg;
                phRows[col] = Model::RoundRow(ph.origin - p * k);
                if (col > 10 && std::fabs(phRows[col - 10] - phRows[col]) > 50) {
                    p -= UnComplex_Log::DEUX_PI;
                    phRows[col] = Model::RoundRow(ph.origin - p * k);
                }
                ASSERT_EQ(c.phase[col], p) << col;
                ASSERT_EQ(c.phRows[col], phRows[col]) << col;
            }
        }
        for (int slot = 1; slot <= Sweep::Slots; ++slot)
            if (!drawn[slot]) {
                EXPECT_EQ(rows.curves[slot].gain[400], 0) << slot;
                EXPECT_EQ(rows.curves[slot].magRows[400], 0) << slot;
            }
    };
    expectRows("confirmed range");
    const int before = Model::Rows().curves[1].magRows[400];
    Model::Change treble;
    treble.circuit = Model::Circuit();
    treble.circuit->treblePc = 0;
    ASSERT_TRUE(Model::Apply(treble).applied);
    EXPECT_NE(Model::Rows().curves[1].magRows[400], before) << "the rows were not computed again";
    expectRows("treble at 0");
    Model::Change family;
    family.family = Family::Pot::mid;
    family.current = 6;
    ASSERT_TRUE(Model::Apply(family).applied);
    expectRows("a family");
    Model::Change radians;
    radians.radians = true;
    ASSERT_TRUE(Model::Apply(radians).applied);
    expectRows("radians");
    // The rows' columns are the plot's: none beyond them.
    EXPECT_THROW(Model::Rows().curves[0], Checked::RangeError);
    EXPECT_THROW(Model::Rows().curves[13], Checked::RangeError);
    EXPECT_THROW(Model::Rows().curves[1].gain[1441], Checked::RangeError);
    EXPECT_THROW(Model::Rows().curves[1].magRows[-1], Checked::RangeError);
}

// A phase plot narrower than the magnitude plot takes each column's
// frequency where its own width puts it.
TEST_F(ModelTest, ANarrowerPhasePlotPutsEachFrequencyInItsOwnColumn) {
    Model::Change narrow;
    narrow.ph = Model::View{500, 488, 244, Model::PhaseView().unitY, 0};
    ASSERT_TRUE(Model::Apply(narrow).applied);
    const Model::View& ph = Model::PhaseView();
    const long double k = ph.unitY * UnComplex_Log::DegreesPerRadian;
    const std::vector<FastXmit::Point>& z = Model::Responses(800)[0].z;
    // Columns 0..500 of the sweep, each where its frequency lands, the later
    // one on top, a turn lower where its row jumps from the row ten columns
    // before (the steep steps of a compressed sweep are taken for wraps).
    std::vector<int> expected(501, 0);
    std::vector<bool> hit(501, false);
    for (int col = 0; col <= 500; ++col) {
        const int at = Sweep::FrequencyColumn(Model::xF(col, 800), 10, 40000, 500);
        ASSERT_GE(at, 0);
        ASSERT_LE(at, 500);
        long double p = z[col].arg;
        expected[at] = Model::RoundRow(ph.origin - p * k);
        if (at > 10 && std::fabs(static_cast<long double>(expected[at - 10]) - expected[at]) > 50) {
            p -= UnComplex_Log::DEUX_PI;
            expected[at] = Model::RoundRow(ph.origin - p * k);
        }
        hit[at] = true;
    }
    const Model::CurveRows& c = Model::Rows().curves[1];
    int checked = 0;
    for (int at = 0; at <= 500; ++at) {
        EXPECT_EQ(c.phRows[at], expected[at]) << "column " << at;
        checked += hit[at];
    }
    EXPECT_GT(checked, 250);
    EXPECT_EQ(Sweep::FrequencyColumn(40000, 10, 40000, 500), 500);
    EXPECT_EQ(Sweep::FrequencyColumn(10, 10, 40000, 500), 0);
}

// A change of the unit is one change: the phase plot's scale and the phase's
// middle converted with the unit, told once; and back exactly.
TEST_F(ModelTest, TheUnitSwitchIsOneChange) {
    const long double unit = Model::PhaseView().unitY, middle = Model::MedP;
    const int origin = Model::PhaseView().origin;
    ASSERT_FALSE(Model::Radians());
    Model::Change radians;
    radians.radians = true;
    ASSERT_TRUE(Model::Apply(radians).applied);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], unsigned(Model::ViewChanged));
    EXPECT_EQ(Model::PhaseView().unitY, unit * 57);
    EXPECT_EQ(Model::PhaseView().origin, origin);
    EXPECT_EQ(Model::MedP, middle / 57);
    Model::Change degrees;
    degrees.radians = false;
    ASSERT_TRUE(Model::Apply(degrees).applied);
    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(Model::PhaseView().unitY, unit * 57 / 57);
    EXPECT_EQ(Model::MedP, middle / 57 * 57);
    // Axes given with the unit are taken as given.
    Model::Change both;
    both.radians = true;
    both.ph = Model::View{800, 488, 100, 3, 0};
    ASSERT_TRUE(Model::Apply(both).applied);
    EXPECT_EQ(Model::PhaseView().unitY, 3);
}

// The phase plot takes the magnitude plot's size in the same change: a
// resize is one notification; not once the phase plot no longer follows.
TEST_F(ModelTest, APhasePlotFollowingTheMagnitudePlotResizesWithItInOneChange) {
    ASSERT_TRUE(Model::PhaseFollows());
    Model::View mag = Model::MagnitudeView();
    mag.width = 1000;
    mag.height = 600;
    Model::Change resize;
    resize.mag = mag;
    ASSERT_TRUE(Model::Apply(resize).applied);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(Model::PhaseView().width, 1000);
    EXPECT_EQ(Model::PhaseView().height, 600);
    EXPECT_NE(Model::Rows().curves[1].phRows[1000], 0) << "the phase rows were not drawn to the new width";

    Model::Change stop;
    stop.phaseFollows = false;
    ASSERT_TRUE(Model::Apply(stop).applied);
    mag.width = 700;
    resize.mag = mag;
    ASSERT_TRUE(Model::Apply(resize).applied);
    EXPECT_EQ(Model::PhaseView().width, 1000);
    // Both given: each takes its own.
    Model::Change again;
    again.phaseFollows = true;
    again.mag = Model::View{600, 400, 200, 1, 0};
    again.ph = Model::View{500, 300, 150, 1, 0};
    ASSERT_TRUE(Model::Apply(again).applied);
    EXPECT_EQ(Model::PhaseView().width, 500);
}
