#pragma once
// What the schematic window's tests share: a fixture that starts every test
// from a fresh program with a confirmed range, and helpers that drive the real
// controls and read the model and the plots.
#include "Model.h"
#include "PlotRows.h"
#include "ProgramFixture.h"
#include "DirectSolve.h"
#include "Network.h"
#include "PlotState.h"
#include "SchematicPictures.h"
#include "Sweep.h"
#include "TFC_trans.h"
#include "TFL_module.h"
#include "TFL_phase.h"
#include "TFSchema.h"
#include "Typing.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace SchemaTest {

// The folder holding images/, as the build names it (a compiler cache may
// make __FILE__ relative): the switch pictures are looked up from there,
// whatever folder the tests run in.
inline QString SourceRoot() { return QStringLiteral(TONESTACK_SOURCE_DIR); }

// Accepts every message box that a handler opens and keeps its text. A box
// nobody expected fails the test through `texts`, not by hanging it.
class Messages {
public:
    Messages() {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                if (QAbstractButton* b = box->defaultButton() ? box->defaultButton() : box->buttons().value(0))
                    b->click();
                else
                    box->accept();
            }
        });
        timer.start();
    }
    QStringList texts;

private:
    QTimer timer;
};

// Everything the window may write, to see that a refusal wrote nothing.
struct Written {
    long double R1, R5, R6, C2, C3, C4, Ra1, Ra2, Ra, Rb, Rm;
    static Written Now() {
        namespace N = Network;
        const UserCircuit::Circuit& c = ::Model::Circuit();
        return {N::R1, N::R5, N::R6, N::C2, N::C3, N::C4, N::Ra1, N::Ra2, c.treblePot, c.bassPot, c.midPot};
    }
    bool operator==(const Written&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Written& m) {
    return os << "R1=" << m.R1 << " R5=" << m.R5 << " R6=" << m.R6 << " C2=" << m.C2 << " C3=" << m.C3
              << " C4=" << m.C4 << " Ra1=" << m.Ra1 << " Ra2=" << m.Ra2 << " Ra=" << m.Ra << " Rb=" << m.Rb
              << " Rm=" << m.Rm;
}

// The LOG law at the settings the tests use, as the potentiometers are
// specified (not computed by the code under test).
inline const std::map<int, long double>& WrittenLogLaw() {
    static const std::map<int, long double> law = {
        {0, 0},        {10, 0.02L},   {20, 0.04L}, {30, 0.06L}, {40, 0.08L}, {45, 0.09L}, {50, 0.10L},
        {55, 0.19L},   {60, 0.28L},   {65, 0.37L}, {70, 0.46L}, {75, 0.55L}, {80, 0.64L}, {85, 0.73L},
        {90, 0.82L},   {100, 1.00L}};
    return law;
}

inline long double LogLawOf(int pc) {
    const auto it = WrittenLogLaw().find(pc);
    if (it != WrittenLogLaw().end()) return it->second;
    ADD_FAILURE() << "no law value written down for pc " << pc;
    return 0;
}

inline void ExpectClose(long double have, long double expected, const char* what) {
    EXPECT_NEAR(static_cast<double>(have), static_cast<double>(expected), 1e-9 * std::max(1.0L, std::fabs(expected)))
        << what;
}

inline QPoint Centre(QScrollBar* bar, QStyle::SubControl part) {
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar).center();
}

inline void Click(QScrollBar* bar, QStyle::SubControl part) {
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, Centre(bar, part));
}

inline void Type(QLineEdit* box, const QString& text) {
    TypeInto(box, text);
    ASSERT_EQ(box->text(), text);
}


inline QImage Picture(const QString& path) { return QImage(path).convertToFormat(QImage::Format_RGB32); }

inline void ClickSwitch(TFSchema* schema, int item) {
    QTest::mouseClick(schema->RadioGroupSw->Item(item), Qt::LeftButton);
}
inline QImage Shown(const TFSchema* schema) {
    return schema->ImageSchem->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

// A pixel that only the window's next paint clears: it tells whether a handler
// repainted, even when the new picture is the same as the old.
constexpr QRgb marker = 0xff123456;
// Marks the picture as it stands, after any paint still waiting.
inline void MarkCanvas(Plot::PlotWindow* w) {
    w->Image();
    w->Canvas()->image.setPixel(3, 3, marker);
}
inline bool Repainted(Plot::PlotWindow* w) { return w->Image().pixel(3, 3) != marker; }

// The circuit the window should have built, for the independent solve.
inline DirectSolve::Circuit Expected(long double r1, int posA, long double ra, int pcB, long double rb, long double r26,
                              int pcM, long double rm, long double c2 = 2.5e-10L, long double c3 = 1e-7L,
                              long double c4 = 4.7e-8L) {
    DirectSolve::Circuit c;
    c.R1 = r1;
    c.Ra1 = ra * posA / 100;
    c.Ra2 = ra - c.Ra1;
    c.R6 = rb * LogLawOf(pcB) + r26;
    c.R5 = rm * LogLawOf(pcM);
    c.C2 = c2;
    c.C3 = c3;
    c.C4 = c4;
    return c;
}


class Schematic : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        FC_trans->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FC_trans));
        FC_trans->BTbornesClick();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FL_module));
        FSchema->SetProgramDir(SourceRoot());
        FL_module->SCHEMA1Click();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FSchema));
        ASSERT_FALSE(FL_module->NeedsPaint());
    }
    void TearDown() override {
        ProgramFixture::TearDown();
        EXPECT_TRUE(messages.texts.isEmpty() || expectMessages) << messages.texts.join(" | ").toStdString();
    }

    Messages messages;
    bool expectMessages = false;

    void ClickSwitch(int item) { SchemaTest::ClickSwitch(FSchema, item); }
    QImage Shown() { return SchemaTest::Shown(FSchema); }

    // The magnitude plot against the solve, column by column: the stored gain, the
    // stored row and the pixel of the curve at that row.
    void ExpectMagnitudeCurve(const DirectSolve::Circuit& c) {
        const int maxX = FL_module->maxX;
        const QRgb curve = 0xff000000u | FL_module->CurveColour();
        for (int col : {2, maxX / 8, maxX / 3, maxX / 2, maxX - 3}) {
            const long double f = Model::xF(col, maxX);
            const long double gain = 20 * std::log10(std::abs(DirectSolve::WiperVoltage(c, 2 * std::numbers::pi_v<long double> * f)));
            EXPECT_NEAR(static_cast<double>(Model::Rows().curves[1].gain[col]), static_cast<double>(gain), 1e-7)
                << "column " << col << " (" << static_cast<double>(f) << " Hz), circuit " << c;
            const int row = Plot::RoundRow(FL_module->yorig - gain * FL_module->gr_uniteY);
            EXPECT_NEAR(Model::Rows().curves[1].magRows[col], row, 1) << "column " << col;
            if (row >= 0 && row < FL_module->Image().height()) {
                EXPECT_EQ(FL_module->Image().pixel(col, Model::Rows().curves[1].magRows[col]), curve) << "column " << col;
            }
        }
    }
};


} // namespace SchemaTest
