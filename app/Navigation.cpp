/*
 * Places the schematic window beside the plot window once, using a pure position calculation kept
 * apart from the showing step.
 */
#include "Navigation.h"

#include <QScreen>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace Navigation {

namespace {
constexpr int gap = 4;
}

QPoint BesidePlacement(const QRect& plot, const QSize& size, const QRect& screen, const QPoint& fallback) {
    // The top follows the plot but keeps the whole window on screen; e.g. screen top 0 and bottom
    // 1079, height 454, plot top 800 gives 626. The max keeps a window taller than the screen at
    // the screen's top.
    const int top = std::clamp(plot.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
    if (plot.right() + 1 + gap + size.width() <= screen.right() + 1) return {plot.right() + 1 + gap, top};
    if (plot.left() - gap - size.width() >= screen.left()) return {plot.left() - gap - size.width(), top};
    return fallback;
}

void ShowSchema(QWidget* schema, const QWidget* plot) {
    if (!schema) return;
    static const char* placed = "placedBesidePlot";
    // The property marks the first placement, so a window the user moved later is never moved
    // back.
    if (!schema->property(placed).toBool() && plot && plot->isVisible()) {
        if (const QScreen* screen = plot->screen())
            schema->move(BesidePlacement(plot->frameGeometry(), schema->frameGeometry().size(),
                                         screen->availableGeometry(), schema->pos()));
        schema->setProperty(placed, true);
    }
    schema->show();
    schema->raise();
    schema->activateWindow();
}

} // namespace Navigation
