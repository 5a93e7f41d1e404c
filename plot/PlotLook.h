#pragma once
// How the plot windows look with Qt: the conversions between the program's
// colours and Qt's, the theme as the scene takes it, the plot font, the pen
// the windows' canvas keeps between paints and the line primitive the
// screen's crosshairs share with the scene.
#include "PlotState.h"
#include "SceneOfPlot.h"

#include <QColor>
#include <QFont>
#include <QPainter>

class QLabel;

namespace Plot {

QColor ToQColor(Colour c);
Colour FromQColor(QColor c);

// The theme `t` as the scene of a plot takes it.
Scene::Colours ColoursOf(const Theme& t);

// The window font of the plots and its bold-free copy for labels.
QFont PlotFont();

// Narrows the label's font until its text fits in `width` pixels: the fonts
// that stand in for the dialogs' own are wider, and a label must not run
// under the box beside it.
void FitWidth(QLabel* label, int width);

// The pen of a window's canvas. It outlives a paint: a mode may leave it
// dotted and XOR, and every line drawn until the mode ends, frame and curve
// included, is drawn with it.
struct CanvasPen {
    Colour colour = 0;
    bool dotted = false;
    bool xorMode = false;
};

// Puts the pen on the painter, composition mode included.
void ApplyPen(QPainter& p, const CanvasPen& pen);

// A line from (x0, y0) towards (x1, y1), the end point left out.
void DrawLine(QPainter& p, int x0, int y0, int x1, int y1);

} // namespace Plot
