#pragma once
// The work a metafile may cost to draw. A few records can ask for any number
// of full-picture fills: each is cheap to store and slow to paint. Both
// players estimate the pixels every drawing operation touches (its bounding
// box, clipped to the picture) and refuse the picture past a budget of a few
// seconds of painting, well within the reader's time limit.
#include "MetafileRecords.h"
#include "Pictures.h"

#include <QString>

namespace Metafile {

// Pixels painted, summed over all operations: 64 covers of the largest
// picture, one to two seconds of solid fills on one core.
inline constexpr double WorkBudget = 64.0 * Pictures::MaxPixels;

// What a drawing operation costs beyond its pixels, counted as pixels: for
// the WMF player, setting up the pen, the brush and the path (a few
// microseconds); for an EMF record, its SVG element written, parsed and
// set up by QtSvg (about ten). A picture of 200 000 small shapes stays
// within the budget.
inline constexpr double WmfOperationCost = 1024;
inline constexpr double EmfRecordCost = 8192;

// QtSvg paints an EMF's shapes antialiased, at about half the speed of the
// WMF player's plain fills: each pixel counts twice.
inline constexpr double EmfPixelCost = 2;

QString TooComplexMessage();

// The estimated work of drawing `emf` (as CheckEmf returns it) into a
// picture of `width` x `height` pixels showing `canvas`, a box in the
// recording device's pixels that has `perMmX` x `perMmY` pixels per
// millimetre. Every drawing record counts its bounding box: the device
// bounds its header gives, or its logical shape taken through the mapping
// and world transform in force. Stops counting once past WorkBudget.
double EmfWork(const QByteArray& emf, const Box& canvas, double width, double height, double perMmX,
               double perMmY);

} // namespace Metafile
