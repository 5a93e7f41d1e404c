// The value readout (crosshair in XOR, status message) and the curve legend.
#include "PlotFixture.h"
#include "PlotLook.h"

#include <QKeyEvent>

#include <cstdlib>
#include <functional>
#include <string>

using namespace Plot;

TEST(ReadoutMessage, FixedPointTexts) {
    struct Case {
        long double fr, mag, pha;
        std::string svlf, svldB, svlphi, svldeg;
    } cases[] = {
        {250, -6.5L, -0.5L, "     250", " -6.500", " -0.500", "-28.6"},
        {12.5L, -20.25L, 1.2L, "12.500000", "-20.250", "  1.200", "68.8"},
        {100, 0, 0, "100.000000", "  0.000", "  0.000", " 0.0"},
        {100.2L, 3.14159L, -3.14159L, "     100", "  3.142", " -3.142", "-180.0"},
        {99.9999999L, -123456.789L, 10, "100.000000", "-123456.789", " 10.000", "573.0"},
        {1e9L, 0.0004L, -0.0004L, "1000000000", "  0.000", " -0.000", "-0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<double>(c.fr)));
        const std::string expected = "     F= " + c.svlf + " Hz    T(jw)=  " + c.svldB + " dB      // Phase = " +
                                     c.svlphi + " Rad ou  " + c.svldeg + " \u00b0";
        EXPECT_EQ(ReadoutMessage(c.fr, c.mag, c.pha), expected);
    }
}

namespace {

class Readout : public PlotFixture {
protected:
    static Colour Pen() { return BlackBackground() ? vertfla : RGB(0, 0, 128); }
    // Pixels that differ between two pictures.
    static int Differences(const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }
    QString Expected(int c) {
        return QString::fromStdString(
            ReadoutMessage(Model::xF(c, FL_module->maxX), Model::Rows().curves[1].gain[c], Model::Rows().curves[1].phase[c]));
    }
};

} // namespace

TEST_F(Readout, ClickLeavesACrosshairAndASecondClickThereRemovesIt) {
    const QImage plain = FL_module->Image();
    Click(FL_module, FL_module->Afficherlesvaleurs1);
    EXPECT_TRUE(FL_module->pen.dotted && FL_module->pen.xorMode);
    const int c = 250, row = Model::Rows().curves[1].magRows[c];
    ClickAt(FL_module, {c, 100});
    const QImage once = FL_module->Image();
    // Dotted lines through the column and the curve's row, and the point mark.
    int vertical = 0, horizontal = 0;
    for (int y = 0; y < FL_module->maxY; ++y) vertical += once.pixel(c, y) != plain.pixel(c, y);
    for (int x = 0; x < FL_module->maxX; ++x) horizontal += once.pixel(x, row) != plain.pixel(x, row);
    EXPECT_GT(vertical, FL_module->maxY / 4);
    EXPECT_LT(vertical, FL_module->maxY);
    EXPECT_GT(horizontal, FL_module->maxX / 4);
    // XOR: where the background was, the pen colour stands.
    bool penSeen = false;
    for (int y = 0; y < FL_module->maxY; ++y)
        penSeen |= At(plain, c, y) == theme[fond] && At(once, c, y) == (theme[fond] ^ Pen());
    EXPECT_TRUE(penSeen);
    EXPECT_EQ(Status(FL_module), Expected(c));

    ClickAt(FL_module, {c + 100, 100});
    EXPECT_GT(Differences(FL_module->Image(), once), 0); // a second crosshair, the first stays
    ClickAt(FL_module, {c + 100, 300});
    EXPECT_EQ(FL_module->Image(), once) << "a click at the same column must undo the crosshair exactly";
    ClickAt(FL_module, {c, 20});
    EXPECT_EQ(FL_module->Image(), plain);
}

TEST_F(Readout, CrosshairFollowsThePointerAndStaysOnRelease) {
    Click(FL_module, FL_module->Afficherlesvaleurs1);
    const QImage plain = FL_module->Image();
    Press(FL_module, {100, 50});
    for (int x = 110; x <= 400; x += 30) {
        DragTo(FL_module, {x, 50 + x / 3});
        EXPECT_EQ(FL_module->Xmo, x);
        EXPECT_EQ(Status(FL_module), Expected(x));
    }
    Release(FL_module, {400, 50});
    EXPECT_EQ(FL_module->Xmo, 400);
    const QImage mark = FL_module->Image();
    // A release of another button at the same column draws the crosshair out
    // and in again and the point mark a second time: only the mark goes, and it
    // lay within ten pixels of the curve point.
    Release(FL_module, {400, 50}, Qt::RightButton);
    const QImage noMark = FL_module->Image();
    const int row = Model::Rows().curves[1].magRows[400];
    int inMark = 0, elsewhere = 0;
    for (int y = 0; y < FL_module->maxY; ++y)
        for (int x = 0; x < FL_module->maxX; ++x)
            if (mark.pixel(x, y) != noMark.pixel(x, y))
                ++((x == 400 && std::abs(y - row) <= 10) || (y == row && std::abs(x - 400) <= 10) ? inMark : elsewhere);
    EXPECT_GT(inMark, 10);
    EXPECT_EQ(elsewhere, 0);
    EXPECT_NE(noMark, plain);
    // Outside the window the column holds at the edges.
    Press(FL_module, {200, 50});
    DragTo(FL_module, {-300, 50});
    EXPECT_EQ(FL_module->Xmo, 0);
    DragTo(FL_module, {5000, 50});
    EXPECT_EQ(FL_module->Xmo, FL_module->maxX);
    EXPECT_EQ(Status(FL_module), Expected(FL_module->maxX));
    Release(FL_module, {-20, 50});
    EXPECT_EQ(FL_module->Xmo, 0);
}

TEST_F(Readout, RightReleaseMovesTheCrosshairButNotTheValues) {
    Click(FL_module, FL_module->Afficherlesvaleurs1);
    ClickAt(FL_module, {150, 100});
    const QString values = Status(FL_module);
    Release(FL_module, {500, 100}, Qt::RightButton);
    EXPECT_EQ(FL_module->Xmo, 500);
    EXPECT_EQ(Status(FL_module), values);
}

TEST_F(Readout, ADoubleClickEndsTheReadoutAndKeepsTheMessage) {
    const QImage plain = FL_module->Image();
    Click(FL_module, FL_module->Afficherlesvaleurs1);
    ClickAt(FL_module, {321, 100});
    const QString values = Status(FL_module);
    QTest::mouseDClick(FL_module->Canvas(), Qt::LeftButton, {}, QPoint(321, 100));
    EXPECT_EQ(choix, aucun);
    EXPECT_EQ(Status(FL_module), values);
    EXPECT_FALSE(FL_module->pen.xorMode);
    EXPECT_EQ(FL_module->Image(), plain); // the repaint wiped the crosshairs
}

TEST_F(Readout, PhaseWindowShowsTheSameValuesInRedAndKeepsThem) {
    ShowPhase();
    Click(FL_phase, FL_phase->Afficherlesvaleurs1);
    EXPECT_EQ(FL_phase->StatusBar1->palette().color(QPalette::WindowText), QColor(Qt::red));
    ClickAt(FL_phase, {640, 200});
    // The phase as this window's plot draws it.
    FL_module->AffMessVal(640, true);
    EXPECT_EQ(Status(FL_phase), FL_module->mess_status);
    EXPECT_EQ(FL_phase->TextOf(FL_phase->sav_status), FL_module->mess_status);
    // The crosshair's row is the phase curve's.
    const QImage im = FL_phase->Image();
    FL_phase->Repaint();
    EXPECT_EQ(Status(FL_phase), FL_module->mess_status); // every repaint shows it again
    EXPECT_NE(im, FL_phase->Image());
    // The magnitude window ignores the phase readout.
    FL_module->FormMouseDown(Qt::LeftButton, 10, 10);
    EXPECT_NE(FL_module->Xmo, 10);
}

TEST_F(Readout, CrosshairPenOnEachTheme) {
    struct Case {
        std::function<QAction*()> item;
        Colour pen;
    } cases[] = {{[this] { return FL_module->Fondnoir1; }, vertfla},
                 {[this] { return FL_module->Fondblancimpression1; }, RGB(0, 0, 128)}};
    for (const Case& c : cases) {
        c.item()->trigger();
        QApplication::processEvents();
        const QImage plain = FL_module->Image();
        Click(FL_module, FL_module->Afficherlesvaleurs1);
        ClickAt(FL_module, {333, 40});
        bool seen = false;
        for (int y = 0; y < FL_module->maxY; ++y)
            seen |= At(plain, 333, y) == theme[fond] && At(FL_module->Image(), 333, y) == (theme[fond] ^ c.pen);
        EXPECT_TRUE(seen);
        QTest::mouseDClick(FL_module->Canvas(), Qt::LeftButton, {}, QPoint(333, 40));
    }
}

TEST_F(Readout, KeyShowsTheLegendAndARepaintRemovesIt) {
    struct Case {
        std::function<QAction*()> item;
    } themes[] = {{[this] { return FL_module->Fondgrisstandard1; }}, {[this] { return FL_module->Fondnoir1; }}};
    for (const Case& t : themes) {
        t.item()->trigger();
        QApplication::processEvents();
        const QImage plain = FL_module->Image();
        QTest::keyClick(FL_module, Qt::Key_L);
        const QImage legend = FL_module->Image();
        const int x0 = 50, y0 = Round(FL_module->ClientHeight() / 2.0L - 30);
        EXPECT_EQ(FL_module->Xcmt, x0);
        EXPECT_EQ(FL_module->Ycmt, y0);
        for (int i = 1; i <= 11; ++i) {
            SCOPED_TRACE(i);
            const int top = y0 + 21 * (i - 1);
            // The cell's first column: the brush, theme[i] for the current curve, else the background.
            EXPECT_EQ(At(legend, x0, top + 1), i == 1 ? theme[1] : theme[fond]);
            // Somewhere in the cell, the label's own colour: the background on the current one.
            bool text = false;
            for (int y = top; y < top + 13; ++y)
                for (int x = x0; x < x0 + 90; ++x) text |= At(legend, x, y) == (i == 1 ? theme[fond] : theme[i]);
            EXPECT_TRUE(text);
        }
        // Below the last label nothing changed.
        for (int x = x0; x < x0 + 90; ++x) EXPECT_EQ(legend.pixel(x, y0 + 21 * 11 + 2), plain.pixel(x, y0 + 21 * 11 + 2));
        FL_module->Repaint();
        EXPECT_EQ(FL_module->Image(), plain);
    }
}

TEST_F(Readout, LegendInThePhaseWindowAndTwiceForACharacterKey) {
    ShowPhase();
    QTest::keyClick(FL_phase, Qt::Key_Shift); // no character: drawn once
    const QImage once = FL_phase->Image();
    QTest::keyClick(FL_phase, Qt::Key_A); // drawn twice at the same place: the same picture
    EXPECT_EQ(FL_phase->Image(), once);
    EXPECT_EQ(FL_phase->Ycmt, Round(FL_phase->ClientHeight() / 2.0L - 30));
}
