// The schematic window, driven through its own controls: the potentiometer
// laws, the pending edits, the switch and "Tracé", the refused values, and the
// curve that follows every move.
#include "Application.h"
#include "DirectSolve.h"
#include "Network.h"
#include "PlotState.h"
#include "SchematicPictures.h"
#include "Sweep.h"
#include "TFC_trans.h"
#include "TFL_module.h"
#include "TFL_phase.h"
#include "TFSchema.h"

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
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The folder holding images/, found from this file: the switch pictures are
// looked up from there, whatever folder the tests run in.
QString SourceRoot() { return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath("../.."); }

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
struct Model {
    long double R1, R5, R6, C2, C3, C4, Ra1, Ra2, Ra, Rb, Rm;
    static Model Now() {
        namespace N = Network;
        return {N::R1, N::R5, N::R6, N::C2, N::C3, N::C4, N::Ra1, N::Ra2, N::Ra, N::Rb, N::Rm};
    }
    bool operator==(const Model&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Model& m) {
    return os << "R1=" << m.R1 << " R5=" << m.R5 << " R6=" << m.R6 << " C2=" << m.C2 << " C3=" << m.C3
              << " C4=" << m.C4 << " Ra1=" << m.Ra1 << " Ra2=" << m.Ra2 << " Ra=" << m.Ra << " Rb=" << m.Rb
              << " Rm=" << m.Rm;
}

// The LOG law at the settings the tests use, as the potentiometers are
// specified (not computed by the code under test).
long double LogLawOf(int pc) {
    switch (pc) {
    case 0: return 0;
    case 10: return 0.02L;
    case 20: return 0.04L;
    case 30: return 0.06L;
    case 40: return 0.08L;
    case 45: return 0.09L;
    case 50: return 0.10L;
    case 55: return 0.19L;
    case 60: return 0.28L;
    case 65: return 0.37L;
    case 70: return 0.46L;
    case 75: return 0.55L;
    case 80: return 0.64L;
    case 85: return 0.73L;
    case 90: return 0.82L;
    case 100: return 1.00L;
    }
    ADD_FAILURE() << "no law value written down for pc " << pc;
    return 0;
}

void ExpectClose(long double have, long double expected, const char* what) {
    EXPECT_NEAR(static_cast<double>(have), static_cast<double>(expected), 1e-9 * std::max(1.0L, std::fabs(expected)))
        << what;
}

QPoint Centre(QScrollBar* bar, QStyle::SubControl part) {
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

void Click(QScrollBar* bar, QStyle::SubControl part) {
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, Centre(bar, part));
}

void Type(QLineEdit* box, const QString& text) {
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
    ASSERT_EQ(box->text(), text);
}

void ClickSwitch(int item) { QTest::mouseClick(FSchema->RadioGroupSw->Item(item), Qt::LeftButton); }

QImage Picture(const QString& path) { return QImage(path).convertToFormat(QImage::Format_RGB32); }
QImage Shown() { return FSchema->ImageSchem->pixmap().toImage().convertToFormat(QImage::Format_RGB32); }

// A pixel that only the window's next paint clears: it tells whether a handler
// repainted, even when the new picture is the same as the old.
constexpr QRgb marker = 0xff123456;
void MarkCanvas(Plot::PlotWindow* w) { w->Canvas()->image.setPixel(3, 3, marker); }
bool Repainted(Plot::PlotWindow* w) { return w->Image().pixel(3, 3) != marker; }

// The circuit the window should have built, for the independent solve.
DirectSolve::Circuit Expected(long double r1, int posA, long double ra, int pcB, long double rb, long double r26,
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

// The magnitude plot against the solve, column by column: the stored gain, the
// stored row and the pixel of the curve at that row.
void ExpectMagnitudeCurve(const DirectSolve::Circuit& c) {
    const int maxX = FL_module->maxX;
    const QRgb curve = 0xff000000u | FL_module->couleur_courbe;
    for (int col : {2, maxX / 8, maxX / 3, maxX / 2, maxX - 3}) {
        const long double f = Sweep::xF(col, maxX);
        const long double gain = 20 * std::log10(std::abs(DirectSolve::WiperVoltage(c, 2 * std::numbers::pi_v<long double> * f)));
        EXPECT_NEAR(static_cast<double>(Sweep::memMag[1][col]), static_cast<double>(gain), 1e-7)
            << "column " << col << " (" << static_cast<double>(f) << " Hz), circuit " << c;
        const int row = Plot::RoundRow(FL_module->yorig - gain * FL_module->gr_uniteY);
        EXPECT_NEAR(Sweep::mem1_Y[1][col], row, 1) << "column " << col;
        if (row >= 0 && row < FL_module->Image().height()) {
            EXPECT_EQ(FL_module->Image().pixel(col, Sweep::mem1_Y[1][col]), curve) << "column " << col;
        }
    }
}

class Schematic : public testing::Test {
protected:
    void SetUp() override {
        Application::DestroyForms();
        Application::CreateForms();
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
        EXPECT_FALSE(UnSchema::CourbClickOn);
        Application::DestroyForms();
        EXPECT_TRUE(messages.texts.isEmpty() || expectMessages) << messages.texts.join(" | ").toStdString();
    }

    Messages messages;
    bool expectMessages = false;
};

// --- the window as it opens ---------------------------------------------------

TEST_F(Schematic, OpensWithEveryControlOfTheTable) {
    TFSchema& s = *FSchema;
    EXPECT_EQ(s.windowTitle(), "Schéma Tone Stack du Varnok interactif");
    EXPECT_EQ(s.palette().color(QPalette::Window), QColor(255, 251, 240));
    EXPECT_EQ(s.font().pixelSize(), 11);
    EXPECT_EQ(s.pos(), QPoint(535, 243));
    EXPECT_NEAR(s.width(), 355, 12);
    EXPECT_NEAR(s.height(), 406, 30);

    struct Row {
        QWidget* w;
        QRect place;
        QString text;
        bool bold;
    };
    const std::vector<Row> table = {
        {s.ScrollBarA, {216, 24, 25, 105}, {}, false},   {s.EditRa, {248, 24, 65, 21}, "250000", false},
        {s.EditPcA, {248, 104, 25, 21}, "10", true},      {s.BtCache, {280, 336, 65, 25}, "Cacher", false},
        {s.ScrollBarB, {216, 168, 25, 97}, {}, false},   {s.EditRB, {256, 168, 65, 21}, "250000", false},
        {s.EditPcB, {248, 248, 25, 21}, "10", true},      {s.ScrollBarM, {128, 208, 25, 97}, {}, false},
        {s.EditRM, {72, 208, 49, 21}, "100000", false},   {s.EditR1, {40, 264, 49, 21}, "100000", false},
        {s.Label2, {8, 296, 29, 13}, "R21 =", false},     {s.EditR21, {40, 296, 49, 21}, "100000", false},
        {s.ImageSchem, {0, 0, 305, 353}, {}, false},      {s.Label1, {8, 264, 23, 13}, "R6 =", false},
        {s.R21, {8, 296, 26, 13}, "R21=", false},         {s.EditC2, {160, 48, 49, 21}, "250e-12", false},
        {s.EditC3, {160, 104, 49, 21}, "100e-9", false},  {s.EditC4, {88, 160, 49, 21}, "47e-9", false},
        {s.Label3, {248, 48, 17, 13}, "LIN", false},      {s.Label4, {256, 192, 22, 13}, "LOG", false},
        {s.Label5, {96, 232, 22, 13}, "LOG", false},      {s.Label6, {248, 80, 39, 13}, "AIGUS", true},
        {s.Label7, {256, 208, 51, 13}, "GRAVES", true},   {s.Label8, {160, 280, 59, 13}, "MEDIUMS", true},
        {s.EditR26, {240, 304, 65, 21}, "15000", false},  {s.EditPcM, {96, 280, 25, 21}, "10", true},
        {s.BtTracC, {16, 336, 73, 25}, "Tracé", false},   {s.Label9, {128, 344, 3, 13}, "", false},
        {s.RadioGroupSw, {88, 120, 49, 25}, {}, false},
    };
    for (const Row& r : table) {
        const std::string name = r.w->metaObject()->className() + std::string(" ") + r.text.toStdString();
        ASSERT_NE(r.w, nullptr);
        EXPECT_EQ(r.w->parentWidget(), &s) << name;
        EXPECT_EQ(r.w->geometry(), r.place) << name;
        EXPECT_EQ(r.w->font().bold(), r.bold) << name;
        if (auto* e = qobject_cast<QLineEdit*>(r.w)) {
            EXPECT_EQ(e->text(), r.text) << name;
        } else if (auto* l = qobject_cast<QLabel*>(r.w); l && l != s.ImageSchem) {
            EXPECT_EQ(l->text(), r.text) << name;
        } else if (auto* b = qobject_cast<QPushButton*>(r.w)) {
            EXPECT_EQ(b->text(), r.text) << name;
        }
        // The drawing lies under the controls: a click on a control reaches it.
        // Label2 is covered by R21, the second caption at the same place.
        if (r.w != s.ImageSchem && r.w != s.Label2) {
            QWidget* hit = s.childAt(r.place.center());
            EXPECT_TRUE(hit == r.w || r.w->isAncestorOf(hit)) << name;
        }
    }
    for (QScrollBar* bar : {s.ScrollBarA, s.ScrollBarB, s.ScrollBarM}) {
        EXPECT_EQ(bar->orientation(), Qt::Vertical);
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 100);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(bar->singleStep(), 10);
        EXPECT_EQ(bar->pageStep(), 10);
    }
    EXPECT_TRUE(s.RadioGroupSw->title().isEmpty());
    EXPECT_LE(s.RadioGroupSw->maximumWidth(), 100);
    EXPECT_EQ(s.RadioGroupSw->ItemIndex(), 0);
    for (int i : {0, 1}) {
        ASSERT_NE(s.RadioGroupSw->Item(i), nullptr);
        EXPECT_TRUE(s.RadioGroupSw->Item(i)->text().isEmpty());
        EXPECT_TRUE(s.RadioGroupSw->Item(i)->isVisible());
    }
    EXPECT_LT(s.RadioGroupSw->Item(0)->x(), s.RadioGroupSw->Item(1)->x()); // open on the left
    const QImage stored = Picture(SchematicPictures::kStoredPicture);
    EXPECT_EQ(stored.size(), QSize(299, 350));
    EXPECT_EQ(Shown(), stored);
    EXPECT_FALSE(UnSchema::CourbClickOn);
}

// --- potentiometers -------------------------------------------------------------

// Every position the tests need: the multiples of 10, the three halves of the
// step display, and 55, which only a dragged thumb reaches.
struct Setting {
    int position;
    const char* step;
};
const Setting settings[] = {{0, "10"}, {10, "9"}, {20, "8"}, {30, "7"}, {40, "6"}, {50, "5"}, {60, "4"},
                            {70, "3"}, {80, "2"}, {90, "1"}, {100, "0"}, {15, "8"}, {25, "8"}, {35, "6"},
                            {55, "4"}};

TEST_F(Schematic, PotentiometerLawsAndStepDisplays) {
    TFSchema& s = *FSchema;
    for (const Setting& st : settings) {
        const int pc = 100 - st.position;
        for (QScrollBar* bar : {s.ScrollBarA, s.ScrollBarB, s.ScrollBarM}) bar->setValue(st.position);
        SCOPED_TRACE("position " + std::to_string(st.position));
        ExpectClose(Network::Ra1, 250000.0L * st.position / 100, "Ra1, LIN law");
        ExpectClose(Network::Ra2, 250000.0L - 250000.0L * st.position / 100, "Ra2");
        ExpectClose(Network::R6, 250000 * LogLawOf(pc) + 15000, "R6, LOG law plus R26");
        ExpectClose(Network::R5, 100000 * LogLawOf(pc), "R5, LOG law");
        EXPECT_EQ(s.EditPcA->text(), st.step);
        EXPECT_EQ(s.EditPcB->text(), st.step);
        EXPECT_EQ(s.EditPcM->text(), st.step);
    }
    EXPECT_EQ(Network::Rb, 250000);
    EXPECT_EQ(Network::Rm, 100000);
}

TEST_F(Schematic, ArrowsAndTroughMoveOneStep) {
    TFSchema& s = *FSchema;
    EXPECT_EQ(Network::Rb, 0); // not read before the first move
    Click(s.ScrollBarB, QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(s.ScrollBarB->value(), 10);
    EXPECT_EQ(s.EditPcB->text(), "9");
    ExpectClose(Network::R6, 0.82L * 250000 + 15000, "R6 after the down arrow");
    Click(s.ScrollBarB, QStyle::SC_ScrollBarAddPage);
    EXPECT_EQ(s.ScrollBarB->value(), 20);
    EXPECT_EQ(s.EditPcB->text(), "8");
    ExpectClose(Network::R6, 0.64L * 250000 + 15000, "R6 after a click in the trough");
    Click(s.ScrollBarB, QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(s.ScrollBarB->value(), 10);

    Click(s.ScrollBarM, QStyle::SC_ScrollBarAddPage);
    EXPECT_EQ(s.ScrollBarM->value(), 10);
    ExpectClose(Network::R5, 0.82L * 100000, "R5 after a click in the trough");
    Click(s.ScrollBarA, QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(s.ScrollBarA->value(), 10);
    EXPECT_EQ(s.EditPcA->text(), "9");
    ExpectClose(Network::Ra1, 25000, "Ra1 after the down arrow");
    ExpectClose(Network::Ra2, 225000, "Ra2 after the down arrow");
}

TEST_F(Schematic, ThumbAtTopAndBottom) {
    TFSchema& s = *FSchema;
    for (QScrollBar* bar : {s.ScrollBarA, s.ScrollBarB, s.ScrollBarM}) QTest::keyClick(bar, Qt::Key_End);
    EXPECT_EQ(Network::R6, 15000); // the bass pot at 0 leaves R26
    EXPECT_EQ(Network::R5, 0);
    EXPECT_EQ(Network::Ra2, 0);
    EXPECT_EQ(Network::Ra1, 250000);
    for (QLineEdit* e : {s.EditPcA, s.EditPcB, s.EditPcM}) EXPECT_EQ(e->text(), "0");

    for (QScrollBar* bar : {s.ScrollBarA, s.ScrollBarB, s.ScrollBarM}) QTest::keyClick(bar, Qt::Key_Home);
    EXPECT_EQ(Network::R6, 265000);
    EXPECT_EQ(Network::R5, 100000);
    EXPECT_EQ(Network::Ra1, 0);
    EXPECT_EQ(Network::Ra2, 250000);
    for (QLineEdit* e : {s.EditPcA, s.EditPcB, s.EditPcM}) EXPECT_EQ(e->text(), "10");
}

TEST_F(Schematic, DraggedThumbRedrawsAtEveryStep) {
    QScrollBar* bar = FSchema->ScrollBarB;
    struct Step {
        int position;
        long double r6, gain;
    };
    std::vector<Step> steps;
    const int col = FL_module->maxX / 4;
    // Connected after the window's own handler, so it sees what that left.
    QObject::connect(bar, &QScrollBar::valueChanged, [&](int v) {
        steps.push_back({v, Network::R6, Sweep::memMag[1][col]});
    });
    QPoint at = Centre(bar, QStyle::SC_ScrollBarSlider);
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
    for (int i = 0; i < 12; ++i) {
        at.ry() += 3;
        QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
    }
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);

    ASSERT_GE(steps.size(), 5u) << "a drag should move the thumb through several positions";
    for (const Step& st : steps) {
        const int pc = 100 - st.position;
        const long double law = pc < 50 ? 2.0L * pc / 1000 : (1.8L * pc - 80) / 100;
        ExpectClose(st.r6, 250000 * law + 15000, ("R6 at position " + std::to_string(st.position)).c_str());
        DirectSolve::Circuit c = Expected(100000, 0, 250000, 100, 250000, 15000, 100, 100000);
        c.R6 = st.r6;
        const long double f = Sweep::xF(col, FL_module->maxX);
        const long double gain = 20 * std::log10(std::abs(DirectSolve::WiperVoltage(c, 2 * std::numbers::pi_v<long double> * f)));
        EXPECT_NEAR(static_cast<double>(st.gain), static_cast<double>(gain), 1e-7)
            << "the plot was not redrawn at position " << st.position;
    }
}

// --- edits wait for their handler ---------------------------------------------------

struct PendingEdit {
    const char* name;
    QLineEdit* TFSchema::*box;
    const char* text;
    std::function<void()> notApplying; // another control: must leave the edit pending
    std::function<void()> applying;    // the control that takes it
    long double* watched;
    long double before, after;
};

TEST_F(Schematic, EditsTakeEffectOnlyThroughTheirHandler) {
    using namespace Network;
    auto move = [](QScrollBar* TFSchema::*bar, int pos) { return [=] { (FSchema->*bar)->setValue(pos); }; };
    auto trace = [] { QTest::mouseClick(FSchema->BtTracC, Qt::LeftButton); };
    const std::vector<PendingEdit> cases = {
        {"treble total waits for Tracé, not for its own scroll bar", &TFSchema::EditRa, "100000",
         move(&TFSchema::ScrollBarA, 30), trace, &Ra1, 75000, 30000},
        {"bass total at the next bass move", &TFSchema::EditRB, "500000", move(&TFSchema::ScrollBarM, 10),
         move(&TFSchema::ScrollBarB, 10), &R6, 265000, 0.82L * 500000 + 15000},
        {"bass total at Tracé", &TFSchema::EditRB, "500000", move(&TFSchema::ScrollBarA, 10), trace, &R6, 265000,
         515000},
        {"R26 at the next bass move", &TFSchema::EditR26, "22000", move(&TFSchema::ScrollBarA, 10),
         move(&TFSchema::ScrollBarB, 10), &R6, 265000, 0.82L * 250000 + 22000},
        {"middle total at the next middle move", &TFSchema::EditRM, "470000", move(&TFSchema::ScrollBarB, 10),
         move(&TFSchema::ScrollBarM, 10), &R5, 100000, 0.82L * 470000},
        {"middle total at Tracé", &TFSchema::EditRM, "470000", move(&TFSchema::ScrollBarA, 10), trace, &R5, 100000,
         470000},
        {"R21 only when the switch closes", &TFSchema::EditR21, "220000", trace, [] { ClickSwitch(1); }, &R1,
         100000, 100000.0L * 220000 / 320000},
    };
    for (const PendingEdit& c : cases) {
        SetUp();
        SCOPED_TRACE(c.name);
        const Model start = Model::Now();
        MarkCanvas(FL_module);
        Type(FSchema->*c.box, c.text);
        EXPECT_EQ(Model::Now(), start) << "typing changed the model";
        EXPECT_FALSE(Repainted(FL_module)) << "typing repainted the plot";
        c.notApplying();
        ExpectClose(*c.watched, c.before, "after another control");
        c.applying();
        ExpectClose(*c.watched, c.after, "after the control that takes the edit");
        EXPECT_TRUE(Repainted(FL_module));
    }
}

// --- switch and "Tracé" ----------------------------------------------------------------

TEST_F(Schematic, SwitchChangesPictureValueAndCurve) {
    const QImage startCurve = FL_module->Image();
    ClickSwitch(1);
    EXPECT_EQ(FSchema->RadioGroupSw->ItemIndex(), 1);
    EXPECT_EQ(Network::R1, 50000); // 100000 in parallel with 100000
    EXPECT_EQ(Shown(), Picture(SourceRoot() + "/images/Morvalis_son.bmp"));
    EXPECT_NE(FL_module->Image(), startCurve);
    ExpectMagnitudeCurve(Expected(50000, 0, 250000, 100, 250000, 15000, 100, 100000));

    ClickSwitch(0);
    EXPECT_EQ(FSchema->RadioGroupSw->ItemIndex(), 0);
    EXPECT_EQ(Network::R1, 100000);
    EXPECT_EQ(Shown(), Picture(SourceRoot() + "/images/Morvalis_soff.bmp"));
    EXPECT_EQ(FL_module->Image(), startCurve) << "the open switch should give back the start-up curve";
}

TEST_F(Schematic, TraceAppliesEveryBoxAndTheSwitchAsShown) {
    TFSchema& s = *FSchema;
    ClickSwitch(1);
    Type(s.EditR1, "47000");
    Type(s.EditR21, "150000");
    Type(s.EditC2, "470e-12");
    Type(s.EditC3, "22e-9");
    Type(s.EditC4, "10e-9");
    Type(s.EditRa, "1000000");
    s.ScrollBarA->setValue(40);
    s.ScrollBarB->setValue(20);
    s.ScrollBarM->setValue(70);
    QTest::mouseClick(s.BtTracC, Qt::LeftButton);

    const long double r1 = 47000.0L * 150000 / 197000;
    ExpectClose(Network::R1, r1, "R1: R6 in parallel with R21 while the switch is closed");
    ExpectClose(Network::C2, 470e-12L, "C2");
    ExpectClose(Network::C3, 22e-9L, "C3");
    ExpectClose(Network::C4, 10e-9L, "C4");
    ExpectClose(Network::Ra, 1000000, "Ra");
    ExpectClose(Network::Ra1, 400000, "Ra1 from the new total");
    ExpectClose(Network::Ra2, 600000, "Ra2 from the new total");
    EXPECT_EQ(s.EditPcA->text(), "6");
    EXPECT_EQ(s.EditPcB->text(), "8");
    EXPECT_EQ(s.EditPcM->text(), "3");
    ExpectMagnitudeCurve(Expected(r1, 40, 1000000, 80, 250000, 15000, 30, 100000, 470e-12L, 22e-9L, 10e-9L));

    ClickSwitch(0);
    EXPECT_EQ(Network::R1, 47000);
    QTest::mouseClick(s.BtTracC, Qt::LeftButton);
    EXPECT_EQ(Network::R1, 47000) << "with the switch open, Tracé takes R6 alone";
}

TEST_F(Schematic, TraceWithTheInitialTextsRedrawsTheStartUpCurve) {
    const QImage start = FL_module->Image();
    const Model model = Model::Now();
    MarkCanvas(FL_module);
    QTest::mouseClick(FSchema->BtTracC, Qt::LeftButton);
    EXPECT_TRUE(Repainted(FL_module));
    EXPECT_EQ(FL_module->Image(), start);
    Model expected = model;
    expected.Rb = 250000; // the totals are read for the first time
    expected.Rm = 100000;
    EXPECT_EQ(Model::Now(), expected);
}

// --- refused values ----------------------------------------------------------------------

// Another decimal separator than the user's is no number.
QString Foreign() { return QLocale::system().decimalPoint() == "." ? "2,5" : "2.5"; }
QString Own(const char* before, const char* after) { return before + QLocale::system().decimalPoint() + after; }

struct BadText {
    QLineEdit* TFSchema::*box;
    QString text;
    enum Via { Trace, BassArrow, MidArrow, SwitchClose } via;
    QString message; // exact, or the start of it when ending with "*"
};

void Act(BadText::Via via) {
    switch (via) {
    case BadText::Trace: QTest::mouseClick(FSchema->BtTracC, Qt::LeftButton); break;
    case BadText::BassArrow: Click(FSchema->ScrollBarB, QStyle::SC_ScrollBarAddLine); break;
    case BadText::MidArrow: Click(FSchema->ScrollBarM, QStyle::SC_ScrollBarAddLine); break;
    case BadText::SwitchClose: ClickSwitch(1); break;
    }
}

QString NotAFloat(const QString& t) { return "'" + t + "' n'est pas une valeur en virgule flottante correcte"; }

TEST_F(Schematic, BadTextsAreRefusedAndChangeNothing) {
    expectMessages = true;
    std::vector<BadText> cases;
    // Texts that are no number, in a box of every kind.
    for (const QString& t : {QString(""), QString("abc"), QString("1e"), QString("e5"), QString("--1"),
                             QString("1 000"), QString("0x10"), QString("inf"), QString("nan"), QString("1e99999"),
                             Foreign(), Own("1", "2") + QLocale::system().decimalPoint() + "3"}) {
        cases.push_back({&TFSchema::EditC3, t, BadText::Trace, NotAFloat(t)});
        cases.push_back({&TFSchema::EditR26, t, BadText::BassArrow, NotAFloat(t)});
        cases.push_back({&TFSchema::EditRM, t, BadText::MidArrow, NotAFloat(t)});
    }
    for (auto box : {&TFSchema::EditR1, &TFSchema::EditC2, &TFSchema::EditC4, &TFSchema::EditRa, &TFSchema::EditRB,
                     &TFSchema::EditR26, &TFSchema::EditRM})
        cases.push_back({box, "x1", BadText::Trace, NotAFloat("x1")});
    cases.push_back({&TFSchema::EditRB, "12k", BadText::BassArrow, NotAFloat("12k")});
    cases.push_back({&TFSchema::EditR21, "1..5", BadText::SwitchClose, NotAFloat("1..5")});
    cases.push_back({&TFSchema::EditR1, "?", BadText::SwitchClose, NotAFloat("?")});
    // Values that are numbers but no component.
    for (const char* t : {"0", "-0", "-1e-9"}) {
        cases.push_back({&TFSchema::EditC2, t, BadText::Trace, "La capacité C2 doit être supérieure à 0*"});
        cases.push_back({&TFSchema::EditC4, t, BadText::Trace, "La capacité C4 doit être supérieure à 0*"});
    }
    cases.push_back({&TFSchema::EditR1, "-1", BadText::Trace, "La résistance R6 ne peut pas être négative*"});
    cases.push_back({&TFSchema::EditR26, "-15000", BadText::BassArrow, "La résistance R26 ne peut pas être négative*"});
    cases.push_back({&TFSchema::EditR26, "-1", BadText::Trace, "La résistance R26 ne peut pas être négative*"});
    cases.push_back({&TFSchema::EditR21, "-1", BadText::SwitchClose, "La résistance R21 ne peut pas être négative*"});
    cases.push_back({&TFSchema::EditRa, "-250000", BadText::Trace,
                     "La valeur totale du potentiomètre AIGUS ne peut pas être négative*"});
    cases.push_back({&TFSchema::EditRB, "-1", BadText::BassArrow,
                     "La valeur totale du potentiomètre GRAVES ne peut pas être négative*"});
    cases.push_back({&TFSchema::EditRM, "-1", BadText::MidArrow,
                     "La valeur totale du potentiomètre MEDIUMS ne peut pas être négative*"});

    for (const BadText& c : cases) {
        SetUp();
        messages.texts.clear();
        TFSchema& s = *FSchema;
        SCOPED_TRACE(("box with '" + c.text + "', expecting " + c.message).toStdString());
        // Good new values in every other box, so that a handler that applied
        // what it read before the bad box would show it.
        for (auto [box, good] : {std::pair{&TFSchema::EditR1, "68000"}, {&TFSchema::EditC2, "300e-12"},
                                 {&TFSchema::EditC3, "47e-9"}, {&TFSchema::EditRa, "500000"},
                                 {&TFSchema::EditRB, "1000000"}, {&TFSchema::EditR26, "10000"},
                                 {&TFSchema::EditRM, "250000"}, {&TFSchema::EditR21, "33000"}})
            if (box != c.box) Type(s.*box, good);
        Type(s.*c.box, c.text);
        const Model model = Model::Now();
        const QImage picture = Shown();
        const QStringList steps = {s.EditPcA->text(), s.EditPcB->text(), s.EditPcM->text()};
        MarkCanvas(FL_module);

        Act(c.via);

        ASSERT_EQ(messages.texts.size(), 1) << messages.texts.join(" | ").toStdString();
        if (c.message.endsWith('*'))
            EXPECT_TRUE(messages.texts[0].startsWith(c.message.chopped(1))) << messages.texts[0].toStdString();
        else
            EXPECT_EQ(messages.texts[0], c.message);
        EXPECT_EQ(Model::Now(), model);
        EXPECT_EQ((QStringList{s.EditPcA->text(), s.EditPcB->text(), s.EditPcM->text()}), steps);
        EXPECT_EQ(Shown(), picture);
        EXPECT_FALSE(Repainted(FL_module));
        EXPECT_FALSE(UnSchema::CourbClickOn);
        EXPECT_EQ((s.*c.box)->text(), c.text) << "the refused text stays for the user to mend";
    }
}

TEST_F(Schematic, TheFirstRefusedBoxIsNamed) {
    expectMessages = true;
    Type(FSchema->EditC3, "0");
    Type(FSchema->EditRM, "x");
    Type(FSchema->EditR26, "-1");
    QTest::mouseClick(FSchema->BtTracC, Qt::LeftButton);
    ASSERT_EQ(messages.texts.size(), 1) << "one box per refusal";
    EXPECT_TRUE(messages.texts[0].startsWith("La capacité C3")) << messages.texts[0].toStdString();
    Click(FSchema->ScrollBarB, QStyle::SC_ScrollBarAddLine);
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_TRUE(messages.texts[1].startsWith("La résistance R26")) << messages.texts[1].toStdString();
}

// The refusal opens its box from inside the arrow's mouse press; the box takes
// the release. A bar left pressed would go on stepping by itself, applying the
// boxes once they are mended.
TEST_F(Schematic, RefusalLetsGoOfThePressedScrollBar) {
    expectMessages = true;
    for (auto [bar, box] : {std::pair{&TFSchema::ScrollBarB, &TFSchema::EditR26},
                            std::pair{&TFSchema::ScrollBarM, &TFSchema::EditRM}}) {
        SetUp();
        messages.texts.clear();
        QScrollBar* b = FSchema->*bar;
        Type(FSchema->*box, "abc");
        const Model model = Model::Now();
        QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, Centre(b, QStyle::SC_ScrollBarAddLine));
        EXPECT_EQ(b->value(), 10);
        ASSERT_EQ(messages.texts.size(), 1);
        Type(FSchema->*box, "10000"); // mended while the mouse is still down elsewhere
        QTest::qWait(900);            // past the bar's auto-repeat delay
        EXPECT_EQ(b->value(), 10) << "the bar went on stepping after the refusal";
        EXPECT_EQ(messages.texts.size(), 1);
        EXPECT_EQ(Model::Now(), model);
        QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, Centre(b, QStyle::SC_ScrollBarAddLine));
        EXPECT_EQ(b->value(), 10);
    }
}

TEST_F(Schematic, BothSwitchResistorsAtZeroAreRefused) {
    expectMessages = true;
    Type(FSchema->EditR1, "0");
    Type(FSchema->EditR21, "0");
    const Model model = Model::Now();
    MarkCanvas(FL_module);
    ClickSwitch(1);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].startsWith("R6 et R21 ne peuvent pas valoir 0")) << messages.texts[0].toStdString();
    EXPECT_EQ(FSchema->RadioGroupSw->ItemIndex(), 1); // the radio shows where the user put it
    QTest::mouseClick(FSchema->BtTracC, Qt::LeftButton);
    EXPECT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(Model::Now(), model);
    EXPECT_FALSE(Repainted(FL_module));
    // One of them 0 is a short across the other: allowed.
    Type(FSchema->EditR21, "1000");
    ClickSwitch(1);
    EXPECT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(Network::R1, 0);
}

TEST_F(Schematic, TextsInTheUsersNotation) {
    struct Good {
        QLineEdit* TFSchema::*box;
        QString text;
        long double* target;
        long double value;
    };
    const std::vector<Good> cases = {
        {&TFSchema::EditC2, Own("2", "5e-10"), &Network::C2, 2.5e-10L},
        {&TFSchema::EditC3, "  1E-7 ", &Network::C3, 1e-7L},
        {&TFSchema::EditC4, Own("", "047e-6"), &Network::C4, 4.7e-8L},
        {&TFSchema::EditR1, "+1e+5", &Network::R1, 100000},
        {&TFSchema::EditR1, Own("82", "5"), &Network::R1, 82.5L},
        {&TFSchema::EditR1, "0", &Network::R1, 0},
        {&TFSchema::EditRa, "0", &Network::Ra, 0},
        {&TFSchema::EditRa, "1e12", &Network::Ra, 1e12L},
    };
    for (const Good& c : cases) {
        SetUp();
        Type(FSchema->*c.box, c.text);
        QTest::mouseClick(FSchema->BtTracC, Qt::LeftButton);
        ExpectClose(*c.target, c.value, c.text.toStdString().c_str());
    }
}

TEST(SchematicNumbers, FollowTheGivenDecimalSeparator) {
    struct Case {
        const char* text;
        const char* point;
        std::optional<long double> value;
    };
    const Case cases[] = {
        {"2,5", ",", 2.5L},          {"2.5", ",", std::nullopt}, {"2.5", ".", 2.5L},
        {"2,5", ".", std::nullopt},  {"250e-12", ",", 250e-12L}, {",5E3", ",", 500},
        {"5,", ",", 5},              {"-3,25e+2", ",", -325},    {" 7 ", ",", 7},
        {"1e4000", ".", 1e4000L},    {"1e5000", ".", std::nullopt}, {"1,2,3", ",", std::nullopt},
        {"", ".", std::nullopt},     {"+", ".", std::nullopt},   {"1e+", ".", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto v = UnSchema::ToFloat(c.text, c.point);
        ASSERT_EQ(v.has_value(), c.value.has_value()) << "'" << c.text << "' with '" << c.point << "'";
        if (v) {
            EXPECT_EQ(*v, *c.value) << "'" << c.text << "' with '" << c.point << "'";
        }
    }
}

// --- the range confirmation puts the window back ------------------------------------------

void Disturb() {
    TFSchema& s = *FSchema;
    Type(s.EditRB, "470000");
    Type(s.EditR1, "33000");
    Type(s.EditC2, "1e-9");
    Type(s.EditR26, "1000");
    s.ScrollBarA->setValue(70);
    s.ScrollBarB->setValue(30);
    s.ScrollBarM->setValue(90);
    ClickSwitch(1);
    QTest::mouseClick(s.BtTracC, Qt::LeftButton);
}

void ExpectInitialControls() {
    TFSchema& s = *FSchema;
    for (QScrollBar* bar : {s.ScrollBarA, s.ScrollBarB, s.ScrollBarM}) EXPECT_EQ(bar->value(), 0);
    const std::pair<QLineEdit*, const char*> texts[] = {
        {s.EditRa, "250000"}, {s.EditPcA, "10"},     {s.EditRB, "250000"},  {s.EditPcB, "10"},
        {s.EditRM, "100000"}, {s.EditR1, "100000"},  {s.EditR21, "100000"}, {s.EditC2, "250e-12"},
        {s.EditC3, "100e-9"}, {s.EditC4, "47e-9"},   {s.EditR26, "15000"},  {s.EditPcM, "10"}};
    for (auto [box, text] : texts) EXPECT_EQ(box->text(), text);
    EXPECT_EQ(s.RadioGroupSw->ItemIndex(), 0);
    EXPECT_EQ(Shown(), Picture(SchematicPictures::kStoredPicture));
}

TEST_F(Schematic, RangeConfirmationPutsTheWindowBack) {
    Disturb();
    ASSERT_NE(Network::R6, 265000);
    FC_trans->BTbornesClick();
    ExpectInitialControls();
    EXPECT_EQ(Network::R1, 100000);
    EXPECT_EQ(Network::R6, 265000);
    EXPECT_EQ(Network::C2, 2.5e-10L);
    // The next move starts from the initial texts, with the switch open.
    Click(FSchema->ScrollBarB, QStyle::SC_ScrollBarAddLine);
    ExpectClose(Network::R6, 0.82L * 250000 + 15000, "R6 after the first move");
    EXPECT_EQ(Network::R1, 100000);
    ExpectMagnitudeCurve(Expected(100000, 0, 250000, 90, 250000, 15000, 100, 100000));
}

TEST_F(Schematic, ResetControlsLeavesModelAndPlotsAlone) {
    Disturb();
    const Model model = Model::Now();
    MarkCanvas(FL_module);
    QSignalSpy moved(FSchema->ScrollBarB, &QScrollBar::valueChanged);
    FSchema->ResetControls();
    ExpectInitialControls();
    EXPECT_EQ(Model::Now(), model);
    EXPECT_FALSE(Repainted(FL_module));
    EXPECT_EQ(moved.count(), 0);
}

// --- pictures ------------------------------------------------------------------------------

class InTempDir : public Schematic {
protected:
    void SetUp() override {
        Schematic::SetUp();
        ASSERT_TRUE(cwd.isValid());
        ASSERT_TRUE(programDir.isValid());
        kept = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(cwd.path()));
        FSchema->SetProgramDir(programDir.path());
    }
    void TearDown() override {
        QDir::setCurrent(kept);
        Schematic::TearDown();
    }
    QTemporaryDir cwd, programDir;
    QString kept;
};

TEST_F(InTempDir, MissingPictureIsReportedAndChangesNothing) {
    expectMessages = true;
    ASSERT_TRUE(SchematicPictures::locate(true, FSchema->ProgramDir()).isEmpty());
    const Model model = Model::Now();
    const QImage picture = Shown();
    MarkCanvas(FL_module);
    ClickSwitch(1);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], "Impossible d'ouvrir le fichier images/Morvalis_son.bmp");
    EXPECT_EQ(FSchema->RadioGroupSw->ItemIndex(), 1);
    EXPECT_EQ(Model::Now(), model);
    EXPECT_EQ(Shown(), picture);
    EXPECT_FALSE(Repainted(FL_module));
}

TEST_F(InTempDir, PicturesComeFromTheCurrentFolderFirstThenBesideTheProgram) {
    // Beside the program only: found there.
    ASSERT_TRUE(QDir(programDir.path()).mkpath("images"));
    ASSERT_TRUE(QFile::copy(SourceRoot() + "/images/Morvalis_son.bmp", programDir.path() + "/images/Morvalis_son.bmp"));
    ClickSwitch(1);
    EXPECT_EQ(Shown(), Picture(SourceRoot() + "/images/Morvalis_son.bmp"));
    EXPECT_EQ(Network::R1, 50000);

    // A picture of its own in the current folder wins.
    ASSERT_TRUE(QDir(cwd.path()).mkpath("images"));
    QImage own(299, 350, QImage::Format_RGB32);
    own.fill(QColor(10, 200, 30));
    ASSERT_TRUE(own.save(cwd.path() + "/images/Morvalis_soff.bmp", "BMP"));
    ClickSwitch(0);
    EXPECT_EQ(Shown(), own);
    EXPECT_EQ(Network::R1, 100000);
}

// --- the plots follow ----------------------------------------------------------------------

TEST_F(Schematic, MoveRedrawsTheMagnitudeOnItsScale) {
    const QImage before = FL_module->Image();
    const int yorig = FL_module->yorig, phYorig = FL_phase->yorig;
    const long double unit = FL_module->gr_uniteY, phUnit = FL_phase->gr_uniteY;
    ASSERT_GT(unit, 0);
    FSchema->ScrollBarM->setValue(100);
    EXPECT_NE(FL_module->Image(), before);
    EXPECT_EQ(FL_module->yorig, yorig);
    EXPECT_EQ(FL_module->gr_uniteY, unit);
    EXPECT_EQ(FL_phase->yorig, phYorig);
    EXPECT_EQ(FL_phase->gr_uniteY, phUnit);
    // The frame stays where it was: the 0 dB line is drawn at the same row.
    const int midCol = FL_module->maxX / 2;
    EXPECT_EQ(FL_module->Image().pixel(midCol + 7, yorig), before.pixel(midCol + 7, yorig));
    ExpectMagnitudeCurve(Expected(100000, 0, 250000, 100, 250000, 15000, 0, 100000));
    // The hidden phase plot paints when it is shown.
    EXPECT_TRUE(FL_phase->NeedsPaint());
}

struct CurveCase {
    const char* name;
    int posA, posB, posM;
    const char *r1, *r21, *ra, *rb, *r26, *rm;
    bool closed;
};

TEST_F(Schematic, CurveAfterAMoveIsTheNetworksResponse) {
    const CurveCase cases[] = {
        {"defaults", 0, 0, 0, "100000", "100000", "250000", "250000", "15000", "100000", false},
        {"mid at 0", 0, 0, 100, "100000", "100000", "250000", "250000", "15000", "100000", false},
        {"all at 0", 100, 100, 100, "100000", "100000", "250000", "250000", "15000", "100000", false},
        {"dragged positions", 30, 55, 45, "100000", "100000", "250000", "250000", "15000", "100000", false},
        {"other totals, switch closed", 50, 20, 70, "56000", "220000", "1e6", "1e6", "4700", "25000", true},
    };
    for (const CurveCase& c : cases) {
        SetUp();
        SCOPED_TRACE(c.name);
        TFSchema& s = *FSchema;
        Type(s.EditR1, c.r1);
        Type(s.EditR21, c.r21);
        Type(s.EditRa, c.ra);
        Type(s.EditRB, c.rb);
        Type(s.EditR26, c.r26);
        Type(s.EditRM, c.rm);
        if (c.closed) ClickSwitch(1);
        QTest::mouseClick(s.BtTracC, Qt::LeftButton);
        s.ScrollBarA->setValue(c.posA);
        s.ScrollBarB->setValue(c.posB);
        s.ScrollBarM->setValue(c.posM);
        const long double r1 = std::stold(c.r1), r21 = std::stold(c.r21);
        ExpectMagnitudeCurve(Expected(c.closed ? r1 * r21 / (r1 + r21) : r1, c.posA, std::stold(c.ra), 100 - c.posB,
                                      std::stold(c.rb), std::stold(c.r26), 100 - c.posM, std::stold(c.rm)));
    }
}

TEST_F(Schematic, PhaseWindowFollowsWhileShown) {
    FL_module->Phase1Click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FL_phase));
    QApplication::processEvents();
    const QImage before = FL_phase->Image();
    MarkCanvas(FL_phase);
    FSchema->ScrollBarB->setValue(60);
    EXPECT_TRUE(Repainted(FL_phase)) << "the visible phase plot repaints at once";
    EXPECT_NE(FL_phase->Image(), before);
    EXPECT_TRUE(FL_module->NeedsPaint()) << "the hidden magnitude plot waits to be shown";

    const DirectSolve::Circuit c = Expected(100000, 0, 250000, 40, 250000, 15000, 100, 100000);
    const int maxX = FL_module->maxX;
    for (int col : {5, maxX / 4, maxX / 2, maxX - 5}) {
        const long double f = Sweep::xF(col, maxX);
        const long double arg = std::arg(DirectSolve::WiperVoltage(c, 2 * std::numbers::pi_v<long double> * f));
        const long double turns = (Sweep::memPh[1][col] - arg) / (2 * std::numbers::pi_v<long double>);
        EXPECT_NEAR(static_cast<double>(turns), std::round(static_cast<double>(turns)), 1e-9) << "column " << col;
    }
}

// --- hiding and showing ----------------------------------------------------------------------

TEST_F(Schematic, HidingAndShowingKeepEverything) {
    TFSchema& s = *FSchema;
    Type(s.EditRM, "220000");
    s.ScrollBarB->setValue(40);
    ClickSwitch(1);
    const Model model = Model::Now();
    const QImage picture = Shown();

    QTest::mouseClick(s.BtCache, Qt::LeftButton);
    EXPECT_FALSE(s.isVisible());
    FL_module->SCHEMA1Click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
    s.close();
    EXPECT_FALSE(s.isVisible());
    EXPECT_NE(FSchema, nullptr);
    FL_module->SCHEMA1Click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));

    EXPECT_EQ(s.EditRM->text(), "220000");
    EXPECT_EQ(s.ScrollBarB->value(), 40);
    EXPECT_EQ(s.EditPcB->text(), "6");
    EXPECT_EQ(s.RadioGroupSw->ItemIndex(), 1);
    EXPECT_EQ(Shown(), picture);
    EXPECT_EQ(Model::Now(), model);
}

} // namespace
