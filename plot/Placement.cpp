/*
 * Centres a window on the primary screen's available area; with no primary screen it stays where
 * it is.
 */
#include "Placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace Plot {

void CentreOnScreen(QWidget* w) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        w->move(screen->availableGeometry().center() - QPoint(w->width() / 2, w->height() / 2));
}

} // namespace Plot
