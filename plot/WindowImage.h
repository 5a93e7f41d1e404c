#pragma once
// The picture of a window as the user sees it, for the clipboard, the printer
// and the combined window alike: one way to make it, so that all three agree.
#include <QImage>

class QWidget;

namespace Plot {

class PlotWindow;

// The client area as shown: the plot with everything lying over it (status
// bar, title block, pictures). A plot whose paint is due is painted first,
// also when the window is hidden or was never shown, so the picture is never
// an out-of-date or empty one.
QImage WindowImage(PlotWindow* w);

// The same for any client area; a plot window's canvas is taken as above.
QImage ClientImage(QWidget* client);

// Puts the picture on the system clipboard in place of what it held.
void CopyToClipboard(const QImage& image);

} // namespace Plot
