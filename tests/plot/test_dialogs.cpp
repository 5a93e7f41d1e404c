// The small dialogs of the plot windows: the scale factors with their arrows,
// the phase unit and the frequency range, driven as the user drives them.
#include "PlotFixture.h"
#include "ModelRange.h"
#include "PlotState.h"
#include "RadioGroup.h"
#include "Sweep.h"
#include "TFAgArg.h"
#include "TFAgdB.h"
#include "TFL_module.h"
#include "TFL_phase.h"
#include "TFSelFreq.h"
#include "TFmode.h"
#include "TypedText.h"
#include "Typing.h"
#include "UpDown.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace {

// What exec() gives back when a test had to end a dialog that would not close.
constexpr int kStuck = 99;

// Runs d->exec() while `drive` acts on the dialog once it shows. A dialog that
// never closes is ended after a while, so that a fault fails the test instead
// of hanging the run.
int RunModal(QDialog* d, const std::function<void()>& drive) {
    QTimer::singleShot(0, d, drive);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, d, [d] { d->done(kStuck); });
    guard.start(10000);
    return d->exec();
}

// Accepts every message box while it lives, keeping their texts and whether
// the range dialog still showed behind them.
struct Messages {
    QStringList texts;
    bool rangeDialogShowing = false;
    QTimer timer;
    QPointer<QDialog> rangeDialog;

    // rangeDialog: the range's dialog, seen or not under the box.
    explicit Messages(QDialog* range) : rangeDialog(range) {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            texts << box->text();
            rangeDialogShowing = rangeDialogShowing || (rangeDialog && rangeDialog->isVisible());
            box->accept();
        });
        timer.start();
    }
};

// A click where the user sees an arrow: the upper or lower part of the
// arrows' rectangle, on whatever lies there.
void ClickArrow(Plot::UpDown* arrows, bool up) {
    const QPoint at(arrows->width() / 2, up ? arrows->height() / 4 : arrows->height() * 3 / 4);
    QWidget* hit = arrows->childAt(at);
    ASSERT_NE(hit, nullptr);
    ASSERT_EQ(hit, up ? static_cast<QWidget*>(arrows->UpButton()) : arrows->DownButton());
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(arrows, at));
}

// A click on the widget the user sees at the centre of w, which must be w.
void ClickSeen(QWidget* w) {
    QWidget* window = w->window();
    const QPoint at = w->mapTo(window, w->rect().center());
    ASSERT_EQ(window->childAt(at), w) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// As the user reaches them: the range window confirmed, the magnitude plot up.
class Dialogs : public PlotFixture {
protected:
    void SetUp() override {
        PlotFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Model::p1, 10);
        ASSERT_EQ(Model::p2, 40000);
    }
};

} // namespace

TEST_F(Dialogs, CaptionSizePlaceAndFace) {
    struct Face {
        QDialog* dialog;
        QPushButton* ok;
        const char* caption;
        QPoint place;
        QSize client;
        bool closeBox;
    };
    const Face faces[] = {
        {FAgdB, FAgdB->BitBtn1, "Redéfinir l'échelle des dB", {276, 165}, {429, 116}, true},
        {FAgArg, FAgArg->BitBtn1, "Echelle des phases", {297, 200}, {330, 132}, true},
        {Fmode, Fmode->BitBtn1, "Choisir le mode", {320, 186}, {235, 131}, false},
        {FSelFreq, FSelFreq->BTbornes, "Modifier la plage de fréquences", {200, 116}, {340, 176}, false},
    };
    for (const Face& f : faces) {
        SCOPED_TRACE(f.caption);
        EXPECT_EQ(f.dialog->windowTitle().toStdString(), f.caption);
        f.dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.dialog));
        EXPECT_EQ(f.dialog->size(), f.client);
        EXPECT_EQ(f.dialog->minimumSize(), f.client);
        EXPECT_EQ(f.dialog->maximumSize(), f.client);
        EXPECT_EQ(f.dialog->pos(), f.place);
        EXPECT_EQ(f.dialog->font().family(), "MS Sans Serif");
        EXPECT_EQ(f.dialog->font().pixelSize(), 11);
        const Qt::WindowFlags flags = f.dialog->windowFlags();
        const bool closeBox =
            !flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowCloseButtonHint);
        EXPECT_EQ(closeBox, f.closeBox);
        EXPECT_EQ(f.ok->text(), "OK");
        EXPECT_FALSE(f.ok->icon().isNull());
        EXPECT_TRUE(f.ok->isDefault());
        f.dialog->hide();
    }
}

// The arrows on their own, fresh for every case: where a step starts, where
// it stops, what it writes.
TEST(UpDownArrows, StepStopAndWrite) {
    enum Via { Buttons, Keys };
    struct Case {
        const char* typed; // nullptr: the box left as it starts, "100"
        const char* steps; // u = up, d = down
        const char* shown;
    };
    const Case cases[] = {
        {nullptr, "u", "105"},
        {nullptr, "d", "95"},
        {nullptr, "ud", "100"},
        {"990", "uuu", "1000"}, // stops at the top, and writes no thousands separator
        {"15", "dddd", "5"},    // stops at the bottom
        {"997", "u", "1000"},
        {"7", "u", "12"},       // from the typed number, not from the last position
        {" 42 ", "d", "37"},    // blanks around a whole number
        {"3", "u", "10"},       // a typed number below the range counts as the bottom
        {"2000", "d", "995"},   // and one above as the top
        {"abc", "u", "105"},    // no number: from the last position
        {"12.5", "d", "95"},
        {"99999999999", "u", "105"}, // beyond int: no number either
    };
    // Where numbers are written with a thousands separator the box must still
    // get digits it can read back.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });

    for (const Via via : {Buttons, Keys}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(via == Buttons ? "arrow buttons" : "arrow keys") + ", typed '" +
                         (c.typed ? c.typed : "(nothing)") + "', steps " + c.steps);
            QWidget host;
            auto* box = new QLineEdit("100", &host);
            box->setGeometry(0, 0, 41, 21);
            auto* arrows = new Plot::UpDown(box, 5, 1000, 5, 100, &host);
            arrows->setGeometry(41, 0, 16, 21);
            host.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
            if (c.typed) TypeInto(box, c.typed);
            for (const char* s = c.steps; *s; ++s) {
                const bool up = *s == 'u';
                if (via == Buttons)
                    ClickArrow(arrows, up);
                else
                    QTest::keyClick(box, up ? Qt::Key_Up : Qt::Key_Down);
            }
            EXPECT_EQ(box->text().toStdString(), c.shown);
            EXPECT_EQ(QString::number(arrows->Position()).toStdString(), c.shown);
        }
    }
}

TEST(UpDownArrows, ArrowsPointTheirWay) {
    QWidget host;
    auto* box = new QLineEdit(&host);
    Plot::UpDown arrows(box, 0, 10, 1, 0, &host);
    EXPECT_EQ(arrows.UpButton()->arrowType(), Qt::UpArrow);
    EXPECT_EQ(arrows.DownButton()->arrowType(), Qt::DownArrow);
}

// Each factor dialog's arrows belong to its box and run 5 to 1000 by 5.
TEST_F(Dialogs, FactorArrowsStopAtFiveAndAThousand) {
    struct Factor {
        QDialog* dialog;
        QLineEdit* box;
        Plot::UpDown* arrows;
    };
    const Factor factors[] = {{FAgdB, FAgdB->EdfactAgdB, FAgdB->UpDown1},
                              {FAgArg, FAgArg->EdfactAgArg, FAgArg->UpDown1}};
    for (const Factor& f : factors) {
        SCOPED_TRACE(f.dialog->windowTitle().toStdString());
        f.dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.dialog));
        EXPECT_EQ(f.box->text(), "100");
        // The arrows sit against the box's right edge, as tall as it.
        EXPECT_EQ(f.arrows->geometry().left(), f.box->geometry().right() + 1);
        EXPECT_EQ(f.arrows->geometry().top(), f.box->geometry().top());
        EXPECT_EQ(f.arrows->height(), f.box->height());

        ClickArrow(f.arrows, true);
        EXPECT_EQ(f.box->text(), "105");
        TypeInto(f.box, "985");
        for (int i = 0; i < 5; ++i) ClickArrow(f.arrows, true);
        EXPECT_EQ(f.box->text(), "1000");
        TypeInto(f.box, "20");
        for (int i = 0; i < 5; ++i) ClickArrow(f.arrows, false);
        EXPECT_EQ(f.box->text(), "5");
        QTest::keyClick(f.box, Qt::Key_Up);
        EXPECT_EQ(f.box->text(), "10");
        f.dialog->hide();
    }
}

// Whatever way a factor dialog is left, it closes and keeps what it shows for
// the next time.
TEST_F(Dialogs, FactorDialogsCloseAnyWayAndKeepTheirText) {
    struct Way {
        const char* name;
        std::function<void(QDialog*, QPushButton*)> leave;
        int result;
    };
    const Way ways[] = {
        {"OK", [](QDialog*, QPushButton* ok) { ClickSeen(ok); }, QDialog::Accepted},
        {"Escape", [](QDialog* d, QPushButton*) { QTest::keyClick(d, Qt::Key_Escape); }, QDialog::Rejected},
        {"close box", [](QDialog* d, QPushButton*) { d->close(); }, QDialog::Rejected},
    };
    struct Factor {
        QDialog* dialog;
        QLineEdit* box;
        QPushButton* ok;
    };
    const Factor factors[] = {{FAgdB, FAgdB->EdfactAgdB, FAgdB->BitBtn1},
                              {FAgArg, FAgArg->EdfactAgArg, FAgArg->BitBtn1}};
    int typed = 250;
    for (const auto& [dialog, box, ok] : factors) {
        for (const Way& w : ways) {
            SCOPED_TRACE(dialog->windowTitle().toStdString() + ", " + w.name);
            const QString text = QString::number(typed += 5);
            QString shownAtStart;
            const int result = RunModal(dialog, [&, dialog = dialog, box = box, ok = ok] {
                shownAtStart = box->text();
                TypeInto(box, text);
                w.leave(dialog, ok);
            });
            EXPECT_EQ(result, w.result);
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(box->text(), text);
            // The next showing starts from it.
            RunModal(dialog, [&, box = box, ok = ok] {
                shownAtStart = box->text();
                ClickSeen(ok);
            });
            EXPECT_EQ(shownAtStart, text);
        }
    }
}

// The unit dialog and the range dialog are left with OK and nothing else.
TEST_F(Dialogs, UnitAndRangeLeaveOnlyThroughOk) {
    const std::pair<QDialog*, QPushButton*> dialogs[] = {{Fmode, Fmode->BitBtn1}, {FSelFreq, FSelFreq->BTbornes}};
    for (const auto& [dialog, ok] : dialogs) {
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        bool stayedOnEscape = false, stayedOnClose = false;
        const int result = RunModal(dialog, [&, dialog = dialog, ok = ok] {
            QTest::keyClick(dialog, Qt::Key_Escape);
            stayedOnEscape = dialog->isVisible();
            dialog->close();
            stayedOnClose = dialog->isVisible();
            ClickSeen(ok);
        });
        EXPECT_TRUE(stayedOnEscape);
        EXPECT_TRUE(stayedOnClose);
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_FALSE(dialog->isVisible());
    }
}

TEST_F(Dialogs, UnitDialogReportsAChangeConfirmedInItsShowing) {
    struct Case {
        const char* name;
        const char* before; // items chosen in earlier showings, each confirmed
        const char* clicks; // items clicked in this showing before OK
        bool changed;
        Plot::t_mode mode;
    };
    const Case cases[] = {
        {"degrees kept", "", "", false, Plot::degre},
        {"degrees clicked again", "", "0", false, Plot::degre},
        {"to radians", "", "1", true, Plot::radian},
        {"there and back", "", "10", false, Plot::degre},
        {"radians kept after a change", "1", "", false, Plot::radian},
        {"radians clicked again after a change", "1", "1", false, Plot::radian},
        {"back to degrees", "1", "0", true, Plot::degre},
        {"two changes, then back", "10", "1", true, Plot::radian},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        EXPECT_EQ(Fmode->RadioGroup1->ItemIndex(), 0);
        auto choose = [this](const char* items) {
            for (const char* i = items; *i; ++i) ClickSeen(Fmode->RadioGroup1->Item(*i - '0'));
        };
        for (const char* b = c.before; *b; ++b) {
            const char item[] = {*b, 0};
            ASSERT_EQ(RunModal(Fmode, [&] {
                          choose(item);
                          ClickSeen(Fmode->BitBtn1);
                      }),
                      QDialog::Accepted);
        }
        bool resetAtShowing = false;
        Plot::t_mode modeBeforeOk = Plot::degre;
        Fmode->ModeChanged = true; // as a confirmation in an earlier showing may leave it
        const int result = RunModal(Fmode, [&] {
            resetAtShowing = !Fmode->ModeChanged;
            choose(c.clicks);
            modeBeforeOk = FL_phase->mode();
            ClickSeen(Fmode->BitBtn1);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_TRUE(resetAtShowing);
        EXPECT_EQ(Fmode->ModeChanged, c.changed);
        EXPECT_EQ(FL_phase->mode(), c.mode);
        EXPECT_EQ(Fmode->RadioGroup1->ItemIndex(), c.mode == Plot::radian ? 1 : 0);
        // A click on an item alone converts nothing: only OK sets the unit.
        const char last = *c.before ? c.before[std::strlen(c.before) - 1] : '0';
        EXPECT_EQ(modeBeforeOk, last == '1' ? Plot::radian : Plot::degre);
        TearDown();
    }
}

TEST_F(Dialogs, UnitItemsReadAndShowBesideOk) {
    EXPECT_EQ(Fmode->RadioGroup1->Item(0)->text(), "Degrés");
    EXPECT_EQ(Fmode->RadioGroup1->Item(1)->text(), "Radians");
    Fmode->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Fmode));
    // OK lies over the group's frame: it must be the one the user clicks, and
    // the items must not be hidden under it.
    for (QWidget* w : {static_cast<QWidget*>(Fmode->BitBtn1), static_cast<QWidget*>(Fmode->RadioGroup1->Item(0)),
                       static_cast<QWidget*>(Fmode->RadioGroup1->Item(1))}) {
        const QRect r(w->mapTo(Fmode, QPoint(0, 0)), w->size());
        EXPECT_EQ(Fmode->childAt(r.center()), w) << w->metaObject()->className();
        EXPECT_TRUE(Fmode->rect().contains(r));
    }
    const QRect ok(Fmode->BitBtn1->mapTo(Fmode, QPoint(0, 0)), Fmode->BitBtn1->size());
    for (int i = 0; i < 2; ++i) {
        const QRect item(Fmode->RadioGroup1->Item(i)->mapTo(Fmode, QPoint(0, 0)), Fmode->RadioGroup1->Item(i)->size());
        EXPECT_FALSE(item.intersects(ok)) << i;
    }
    Fmode->hide();
}

// The dialog opens on the range in force, whatever was typed in it before.
TEST_F(Dialogs, RangeOpensOnTheRangeInForce) {
    const QString point = QLocale::system().decimalPoint();
    const struct {
        long double p1, p2;
        QString lower, upper;
    } cases[] = {{10, 40000, "10", "40000"}, {20, 20000, "20", "20000"}, {2.5L, 125000, "2" + point + "5", "125000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lower.toStdString() + " to " + c.upper.toStdString());
        ConfirmRange(c.p1, c.p2);
        FSelFreq->Edit1->setText("7");
        FSelFreq->Edit2->setText("abc");
        Messages messages{FSelFreq};
        QString lower, upper;
        const int result = RunModal(FSelFreq, [&] {
            lower = FSelFreq->Edit1->text();
            upper = FSelFreq->Edit2->text();
            ClickSeen(FSelFreq->BTbornes);
        });
        EXPECT_EQ(lower, c.lower);
        EXPECT_EQ(upper, c.upper);
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(" | ").toStdString();
        EXPECT_EQ(Model::p1, c.p1);
        EXPECT_EQ(Model::p2, c.p2);
    }
}

// Bounds as engineers write them, as the schematic's boxes take them.
TEST_F(Dialogs, RangeInEngineeringNotation) {
    const QString point = QLocale::system().decimalPoint();
    const struct {
        QString lower, upper;
        long double p1, p2;
    } cases[] = {{"20", "20k", 20, 20000},
                 {"1k", "1meg", 1000, 1e6L},
                 {" 0" + point + "5 ", "2M2", 0.5L, 2.2e6L},
                 {"100m", "4k7", 0.1L, 4700}};
    for (const auto& c : cases) {
        SCOPED_TRACE((c.lower + " to " + c.upper).toStdString());
        Messages messages{FSelFreq};
        const int result = RunModal(FSelFreq, [&] {
            TypeInto(FSelFreq->Edit1, c.lower);
            TypeInto(FSelFreq->Edit2, c.upper);
            ClickSeen(FSelFreq->BTbornes);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(" | ").toStdString();
        EXPECT_EQ(Model::p1, c.p1);
        EXPECT_EQ(Model::p2, c.p2);
    }
}

TEST_F(Dialogs, RangeInTheUsersDecimalNotation) {
    const QString point = QLocale::system().decimalPoint();
    Messages messages{FSelFreq};
    const int result = RunModal(FSelFreq, [&] {
        TypeInto(FSelFreq->Edit1, " 2" + point + "5 ");
        TypeInto(FSelFreq->Edit2, "12" + point + "5e3");
        ClickSeen(FSelFreq->BTbornes);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(" | ").toStdString();
    EXPECT_EQ(Model::p1, 2.5L);
    EXPECT_EQ(Model::p2, 12500);
    // The next showing has the range in force, in the same notation.
    QString lower;
    RunModal(FSelFreq, [&] {
        lower = FSelFreq->Edit1->text();
        ClickSeen(FSelFreq->BTbornes);
    });
    EXPECT_EQ(lower, "2" + point + "5");
}

TEST_F(Dialogs, RangeRefusalsChangeNothing) {
    const QString point = QLocale::system().decimalPoint();
    const QString twoPoints = "1" + point + "2" + (point == "." ? "," : ".") + "5";
    auto notFloat = [](const QString& t) { return "'" + t + "' n'est pas une valeur en virgule flottante correcte"; };
    auto outOfRange = [](const QString& t) {
        return "'" + t +
               "' est hors de la plage des nombres que le calcul accepte : 0, ou de 2,3e-308 à 1,7e308 en valeur "
               "absolue.";
    };
    const QString upperNotPositive = "La borne supérieure doit être un nombre de hertz supérieur à 0.";
    const QString lowerNegative = "La borne inférieure ne peut pas être négative.";
    const QString lowerZero = "La borne inférieure doit être un nombre de hertz supérieur à 0.";
    const QString notIncreasing = "La borne inférieure doit être plus petite que la borne supérieure.";
    const QString longText(60, '9');
    const QString longEcho = QString(40, '9') + "…";
    const auto noUnit = [](const char* bound, const QString& t) {
        return QString::fromUtf8("La borne %1 est un nombre de hertz, sans unité (valeur lue : '%2').").arg(bound, t);
    };
    struct Case {
        QString lower, upper, message;
        int box; // the box left selected: 1 lower, 2 upper
    };
    const Case cases[] = {
        {"abc", "100000", notFloat("abc"), 1},
        {"", "100000", notFloat(""), 1},
        {"   ", "100000", notFloat("   "), 1},
        {twoPoints, "100000", notFloat(twoPoints), 1},
        {"0", "100000", lowerZero, 1},
        {"-0", "100000", lowerZero, 1},
        {"-5", "100000", lowerNegative, 1},
        {"-0" + point + "5", "100000", lowerNegative, 1},
        {"500", "500", notIncreasing, 1},
        {"2000", "1000", notIncreasing, 1},
        {"1e400", "100000", outOfRange("1e400"), 1},
        {"1e-400", "100000", outOfRange("1e-400"), 1},
        {"10", "abc", notFloat("abc"), 2},
        {"10", "1e999", outOfRange("1e999"), 2},
        {"10", "0", upperNotPositive, 2},
        {"10", "-20", upperNotPositive, 2},
        {"-5", "-1", upperNotPositive, 2},  // the upper bound is judged first
        {"abc", "xyz", notFloat("abc"), 1}, // and the lower box before the upper one
        {"abc", "-1", notFloat("abc"), 1},
        {"1", longText + "x", notFloat(longEcho), 2},
        {"20kF", "100000", noUnit("inférieure", "20kF"), 1},
        {"20", "1kΩ", noUnit("supérieure", "1kΩ"), 2},
        {"20k", "1k", notIncreasing, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(("'" + c.lower + "' to '" + c.upper + "'").toStdString());
        ConfirmRange(10, 40000);
        Messages messages{FSelFreq};
        bool open = false;
        QWidget* focus = nullptr;
        QString selected;
        const int result = RunModal(FSelFreq, [&] {
            TypeInto(FSelFreq->Edit1, c.lower);
            TypeInto(FSelFreq->Edit2, c.upper);
            ClickSeen(FSelFreq->BTbornes);
            // Still open on what was typed, the refused box ready to be typed over.
            open = FSelFreq->isVisible();
            focus = FSelFreq->focusWidget();
            QLineEdit* box = c.box == 1 ? FSelFreq->Edit1 : FSelFreq->Edit2;
            selected = box->selectedText();
            FSelFreq->done(kStuck);
        });
        EXPECT_EQ(result, kStuck) << "the dialog closed on a refusal";
        EXPECT_TRUE(open);
        EXPECT_EQ(focus, c.box == 1 ? FSelFreq->Edit1 : FSelFreq->Edit2);
        EXPECT_EQ(selected, c.box == 1 ? c.lower : c.upper);
        ASSERT_EQ(messages.texts.size(), 1) << messages.texts.join(" | ").toStdString();
        EXPECT_EQ(messages.texts[0].toStdString(), c.message.toStdString());
        EXPECT_TRUE(messages.rangeDialogShowing) << "the message comes over the dialog";
        EXPECT_EQ(Model::p1, 10);
        EXPECT_EQ(Model::p2, 40000);
        EXPECT_EQ(FSelFreq->Edit1->text(), c.lower);
        EXPECT_EQ(FSelFreq->Edit2->text(), c.upper);
    }
}

// Bounds the doubles hold, on which the network's own numbers overflow.
TEST_F(Dialogs, RangeThatOverflowsTheComputationIsRefused) {
    Messages messages{FSelFreq};
    bool open = false;
    const int result = RunModal(FSelFreq, [&] {
        TypeInto(FSelFreq->Edit1, "1e-300");
        TypeInto(FSelFreq->Edit2, "1e-290");
        ClickSeen(FSelFreq->BTbornes);
        open = FSelFreq->isVisible() && FSelFreq->focusWidget() == FSelFreq->Edit1 &&
               FSelFreq->Edit1->selectedText() == "1e-300";
        FSelFreq->done(kStuck);
    });
    EXPECT_EQ(result, kStuck);
    EXPECT_TRUE(open) << "the dialog stays open on the lower bound";
    ASSERT_EQ(messages.texts.size(), 1) << messages.texts.join(" | ").toStdString();
    const QString head = "Avec ces valeurs le calcul déborde : à ";
    const QString tail = " Hz le gain ou la phase n'est plus un nombre, ou n'a plus de chiffres sûrs. Les valeurs précédentes sont gardées.";
    const QString& m = messages.texts[0];
    ASSERT_TRUE(m.startsWith(head) && m.endsWith(tail)) << m.toStdString();
    bool read = false;
    const double freq = QLocale::system().toDouble(m.mid(head.size(), m.size() - head.size() - tail.size()), &read);
    ASSERT_TRUE(read) << m.toStdString();
    // Six significant digits of a frequency within the range tried.
    EXPECT_GE(freq, 0.999995e-300);
    EXPECT_LE(freq, 1.000005e-290);
    EXPECT_EQ(Model::p1, 10);
    EXPECT_EQ(Model::p2, 40000);
}

TEST(TypedTextEcho, OneShortLine) {
    struct Case {
        QString text, echo;
    };
    const Case cases[] = {
        {"12k", "12k"},
        {"", ""},
        {"a\tb\nc\rd", "a b c d"},
        {QString(40, 'x'), QString(40, 'x')},
        {QString(41, 'x'), QString(40, 'x') + "…"},
        {"é" + QString(45, '1'), "é" + QString(39, '1') + "…"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(TypedText::Echo(c.text).toStdString(), c.echo.toStdString());
    }
}

// Bounds that no box reads but a caller may still hand over.
TEST(TypedTextBounds, NumbersNoBoxGives) {
    constexpr long double inf = std::numeric_limits<long double>::infinity();
    constexpr long double nan = std::numeric_limits<long double>::quiet_NaN();
    struct Case {
        long double p1, p2;
        const char* refusal;
    };
    const Case cases[] = {
        {1, 2, ""},
        {0.1L, 1e308L, ""},
        {1, inf, "La borne supérieure doit être un nombre de hertz supérieur à 0."},
        {1, nan, "La borne supérieure doit être un nombre de hertz supérieur à 0."},
        {-inf, 10, "La borne inférieure ne peut pas être négative."},
        {nan, 10, "La borne inférieure doit être plus petite que la borne supérieure."},
        {inf, 10, "La borne inférieure doit être plus petite que la borne supérieure."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<double>(c.p1)) + " to " + std::to_string(static_cast<double>(c.p2)));
        EXPECT_EQ(TypedText::BoundsRefusal(c.p1, c.p2).toStdString(), c.refusal);
    }
}
