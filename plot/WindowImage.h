#pragma once
// The picture of a window as the user sees it, for the clipboard, the printer
// and the combined window alike: one way to make it, so that all three agree.
#include "PlotScene.h"

#include <QImage>

class QPainter;

class QWidget;

namespace Plot {

class PlotWindow;

// What the window's picture shows, the plot and what lies over it, read from
// the window as it stands, a paint that is due done first.
Render::PlotScene SceneOf(PlotWindow& w);

// The window's picture on p: the plot drawn afresh from the store, with what
// lies over it (status bar, title block, pictures), and the legend when a
// family or a reference is shown, but none of the screen's passing marks (crosshairs, the
// legend a key drew).
void RenderWindow(QPainter& p, PlotWindow* w);

// That picture at the client area's size, for the clipboard, the printer, the
// PNG export and the combined window.
QImage WindowImage(PlotWindow* w);

// The same for any client area; a plot window's canvas is taken as above.
QImage ClientImage(QWidget* client);

// Puts the picture on the system clipboard in place of what it held.
void CopyToClipboard(const QImage& image);

} // namespace Plot
