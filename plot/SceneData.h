#pragma once
// What the model gives each plot to draw, as the scene of
// a plot takes it: the windows and the command line read the same.
#include "SceneOfPlot.h"

namespace Plot {

Scene::PlotData MagnitudeData();
Scene::PlotData PhaseData();

// The scenes' view of the plots' kinds as the model's unit and the theme now stand.
Scene::PlotKind PhaseKindNow();

} // namespace Plot
