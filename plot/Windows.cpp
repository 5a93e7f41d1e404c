/*
 * Keeps the shared schematic and range window pointers and places top-level windows, either
 * centred on the primary screen's available area or, once, beside the plot window.
 */
#include "Windows.h"

#include "TFL_module.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace Plot {

QWidget* SchemaWindow = nullptr;
QWidget* RangeWindow = nullptr;

namespace {
constexpr int gap = 4;
}

QPoint BesidePlacement(const QRect& plot, const QSize& size, const QRect& screen, const QPoint& fallback) {
    // The top follows the plot's top, clamped so the window's bottom stays on screen: with screen
    // rows 0..1079, a height of 300 and a plot top of 900, it becomes 780. A window taller than
    // the screen starts at the screen's top.
    const int top = std::clamp(plot.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
    if (plot.right() + 1 + gap + size.width() <= screen.right() + 1) return {plot.right() + 1 + gap, top};
    if (plot.left() - gap - size.width() >= screen.left()) return {plot.left() - gap - size.width(), top};
    return fallback;
}

void CentreOnScreen(QWidget* w) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        w->move(screen->availableGeometry().center() - QPoint(w->width() / 2, w->height() / 2));
}

void ShowSchema() {
    if (!SchemaWindow) return;
    static const char* placed = "placedBesidePlot";
    // Placement is tried only while the plot window is visible. The property is then set, even
    // when no screen was found, so later calls never move the window again.
    if (!SchemaWindow->property(placed).toBool() && FL_module && FL_module->isVisible()) {
        if (const QScreen* screen = FL_module->screen()) {
            QRect plot = FL_module->frameGeometry();
            SchemaWindow->move(
                BesidePlacement(plot, SchemaWindow->frameGeometry().size(), screen->availableGeometry(),
                                SchemaWindow->pos()));
        }
        SchemaWindow->setProperty(placed, true);
    }
    SchemaWindow->show();
    SchemaWindow->raise();
    SchemaWindow->activateWindow();
}

} // namespace Plot
