#pragma once
// What the readers of the different kinds share: their refusals, the check of
// a size before anything is allocated for it, and the one path by which an SVG
// document becomes pixels (SVG files and the EMF converter's output).
#include "DeadlinePainter.h"
#include "Pictures.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QSize>
#include <QString>

namespace Pictures::Render {

// Qt's readers refuse to allocate more than this (MiB) for one image: a side
// of MaxSide in 32-bit pixels, with a little room.
inline constexpr int AllocationLimitMiB = 260;

// A picture's drawing stops after this much processor time, before the
// reader's own limit.
inline constexpr int DrawingLimitMs = TimeLimitMs - 1000;

Loaded Refuse(const QString& message);

bool KnownExtension(const QString& extension);
QString UnknownExtensionMessage(const QString& extension);

QString TooLargeMessage(double width, double height);
QString BadMetafileMessage();
QString DrawnTooLongMessage();
QString TooManyRecordsMessage();

// Whole pixels for a side computed from a physical size: at least one.
// Non-finite or huge values stay huge so that Oversized refuses them.
double PixelSide(double side);
// Past MaxSide on a side or MaxPixels in all.
bool Oversized(double width, double height);

// The resolution a metafile is drawn at: `requested`, or the primary screen's
// when that is 0 (96 without a screen).
double Dpi(double requested);

// A picture embedded in an SVG document, which QtSvg decodes with Qt's reader
// for `format` (as that reader names it): the reason it is refused before
// that, else empty, and the size its header declares (invalid when unknown).
QString EmbeddedRefusal(const QByteArray& bytes, const QByteArray& format, QSize& size);

// `svg` drawn into a transparent image of `size` pixels, or of the document's
// own size when `size` is empty. `bad` is the refusal when it does not parse.
// The drawing stops at the decoding's deadline (Deadline()).
Loaded Svg(const QByteArray& svg, QSize size, const QString& bad);

// When the decoding of the picture under way must be done: once it has used
// DrawingLimitMs of processor time.
TimeLimit Deadline();

// The metafile players, each refusing what it cannot take.
Loaded Emf(const QByteArray& bytes, double dpi);
Loaded Wmf(const QByteArray& bytes, double dpi);

} // namespace Pictures::Render
