#pragma once
// Drawing that stops when its time is up. QtSvg draws a document in one call
// that nobody can interrupt, and a few kilobytes (a tree of <use>, large
// half-transparent shapes) may keep it busy for minutes. Here the drawing goes
// through a paint engine that hands each primitive to a real painter on the
// image until the deadline, and drops the rest; the caller learns that the
// picture is not whole.
#include <QDeadlineTimer>
#include <QImage>
#include <QPainter>

#include <functional>

namespace Pictures {

// `draw` run on a painter over `image`; false when the deadline came first
// (the image then holds only part of the picture).
bool PaintWithin(QImage& image, QDeadlineTimer deadline, const std::function<void(QPainter&)>& draw);

} // namespace Pictures
