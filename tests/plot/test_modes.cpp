// The interaction modes of the plot windows and the axis commands, driven
// through the menus, the mouse on the plot and the real dialogs.
#include "DialogDriver.h"
#include "ModalHelper.h"
#include "AppCursor.h"
#include "PlotFixture.h"
#include "PlotLook.h"
#include "TFAgArg.h"
#include "TFAgdB.h"
#include "TFSelFreq.h"
#include "TFmode.h"
#include "RadioGroup.h"
#include "Typing.h"
#include "WindowImage.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

#include <cmath>
#include <functional>
#include <memory>

using namespace Plot;

namespace {

class Modes : public PlotFixture {
protected:
    // A line in the frame's pen colour all across the plot at row y: the
    // origin line or a graduation.
    static bool FullLine(const QImage& im, int y) {
        if (y < 0 || y >= im.height()) return false;
        int n = 0;
        for (int x = 0; x < im.width(); x += 7) n += At(im, x, y) == theme[trcol];
        return n > im.width() / 7 - 3;
    }

    // Opens a scale dialog through its menu item, types `factor` and confirms.
    template <class Dialog>
    static void ScaleBy(QMainWindow* w, QAction* item, QLineEdit* Dialog::*box, const QString& factor) {
        auto watch = OnModal<Dialog>([box, factor](Dialog* d) {
            TypeInto(d->*box, factor);
            QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        });
        Click(w, item);
        EXPECT_EQ(watch->seen, 1);
    }
};

} // namespace

// Every item of "Légende", and of its families' submenu, has an access key of
// its own: none twice in one menu, none that the menu bar already takes.
TEST_F(Modes, LegendItemsHaveAccessKeysOfTheirOwn) {
    QSet<QString> bar;
    for (QAction* a : FL_module->menuBar()->actions()) {
        const QString key = QKeySequence::mnemonic(a->text()).toString().toLower();
        if (!key.isEmpty()) bar << key;
    }
    ASSERT_TRUE(bar.contains("alt+l")) << "the menu bar's own keys are read";
    for (QMenu* menu : {FL_module->Lgende1, FL_module->Familledecourbes1}) {
        QMap<QString, QString> taken;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            const std::string item = a->text().toStdString();
            const QString key = QKeySequence::mnemonic(a->text()).toString().toLower();
            EXPECT_FALSE(key.isEmpty()) << item << ": no access key";
            if (key.isEmpty()) continue;
            EXPECT_FALSE(taken.contains(key))
                << item << " and " << taken.value(key).toStdString() << ": " << key.toStdString();
            EXPECT_FALSE(bar.contains(key)) << item << ": " << key.toStdString() << " is the menu bar's";
            taken.insert(key, a->text());
        }
    }
}

TEST_F(Modes, EveryModeCommandSetsModeCursorAndStatus) {
    struct Case {
        const char* name;
        bool phase;
        std::function<QAction*()> item;
        t_choix mode;
        Qt::CursorShape cursor;
        QString status;
    } cases[] = {
        {"origine dB", false, [this] { return FL_module->OriginedB2; }, mod_orig_db, Qt::PointingHandCursor,
         QString::fromUtf8("Faire glisser le cadre  haut <-> bas  puis relâcher")},
        {"valeurs magnitude", false, [this] { return FL_module->Afficherlesvaleurs1; }, aff_val_mag, Qt::SizeHorCursor,
         " Cliquer gauche pour afficher "},
        {"origine phases", true, [this] { return FL_phase->Originedesphases2; }, mod_orig_arg, Qt::PointingHandCursor,
         QString::fromUtf8("Faire glisser le cadre - haut  <-> bas   puis relâcher")},
        {"valeurs phase", true, [this] { return FL_phase->Afficherlesvaleurs1; }, aff_val_arg, Qt::SizeHorCursor,
         " Cliquer gauche pour afficher "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlotWindow* w = c.phase ? static_cast<PlotWindow*>(FL_phase) : FL_module;
        if (c.phase && !FL_phase->isVisible()) ShowPhase();
        Click(w, c.item());
        EXPECT_EQ(choix, c.mode);
        EXPECT_EQ(AppCursor(), c.cursor);
        EXPECT_EQ(Status(w), c.status);
        // A double click ends every mode, for both windows.
        QTest::mouseDClick(w->Canvas(), Qt::LeftButton, {}, QPoint(300, 100));
        EXPECT_EQ(choix, aucun);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(Modes, ModeCommandsReplaceEachOtherWithOneCursorOnTheStack) {
    Click(FL_module, FL_module->OriginedB2);
    Click(FL_module, FL_module->Afficherlesvaleurs1);
    Click(FL_module, FL_module->OriginedB2);
    EXPECT_EQ(choix, mod_orig_db);
    // The readout's pen stays until the mode ends, though the mode is another.
    EXPECT_TRUE(FL_module->pen.xorMode);
    EXPECT_TRUE(FL_module->pen.dotted);
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the mode commands stacked their cursors";
}

TEST_F(Modes, OriginDragMovesThePlotWithThePointer) {
    Model::View v = FL_module->view;
    v.origin = 100; // the zero line on the plot, wherever the sweep put it
    FL_module->ProposeView(v);
    const int before = FL_module->yorig;
    ASSERT_TRUE(FullLine(FL_module->Image(), before));
    ASSERT_FALSE(FullLine(FL_module->Image(), before + 30));
    Click(FL_module, FL_module->OriginedB2);
    Press(FL_module, {400, 200});
    DragTo(FL_module, {380, 230});
    // Each step redraws at once: the line is already 30 rows lower.
    EXPECT_TRUE(FullLine(FL_module->Image(), before + 30));
    EXPECT_FALSE(FullLine(FL_module->Image(), before));
    DragTo(FL_module, {420, 260});
    Release(FL_module, {420, 260});
    EXPECT_EQ(FL_module->yorig, before + 60);
    EXPECT_EQ(choix, aucun);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Status(FL_module), "");
    QApplication::processEvents(); // the release's repaint
    EXPECT_FALSE(FL_module->NeedsPaint());
    EXPECT_TRUE(FullLine(FL_module->Image(), before + 60));
}

TEST_F(Modes, PhaseReleaseWithoutMoveEndsTheModeAndGivesTheStatusBack) {
    ShowPhase();
    FL_phase->SetStatusText("avant");
    const int before = FL_phase->yorig;
    Click(FL_phase, FL_phase->Originedesphases2);
    Press(FL_phase, {200, 150});
    Release(FL_phase, {200, 150});
    EXPECT_EQ(FL_phase->yorig, before);
    EXPECT_EQ(choix, aucun);
    EXPECT_EQ(Status(FL_phase), "avant");
    EXPECT_EQ(FL_phase->TextOf(FL_phase->sav_status), "avant");
}

TEST_F(Modes, PictureOfThePhaseWhilePaintIsDueLeavesCursorAndStatusAlone) {
    ShowPhase();
    FL_phase->SetStatusText("avant");
    Click(FL_phase, FL_phase->Originedesphases2);
    const std::string dragging = Status(FL_phase).toStdString();
    ASSERT_EQ(AppCursorShape(), Qt::PointingHandCursor);
    FL_phase->Invalidate();
    ASSERT_TRUE(FL_phase->NeedsPaint());
    // The copy, the export and the print all draw the window this way.
    const Render::PlotScene scene = SceneOf(*FL_phase);
    const QImage picture = WindowImage(FL_phase);
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(AppCursorShape(), Qt::PointingHandCursor);
    EXPECT_EQ(Status(FL_phase).toStdString(), dragging);
    // The picture shows the status line the paint due will show.
    ASSERT_TRUE(scene.status);
    EXPECT_EQ(scene.status->text.toStdString(), "avant");
    // The paint itself, on the screen, ends the cursor and shows that line.
    Settle(FL_phase);
    EXPECT_EQ(AppCursorShape(), Qt::ArrowCursor);
    EXPECT_EQ(Status(FL_phase).toStdString(), "avant");
}

// A mode is the model's too, but taking one draws nothing: the readout's
// crosshair stays on the plot.
TEST_F(Modes, ANewModeLeavesTheCrosshairOnThePlot) {
    const QImage plain = FL_module->Image();
    Click(FL_module, FL_module->Afficherlesvaleurs1);
    Press(FL_module, {300, 120});
    Release(FL_module, {300, 120});
    const QImage crosshair = FL_module->Image();
    ASSERT_NE(crosshair, plain);
    Click(FL_module, FL_module->OriginedB2);
    ASSERT_EQ(choix, mod_orig_db);
    QApplication::processEvents();
    EXPECT_FALSE(FL_module->NeedsPaint());
    EXPECT_EQ(FL_module->Image(), crosshair);
}

TEST_F(Modes, RightButtonPressDoesNothingAndItsReleaseEndsTheDrag) {
    Click(FL_module, FL_module->OriginedB2);
    FL_module->Xmo = -1;
    FL_module->Ymo = -1;
    Press(FL_module, {300, 120}, Qt::RightButton);
    EXPECT_EQ(FL_module->Ymo, -1);
    EXPECT_EQ(choix, mod_orig_db);
    Release(FL_module, {300, 120}, Qt::RightButton);
    EXPECT_EQ(choix, aucun);
}

TEST_F(Modes, EachWindowReactsOnlyToItsOwnModes) {
    const int magOrig = FL_module->yorig;
    ShowPhase();
    const int phOrig = FL_phase->yorig;
    Click(FL_phase, FL_phase->Originedesphases2);
    // The magnitude plot ignores the phase mode, hidden or shown.
    FL_module->FormMouseDown(Qt::LeftButton, 10, 10);
    FL_module->FormMouseMove(Qt::LeftButton, 10, 90);
    FL_module->FormMouseUp(10, 90);
    EXPECT_EQ(FL_module->yorig, magOrig);
    EXPECT_EQ(choix, mod_orig_arg);
    Press(FL_phase, {10, 10});
    DragTo(FL_phase, {10, 25});
    Release(FL_phase, {10, 25});
    EXPECT_EQ(FL_phase->yorig, phOrig + 15);
}

TEST_F(Modes, DoubleClickWithoutModeClearsTheMagnitudeStatus) {
    ASSERT_EQ(Status(FL_module), "Tracé de transmittances (Lieux de BODE) ..");
    QTest::mouseDClick(FL_module->Canvas(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(Status(FL_module), "");
    EXPECT_EQ(choix, aucun);
}

TEST_F(Modes, DragAfterReadoutDrawsWithTheXorPenUntilRelease) {
    const QImage plain = FL_module->Image();
    Click(FL_module, FL_module->Afficherlesvaleurs1);
    Click(FL_module, FL_module->OriginedB2);
    Press(FL_module, {400, 200});
    DragTo(FL_module, {400, 200}); // a step of no rows: the same plot, drawn with the dotted XOR pen
    const QImage dragged = FL_module->Image();
    EXPECT_NE(dragged, plain);
    const int y = FL_module->yorig;
    // Dotted and XOR: some pixels of the origin line are not the frame colour.
    int frame = 0;
    for (int x = 0; x < FL_module->maxX; ++x) frame += At(dragged, x, y) == theme[trcol];
    EXPECT_LT(frame, FL_module->maxX / 2);
    Release(FL_module, {400, 200});
    QApplication::processEvents();
    EXPECT_FALSE(FL_module->pen.xorMode);
    EXPECT_EQ(FL_module->Image(), plain);
}

TEST_F(Modes, ScaleFactorsMultiplyTheScaleAndCentreTheMiddleGain) {
    const long double fitted = FL_module->gr_uniteY;
    const int half = Round(FL_module->maxY / 2.0L);
    struct Step {
        const char* factor;
        long double scale; // times the fitted scale
    } steps[] = {{"200", 2}, {"200", 4}, {"50", 2}, {"1000", 20}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.factor);
        ScaleBy<TFAgdB>(FL_module, FL_module->EchelledB1, &TFAgdB::EdfactAgdB, s.factor);
        EXPECT_NEAR(static_cast<double>(FL_module->gr_uniteY / fitted), static_cast<double>(s.scale), 1e-12);
        EXPECT_EQ(FL_module->yorig, half + Round(FL_module->MedT * FL_module->gr_uniteY));
        EXPECT_FALSE(FL_module->NeedsPaint());
    }
}

TEST_F(Modes, ConfirmingTheScaleDialogAtOnceAppliesTheLastFactorAgain) {
    const long double fitted = FL_module->gr_uniteY;
    ScaleBy<TFAgdB>(FL_module, FL_module->EchelledB1, &TFAgdB::EdfactAgdB, "200");
    auto watch = OnModal<TFAgdB>([](TFAgdB* d) { QTest::mouseClick(d->BitBtn1, Qt::LeftButton); });
    Click(FL_module, FL_module->EchelledB1);
    EXPECT_NEAR(static_cast<double>(FL_module->gr_uniteY / fitted), 4.0, 1e-12);
    // Closed with its close box, it applies the factor shown too.
    auto closer = OnModal<TFAgdB>([](TFAgdB* d) { d->close(); });
    watch.reset();
    Click(FL_module, FL_module->EchelledB1);
    EXPECT_NEAR(static_cast<double>(FL_module->gr_uniteY / fitted), 8.0, 1e-12);
}

TEST_F(Modes, BadScaleFactorsAreRefusedAndChangeNothing) {
    struct Case {
        const char* factor;
        const char* message; // a part of it
    } cases[] = {
        {"abc", "'abc' n'est pas une valeur entière correcte"},
        {"", "'' n'est pas une valeur entière correcte"},
        {"1.5", "'1.5' n'est pas une valeur entière correcte"},
        {"0", "supérieur à 0"},
        {"-5", "supérieur à 0"},
        {"99999999999", "n'est pas une valeur entière correcte"},
        {"2000000000", "sortirait des limites"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        const long double scale = FL_module->gr_uniteY, factor = FL_module->memo_factagY;
        const int orig = FL_module->yorig;
        auto box = AcceptModals();
        ScaleBy<TFAgdB>(FL_module, FL_module->EchelledB1, &TFAgdB::EdfactAgdB, c.factor);
        EXPECT_EQ(box->seen, 1);
        EXPECT_TRUE(box->text.contains(QString::fromUtf8(c.message))) << box->text.toStdString();
        EXPECT_EQ(FL_module->gr_uniteY, scale);
        EXPECT_EQ(FL_module->memo_factagY, factor);
        EXPECT_EQ(FL_module->yorig, orig);
    }
}

TEST_F(Modes, RepeatedReductionsStopAtTheSmallestScale) {
    auto box = AcceptModals();
    for (int i = 0; i < 12; ++i) ScaleBy<TFAgdB>(FL_module, FL_module->EchelledB1, &TFAgdB::EdfactAgdB, "5");
    EXPECT_GE(box->seen, 1);
    EXPECT_GE(FL_module->gr_uniteY, 0.001L);
    EXPECT_LT(FL_module->gr_uniteY, 0.001L * 20);
    // The plot still paints, its graduations bounded.
    FL_module->Repaint();
    EXPECT_FALSE(FL_module->NeedsPaint());
}

TEST_F(Modes, PhaseScaleCentresTheMiddlePhase) {
    ShowPhase();
    const long double fitted = FL_phase->gr_uniteY;
    ScaleBy<TFAgArg>(FL_phase, FL_phase->Echelledelaphase1, &TFAgArg::EdfactAgArg, "300");
    EXPECT_NEAR(static_cast<double>(FL_phase->gr_uniteY / fitted), 3.0, 1e-12);
    EXPECT_EQ(FL_phase->yorig, Round(FL_phase->maxY / 2.0L) + Round(Model::MedP * FL_phase->gr_uniteY));
}

TEST_F(Modes, DegreesAndRadiansBackAndForth) {
    ShowPhase();
    const long double scale = FL_phase->gr_uniteY, mid = Model::MedP;
    const int orig = FL_phase->yorig;
    auto choose = [](int item) {
        return OnModal<TFmode>([item](TFmode* d) {
            QTest::mouseClick(d->RadioGroup1->Item(item), Qt::LeftButton);
            QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        });
    };
    {
        auto w = choose(0); // no change: only a repaint
        Click(FL_phase, FL_phase->DegrsRadians1);
        EXPECT_EQ(FL_phase->gr_uniteY, scale);
        EXPECT_EQ(Model::MedP, mid);
    }
    // The switch is one change of the model: the unit, the scale and the
    // middle phase together.
    const auto told = std::make_shared<int>(0);
    Model::Listen([told](const Model::Outcome&) { ++*told; });
    {
        auto w = choose(1);
        Click(FL_phase, FL_phase->DegrsRadians1);
        EXPECT_EQ(*told, 1);
        EXPECT_EQ(FL_phase->mode(), radian);
        EXPECT_EQ(FL_phase->gr_uniteY, scale * 57);
        EXPECT_EQ(Model::MedP, mid / 57);
        EXPECT_EQ(FL_phase->yorig, orig); // the zero line keeps its row
    }
    {
        auto w = choose(0);
        Click(FL_phase, FL_phase->DegrsRadians1);
        EXPECT_EQ(FL_phase->mode(), degre);
        EXPECT_NEAR(static_cast<double>(FL_phase->gr_uniteY), static_cast<double>(scale), 1e-15);
        EXPECT_NEAR(static_cast<double>(Model::MedP), static_cast<double>(mid), 1e-12);
    }
}

TEST_F(Modes, NewRangeSweepsAgainAndUndoesScaleAndDrag) {
    const long double fitted = FL_module->gr_uniteY;
    ScaleBy<TFAgdB>(FL_module, FL_module->EchelledB1, &TFAgdB::EdfactAgdB, "400");
    auto watch = OnModal<TFSelFreq>([](TFSelFreq* d) {
        TypeInto(d->Edit1, "1");
        TypeInto(d->Edit2, "100k");
        QTest::mouseClick(d->BTbornes, Qt::LeftButton);
    });
    Click(FL_module, FL_module->Plagedefrquences1);
    EXPECT_EQ(watch->seen, 1);
    EXPECT_EQ(Model::p1, 1);
    EXPECT_EQ(Model::p2, 100000);
    EXPECT_NE(FL_module->gr_uniteY, fitted * 4);
    // The grid now starts at 1 Hz: its first decade line is column 0.
    EXPECT_EQ(FL_module->xgraph(1), 0);
    EXPECT_EQ(FL_module->xgraph(100000), FL_module->maxX);
    EXPECT_FALSE(FL_module->NeedsPaint());
}

TEST_F(Modes, RefusedRangeChangesNothing) {
    const long double p1 = Model::p1, p2 = Model::p2, scale = FL_module->gr_uniteY;
    auto box = AcceptModals();
    auto watch = OnModal<TFSelFreq>([](TFSelFreq* d) {
        TypeInto(d->Edit1, "500");
        TypeInto(d->Edit2, "abc");
        QTest::mouseClick(d->BTbornes, Qt::LeftButton);
        // The dialog waits for a good range; the test leaves it without one.
        d->done(QDialog::Rejected);
    });
    Click(FL_module, FL_module->Plagedefrquences1);
    EXPECT_EQ(box->seen, 1);
    EXPECT_EQ(Model::p1, p1); // the good lower bound is not kept alone
    EXPECT_EQ(Model::p2, p2);
    EXPECT_EQ(FL_module->gr_uniteY, scale);
}
