#pragma once
#include "PlotScene.h"

class QPainter;

namespace Render {

// The whole picture of a scene onto p: the plot, then what lies over it. The
// plot leaves the painter with its font and hints; the overlays leave the
// painter's state as they found it.
void Render(QPainter& p, const PlotScene& scene);

// What lies over the plot (title block, pictures, status line), in that
// order, onto p; the painter's state is left as it was.
void RenderOverlays(QPainter& p, const PlotScene& scene);

// A one-pixel line from (x0, y0) towards (x1, y1), the end point left out, as
// the frame, the curves and the screen's crosshairs draw theirs.
void DrawLine(QPainter& p, int x0, int y0, int x1, int y1);

} // namespace Render
