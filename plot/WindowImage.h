#pragma once
// The picture of a window as the user sees it, for the clipboard, the printer
// and the combined window alike: one way to make it, so that all three agree.
#include "PlotScene.h"

#include <QImage>

class QWidget;

namespace Plot {

class PlotWindow;

// What the window's picture shows, the plot and what lies over it, as the
// window stands, a paint that is due done first: the scene the command line
// builds from the same data, with the title block, the pictures and the
// status bar read from the window's controls.
Render::PlotScene SceneOf(PlotWindow& w);

// The picture of that scene at the client area's size, for the clipboard, the
// printer, the PNG export and the combined window.
QImage WindowImage(PlotWindow* w);

// The same for any client area; a plot window's canvas is taken as above.
QImage ClientImage(QWidget* client);

// Puts the picture on the system clipboard in place of what it held.
void CopyToClipboard(const QImage& image);

} // namespace Plot
