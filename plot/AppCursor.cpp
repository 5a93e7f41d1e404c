/*
 * Keeps at most one override cursor from these calls on Qt's stack: a new shape replaces the one
 * in force rather than being pushed over it.
 */
#include "AppCursor.h"

#include <QApplication>
#include <QCursor>

namespace Plot {

void SetAppCursor(Qt::CursorShape shape) {
    // The arrow pops every override, any pushed elsewhere included.
    if (shape == Qt::ArrowCursor) {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        return;
    }
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(QCursor(shape));
    else
        QApplication::setOverrideCursor(QCursor(shape));
}

Qt::CursorShape AppCursorShape() {
    const QCursor* c = QApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

} // namespace Plot
