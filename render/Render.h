#pragma once
#include "PlotScene.h"

class QPainter;

namespace Render {

// The whole picture of a scene onto p: the plot (background, frame, unit
// boxes, the reference, the curves, the legend), then what lies over it (title
// block, pictures, status line). The plot leaves the painter with its font and
// hints; the overlays leave the painter's state as they found it.
void Render(QPainter& p, const PlotScene& scene);

// The legend alone, as a key draws it over the screen's picture; gives the
// cells of its curve labels, in their order.
std::vector<QRect> DrawLegend(QPainter& p, const Legend& legend);

// A one-pixel line from (x0, y0) towards (x1, y1), the end point left out, as
// the frame, the curves and the screen's crosshairs draw theirs.
void DrawLine(QPainter& p, int x0, int y0, int x1, int y1);

} // namespace Render
