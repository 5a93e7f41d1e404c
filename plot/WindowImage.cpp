#include "WindowImage.h"

#include "PlotWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPixmap>

namespace Plot {

QImage WindowImage(PlotWindow* w) {
    // FormPaint draws into the image whether or not the window is on screen:
    // a phase plot never shown has nothing to grab until it has painted.
    if (w->NeedsPaint()) w->FormPaint();
    return w->Canvas()->grab().toImage();
}

QImage ClientImage(QWidget* client) {
    if (auto* canvas = qobject_cast<PlotCanvas*>(client))
        if (auto* owner = qobject_cast<PlotWindow*>(canvas->parentWidget()); owner && owner->Canvas() == canvas)
            return WindowImage(owner);
    return client->grab().toImage();
}

void CopyToClipboard(const QImage& image) {
    // On X11, Qt hands what the program owns to the desktop's clipboard
    // manager when it ends, so the picture outlives the program there.
    QGuiApplication::clipboard()->setImage(image, QClipboard::Clipboard);
}

} // namespace Plot
