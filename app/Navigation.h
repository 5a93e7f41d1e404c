#pragma once
// Moving between the windows: the schematic that the plots call up.
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace Navigation {

// Shows the schematic, or brings it to the front. The first time, it is put
// beside the magnitude plot so that its controls do not hide the curves they move.
void ShowSchema(QWidget* schema, const QWidget* plot);

// Where a window of outer size `size` goes beside `plot` (frame geometry) on
// `screen`: right of it if it fits, else left of it, else at `fallback`.
QPoint BesidePlacement(const QRect& plot, const QSize& size, const QRect& screen, const QPoint& fallback);

} // namespace Navigation
