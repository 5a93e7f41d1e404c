#include "WindowImage.h"

#include "PlotWindow.h"
#include "Model.h"
#include "Sweep.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace Plot {

void RenderWindow(QPainter& p, PlotWindow* w) {
    // A paint that is due also sets what lies over the plot (the phase
    // window's status text), whether or not the window is on screen.
    if (w->NeedsPaint()) w->FormPaint();
    // The status line as the model gives it now, whatever the bar last showed.
    w->RefreshStatus();
    w->Render(p, Sweep::multic || Model::HasReference());
    QWidget* canvas = w->Canvas();
    for (QWidget* child : canvas->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(canvas)) {
            // A child that leaves its background to the plot shows the plot through it.
            QWidget::RenderFlags flags = QWidget::DrawChildren;
            if (child->autoFillBackground()) flags |= QWidget::DrawWindowBackground;
            child->render(&p, child->pos(), QRegion(), flags);
        }
}

QImage WindowImage(PlotWindow* w) {
    QImage picture(w->Canvas()->size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter p(&picture);
    RenderWindow(p, w);
    return picture;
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
