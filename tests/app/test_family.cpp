// Families of curves: one potentiometer over its travel, eleven curves at once.
#include "Model.h"
#include "Family.h"
#include "ModalHelper.h"
#include "Network.h"
#include "ProgramFixture.h"
#include "PlotLook.h"
#include "Rounding.h"
#include "TFSchema.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace Plot;

namespace {

struct PotCase {
    const char* name;
    Family::Pot pot;
    QAction* TFL_module::*item;
    QScrollBar* TFSchema::*bar;
    const char* label; // first words of the legend labels
};

const PotCase kPots[] = {
    {"mid", Family::Pot::mid, &TFL_module::Potentiometredesmediums1, &TFSchema::ScrollBarM, "Pot mediums à "},
    {"bass", Family::Pot::bass, &TFL_module::Potentiometredesbasses1, &TFSchema::ScrollBarB, "Pot basses à "},
    {"treble", Family::Pot::treble, &TFL_module::Potentiometredesaigus1, &TFSchema::ScrollBarA, "Pot aigus à "},
};

class Families : public ProgramPlotFixture {
protected:
    // "&Légende" > "Famille de courbes" > item, clicked as the user does.
    void Pick(QAction* item) { PickFamily(item); }
    static void Key(Plot::PlotWindow* w, Qt::Key k) {
        QTest::keyClick(w->Canvas(), k);
        QApplication::processEvents();
    }
    struct Curve {
        std::vector<long double> mag, ph;
    };
    // Slot 1 of the single curve with the schematic's pot at a thumb position.
    Curve SingleAt(QScrollBar* bar, int position) {
        bar->setValue(position);
        QApplication::processEvents();
        const int n = FL_module->maxX;
        Curve c;
        c.mag.assign(&Model::Rows().curves[1].gain[0], &Model::Rows().curves[1].gain[0] + n + 1);
        c.ph.assign(&Model::Rows().curves[1].phase[0], &Model::Rows().curves[1].phase[0] + n + 1);
        return c;
    }
};

} // namespace

TEST_F(Families, EveryCurveIsTheSingleCurveAtItsSettingInTheStoreAndOnScreen) {
    for (const PotCase& pc : kPots) {
        SCOPED_TRACE(pc.name);
        QScrollBar* bar = FSchema->*pc.bar;
        std::vector<Curve> single;
        for (int slot = 1; slot <= Family::Curves; ++slot) single.push_back(SingleAt(bar, 10 * (slot - 1)));
        // The other pots somewhere in their travel, the family's own pot
        // anywhere: it does not matter to the family.
        bar->setValue(30);
        QApplication::processEvents();
        Pick(FL_module->*pc.item);
        ASSERT_TRUE(Model::multic);
        for (int slot = 1; slot <= Family::Curves; ++slot) {
            SCOPED_TRACE(slot);
            EXPECT_EQ(Model::cmt[slot], pc.label + std::to_string(11 - slot));
            // The current curve lies on top of the others.
            while (Model::IdC < slot) Key(FL_module, Qt::Key_Down);
            ASSERT_EQ(Model::IdC, slot);
            const QImage& im = FL_module->Image();
            for (int c = 0; c <= FL_module->maxX; ++c) {
                ASSERT_EQ(Model::Rows().curves[slot].gain[c], single[slot - 1].mag[c]) << "column " << c;
                // The phase plot of a family has a scale of its own, and may
                // lower the phase by a turn where the single curve's did not.
                ASSERT_NEAR(static_cast<double>(std::remainder(Model::Rows().curves[slot].phase[c] - single[slot - 1].ph[c],
                                                               UnComplex_Log::DEUX_PI)),
                            0.0, 1e-15)
                    << "column " << c;
                const int row = Rounding::Round(FL_module->yorig - single[slot - 1].mag[c] * FL_module->gr_uniteY);
                ASSERT_EQ(Model::Rows().curves[slot].magRows[c], row) << "column " << c;
                // Away from the unit boxes and the legend drawn by the key.
                if (c > 40 && c < FL_module->maxX - 40 && c % 37 == 0 && row >= 0 && row < im.height() &&
                    (c > 250 || row < FL_module->Ycmt - 5 || row > FL_module->Ycmt + 240)) {
                    EXPECT_EQ(At(im, c, row), theme[slot]) << "column " << c;
                }
            }
        }
        Pick(FL_module->Courbeseule1);
        ASSERT_FALSE(Model::multic);
    }
}

TEST_F(Families, TheFitCoversEveryCurveAndSingleCurveFitsAgain) {
    Pick(FL_module->Potentiometredesbasses1);
    long double top = -HUGE_VALL, bottom = HUGE_VALL, phTop = -HUGE_VALL, phBottom = HUGE_VALL;
    for (int slot = 1; slot <= Family::Curves; ++slot)
        for (int c = 0; c <= FL_module->maxX; ++c) {
            top = std::max(top, Model::Rows().curves[slot].gain[c]);
            bottom = std::min(bottom, Model::Rows().curves[slot].gain[c]);
            phTop = std::max(phTop, Model::Rows().curves[slot].phase[c]);
            phBottom = std::min(phBottom, Model::Rows().curves[slot].phase[c]);
        }
    // Within the rounding of the fit's gain, which takes a faster logarithm.
    EXPECT_NEAR(FL_module->maxT, top, 1e-9L);
    EXPECT_NEAR(FL_module->minT, top - bottom > 30 ? top - 12 : bottom, 1e-9L);
    EXPECT_NEAR(Model::maxP, phTop, 1e-9L);
    EXPECT_NEAR(Model::minP, phBottom, 1e-9L);
    Pick(FL_module->Courbeseule1);
    EXPECT_EQ(Model::cmt[1], "Pot mediums à 10");
    EXPECT_EQ(Model::IdC, 1);
    long double singleTop = -HUGE_VALL, singleBottom = HUGE_VALL;
    for (int c = 0; c <= FL_module->maxX; ++c) {
        singleTop = std::max(singleTop, Model::Rows().curves[1].gain[c]);
        singleBottom = std::min(singleBottom, Model::Rows().curves[1].gain[c]);
    }
    EXPECT_NEAR(FL_module->maxT, singleTop, 1e-9L);
    EXPECT_NEAR(FL_module->minT, singleTop - singleBottom > 30 ? singleTop - 12 : singleBottom, 1e-9L);
}

TEST_F(Families, KeysAndLegendPickTheCurveThatTheReadoutReads) {
    // A single curve: the arrows only show the legend.
    Key(FL_module, Qt::Key_Down);
    EXPECT_EQ(Model::IdC, 1);
    Pick(FL_module->Potentiometredesmediums1);
    ASSERT_EQ(Model::IdC, 1);
    Key(FL_module, Qt::Key_Up); // no wrap at the top
    EXPECT_EQ(Model::IdC, 1);
    for (int i = 0; i < 15; ++i) Key(FL_module, Qt::Key_Down);
    EXPECT_EQ(Model::IdC, 11); // nor at the bottom
    Key(FL_module, Qt::Key_Up);
    EXPECT_EQ(Model::IdC, 10);
    // The legend drawn by the key highlights the current label.
    const QImage& im = FL_module->Image();
    EXPECT_EQ(At(im, FL_module->Xcmt, FL_module->Ycmt + 21 * 9 + 1), theme[10]);
    EXPECT_EQ(At(im, FL_module->Xcmt, FL_module->Ycmt + 1), theme[fond]);

    // A click on the fifth label makes it current; the phase window follows.
    ClickAt(FL_module, {FL_module->Xcmt + 5, FL_module->Ycmt + 21 * 4 + 4});
    EXPECT_EQ(Model::IdC, 5);
    EXPECT_EQ(At(FL_module->Image(), FL_module->Xcmt, FL_module->Ycmt + 21 * 4 + 1), theme[5]);

    // The readout reads slot 5.
    Click(FL_module, FL_module->Afficherlesvaleurs1);
    const int c = 300;
    ClickAt(FL_module, {c, 50});
    const std::string expected = ReadoutMessage(Model::xF(c, FL_module->maxX), Model::Rows().curves[5].gain[c], Model::Rows().curves[5].phase[c]);
    EXPECT_EQ(Status(FL_module).toStdString(), expected);
    EXPECT_NE(Model::Rows().curves[5].gain[c], Model::Rows().curves[1].gain[c]);
}

TEST_F(Families, PhaseWindowDrawsTheFamilyWithItsOwnColourForTheCurrentCurve) {
    Pick(FL_module->Potentiometredesaigus1);
    ShowPhase();
    Key(FL_phase, Qt::Key_Down);
    Key(FL_phase, Qt::Key_Down);
    ASSERT_EQ(Model::IdC, 3);
    const QImage& im = FL_phase->Image();
    const Colour own = BlackBackground() ? bleuciel : bleumoy;
    int seenOwn = 0;
    for (int c = 300; c < FL_phase->maxX - 40; c += 41) {
        const int row = Model::Rows().curves[3].phRows[c];
        if (row < 0 || row >= im.height()) continue;
        EXPECT_EQ(At(im, c, row), own) << "column " << c;
        ++seenOwn;
    }
    EXPECT_GT(seenOwn, 5);
    // Another curve where it does not lie under the current one.
    int seenOther = 0;
    for (int c = 300; c < FL_phase->maxX - 40; c += 41) {
        const int row = Model::Rows().curves[11].phRows[c];
        if (row < 0 || row >= im.height() || std::abs(row - Model::Rows().curves[3].phRows[c]) < 3) continue;
        EXPECT_EQ(At(im, c, row), theme[11]) << "column " << c;
        ++seenOther;
    }
    EXPECT_GT(seenOther, 0);
}

// The legend names each curve by the colour it has on the plot: in the phase
// window, the current one by the window's own colour.
TEST_F(Families, ThePhaseLegendNamesTheCurrentCurveByItsColourOnThePlot) {
    Pick(FL_module->Potentiometredesaigus1);
    ShowPhase();
    Key(FL_phase, Qt::Key_Down);
    Key(FL_phase, Qt::Key_Down);
    ASSERT_EQ(Model::IdC, 3);
    for (QAction* theme : {FL_module->Fondgrisstandard1, FL_module->Fondnoir1}) {
        // The themes are the magnitude window's: the phase window shows one
        // at its next paint.
        theme->trigger();
        FL_phase->Repaint();
        QApplication::processEvents();
        // The colour most of the current curve's points have: curves cross.
        const QImage plot = FL_phase->Image();
        std::map<Colour, int> votes;
        for (int c = 0; c <= FL_phase->maxX; ++c) {
            const int row = Model::Rows().curves[3].phRows[c];
            if (row >= 0 && row < plot.height()) ++votes[At(plot, c, row)];
        }
        ASSERT_FALSE(votes.empty());
        const Colour drawn = std::max_element(votes.begin(), votes.end(), [](const auto& a, const auto& b) {
                                 return a.second < b.second;
                             })->first;
        Key(FL_phase, Qt::Key_L);
        const QImage legend = FL_phase->Image();
        for (int i = 1; i <= Family::Curves; ++i) {
            SCOPED_TRACE(i);
            const int top = FL_phase->Ycmt + 21 * (i - 1);
            if (i == Model::IdC) {
                // The current label's cell is filled with its curve's colour.
                EXPECT_EQ(At(legend, FL_phase->Xcmt, top + 1), drawn);
                continue;
            }
            bool text = false;
            for (int y = top; y < top + 13; ++y)
                for (int x = FL_phase->Xcmt; x < FL_phase->Xcmt + 90; ++x) text |= At(legend, x, y) == Plot::theme[i];
            EXPECT_TRUE(text);
        }
        FL_phase->Repaint();
    }
}

TEST_F(Families, APotStepRedrawsTheFamilyForTheNewSettingsOfTheOthers) {
    Pick(FL_module->Potentiometredesmediums1);
    const long double before = Model::Rows().curves[4].gain[200];
    FSchema->ScrollBarB->setValue(60);
    QApplication::processEvents();
    EXPECT_TRUE(Model::multic);
    EXPECT_NE(Model::Rows().curves[4].gain[200], before);
    // Slot 4 is the middle pot at 7, the bass where the schematic puts it.
    const Network::Values slot = Family::SlotValues(Model::Circuit(), Network::Now(), Family::Pot::mid, 4);
    const UnComplex_Log::complex rs =
        Network::Transmittance(slot, UnComplex_Log::DEUX_PI * Model::xF(200, FL_module->maxX)).RS;
    // The curve pass's fast path agrees with CalcXmit within 1e-12 of the modulus.
    EXPECT_NEAR(Model::Rows().curves[4].gain[200], 20 * UnComplex_Log::log(rs.modu), 20 * 1e-12L / std::log(10.0L));
}

TEST_F(Families, AFamilyThatOverflowsIsRefusedAndNothingChanges) {
    // The middle pot's total is huge but its leg is 0 at setting 0: the
    // single curve computes, the family's upper settings do not.
    FSchema->ScrollBarM->setValue(100);
    QApplication::processEvents();
    FSchema->EditRM->setText("1e308");
    {
        const auto watch = AcceptModals();
        FSchema->ScrollBarM->setValue(90);
        FSchema->ScrollBarM->setValue(100);
        QApplication::processEvents();
    }
    ASSERT_EQ(Model::Circuit().midPot, 1e308L) << "the total was not taken";
    const long double before = Model::Rows().curves[1].gain[100];
    const auto watch = AcceptModals();
    Pick(FL_module->Potentiometredesmediums1);
    QTest::qWait(50);
    EXPECT_EQ(watch->seen, 1);
    EXPECT_TRUE(watch->text.contains("Hz")) << watch->text.toStdString();
    EXPECT_FALSE(Model::multic);
    EXPECT_EQ(Model::cmt[1], "Pot mediums à 10");
    EXPECT_EQ(Model::Rows().curves[1].gain[100], before);
}

// A total typed and applied once, then put back by a new confirmation of the
// range: the family is built from the totals the schematic shows, not from a
// copy the confirmation left behind.
TEST_F(Families, AFamilyAfterANewConfirmationUsesTheTotalsTheSchematicShows) {
    FSchema->EditRB->setText("470000");
    QTest::mouseClick(FSchema->BtTracC, Qt::LeftButton);
    FSchema->ScrollBarB->setValue(10);
    QApplication::processEvents();
    ASSERT_EQ(Model::Circuit().bassPot, 470000);
    // The range window confirmed again: the circuit and the schematic go back to their start.
    FC_trans->show();
    QTest::mouseClick(FC_trans->BTbornes, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(FSchema->EditRB->text(), "250000");
    const long double single = Model::Rows().curves[1].gain[400];
    Pick(FL_module->Potentiometredesbasses1);
    ASSERT_TRUE(Model::multic);
    // "Pot basses à 10" is the confirmed circuit itself.
    EXPECT_EQ(Model::cmt[1], "Pot basses à 10");
    EXPECT_NEAR(Model::Rows().curves[1].gain[400], single, 1e-12) << "the family kept a total the schematic no longer shows";
}

// The readout leaves the canvas pen dotted and XOR until it ends; a repaint
// while it is on (an arrow key picking another curve) still draws the grid
// and the eleven curves with their own pens.
TEST_F(Families, ARepaintDuringTheReadoutDrawsWithThePensOfAPaint) {
    Pick(FL_module->Potentiometredesmediums1);
    Click(FL_module, FL_module->Afficherlesvaleurs1);
    ASSERT_TRUE(FL_module->pen.xorMode);
    Key(FL_module, Qt::Key_Down);
    ASSERT_EQ(Model::IdC, 2);
    ASSERT_FALSE(FL_module->NeedsPaint());
    const QImage& im = FL_module->Image();
    // The 1000 Hz line of the grid, away from the legend the key drew.
    const int x = FL_module->xgraph(1000);
    int frame = 0;
    for (int y = 0; y < FL_module->Y_TOP(); ++y) frame += At(im, x, y) == theme[trcol];
    EXPECT_GT(frame, FL_module->Y_TOP() * 3 / 4) << "the grid is not drawn with the frame's pen";
    int seen = 0;
    for (int slot : {2, 6, 11})
        for (int c = 300; c < FL_module->maxX - 40; c += 53) {
            const int row = Model::Rows().curves[slot].magRows[c];
            if (row < 0 || row >= im.height() || c == x) continue;
            bool alone = true; // no other curve's points or segments near it in this column
            for (int other = 1; other <= Family::Curves; ++other) {
                if (other == slot) continue;
                const int* r = &Model::Rows().curves[other].magRows[c - 1];
                if (row >= std::min({r[0], r[1], r[2]}) - 2 && row <= std::max({r[0], r[1], r[2]}) + 2) alone = false;
            }
            if (!alone) continue;
            EXPECT_EQ(At(im, c, row), theme[slot]) << "slot " << slot << ", column " << c;
            ++seen;
        }
    EXPECT_GT(seen, 5);
}
