#pragma once
// The windows of the program that the plot windows reach without depending on
// their classes: the schematic and the range window, set when they are created.
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace Plot {

extern QWidget* SchemaWindow;
extern QWidget* RangeWindow;

// Shows the schematic, or brings it to the front. The first time, it is put
// beside the magnitude plot so that its controls do not hide the curves they move.
void ShowSchema();

// Centres a top-level window on its screen.
void CentreOnScreen(QWidget* w);

// Where a window of outer size `size` goes beside `plot` (frame geometry) on
// `screen`: right of it if it fits, else left of it, else at `fallback`.
QPoint BesidePlacement(const QRect& plot, const QSize& size, const QRect& screen, const QPoint& fallback);

} // namespace Plot
