#pragma once
#include "PlotScene.h"

class QPainter;

namespace Render {

// What lies over the plot (title block, pictures, status line), in that
// order, onto p; the painter's state is left as it was.
void RenderOverlays(QPainter& p, const PlotScene& scene);

} // namespace Render
