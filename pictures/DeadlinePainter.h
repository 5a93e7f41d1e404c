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

// When a piece of work must stop: at a point on the wall clock, or once this
// process has used so much processor time (what the reader is held to, so
// that a busy machine slows a picture down without refusing it).
class TimeLimit {
public:
    TimeLimit(QDeadlineTimer until) : wall(until) {}
    // `ms` more of this process's processor time, all its threads counted.
    static TimeLimit ProcessorTime(qint64 ms);
    bool HasExpired() const;

private:
    TimeLimit() = default;
    QDeadlineTimer wall{QDeadlineTimer::Forever};
    qint64 processorNs = -1; // the process's processor clock at the end, or -1
};

// `draw` run on a painter over `image`; false when the deadline came first
// (the image then holds only part of the picture).
bool PaintWithin(QImage& image, TimeLimit deadline, const std::function<void(QPainter&)>& draw);

} // namespace Pictures
