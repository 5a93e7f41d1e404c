// The range window: what a confirmation sets, and what it refuses.
#include "SetNetwork.h"
#include "Application.h"
#include "ProgramFixture.h"
#include "ModalHelper.h"
#include "Network.h"
#include "Sweep.h"
#include "TFC_trans.h"
#include "TFL_module.h"
#include "TFL_phase.h"
#include "TFAgArg.h"
#include "TFAgdB.h"
#include "TFL_mag_phase.h"
#include "TFLegend.h"
#include "TFSchema.h"
#include "TFSelFreq.h"
#include "TFmode.h"
#include "Typing.h"

#include <QGroupBox>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

// Before each test, the range window is shown and fully exposed, so window positions and key
// clicks act on a mapped window.
class RangeWindow : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        FC_trans->show();
        // An ASSERT in SetUp stops the test if the window is never exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FC_trans));
    }

    // TypeInto is followed by a check that the box holds exactly the text. An ASSERT inside a
    // helper returns only from the helper, but the fatal failure is still recorded on the test.
    static void Type(QLineEdit* e, const QString& text) {
        TypeInto(e, text);
        ASSERT_EQ(e->text(), text);
    }
};

} // namespace

TEST_F(RangeWindow, StartsAloneWithItsDefaults) {
    EXPECT_EQ(FC_trans->windowTitle(), "Tracé de transmittance");
    EXPECT_EQ(FC_trans->Edit1->text(), "10");
    EXPECT_EQ(FC_trans->Edit2->text(), "40000");
    EXPECT_EQ(FC_trans->BTQuit->text(), " Quitter");
    EXPECT_EQ(FC_trans->GroupBox1->title(), "Plage de fréquences");
    EXPECT_TRUE(FC_trans->BTbornes->isDefault());
    // Centring is checked with a 2 px tolerance across and 16 px down, because the title bar's
    // height only exists once the frame does.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint off = FC_trans->frameGeometry().center() - screen.center();
    EXPECT_LE(std::abs(off.x()), 2) << off.x();
    EXPECT_LE(std::abs(off.y()), 16) << off.y(); // the title bar, unknown until the frame exists
    // Every top-level widget other than the range window must still be hidden at start.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != FC_trans) {
            EXPECT_FALSE(w->isVisible()) << w->windowTitle().toStdString();
        }
    EXPECT_EQ(Network::R1, 0); // nothing computes before a confirmation
}

// Each bound's caption ends clear of its box, whose unit stays clear of it
// and inside the frame, at the window's own font.
TEST_F(RangeWindow, CaptionsStandClearOfTheirBoxes) {
    const struct {
        QLabel *caption, *unit;
        QLineEdit* box;
    } rows[] = {{FC_trans->Label1, FC_trans->Label3, FC_trans->Edit1},
                {FC_trans->Label2, FC_trans->Label4, FC_trans->Edit2}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.caption->text().toStdString());
        // The caption's text ends at its x plus the text's advance in its own font. For example, a
        // caption at x 8 with 100 px of text ends at 108, so its box must start at 112 or later.
        const int textEnd = r.caption->x() + r.caption->fontMetrics().horizontalAdvance(r.caption->text());
        EXPECT_GE(r.box->x() - textEnd, 4) << "caption ends at " << textEnd << ", box at " << r.box->x();
        // geometry().right() is x+width-1, so +1 requires the box to start past the caption's
        // whole rectangle, not just past its text.
        EXPECT_GE(r.box->x(), r.caption->geometry().right() + 1) << "the caption's own rectangle";
        EXPECT_GE(r.unit->x(), r.box->geometry().right() + 4);
        // The unit's text must end at least 4 px inside the right edge of the group box.
        EXPECT_LE(r.unit->x() + r.unit->fontMetrics().horizontalAdvance(r.unit->text()),
                  FC_trans->GroupBox1->width() - 4);
    }
}

TEST_F(RangeWindow, ReturnConfirmsAndShowsTheMagnitudePlot) {
    // Return in the lower-bound box confirms just as the default button BTbornes does.
    QTest::keyClick(FC_trans->Edit1, Qt::Key_Return);
    EXPECT_EQ(Model::p1, 10);
    EXPECT_EQ(Model::p2, 40000);
    EXPECT_EQ(Network::R6, 265000);
    EXPECT_EQ(Network::Ra2, 250000);
    EXPECT_EQ(Model::cmt[1], "Pot mediums à 10");
    // After a confirmation, the quit button's caption changes from " Quitter" to "QUITTER ".
    EXPECT_EQ(FC_trans->BTQuit->text(), "QUITTER ");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FL_module));
    EXPECT_EQ(FL_module->windowTitle(), "Magnitude de la transmittance");
    EXPECT_TRUE(FC_trans->isVisible()); // stays behind the plots
    EXPECT_NEAR(static_cast<double>(FL_module->maxT), -0.0107, 0.5e-4);
    EXPECT_EQ(FL_module->Image().size(), QSize(800, 488));
}

TEST_F(RangeWindow, ZeroLowerBoundBecomesATenthOfAHertz) {
    Type(FC_trans->Edit1, "0");
    QTest::mouseClick(FC_trans->BTbornes, Qt::LeftButton);
    // A lower bound of 0 is stored as 0.1, and column 0 of the plot maps back to 0.1 Hz.
    EXPECT_EQ(Model::p1, 0.1L);
    EXPECT_NEAR(static_cast<double>(Model::xF(0, FL_module->maxX)), 0.1, 1e-15);
}

TEST_F(RangeWindow, BadBoundsChangeNothing) {
    // 32767 is QLineEdit's default maximum length, so this is the longest text Type can put in a
    // box.
    const std::string longest(32767, '9'); // the most a box holds
    // The refusal message quotes only the first 40 characters, followed by an ellipsis.
    const std::string quotedLongest = std::string(40, '9') + "…";
    struct Case {
        std::string lower, upper, message;
    } cases[] = {
        {"10.5", "40000", "'10.5' n'est pas une valeur entière correcte"},
        {"", "40000", "'' n'est pas une valeur entière correcte"},
        {"abc", "40000", "'abc' n'est pas une valeur entière correcte"},
        {"20", "4e4", "'4e4' n'est pas une valeur entière correcte"},
        {"20", "", "'' n'est pas une valeur entière correcte"},
        {"20", "99999999999", "'99999999999' n'est pas une valeur entière correcte"},
        {"20", "0", "La borne supérieure doit être un nombre de hertz supérieur à 0."},
        {"20", "-5", "La borne supérieure doit être un nombre de hertz supérieur à 0."},
        {"-1", "40000", "La borne inférieure ne peut pas être négative."},
        {"500", "500", "La borne inférieure doit être plus petite que la borne supérieure."},
        {"600", "500", "La borne inférieure doit être plus petite que la borne supérieure."},
        {"2,5", "40000", "'2,5' n'est pas une valeur entière correcte"},
        {"   ", "40000", "'   ' n'est pas une valeur entière correcte"},
        {"20", "1e400", "'1e400' n'est pas une valeur entière correcte"},
        {"1e-400", "40000", "'1e-400' n'est pas une valeur entière correcte"},
        {"nan", "40000", "'nan' n'est pas une valeur entière correcte"},
        {"20", "inf", "'inf' n'est pas une valeur entière correcte"},
        {"20", longest, "'" + quotedLongest + "' n'est pas une valeur entière correcte"},
        {longest, "40000", "'" + quotedLongest + "' n'est pas une valeur entière correcte"},
    };
    // A first good confirmation, then each bad one must leave it in place.
    Type(FC_trans->Edit1, "30");
    // A good confirmation (30 to 3000 Hz) is made first, so every refused case below can be
    // checked against values that did change.
    Type(FC_trans->Edit2, "3000");
    QTest::mouseClick(FC_trans->BTbornes, Qt::LeftButton);
    ASSERT_EQ(Model::p1, 30);
    // R5 is changed after the good confirmation. A refused confirmation must keep it, while the
    // next test shows that an accepted one resets the circuit.
    SetNetwork(&Network::Values::R5, 1234); // as if the schematic had moved: a refused confirmation keeps it
    for (const auto& c : cases) {
        // Bounds in the trace are cut to 40 characters, so the 32767-digit cases do not flood the
        // failure output.
        SCOPED_TRACE(testing::Message() << "'" << c.lower.substr(0, 40) << "' .. '" << c.upper.substr(0, 40) << "'");
        Type(FC_trans->Edit1, QString::fromStdString(c.lower));
        Type(FC_trans->Edit2, QString::fromStdString(c.upper));
        // A fresh watch for each case means seen counts only the box raised by this click: exactly
        // one, with its text on a single line.
        auto watch = AcceptModals();
        QTest::mouseClick(FC_trans->BTbornes, Qt::LeftButton);
        EXPECT_EQ(watch->seen, 1);
        EXPECT_EQ(watch->text.toStdString(), c.message);
        EXPECT_EQ(Model::p1, 30);
        EXPECT_FALSE(watch->text.contains('\n'));
        EXPECT_EQ(Model::p2, 3000);
        EXPECT_EQ(Network::R5, 1234);
    }
}

TEST_F(RangeWindow, SecondConfirmationBringsBackTheDefaultCircuit) {
    QTest::mouseClick(FC_trans->BTbornes, Qt::LeftButton);
    // R5 and R6 are moved off their defaults between two confirmations. The second confirmation
    // must restore 100000 and 265000.
    SetNetwork(&Network::Values::R5, 0);
    SetNetwork(&Network::Values::R6, 15000);
    QTest::mouseClick(FC_trans->BTbornes, Qt::LeftButton);
    EXPECT_EQ(Network::R5, 100000);
    EXPECT_EQ(Network::R6, 265000);
    EXPECT_TRUE(FL_module->isVisible());
}

TEST(Translations, StandardButtonsSpeakFrench) {
    // Needs no program fixture: once the French translations are loaded, Qt's standard buttons
    // must use their French labels.
    Application::LoadFrenchTranslations();
    QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), "&Oui");
    EXPECT_EQ(box.button(QMessageBox::No)->text(), "&Non");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "Annuler");
}

using StartUp = ProgramFixture;

TEST_F(StartUp, TenWindowsWithTheirCaptions) {
    const std::pair<QWidget*, const char*> windows[] = {
        {FC_trans, "Tracé de transmittance"},
        {FL_module, "Magnitude de la transmittance"},
        {FL_phase, "Phase de la transmittance"},
        {FAgdB, "Redéfinir l'échelle des dB"},
        {FAgArg, "Echelle des phases"},
        {Fmode, "Choisir le mode"},
        {FSelFreq, "Modifier la plage de fréquences"},
        {FL_mag_phase, "Magnitude et phase"},
        {FLegend, "Editer le cartouche"},
        {FSchema, "Schéma Tone Stack du Varnok interactif"},
    };
    for (const auto& [w, caption] : windows) {
        // ASSERT_NE stops this case before a null window would be dereferenced.
        ASSERT_NE(w, nullptr) << caption;
        EXPECT_EQ(w->windowTitle().toStdString(), caption);
        EXPECT_FALSE(w->isVisible()) << caption;
    }
}

TEST_F(RangeWindow, QuitButtonAndCloseBoxEndTheProgram) {
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"quit button", [this] { QTest::mouseClick(FC_trans->BTQuit, Qt::LeftButton); }},
        {"close box", [this] { FC_trans->close(); }},
    };
    for (const auto& [name, quit] : ways) {
        SCOPED_TRACE(name);
        // Each pass starts the program again and shows the range window, so the second way acts on
        // windows the first way did not close.
        Start();
        FC_trans->show();
        quit();
        // fermer on the phase plot is set by either way of quitting.
        EXPECT_TRUE(FL_phase->fermer); // no more painting on the way out
    }
}
