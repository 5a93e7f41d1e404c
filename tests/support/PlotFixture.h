#pragma once
// The plot windows as the user finds them after confirming the range window,
// with what the tests of the modes share: menu clicks, mouse on the plot,
// pixel reading. PlotFixture has the plot windows alone; ProgramPlotFixture
// (ProgramFixture.h) the whole program's.
#include "PlotWindowsFixture.h"
#include "Sweep.h"
#include "TFL_module.h"
#include "TFL_phase.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

// Waits for the paint the window asked for.
inline void Settle(Plot::PlotWindow* w) {
    for (int i = 0; i < 200 && w->NeedsPaint(); ++i) QTest::qWait(5);
    ASSERT_FALSE(w->NeedsPaint());
}

template <class Windows>
class PlotFixtureOn : public Windows {
protected:
    void SetUp() override {
        Windows::SetUp();
        this->ConfirmStartRange();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(this->FL_module));
        QApplication::processEvents();
    }
    void TearDown() override {
        Windows::TearDown();
        // No mode may leave its cursor behind for the next test.
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }

    // A click on a menu-bar item, as the user makes it.
    static void Click(QMainWindow* w, QAction* a) {
        QMenuBar* mb = w->menuBar();
        const QRect r = mb->actionGeometry(a);
        ASSERT_TRUE(r.isValid()) << a->text().toStdString();
        ASSERT_TRUE(a->isEnabled()) << a->text().toStdString();
        QTest::mouseClick(mb, Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
    }

    // An item of a menu of the menu bar: the menu opened, then the item clicked.
    static void Click(QMainWindow* w, QMenu* menu, QAction* a) {
        Click(w, menu->menuAction());
        ASSERT_TRUE(menu->isVisible()) << menu->title().toStdString();
        const QRect r = menu->actionGeometry(a);
        ASSERT_TRUE(r.isValid() && a->isEnabled()) << a->text().toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
    }

    // An item of "Légende" > "Famille de courbes", the submenu opened as the user opens it.
    void PickFamily(QAction* item) {
        TFL_module* m = this->FL_module;
        Click(m, m->Lgende1, m->Familledecourbes1->menuAction());
        QMenu* sub = m->Familledecourbes1;
        if (!sub->isVisible()) {
            const QRect r = m->Lgende1->actionGeometry(sub->menuAction());
            QTest::mouseClick(m->Lgende1, Qt::LeftButton, {}, r.center());
            QApplication::processEvents();
        }
        ASSERT_TRUE(sub->isVisible());
        QTest::mouseClick(sub, Qt::LeftButton, {}, sub->actionGeometry(item).center());
        QApplication::processEvents();
    }

    void ShowPhase() {
        Click(this->FL_module, this->FL_module->Phase1);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(this->FL_phase));
        QApplication::processEvents();
    }

    // Mouse on a window's plot, in client pixels.
    static void Press(Plot::PlotWindow* w, QPoint at, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mousePress(w->Canvas(), b, {}, at);
    }
    static void Release(Plot::PlotWindow* w, QPoint at, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseRelease(w->Canvas(), b, {}, at);
        QApplication::processEvents();
    }
    // QTest's mouseMove carries no button: the event is sent as a drag with
    // the left button held.
    static void DragTo(Plot::PlotWindow* w, QPoint at, Qt::MouseButtons held = Qt::LeftButton) {
        QMouseEvent e(QEvent::MouseMove, at, w->Canvas()->mapToGlobal(at), Qt::NoButton, held, {});
        QApplication::sendEvent(w->Canvas(), &e);
    }
    static void ClickAt(Plot::PlotWindow* w, QPoint at) {
        Press(w, at);
        Release(w, at);
    }

    static QRgb At(const QImage& im, int x, int y) { return im.pixel(x, y) & 0xffffff; }
    static QString Status(Plot::PlotWindow* w) { return w->StatusBar1->currentMessage(); }
    // The override cursor's shape, or the arrow when there is none.
    static Qt::CursorShape AppCursor() {
        const QCursor* c = QApplication::overrideCursor();
        return c ? c->shape() : Qt::ArrowCursor;
    }
};

using PlotFixture = PlotFixtureOn<PlotWindowsFixture>;
