#include "PictureControl.h"

#include "AppCursor.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

namespace Plot {

PictureControl::PictureControl(QWidget* s, QPoint place, QSize emptySize) : QWidget(s), surface(s) {
    setGeometry(QRect(place, emptySize));
}

void PictureControl::SetPicture(const QImage& p) {
    picture = p;
    // Sized to its picture, its top-left corner kept.
    resize(picture.size().isEmpty() ? size() : picture.size());
    update();
}

void PictureControl::paintEvent(QPaintEvent*) {
    if (picture.isNull()) return; // an empty picture shows what lies under it
    QPainter p(this);
    p.drawImage(0, 0, picture);
}

bool PictureControl::Drop(QWidget* dragged, QWidget* target, QPoint global) {
    QWidget* under = QApplication::widgetAt(global);
    if (under != target) return false; // a picture takes the drop and keeps it; the rest refuse it
    const QPoint at = target->mapFromGlobal(global);
    dragged->move(dragged->x(), at.y());
    dragged->move(at.x(), dragged->y());
    return true;
}

void PictureControl::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    dragging = true;
    cursorBefore = AppCursorShape();
    SetAppCursor(Qt::DragMoveCursor);
}

void PictureControl::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging) return;
    // The cursor says whether letting go here would drop.
    QWidget* under = QApplication::widgetAt(e->globalPosition().toPoint());
    const bool takes = under == surface || qobject_cast<PictureControl*>(under);
    SetAppCursor(takes ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void PictureControl::mouseReleaseEvent(QMouseEvent* e) {
    if (!dragging) return;
    dragging = false;
    SetAppCursor(cursorBefore);
    Drop(this, surface, e->globalPosition().toPoint());
}

} // namespace Plot
