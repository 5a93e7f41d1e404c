#include "WindowImage.h"

#include "PictureControl.h"
#include "PlotWindow.h"
#include "PlotLook.h"
#include "SceneOfPlot.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPixmap>
#include <QStatusBar>
#include <QTextEdit>

namespace Plot {

namespace {

Render::TitleBlock TitleBlockOf(const QTextEdit& block) {
    Render::TitleBlock b;
    b.text = block.toPlainText();
    b.rect = block.geometry();
    b.font = block.font();
    b.alignment = block.document()->defaultTextOption().alignment();
    b.paper = block.palette().color(QPalette::Base);
    b.ink = block.palette().color(QPalette::Text);
    // The one-pixel outline the editor has on screen.
    b.frame = block.palette().color(QPalette::Window).darker(140).lighter(108);
    return b;
}

Render::StatusStrip StatusOf(const QStatusBar& bar) {
    return {bar.currentMessage(), bar.font(), bar.palette().color(QPalette::Window),
            bar.palette().color(QPalette::WindowText), bar.height()};
}

} // namespace

Render::PlotScene SceneOf(PlotWindow& w) {
    // Drawn from the data, the picture leaves the screen alone: a paint still
    // due is the screen's, and the picture shows the status line that paint
    // will show, read from the model now, whatever the bar last showed.
    const QString statusText = w.TextOf(w.NeedsPaint() ? w.PaintedStatus() : w.Status());
    QWidget* canvas = w.Canvas();
    Scene::Overlays overlays;
    for (QWidget* child : canvas->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisibleTo(canvas)) continue;
        if (auto* block = qobject_cast<QTextEdit*>(child))
            overlays.titleBlock = TitleBlockOf(*block);
        else if (auto* picture = qobject_cast<PictureControl*>(child))
            overlays.pictures.push_back({picture->Picture(), picture->pos()});
        else if (auto* bar = qobject_cast<QStatusBar*>(child)) {
            overlays.status = StatusOf(*bar);
            overlays.status->text = statusText;
        }
    }
    return Scene::SceneOf(canvas->size(), w.Data(), w.view, w.Kind(), ColoursOf(theme), overlays);
}

QImage WindowImage(PlotWindow* w) { return Scene::PictureOf(SceneOf(*w)); }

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
