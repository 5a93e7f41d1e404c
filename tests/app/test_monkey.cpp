// A monkey at the keyboard and the mouse: random clicks, double clicks, drags,
// keys and typed garbage over every open window of the program, from a seed.
// The program must neither fault nor put a number the plots cannot draw into
// the curve store. Under the sanitizer build this also finds memory faults.
//
// TONESTACK_MONKEY_SEED and TONESTACK_MONKEY_EVENTS change the run:
//   TONESTACK_MONKEY_EVENTS=100000 TONESTACK_MONKEY_SEED=7 tests/app/test_monkey
#include "ProgramFixture.h"
#include "Sweep.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

unsigned EnvNumber(const char* name, unsigned fallback) {
    bool ok = false;
    const unsigned v = qEnvironmentVariable(name).toUInt(&ok);
    return ok ? v : fallback;
}

// The windows a user can reach now.
std::vector<QWidget*> OpenWindows() {
    std::vector<QWidget*> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<QMenu*>(w)) open.push_back(w);
    return open;
}

// The first gain, phase or row of the store that is no number the plots can
// draw, as a message; empty when there is none. A gain of -inf is a grounded
// output, a true answer.
std::string StoreFault(const TFL_module* FL_module) {
    const int last = std::min(FL_module ? FL_module->maxX : 0, Sweep::LastColumn);
    for (int c = 0; c <= last; ++c) {
        const long double g = Model::Rows().curves[1].gain[c], p = Model::Rows().curves[1].phase[c];
        if (std::isnan(g) || g == INFINITY) return "gain " + std::to_string(static_cast<double>(g)) + " at column " + std::to_string(c);
        if (!std::isfinite(p)) return "phase " + std::to_string(static_cast<double>(p)) + " at column " + std::to_string(c);
    }
    return {};
}

// The program made afresh, its range confirmed and its schematic shown.
class Monkey : public ProgramFixture {
protected:
    void SetUp() override {} // the run starts the program itself, and again after it quits
    void StartProgram() {
        Start();
        FC_trans->show();
        FC_trans->BTbornesClick();
        FSchema->show();
        QApplication::processEvents();
    }
};

// The windows are those of the program as it stands, started again by
// `StartProgram` when it quit.
class Player {
public:
    Player(unsigned seed, std::function<void()> restart, TFSchema* const& schema, TFL_module* const& magnitude)
        : StartProgram(std::move(restart)), FSchema(schema), FL_module(magnitude), rng(seed) {}

    int restarts = 0;
    std::map<QString, int> windowsHit;

    void Step() {
        const std::vector<QWidget*> open = OpenWindows();
        if (open.empty()) { // it quit: start it again
            ++restarts;
            return StartProgram();
        }
        // The schematic is where a user spends the time; when hidden, it is
        // called up again now and then, as a user would.
        if (!FSchema->isVisible() && Below(10) == 0) FL_module->SCHEMA1Click();
        // Families sit two menus deep, where random clicks seldom get: now
        // and then one is picked, or the single curve again.
        if (FL_module->isVisible() && Below(40) == 0) {
            const QList<QAction*> items = FL_module->Familledecourbes1->actions();
            items[Below(items.size())]->trigger();
        }
        QWidget* window = FSchema->isVisible() && Below(2) ? FSchema : open[Below(open.size())];
        ++windowsHit[window->windowTitle()];
        QWidget* target = window;
        QPoint local;
        const QList<QWidget*> controls = window->findChildren<QWidget*>();
        if (Below(2) && !controls.isEmpty()) {
            // A control of the window, somewhere on it.
            target = controls[Below(controls.size())];
            local = QPoint(Below(std::max(1, target->width())), Below(std::max(1, target->height())));
        } else {
            // A point of the window, and whatever is under it.
            const QPoint at(Below(std::max(1, window->width())), Below(std::max(1, window->height())));
            if (QWidget* under = window->childAt(at)) target = under;
            local = target->mapFrom(window, at);
        }

        switch (Below(8)) {
        case 0:
        case 1: QTest::mouseClick(target, Qt::LeftButton, {}, local); break;
        case 2: QTest::mouseDClick(target, Qt::LeftButton, {}, local); break;
        case 3: QTest::mouseClick(target, Below(2) ? Qt::RightButton : Qt::MiddleButton, {}, local); break;
        case 4: Drag(target, local); break;
        case 5: QTest::keyClick(target, keys[Below(std::size(keys))]); break;
        case 6:
        case 7: Type(target, Garbage()); break;
        }
        QApplication::processEvents();
    }

private:
    std::function<void()> StartProgram;
    TFSchema* const& FSchema;
    TFL_module* const& FL_module;

    int Below(std::size_t n) { return static_cast<int>(std::uniform_int_distribution<std::size_t>(0, n - 1)(rng)); }

    void Drag(QWidget* target, QPoint from) {
        QTest::mousePress(target, Qt::LeftButton, {}, from);
        QPoint p = from;
        for (int i = 0, n = 1 + Below(6); i < n; ++i) {
            p += QPoint(Below(41) - 20, Below(41) - 20);
            QTest::mouseMove(target, p);
        }
        QTest::mouseRelease(target, Qt::LeftButton, {}, p);
    }

    // Key events that carry their text, as a keyboard sends them: QTest's own
    // typing takes ASCII only.
    static void Type(QWidget* target, const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &release);
        }
    }

    QString Garbage() {
        static const QString alphabet = QString::fromUtf8("0123456789.,eE+- xk\u00b5\u03bc\t");
        QString s;
        for (int i = 0, n = 1 + Below(12); i < n; ++i) s += alphabet[Below(alphabet.size())];
        if (Below(20) == 0) s += QString(400 + Below(2000), QLatin1Char('9'));
        return s;
    }

    static constexpr Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab,      Qt::Key_Backspace,
                                       Qt::Key_Up,     Qt::Key_Down,   Qt::Key_PageUp,   Qt::Key_PageDown,
                                       Qt::Key_Home,   Qt::Key_End,    Qt::Key_Space,    Qt::Key_Delete,
                                       Qt::Key_Left,   Qt::Key_Right,  Qt::Key_0,        Qt::Key_A};
    std::mt19937 rng;
};

} // namespace

TEST_F(Monkey, RandomEventsOverEveryOpenWindow) {
    const unsigned seed = EnvNumber("TONESTACK_MONKEY_SEED", 20261216);
    const unsigned events = EnvNumber("TONESTACK_MONKEY_EVENTS", 4000);
    SCOPED_TRACE(testing::Message() << "TONESTACK_MONKEY_SEED=" << seed);

    // Message boxes and menus opened by the monkey are dismissed as they come,
    // so that the run never waits on a modal dialog.
    int dismissed = 0;
    QTimer dismiss;
    dismiss.setInterval(0);
    bool pending = false;
    // OK clicks per dialog while dialogs stay open: an OK that opens a warning
    // and leaves its dialog open would otherwise be clicked for ever.
    std::map<QWidget*, int> confirmations;
    QObject::connect(&dismiss, &QTimer::timeout, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && !pending) confirmations.clear();
        if (!modal || pending) return;
        // The dialog is answered from the event loop, not from this timer: a
        // button that opens a dialog of its own (the print dialog's warning
        // about its file) must leave the timer free to dismiss that one too.
        pending = true;
        QTimer::singleShot(0, &dismiss, [&, target = QPointer<QWidget>(modal)] {
            pending = false;
            if (!target || QApplication::activeModalWidget() != target) return;
            // Dialogs whose only way out is OK are confirmed with what they
            // hold; one that refuses it twice (a file dialog without a file)
            // is closed.
            QPushButton* ok = nullptr;
            for (QPushButton* b : target->findChildren<QPushButton*>())
                if (b->isDefault() && b->isVisible()) ok = b;
            if (ok && confirmations[target]++ < 2)
                ok->click();
            else if (auto* d = qobject_cast<QDialog*>(target.data()))
                d->reject();
            else
                target->close();
            ++dismissed;
        });
    });
    dismiss.start();

    StartProgram();
    Player monkey(seed, [this] { StartProgram(); }, FSchema, FL_module);
    for (unsigned i = 0; i < events; ++i) {
        monkey.Step();
        const std::string fault = StoreFault(FL_module);
        ASSERT_TRUE(fault.empty()) << "after event " << i << ": " << fault;
    }
    dismiss.stop();
    Stop();
    std::printf("monkey: %u events, %d restarts, %d dialogs dismissed\n", events, monkey.restarts, dismissed);
    for (const auto& [title, n] : monkey.windowsHit) std::printf("  %5d on %s\n", n, qPrintable(title));
}
