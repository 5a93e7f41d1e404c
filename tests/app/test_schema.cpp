// The schematic window, driven through its own controls: the potentiometer
// laws, the pending edits, the switch and "Tracé", and the curve that follows
// every move.
#include "SchemaFixture.h"

#include "Controls.h"

#include <QElapsedTimer>

namespace {

using namespace SchemaTest;

// --- the window as it opens ---------------------------------------------------

TEST_F(Schematic, OpensWithEveryControlOfTheTable) {
    TFSchema& s = *FSchema;
    EXPECT_EQ(s.windowTitle(), "Schéma Tone Stack du Varnok interactif");
    // The window background is a fixed warm off-white (255, 251, 240), not the platform default,
    // so the colour is checked exactly.
    EXPECT_EQ(s.palette().color(QPalette::Window), QColor(255, 251, 240));
    EXPECT_EQ(s.font().pixelSize(), 11);
    EXPECT_EQ(s.pos(), QPoint(535, 243));
    EXPECT_NEAR(s.width(), 355, 12);
    EXPECT_NEAR(s.height(), 406, 30);

    // One control in the layout table: the widget, its geometry in window coordinates, the text it
    // should show (empty for the bars, the drawing and the switch group), and whether its font is
    // bold.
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
    // For each row, the loop checks the parent, the geometry and the boldness. It compares the
    // text only for line edits, labels other than the drawing, and buttons, so the bars and the
    // switch group are checked for placement alone.
    for (const Row& r : table) {
        // The name (class name plus expected text) only labels failures, so two labels of the same
        // class stay apart in the output.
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
            // The child found at the centre may be a part of the control rather than the control
            // itself, for instance one of the switch group's radio buttons, hence the ancestor
            // test.
            QWidget* hit = s.childAt(r.place.center());
            EXPECT_TRUE(hit == r.w || r.w->isAncestorOf(hit)) << name;
        }
    }
    // All three potentiometer bars run from 0 to 100 with a single step and a page step of 10. An
    // arrow or a trough click therefore moves exactly one tenth of the travel, which the stepping
    // tests rely on.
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
    // Item 0 is the open switch: ClickSwitch(0) later brings back the R1 of 100000 and the "soff"
    // picture.
    EXPECT_EQ(s.RadioGroupSw->ItemIndex(), 0);
    for (int i : {0, 1}) {
        ASSERT_NE(s.RadioGroupSw->Item(i), nullptr);
        EXPECT_TRUE(s.RadioGroupSw->Item(i)->text().isEmpty());
        EXPECT_TRUE(s.RadioGroupSw->Item(i)->isVisible());
    }
    EXPECT_LT(s.RadioGroupSw->Item(0)->x(), s.RadioGroupSw->Item(1)->x()); // open on the left
    // The stored picture is 299 by 350, a little smaller than the 305 by 353 label that holds it.
    // The shown image must equal the stored one pixel for pixel.
    const QImage stored = Picture(SchematicPictures::kStoredPicture);
    EXPECT_EQ(stored.size(), QSize(299, 350));
    EXPECT_EQ(Shown(), stored);
}

// --- potentiometers -------------------------------------------------------------

// Every position the tests need: the multiples of 10, the three halves of the
// step display, and 55, which only a dragged thumb reaches.
struct Setting {
    // Position is the bar value, 0 at the top. Step is the text the box should show, the setting
    // rounded to whole tenths.
    int position;
    const char* step;
};
// The half positions show that halves round to the even step: 15 is setting 8.5 and shows 8, 25 is
// 7.5 and shows 8, 35 is 6.5 and shows 6, 55 is 4.5 and shows 4.
const Setting settings[] = {{0, "10"}, {10, "9"}, {20, "8"}, {30, "7"}, {40, "6"}, {50, "5"}, {60, "4"},
                            {70, "3"}, {80, "2"}, {90, "1"}, {100, "0"}, {15, "8"}, {25, "8"}, {35, "6"},
                            {55, "4"}};

TEST_F(Schematic, PotentiometerLawsAndStepDisplays) {
    TFSchema& s = *FSchema;
    for (const Setting& st : settings) {
        // pc is the setting in hundredths of the travel, the reverse of the bar value: position 0
        // is pc 100, position 100 is pc 0.
        const int pc = 100 - st.position;
        for (QScrollBar* bar : {s.ScrollBarA, s.ScrollBarB, s.ScrollBarM}) bar->setValue(st.position);
        SCOPED_TRACE("position " + std::to_string(st.position));
        // The treble pot is linear and split in two. Ra1 grows with the bar value and Ra2 takes
        // the rest, so Ra1 + Ra2 stays at the 250000 total; at position 30 they are 75000 and
        // 175000.
        ExpectClose(Network::Ra1, 250000.0L * st.position / 100, "Ra1, LIN law");
        ExpectClose(Network::Ra2, 250000.0L - 250000.0L * st.position / 100, "Ra2");
        // R6 is the bass total through the LOG law plus the fixed R26. At position 10 (pc 90) the
        // law gives 0.82, so R6 = 205000 + 15000 = 220000.
        ExpectClose(Network::R6, 250000 * LogLawOf(pc) + 15000, "R6, LOG law plus R26");
        ExpectClose(Network::R5, 100000 * LogLawOf(pc), "R5, LOG law");
        EXPECT_EQ(s.EditPcA->text(), st.step);
        EXPECT_EQ(s.EditPcB->text(), st.step);
        EXPECT_EQ(s.EditPcM->text(), st.step);
    }
    // Moving the bars never rereads the totals, so the model keeps its start-up totals after every
    // position above.
    EXPECT_EQ(::Model::Circuit().bassPot, 250000);
    EXPECT_EQ(::Model::Circuit().midPot, 100000);
}

TEST_F(Schematic, ArrowsAndTroughMoveOneStep) {
    TFSchema& s = *FSchema;
    // A total typed before the first move is not read until the bar moves.
    s.EditRB->setText("470000");
    EXPECT_EQ(::Model::Circuit().bassPot, 250000);
    s.EditRB->setText("250000");
    // On a vertical bar the add-line arrow is the lower one, and it increases the value: 0 becomes
    // 10, the setting drops to 9, and R6 drops to 220000.
    Click(s.ScrollBarB, QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(s.ScrollBarB->value(), 10);
    EXPECT_EQ(s.EditPcB->text(), "9");
    ExpectClose(Network::R6, 0.82L * 250000 + 15000, "R6 after the down arrow");
    // A trough click adds the page step, also 10: value 20, setting 8, and a law of 0.64 gives R6
    // = 160000 + 15000 = 175000.
    Click(s.ScrollBarB, QStyle::SC_ScrollBarAddPage);
    EXPECT_EQ(s.ScrollBarB->value(), 20);
    EXPECT_EQ(s.EditPcB->text(), "8");
    ExpectClose(Network::R6, 0.64L * 250000 + 15000, "R6 after a click in the trough");
    Click(s.ScrollBarB, QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(s.ScrollBarB->value(), 10);

    Click(s.ScrollBarM, QStyle::SC_ScrollBarAddPage);
    EXPECT_EQ(s.ScrollBarM->value(), 10);
    // The mid pot has no series resistor: 0.82 of 100000 is 82000.
    ExpectClose(Network::R5, 0.82L * 100000, "R5 after a click in the trough");
    Click(s.ScrollBarA, QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(s.ScrollBarA->value(), 10);
    EXPECT_EQ(s.EditPcA->text(), "9");
    // Treble at value 10: Ra1 is a tenth of 250000 and Ra2 the other nine tenths.
    ExpectClose(Network::Ra1, 25000, "Ra1 after the down arrow");
    ExpectClose(Network::Ra2, 225000, "Ra2 after the down arrow");
}

TEST_F(Schematic, ThumbAtTopAndBottom) {
    TFSchema& s = *FSchema;
    // End sends each bar to its maximum of 100, the bottom of the travel and setting 0. The LOG
    // pots then give no resistance, and the treble pot is all Ra1.
    for (QScrollBar* bar : {s.ScrollBarA, s.ScrollBarB, s.ScrollBarM}) QTest::keyClick(bar, Qt::Key_End);
    EXPECT_EQ(Network::R6, 15000); // the bass pot at 0 leaves R26
    EXPECT_EQ(Network::R5, 0);
    EXPECT_EQ(Network::Ra2, 0);
    EXPECT_EQ(Network::Ra1, 250000);
    for (QLineEdit* e : {s.EditPcA, s.EditPcB, s.EditPcM}) EXPECT_EQ(e->text(), "0");

    // Home returns each bar to 0, setting 10: the full bass total plus R26 is 265000, the full mid
    // total is 100000, and the treble pot is all Ra2.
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
    // One fixed column, a quarter across the magnitude plot, is sampled at every step of the drag.
    // Curve 1 is the row the schematic drives.
    const int col = FL_module->maxX / 4;
    // Connected after the window's own handler, so it sees what that left.
    QObject::connect(bar, &QScrollBar::valueChanged, [&](int v) {
        steps.push_back({v, Network::R6, Model::Rows().curves[1].gain[col]});
    });
    // The drag starts on the thumb's centre and moves 3 pixels down twelve times. How many values
    // that crosses depends on the bar's pixel length, hence the minimum of five below.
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
        // The law itself is checked where it is written down; in between, the
        // plot must show whatever R6 the move gave.
        if (WrittenLogLaw().count(pc))
            ExpectClose(st.r6, 250000 * LogLawOf(pc) + 15000, ("R6 at position " + std::to_string(st.position)).c_str());
        // The bass argument of Expected does not matter here, because R6 is overwritten on the
        // next line with the value recorded at that step. The check tests the redraw against
        // whatever R6 the move gave, even between written law points.
        DirectSolve::Circuit c = Expected(100000, 0, 250000, 100, 250000, 15000, 100, 100000);
        c.R6 = st.r6;
        const long double f = Model::xF(col, FL_module->maxX);
        // The expected gain is in dB, 20·log10 of the wiper voltage's magnitude at angular
        // frequency 2πf for the column's frequency, and it must match the plotted value within
        // 1e-7 dB.
        const long double gain = 20 * std::log10(std::abs(DirectSolve::WiperVoltage(c, 2 * std::numbers::pi_v<long double> * f)));
        EXPECT_NEAR(static_cast<double>(st.gain), static_cast<double>(gain), 1e-7)
            << "the plot was not redrawn at position " << st.position;
    }
}

// A drag faster than the plot draws: fifty steps reach the scroll bar before
// the program is back in its event loop. The model and the store follow each
// step, the plot is drawn once, for the last, exactly as fifty separate steps
// leave it, and the burst costs less than those fifty steps.
TEST_F(Schematic, ABurstOfStepsDrawsOnlyTheLast) {
    // Counts Paint events on the canvas without consuming them: returning false lets each event
    // through to the canvas.
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            count += e->type() == QEvent::Paint;
            return false;
        }
    } paints;
    QScrollBar* bar = FSchema->ScrollBarB;
    const int start = bar->value();
    // The bar needs room for 50 single-unit steps above its start value. Both runs start from the
    // same value, so they end on the same setting.
    ASSERT_GE(bar->maximum() - start, 50);
    FL_module->Canvas()->installEventFilter(&paints);
    // A run resets the bar, flushes pending events and zeroes the counter, then times 50 setValue
    // calls. In burst mode no events are processed between the calls.
    const auto run = [&](bool burst) {
        bar->setValue(start);
        QApplication::processEvents();
        paints.count = 0;
        QElapsedTimer t;
        t.start();
        for (int i = 1; i <= 50; ++i) {
            bar->setValue(start + i);
            // The model follows each step at once, even in a burst. From start 0, step 1 gives
            // bassPc 99 and step 50 gives 50.
            EXPECT_EQ(Model::Circuit().bassPc, 100 - (start + i)) << "step " << i;
            // The picture is drawn on the first pass, copied to the screen on the next.
            if (!burst) {
                QApplication::processEvents();
                QApplication::processEvents();
            }
        }
        // Two final passes let both modes finish their last draw and screen copy inside the timed
        // span, so the paint counts and the timings are comparable.
        QApplication::processEvents();
        QApplication::processEvents();
        return t.nsecsElapsed();
    };
    const qint64 separate = run(false);
    const int separatePaints = paints.count;
    const QImage separateImage = FL_module->Image().copy();
    // Columns run from 0 to maxX inclusive, hence maxX + 1 gains. They are copied now, before the
    // burst run overwrites the same row.
    const std::vector<long double> separateGains(&Model::Rows().curves[1].gain[0], &Model::Rows().curves[1].gain[0] + FL_module->maxX + 1);
    const qint64 burst = run(true);
    EXPECT_EQ(separatePaints, 50) << "each separate step should be drawn";
    EXPECT_EQ(paints.count, 1) << "the burst should be drawn once";
    EXPECT_EQ(FL_module->Image(), separateImage) << "the burst ends on another picture";
    for (int c = 0; c <= FL_module->maxX; ++c) ASSERT_EQ(Model::Rows().curves[1].gain[c], separateGains[c]) << "column " << c;
    // The durations are printed in microseconds when the burst is not the faster run.
    EXPECT_LT(burst, separate) << "burst " << burst / 1000 << " us, separate " << separate / 1000 << " us";
    FL_module->Canvas()->removeEventFilter(&paints);
}

// --- edits wait for their handler ---------------------------------------------------

struct PendingEdit {
    const char* name;
    // A pointer to member rather than a widget, so each case finds its box in the window after
    // that case's SetUp.
    QLineEdit* TFSchema::*box;
    const char* text;
    std::function<void()> notApplying; // another control: must leave the edit pending
    std::function<void()> applying;    // the control that takes it
    const long double* watched;
    long double before, after;
};

TEST_F(Schematic, EditsTakeEffectOnlyThroughTheirHandler) {
    using namespace Network;
    // Builds a closure that moves a bar. The bar is looked up through FSchema only when the
    // closure is called, not when the table is built.
    auto move = [this](QScrollBar* TFSchema::*bar, int pos) { return [=, this] { (FSchema->*bar)->setValue(pos); }; };
    auto trace = [this] { QTest::mouseClick(FSchema->BtTracC, Qt::LeftButton); };
    // Worked cases: a treble total of 100000 with the bar at 30 leaves Ra1 at 75000 (30 % of the
    // old 250000) until Tracé makes it 30000. A 500000 bass total at bass value 10 gives
    // 0.82·500000 + 15000 = 425000. R21 of 220000 with the switch closed gives
    // 100000·220000/320000 = 68750.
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
        {"R21 only when the switch closes", &TFSchema::EditR21, "220000", trace, [this] { ClickSwitch(1); }, &R1,
         100000, 100000.0L * 220000 / 320000},
    };
    for (const PendingEdit& c : cases) {
        // Each case starts again from a freshly set-up window, so one case's pending edit cannot
        // leak into the next.
        SetUp();
        SCOPED_TRACE(c.name);
        const Written start = Written::Now();
        // The canvas is marked before typing, so Repainted can show whether typing alone caused a
        // paint.
        MarkCanvas(FL_module);
        Type(FSchema->*c.box, c.text);
        EXPECT_EQ(Written::Now(), start) << "typing changed the model";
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
    // With the switch closed, R1 becomes the network's R1 in parallel with R21, and the curve is
    // recomputed with that value.
    EXPECT_EQ(Network::R1, 50000); // 100000 in parallel with 100000
    EXPECT_EQ(Shown(), Picture(SourceRoot() + "/images/Morvalis_son.bmp"));
    EXPECT_NE(FL_module->Image(), startCurve);
    ExpectMagnitudeCurve(Expected(50000, 0, 250000, 100, 250000, 15000, 100, 100000));

    ClickSwitch(0);
    EXPECT_EQ(FSchema->RadioGroupSw->ItemIndex(), 0);
    EXPECT_EQ(Network::R1, 100000);
    EXPECT_EQ(Shown(), Picture(SourceRoot() + "/images/Morvalis_soff.bmp"));
    // Opening the switch must restore exactly the picture drawn at start-up: no state is left over
    // from the closed position.
    EXPECT_EQ(FL_module->Image(), startCurve) << "the open switch should give back the start-up curve";
}

TEST_F(Schematic, TraceAppliesEveryBoxAndTheSwitchAsShown) {
    TFSchema& s = *FSchema;
    // The switch is closed and every box changed before Tracé, with the bars also moved, so one
    // click must take all of them at once.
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

    // 47000 in parallel with 150000 is 47000·150000/197000, about 35787.8.
    const long double r1 = 47000.0L * 150000 / 197000;
    ExpectClose(Network::R1, r1, "R1: R6 in parallel with R21 while the switch is closed");
    ExpectClose(Network::C2, 470e-12L, "C2");
    ExpectClose(Network::C3, 22e-9L, "C3");
    ExpectClose(Network::C4, 10e-9L, "C4");
    ExpectClose(::Model::Circuit().treblePot, 1000000, "Ra");
    // The new 1000000 treble total is split at bar value 40: 400000 and 600000.
    ExpectClose(Network::Ra1, 400000, "Ra1 from the new total");
    ExpectClose(Network::Ra2, 600000, "Ra2 from the new total");
    // Bar values 40, 20 and 70 show steps 6, 8 and 3; the Expected call takes the bass and mid as
    // 80 and 30 hundredths.
    EXPECT_EQ(s.EditPcA->text(), "6");
    EXPECT_EQ(s.EditPcB->text(), "8");
    EXPECT_EQ(s.EditPcM->text(), "3");
    ExpectMagnitudeCurve(Expected(r1, 40, 1000000, 80, 250000, 15000, 30, 100000, 470e-12L, 22e-9L, 10e-9L));

    // Opening the switch restores the typed 47000, which Tracé had stored.
    ClickSwitch(0);
    EXPECT_EQ(Network::R1, 47000);
    QTest::mouseClick(s.BtTracC, Qt::LeftButton);
    EXPECT_EQ(Network::R1, 47000) << "with the switch open, Tracé takes R6 alone";
}

TEST_F(Schematic, TraceWithTheInitialTextsRedrawsTheStartUpCurve) {
    const QImage start = FL_module->Image();
    const Written model = Written::Now();
    MarkCanvas(FL_module);
    QTest::mouseClick(FSchema->BtTracC, Qt::LeftButton);
    EXPECT_TRUE(Repainted(FL_module));
    EXPECT_EQ(FL_module->Image(), start);
    Written expected = model;
    // Only the two totals differ from the start-up snapshot. Every other value Tracé reads from
    // the initial texts equals what the model already held, so the curve is unchanged.
    expected.Rb = 250000; // the totals are read for the first time
    expected.Rm = 100000;
    EXPECT_EQ(Written::Now(), expected);
}

// --- the plots follow ----------------------------------------------------------------------

TEST_F(Schematic, MoveRedrawsTheMagnitudeOnItsScale) {
    const QImage before = FL_module->Image();
    const int yorig = FL_module->yorig, phYorig = FL_phase->yorig;
    const long double unit = FL_module->gr_uniteY, phUnit = FL_phase->gr_uniteY;
    ASSERT_GT(unit, 0);
    // Mid bar at 100 means mid setting 0. The scale fields of both plots must not change with it.
    FSchema->ScrollBarM->setValue(100);
    EXPECT_NE(FL_module->Image(), before);
    EXPECT_EQ(FL_module->yorig, yorig);
    EXPECT_EQ(FL_module->gr_uniteY, unit);
    EXPECT_EQ(FL_phase->yorig, phYorig);
    EXPECT_EQ(FL_phase->gr_uniteY, phUnit);
    // The frame stays where it was: the 0 dB line is drawn at the same row.
    const int midCol = FL_module->maxX / 2;
    // A pixel on the zero row, seven columns right of centre, must keep its colour, so the frame
    // and 0 dB line have not moved even though the curve has.
    EXPECT_EQ(FL_module->Image().pixel(midCol + 7, yorig), before.pixel(midCol + 7, yorig));
    ExpectMagnitudeCurve(Expected(100000, 0, 250000, 100, 250000, 15000, 0, 100000));
    // The hidden phase plot paints when it is shown.
    EXPECT_TRUE(FL_phase->NeedsPaint());
}

struct CurveCase {
    const char* name;
    int posA, posB, posM;
    // Texts typed into the boxes before Tracé; the bar positions are set after it, so the moves
    // use the totals Tracé read.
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
        // Treble is passed as a bar position, while bass and mid are passed as hundredths, 100 −
        // position. In the closed case R1 is 56000·220000/276000, about 44637.7.
        ExpectMagnitudeCurve(Expected(c.closed ? r1 * r21 / (r1 + r21) : r1, c.posA, std::stold(c.ra), 100 - c.posB,
                                      std::stold(c.rb), std::stold(c.r26), 100 - c.posM, std::stold(c.rm)));
    }
}

TEST_F(Schematic, PhaseWindowFollowsWhileShown) {
    // Showing the phase window makes it the plot that repaints at once, while the magnitude plot
    // only records that it needs painting.
    FL_module->Phase1Click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FL_phase));
    QApplication::processEvents();
    const QImage before = FL_phase->Image();
    MarkCanvas(FL_phase);
    // Bass bar at 60 is bass setting 40, matching the Expected call below.
    FSchema->ScrollBarB->setValue(60);
    EXPECT_TRUE(Repainted(FL_phase)) << "the visible phase plot repaints at once";
    EXPECT_NE(FL_phase->Image(), before);
    EXPECT_TRUE(FL_module->NeedsPaint()) << "the hidden magnitude plot waits to be shown";

    const DirectSolve::Circuit c = Expected(100000, 0, 250000, 40, 250000, 15000, 100, 100000);
    const int maxX = FL_module->maxX;
    for (int col : {5, maxX / 4, maxX / 2, maxX - 5}) {
        const long double f = Model::xF(col, maxX);
        const long double arg = std::arg(DirectSolve::WiperVoltage(c, 2 * std::numbers::pi_v<long double> * f));
        // The plotted phase may differ from the computed argument by whole turns, so the
        // difference is measured in turns of 2π and must be an integer within 1e-9.
        const long double turns = (Model::Rows().curves[1].phase[col] - arg) / (2 * std::numbers::pi_v<long double>);
        EXPECT_NEAR(static_cast<double>(turns), std::round(static_cast<double>(turns)), 1e-9) << "column " << col;
    }
}

// --- hiding and showing ----------------------------------------------------------------------

TEST_F(Schematic, HidingAndShowingKeepEverything) {
    TFSchema& s = *FSchema;
    // A pending total, a bar position and the closed switch are set up, then a snapshot of the
    // model and the picture is taken before the window is hidden twice.
    Type(s.EditRM, "220000");
    s.ScrollBarB->setValue(40);
    ClickSwitch(1);
    const Written model = Written::Now();
    const QImage picture = Shown();

    // "Cacher" only hides the window. Closing it also hides it without destroying it, since
    // FSchema stays set and the same widget reappears.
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
    // Bar value 40 is setting 6, still shown after two hide-and-show cycles.
    EXPECT_EQ(s.EditPcB->text(), "6");
    EXPECT_EQ(s.RadioGroupSw->ItemIndex(), 1);
    EXPECT_EQ(Shown(), picture);
    EXPECT_EQ(Written::Now(), model);
}

// A setting typed in a pot's box, taken with Return: the model, the bar and
// the curve follow, a tenth at a time; anything else is refused with a
// message and changes nothing.
TEST_F(Schematic, TypedSettingsMoveThePotsAndTheCurve) {
    TFSchema& s = *FSchema;
    // Tells the fixture that message boxes are expected here; their texts are collected in
    // messages.texts.
    expectMessages = true;
    struct Pot {
        QLineEdit* box;
        QScrollBar* bar;
        UserCircuit::Pot pot;
        const char* name;
    };
    const Pot pots[] = {{s.EditPcA, s.ScrollBarA, UserCircuit::Pot::treble, "AIGUS"},
                        {s.EditPcB, s.ScrollBarB, UserCircuit::Pot::bass, "GRAVES"},
                        {s.EditPcM, s.ScrollBarM, UserCircuit::Pot::mid, "MEDIUMS"}};
    struct Case {
        QString text;
        // The accepted forms: a point or a comma as the decimal sign, spaces around the number,
        // and any tenth from 0 to 10. Out-of-range values, a second decimal, letters and an empty
        // box are refused.
        std::optional<int> pc; // hundredths of the travel, or refused
    };
    const Case cases[] = {{"4.5", 45}, {"4,5", 45}, {" 0 ", 0}, {"10", 100}, {"10.5", {}}, {"-1", {}},
                          {"abc", {}}, {"4.55", {}}, {"", {}}};
    // Reads the pot's setting in hundredths from a copy of the model's circuit.
    const auto settingOf = [](UserCircuit::Pot p) {
        UserCircuit::Circuit c = ::Model::Circuit();
        return UserCircuit::Setting(c, p);
    };
    for (const Pot& p : pots)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(p.name) + " '" + c.text.toStdString() + "'");
            // From the pots at 10, set by their bars.
            for (const Pot& q : pots) q.bar->setValue(30), q.bar->setValue(0);
            ASSERT_EQ(settingOf(p.pot), 100);
            const Written before = Written::Now();
            messages.texts.clear();
            TypeInto(p.box, c.text);
            QTest::keyClick(p.box, Qt::Key_Return);
            QApplication::processEvents();
            if (!c.pc) {
                // A refused entry gives exactly one message that quotes the pot's caption and the
                // text as typed, and it leaves the setting, the bar and the model untouched.
                ASSERT_EQ(messages.texts.size(), 1) << messages.texts.join(" | ").toStdString();
                EXPECT_EQ(messages.texts[0].toStdString(),
                          QString::fromUtf8("Le réglage du potentiomètre %1 doit aller de 0 à 10 par pas de 0,1 "
                                            "(valeur lue : '%2').")
                              .arg(p.name, c.text)
                              .toStdString());
                EXPECT_EQ(settingOf(p.pot), 100);
                EXPECT_EQ(p.bar->value(), 0);
                EXPECT_EQ(Written::Now(), before);
                continue;
            }
            EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(" | ").toStdString();
            EXPECT_EQ(settingOf(p.pot), *c.pc);
            // The bar is the reverse of the setting: 4.5 is 45 hundredths and puts the bar at Max
            // − 45.
            EXPECT_EQ(p.bar->value(), Controls::Max - *c.pc);
            EXPECT_EQ(p.box->text(), c.text) << "the box keeps what was typed";
            const int at = Controls::Max - *c.pc;
            // Only the pot under test moves. The treble is given by bar position, the others by
            // hundredths, and the untouched pots stay at position 0 or 100 hundredths.
            ExpectMagnitudeCurve(Expected(100000, p.pot == UserCircuit::Pot::treble ? at : 0, 250000,
                                          p.pot == UserCircuit::Pot::bass ? *c.pc : 100, 250000, 15000,
                                          p.pot == UserCircuit::Pot::mid ? *c.pc : 100, 100000));
        }
    // The arrows still step by whole settings from a typed one.
    TypeInto(s.EditPcB, "4,5");
    QTest::keyClick(s.EditPcB, Qt::Key_Return);
    // After 4,5 the arrow moves by a whole tenth from the typed position rather than snapping to a
    // multiple of 10: 45 becomes 35, and two steps up give 55.
    Click(s.ScrollBarB, QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(settingOf(UserCircuit::Pot::bass), 35);
    Click(s.ScrollBarB, QStyle::SC_ScrollBarSubLine);
    Click(s.ScrollBarB, QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(settingOf(UserCircuit::Pot::bass), 55);
    EXPECT_EQ(s.ScrollBarB->value(), 45);
    // Return alone in a box that shows the bar's rounded step takes nothing.
    ASSERT_EQ(s.EditPcB->text(), "6");
    QTest::keyClick(s.EditPcB, Qt::Key_Return);
    EXPECT_EQ(settingOf(UserCircuit::Pot::bass), 55);
    EXPECT_EQ(s.ScrollBarB->value(), 45);
}

} // namespace
