// The curve pass of both windows: rows, stored values, the phase window's
// lowering rule and the unit boxes, read from the store and the canvases.
#include "Model.h"
#include "Network.h"
#include "Sweep.h"
#include "PlotWindowsFixture.h"
#include "TFL_module.h"
#include "TFL_phase.h"
#include "UnComplex_Log.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <random>

using namespace Plot;

namespace {

class Curves : public PlotWindowsFixture {
protected:
    void SetUp() override {
        PlotWindowsFixture::SetUp();
        ConfirmStartRange(); // 10 .. 40000 Hz, default circuit
        QApplication::processEvents();
    }

    static QRgb At(const QImage& im, int x, int y) { return im.pixel(x, y) & 0xffffff; }

    // The curve pass runs on the fast path, held to CalcXmit within 1e-12:
    // the modulus relative (here in dB), the argument in radians.
    static constexpr long double PhaseAgreement = 1e-12L;
    static long double DbAgreement() { return 20 * 1e-12L / std::log(10.0L) + 1e-15L; }

    // The network's own phase at column c of the plot.
    long double PhaseAt(int c) const {
        Network::CalcXmit(UnComplex_Log::DEUX_PI * Model::xF(c, FL_module->maxX));
        return Network::RS.arg;
    }

    // New axes for a plot, through the model as the window's commands give them.
    static void SetAxes(Plot::PlotWindow* w, int origin, long double unit) {
        Model::View v = w->view;
        v.origin = origin;
        v.unitY = unit;
        w->ProposeView(v);
    }
    static void SetUnit(Plot::t_mode m) {
        Model::Change c;
        c.radians = m == radian;
        Model::Apply(c);
    }

    void ShowPhase() {
        FL_module->Phase1Click();
        QApplication::processEvents();
        FL_phase->Repaint();
    }
};

} // namespace

TEST_F(Curves, MagnitudePointAtColumnZero) {
    SetAxes(FL_module, 19, 61);
    EXPECT_NEAR(static_cast<double>(Model::Rows().curves[1].gain[0]), -4.3977, 0.5e-4);
    EXPECT_EQ(Model::Rows().curves[1].magRows[0], 287); // Round(19 + 4.3977 * 61)
    EXPECT_EQ(At(FL_module->Image(), 0, 287), theme[1]);
    // Every column's point is where the store says, in the curve colour.
    for (int c = 0; c < FL_module->maxX; c += 37) {
        const int row = Model::Rows().curves[1].magRows[c];
        if (row >= 0 && row < FL_module->maxY) {
            EXPECT_EQ(At(FL_module->Image(), c, row), theme[1]) << "column " << c;
        }
    }
}

TEST_F(Curves, PhaseRowsInBothUnits) {
    struct Case {
        t_mode mode;
        long double unit;
        int row;
        const char* box;
        int boxWidth;
    } cases[] = {{degre, 2, 217, "Degrés", 48}, {radian, 100, 221, "Radians", 56}};
    ShowPhase();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        SetUnit(c.mode);
        SetAxes(FL_phase, 244, c.unit);
        EXPECT_EQ(Model::Rows().curves[1].phRows[0], c.row);
        const QImage& im = FL_phase->Image();
        EXPECT_EQ(At(im, 0, c.row), bleumoy);
        // The unit box: its filled cell ends at 8 pixels a character.
        EXPECT_EQ(At(im, c.boxWidth - 1, 0), RGB(0, 255, 255));
        EXPECT_NE(At(im, c.boxWidth, 0), RGB(0, 255, 255));
    }
}

TEST_F(Curves, UnitBoxesOfTheMagnitudeWindow) {
    const QImage& im = FL_module->Image();
    EXPECT_EQ(At(im, 15, 0), RGB(0, 255, 255)); // "dB": 16 pixels
    EXPECT_NE(At(im, 16, 0), RGB(0, 255, 255));
    const int x = FL_module->maxX - 24, y = FL_module->Y_TOP() - 40; // "Hz" above the right end of the axis
    EXPECT_EQ(At(im, x, y), RGB(0, 255, 255));
    EXPECT_EQ(At(im, x + 15, y), RGB(0, 255, 255));
}

TEST_F(Curves, SteepPhaseIsLoweredByATurnAfterTheFirstTenColumns) {
    ShowPhase();
    SetUnit(radian);
    SetAxes(FL_phase, 244, 5000); // ten columns near 10 Hz move the phase by far more than 50 rows
    for (int c = 0; c <= 10; ++c) EXPECT_NEAR(Model::Rows().curves[1].phase[c], PhaseAt(c), PhaseAgreement) << "column " << c;
    // Once lowered, each point is again far from its lowered neighbour: it stays lowered.
    for (int c = 11; c <= FL_phase->maxX; c += 7)
        EXPECT_NEAR(Model::Rows().curves[1].phase[c], PhaseAt(c) - UnComplex_Log::DEUX_PI, PhaseAgreement) << "column " << c;

    // The store holds the phase as the phase plot draws it, whichever window paints.
    FL_phase->Magnitude1Click();
    QApplication::processEvents();
    FL_module->Repaint();
    for (int c = 11; c <= FL_module->maxX; c += 7)
        EXPECT_NEAR(Model::Rows().curves[1].phase[c], PhaseAt(c) - UnComplex_Log::DEUX_PI, PhaseAgreement) << "column " << c;
}

TEST_F(Curves, GentlePhaseIsNotLowered) {
    ShowPhase();
    SetUnit(radian);
    SetAxes(FL_phase, FL_phase->yorig, 100);
    for (int c = 0; c <= FL_phase->maxX; c += 5)
        EXPECT_NEAR(Model::Rows().curves[1].phase[c], PhaseAt(c), PhaseAgreement) << "column " << c;
}

TEST_F(Curves, ComponentChangeKeepsTheScale) {
    const int yorig = FL_module->yorig;
    const long double unit = FL_module->gr_uniteY;
    const int before = Model::Rows().curves[1].magRows[400];
    Model::Change mid; // mid pot at 0: a deep notch
    mid.circuit = Model::Circuit();
    mid.circuit->midPc = 0;
    mid.parts = UserCircuit::Mid;
    ASSERT_TRUE(Model::Apply(mid).applied);
    ASSERT_EQ(Network::R5, 0);
    EXPECT_EQ(FL_module->yorig, yorig);
    EXPECT_EQ(FL_module->gr_uniteY, unit);
    EXPECT_NE(Model::Rows().curves[1].magRows[400], before);
    Network::CalcXmit(UnComplex_Log::DEUX_PI * Model::xF(400, FL_module->maxX));
    EXPECT_NEAR(Model::Rows().curves[1].gain[400], 20 * UnComplex_Log::log(Network::RS.modu), DbAgreement());
    EXPECT_EQ(Model::Rows().curves[1].magRows[400], Round(yorig - Model::Rows().curves[1].gain[400] * unit));
}

// Random circuits on random ranges, both plots at two widths: every stored
// gain and phase agrees with CalcXmit at that column's frequency, and every
// row is the one CalcXmit's value gives.
TEST_F(Curves, StoreAgreesWithCalcXmitOnRandomCircuits) {
    std::mt19937_64 rng(0x5707'0021ull);
    const auto logUniform = [&rng](long double lo, long double hi) {
        const long double u = std::uniform_real_distribution<double>(0, 1)(rng);
        return lo * std::pow(hi / lo, u);
    };
    const auto percent = [&rng] { return static_cast<int>(std::uniform_int_distribution<int>(0, 100)(rng)); };
    ShowPhase();
    int compared = 0;
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        if (i == 12) {
            FL_phase->Magnitude1Click();
            FL_module->SetClientSize(1440, 488);
            QApplication::processEvents();
            FL_module->Phase1Click();
            QApplication::processEvents();
        }
        UserCircuit::Circuit c;
        c.R6 = logUniform(1e3L, 1e6L);
        c.R21 = logUniform(1e3L, 1e6L);
        c.switchClosed = rng() & 1;
        c.C2 = logUniform(1e-12L, 1e-6L);
        c.C3 = logUniform(1e-10L, 1e-5L);
        c.C4 = logUniform(1e-10L, 1e-5L);
        c.treblePot = logUniform(1e3L, 1e7L);
        c.bassPot = logUniform(1e3L, 1e7L);
        c.midPot = logUniform(1e2L, 1e6L);
        c.R26 = logUniform(1e2L, 1e6L);
        c.treblePc = percent();
        c.bassPc = percent();
        c.midPc = percent();
        const long double p1 = logUniform(1e-2L, 1e4L);
        ASSERT_TRUE(Model::Confirm(p1, p1 * logUniform(2, 1e6L), &c).applied);
        SetUnit(i % 2 ? radian : degre);
        QApplication::processEvents();
        const int width = FL_module->maxX;
        ASSERT_EQ(FL_phase->maxX, width);
        const long double k = FL_phase->mode() == radian ? FL_phase->gr_uniteY
                                                         : FL_phase->gr_uniteY * UnComplex_Log::DegreesPerRadian;
        for (int col = 0; col <= width; ++col) {
            Network::CalcXmit(UnComplex_Log::DEUX_PI * Model::xF(col, width));
            const long double gain = 20 * UnComplex_Log::log(Network::RS.modu);
            ASSERT_NEAR(Model::Rows().curves[1].gain[col], gain, DbAgreement()) << "column " << col;
            ASSERT_EQ(Model::Rows().curves[1].magRows[col], RoundRow(FL_module->yorig - gain * FL_module->gr_uniteY))
                << "column " << col;
            // The phase plot may have lowered the point by a turn; the row is the stored phase's.
            const long double p = Model::Rows().curves[1].phase[col];
            const long double turn = std::fabs(p - Network::RS.arg) > 1 ? UnComplex_Log::DEUX_PI : 0;
            ASSERT_NEAR(p, Network::RS.arg - turn, PhaseAgreement) << "column " << col;
            ASSERT_EQ(Model::Rows().curves[1].phRows[col], RoundRow(FL_phase->yorig - (Network::RS.arg - turn) * k))
                << "column " << col;
            ++compared;
        }
    }
    EXPECT_GT(compared, 12 * 1441);
}

TEST_F(Curves, PlotIsNeverWiderThanTheStore) {
    FL_module->SetClientSize(2000, 488);
    QApplication::processEvents();
    EXPECT_LE(FL_module->ClientWidth(), Sweep::LastColumn);
    EXPECT_NO_THROW(FL_module->Repaint());
    EXPECT_LE(FL_module->maxX, Sweep::LastColumn);
    EXPECT_NO_THROW(FL_module->ArchiveVAL());
}

TEST_F(Curves, ShrunkToNothingPaintsWithoutFault) {
    for (QSize size : {QSize(1, 1), QSize(1, 488), QSize(800, 1)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        FL_module->SetClientSize(size.width(), size.height());
        FL_module->Canvas()->resize(size); // below what the menu bar allows the window
        EXPECT_NO_THROW(FL_module->Repaint());
        EXPECT_EQ(FL_module->Image().size(), size);
        EXPECT_NO_THROW(FL_module->ArchiveVAL());
    }
    // No column at all: the background and nothing else.
    FL_module->Canvas()->resize(0, 0);
    FL_module->FormPaint();
    const QImage& im = FL_module->Image();
    ASSERT_EQ(im.size(), QSize(1, 1));
    EXPECT_EQ(At(im, 0, 0), theme[fond]);
}

using CurvesBeforeARange = PlotWindowsFixture;

TEST_F(CurvesBeforeARange, PlotsPaintOnlyTheirBackground) {
    for (PlotWindow* w : std::initializer_list<PlotWindow*>{FL_module, FL_phase}) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        w->FormPaint();
        const QImage& im = w->Image();
        ASSERT_EQ(im.size(), QSize(800, 488));
        const QRgb background = 0xff000000u | theme[fond];
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                ASSERT_EQ(im.pixel(x, y), background) << "pixel " << x << ", " << y;
    }
}

TEST_F(Curves, PhaseFollowsAMagnitudeResizedBeforeItWasFirstShown) {
    ASSERT_FALSE(FL_phase->isVisible());
    FL_module->SetClientSize(640, 400);
    QApplication::processEvents();
    ASSERT_EQ(FL_module->ClientWidth(), 640);
    FL_module->move(FL_module->pos() + QPoint(30, 20));
    QApplication::processEvents();

    FL_module->Phase1Click();
    QApplication::processEvents();
    ASSERT_TRUE(FL_phase->isVisible());
    EXPECT_EQ(FL_phase->ClientWidth(), 640);
    EXPECT_EQ(FL_phase->ClientHeight(), 400);
    EXPECT_EQ(FL_phase->maxX, 640);
    EXPECT_EQ(FL_phase->pos(), FL_module->pos());
    EXPECT_FALSE(FL_phase->NeedsPaint());
    // The curve spans the new width: its last column is stored and drawn.
    const QImage& im = FL_phase->Image();
    ASSERT_EQ(im.size(), QSize(640, 400));
    const int row = Model::Rows().curves[1].phRows[639];
    ASSERT_TRUE(row >= 0 && row < 400) << row;
    EXPECT_EQ(At(im, 639, row), bleumoy);

    // Once painted, hidden again: a later resize of the magnitude plot is
    // followed too when the phase plot comes back.
    FL_phase->Magnitude1Click();
    QApplication::processEvents();
    FL_module->SetClientSize(700, 420);
    QApplication::processEvents();
    FL_module->Phase1Click();
    QApplication::processEvents();
    EXPECT_EQ(FL_phase->ClientWidth(), 700);
    EXPECT_EQ(FL_phase->ClientHeight(), 420);
    EXPECT_EQ(FL_phase->Image().size(), QSize(700, 420));
}

// A paint reads the store and writes nothing to it, so the windows may paint
// in any order and as often as they like.
TEST_F(Curves, PaintingLeavesTheStoreAsItWasInAnyOrder) {
    ShowPhase();
    // The middle pot moved as the schematic moves it: the store follows the model.
    Model::Change mid;
    mid.circuit = Model::Circuit();
    mid.circuit->midPc = 40;
    mid.parts = UserCircuit::Mid;
    ASSERT_TRUE(Model::Apply(mid).applied);
    const Model::PlotRows before = Model::Rows();
    const long double p1 = Model::p1, p2 = Model::p2, kp2p1 = Model::kp2p1;
    const int current = Model::IdC;
    const QImage phase = FL_phase->Image().copy();
    FL_phase->FormPaint();
    FL_module->FormPaint();
    FL_phase->FormPaint();
    EXPECT_EQ(FL_phase->Image(), phase);
    const Model::PlotRows& after = Model::Rows();
    EXPECT_EQ(Model::p1, p1);
    EXPECT_EQ(Model::p2, p2);
    EXPECT_EQ(Model::kp2p1, kp2p1);
    EXPECT_EQ(Model::IdC, current);
    for (int slot = 1; slot <= Sweep::Slots; ++slot)
        for (int c = 0; c <= Sweep::LastColumn; ++c) {
            const Model::CurveRows &a = after.curves[slot], &b = before.curves[slot];
            ASSERT_EQ(a.gain[c], b.gain[c]) << slot << ", " << c;
            ASSERT_EQ(a.phase[c], b.phase[c]) << slot << ", " << c;
            ASSERT_EQ(a.magRows[c], b.magRows[c]) << slot << ", " << c;
            ASSERT_EQ(a.phRows[c], b.phRows[c]) << slot << ", " << c;
        }
}

// A resize of the magnitude plot carries the phase plot's size in the same
// change of the model: one notification, one pass over the curves, and the
// phase window takes the size it was given.
TEST_F(Curves, AResizeOfTheMagnitudePlotIsOneChange) {
    const auto told = std::make_shared<int>(0);
    Model::Listen([told](const Model::Outcome&) { ++*told; });
    const int width = FL_module->maxX - 100, height = FL_module->maxY - 50;
    FL_module->SetClientSize(width, height);
    QApplication::processEvents();
    ASSERT_EQ(FL_module->maxX, width);
    EXPECT_EQ(*told, 1);
    EXPECT_EQ(FL_phase->maxX, width);
    EXPECT_EQ(FL_phase->maxY, height);
    EXPECT_EQ(FL_phase->ClientWidth(), width);
    EXPECT_EQ(FL_phase->ClientHeight(), height);
    // Closed for good, the phase plot keeps its size.
    FL_phase->CloseForGood();
    FL_module->SetClientSize(width - 100, height);
    QApplication::processEvents();
    EXPECT_EQ(FL_phase->maxX, width);
}

// A size given to the phase window by hand gives way to the magnitude plot's,
// which the phase plot follows; nothing about the curves changes.
TEST_F(Curves, APhaseWindowResizedByHandTakesTheMagnitudeSizeBack) {
    FL_module->Phase1Click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FL_phase));
    const int width = FL_module->maxX, height = FL_module->maxY;
    ASSERT_EQ(FL_phase->maxX, width);
    FL_phase->SetClientSize(width - 200, height - 100);
    QApplication::processEvents();
    EXPECT_EQ(FL_phase->ClientWidth(), width);
    EXPECT_EQ(FL_phase->ClientHeight(), height);
    EXPECT_EQ(Model::PhaseView().width, width);
    EXPECT_EQ(Model::PhaseView().height, height);
    EXPECT_EQ(FL_module->maxX, width);
}

// The windows may go before the model forgets them (the end of the program, a
// test's end): what the model does afterwards reaches no window, and a new set
// of windows made on the same model follows it alone.
using WindowsGone = PlotWindowsFixture;

TEST_F(WindowsGone, LaterChangesReachOnlyTheWindowsThatAreLeft) {
    ConfirmStartRange();
    QApplication::processEvents();
    plots.reset();
    FL_module = nullptr;
    FL_phase = nullptr;
    Model::Change mid;
    mid.circuit = Model::Circuit();
    mid.circuit->midPc = 40;
    mid.parts = UserCircuit::Mid;
    ASSERT_TRUE(Model::Apply(mid).applied);

    plots = std::make_unique<Plot::Windows>();
    TFL_module* const magnitude = plots->magnitude;
    magnitude->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(magnitude));
    QApplication::processEvents();
    ASSERT_FALSE(magnitude->NeedsPaint());
    mid.circuit->midPc = 60;
    ASSERT_TRUE(Model::Apply(mid).applied);
    EXPECT_TRUE(magnitude->NeedsPaint());
}
