// Moving between the windows through their menus, and ending the program.
#include "Application.h"
#include "TFC_trans.h"
#include "TFL_module.h"
#include "TFL_phase.h"
#include "TFSchema.h"
#include "ModalHelper.h"
#include "Navigation.h"
#include "ProgramFixture.h"

#include <QMenuBar>
#include <QStatusBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

// Adds nothing to ProgramPlotFixture: it only gives the TEST_F cases that follow their suite name.
class Navigation : public ProgramPlotFixture {};

} // namespace

// The menu bar's top-level items are compared in order with their access-key ampersands, so a
// renamed, reordered, added or dropped item fails here.
TEST_F(Navigation, MenusCarryEveryItem) {
    QStringList mag, ph;
    for (QAction* a : FL_module->menuBar()->actions()) mag << a->text();
    for (QAction* a : FL_phase->menuBar()->actions()) ph << a->text();
    EXPECT_EQ(mag, QStringList({"Montrer &Phase", "&Origine dB", "&Echelle dB", "Plage de &fréquences",
                                "&Afficher les valeurs", "&Légende", "&Impression", "&Sauvegarder", "Couleurs",
                                "SCHEMA", "&Quitter"}));
    EXPECT_EQ(ph, QStringList({"&Magnitude", "&Origine des phases", "&Echelle de la phase", "&Degrés /Radians",
                               "&Afficher les valeurs", "SCHEMA", "&Retour"}));
    QStringList colours;
    // The colour submenu is read separately, because the menu bar only lists it as the single item
    // "Couleurs".
    for (QAction* a : FL_module->Couleurs1->actions()) colours << a->text();
    // The language for the next start comes last, after the colours.
    EXPECT_EQ(colours, QStringList({"Fond gris standard", "Fond blanc impression", "Fond noir", "Langue : English"}));
}

TEST_F(Navigation, PhaseAndBackInTheSamePlace) {
    // The magnitude plot's position is taken before the switch, because the phase plot must open
    // exactly there with a picture of the same size.
    const QPoint place = FL_module->pos();
    Click(FL_module, FL_module->Phase1);
    // This waits until the window system has shown the phase plot, so its position and size are
    // read after placement rather than before.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FL_phase));
    EXPECT_FALSE(FL_module->isVisible());
    EXPECT_EQ(FL_phase->pos(), place);
    EXPECT_EQ(FL_phase->Image().size(), FL_module->Image().size());
    EXPECT_EQ(FL_phase->windowTitle(), "Phase de la transmittance");

    // "&Magnitude", "&Retour" and the close box all lead back to the magnitude plot.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"&Magnitude", [this] { Click(FL_phase, FL_phase->Magnitude1); }},
        {"&Retour", [this] { Click(FL_phase, FL_phase->Retour1); }},
        {"close box", [this] { FL_phase->close(); }},
    };
    // Each way back is followed by reopening the phase plot, so the next entry in the list again
    // starts from the phase plot being shown.
    for (const auto& [name, goBack] : ways) {
        // This names the way being tried in any failure message from this pass.
        SCOPED_TRACE(name);
        goBack();
        // This lets the hide and show events queued by the click or by close() run before
        // visibility is checked.
        QApplication::processEvents();
        EXPECT_FALSE(FL_phase->isVisible());
        EXPECT_TRUE(FL_module->isVisible());
        Click(FL_module, FL_module->Phase1);
        EXPECT_TRUE(FL_phase->isVisible());
    }
}

TEST_F(Navigation, PhaseFollowsTheMagnitudePlotWhereTheProgramMovedIt) {
    // The magnitude plot moved while shown, then while hidden: the phase plot
    // lies where the magnitude plot is, or goes at its next showing.
    const QPoint first(30, 40), second(10, 60);
    // The first move is made while the magnitude plot is shown, so the phase plot must open at
    // (30,40).
    FL_module->move(first);
    QApplication::processEvents();
    Click(FL_module, FL_module->Phase1);
    QApplication::processEvents();
    EXPECT_EQ(FL_phase->pos(), first);

    // The second move is made while the phase plot is shown and the magnitude plot is hidden.
    // FollowMagnitude is called so the phase plot moves to (10,60) straight away.
    FL_module->move(second);
    FL_phase->FollowMagnitude();
    EXPECT_EQ(FL_phase->pos(), second);

    // Going back and forth again must keep (10,60) for both windows, not return to the first
    // place.
    Click(FL_phase, FL_phase->Magnitude1);
    QApplication::processEvents();
    EXPECT_EQ(FL_module->pos(), second);
    Click(FL_module, FL_module->Phase1);
    QApplication::processEvents();
    EXPECT_EQ(FL_phase->pos(), second);
}

TEST_F(Navigation, SchemaFromEitherPlot) {
    Click(FL_module, FL_module->SCHEMA1);
    EXPECT_TRUE(FSchema->isVisible());
    EXPECT_TRUE(FL_module->isVisible());
    // The schema is hidden first, so the check after the phase plot's own SCHEMA item sees a
    // window that item reopened, not one left over.
    FSchema->hide();
    Click(FL_module, FL_module->Phase1);
    Click(FL_phase, FL_phase->SCHEMA1);
    EXPECT_TRUE(FSchema->isVisible());
    EXPECT_TRUE(FL_phase->isVisible());
}

TEST_F(Navigation, QuitClosesEveryWindow) {
    // The schema is opened first, so the test also shows that quitting closes it.
    Click(FL_module, FL_module->SCHEMA1);
    // Closing the magnitude plot asks whether to copy its picture first.
    const auto modals = AcceptModals();
    Click(FL_module, FL_module->Quitter1);
    EXPECT_EQ(modals->seen, 1);
    EXPECT_EQ(modals->text, "Voulez-vous copier l'image dans le presse-papier avant de quitter ?");
    // fermer is set on the phase plot by quitting.
    EXPECT_TRUE(FL_phase->fermer);
    EXPECT_FALSE(FL_phase->isVisible());
    EXPECT_FALSE(FSchema->isVisible());
    EXPECT_FALSE(FL_module->isVisible());
    EXPECT_FALSE(FC_trans->isVisible()); // the main window is closed: the program ends
}

// BesidePlacement tries the right of the plot, then the left, each 4 px clear, and keeps the
// result on the screen. Case 1: right edge 556+808=1364, plus 4 gives 1368, and 1368+355 fits in
// 1920. Case 2: 1100+808+4+355 is past 1920, so the left is used: 1100-4-355=741. Case 3: the
// right ends at 1367, past 1280, and the left is 200-359=-159, so the fallback is used. Case 4:
// 900+406 is past 1080, so y becomes 1080-406=674.
TEST(SchemaPlacement, BesideThePlotWhenTheScreenHasRoom) {
    const QRect screen(0, 0, 1920, 1080);
    const QSize schema(355, 406);
    const QPoint fallback(535, 243);
    struct Case {
        QRect plot;
        QRect screen;
        QPoint expected;
    } cases[] = {
        {QRect(556, 269, 808, 542), screen, QPoint(1368, 269)},                  // right of a centred plot
        {QRect(1100, 100, 808, 542), screen, QPoint(741, 100)},                  // no room right: left
        {QRect(200, 100, 808, 542), QRect(0, 0, 1280, 1024), fallback},          // room on neither side
        {QRect(556, 900, 808, 542), screen, QPoint(1368, 1080 - 406)},           // kept on the screen
    };
    for (const auto& c : cases) {
        const QPoint p = Navigation::BesidePlacement(c.plot, schema, c.screen, fallback);
        EXPECT_EQ(p, c.expected) << c.plot.x() << "," << c.plot.y();
        // The fallback is exempt from the overlap check; in case 3, (535,243) lies inside the plot
        // at 200..1008.
        if (p != fallback) {
            EXPECT_FALSE(QRect(p, schema).intersects(c.plot));
        }
    }
}

TEST_F(Navigation, StatusBarLiesOverTheBottomOfThePlot) {
    for (Plot::PlotWindow* w : {static_cast<Plot::PlotWindow*>(FL_module), static_cast<Plot::PlotWindow*>(FL_phase)}) {
        // The phase plot is opened before its status bar is read, so its geometry comes from a
        // laid-out window.
        if (w == FL_phase) Click(FL_module, FL_module->Phase1);
        const QRect bar = w->StatusBar1->geometry();
        EXPECT_EQ(bar.height(), 22);
        // QRect::bottom() is y+height-1, so with maxY 488 the 22-row bar spans rows 466..487, over
        // the last rows of the plot.
        EXPECT_EQ(bar.bottom(), w->maxY - 1);
        EXPECT_EQ(w->maxY, 488); // the plot keeps the whole client height
        EXPECT_EQ(w->StatusBar1->parentWidget(), w->Canvas());
    }
    EXPECT_EQ(FL_module->StatusBar1->currentMessage(), "Tracé de transmittances (Lieux de BODE) ..");
}
