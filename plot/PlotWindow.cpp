#include "PlotWindow.h"

#include "AppCursor.h"
#include "Family.h"
#include "PlotRows.h"
#include "Model.h"
#include "Network.h"
#include "NumberText.h"
#include "Render.h"
#include "TFL_module.h"
#include "TFL_phase.h"
#include "TypedText.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStatusBar>

#include <algorithm>
#include <vector>

namespace Plot {

namespace {
constexpr int statusHeight = 22;
} // namespace

PlotCanvas::PlotCanvas(PlotWindow* o) : QWidget(o), owner(o) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlotCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, image);
}

void PlotCanvas::resizeEvent(QResizeEvent*) {
    // Qt also sends resize events of an unchanged size (a grab of a window
    // never shown sends one each time): only a real change is a resize.
    if (size() == known) return;
    known = size();
    if (owner->StatusBar1) owner->StatusBar1->setGeometry(0, height() - statusHeight, width(), statusHeight);
    owner->Redim();
}

// The mouse on the plot is the window's: it acts on the mode in force.
void PlotCanvas::mousePressEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    owner->FormMouseDown(e->buttons(), at.x(), at.y());
}

void PlotCanvas::mouseMoveEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    owner->FormMouseMove(e->buttons(), at.x(), at.y());
}

void PlotCanvas::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    owner->FormMouseUp(at.x(), at.y());
}

void PlotCanvas::mouseDoubleClickEvent(QMouseEvent* e) {
    // The second press of a double click is a press too, after the double click.
    owner->FormDblClick();
    mousePressEvent(e);
}

PlotWindow::PlotWindow(const Model::View& axes, QWidget* parent)
    : QMainWindow(parent), PlotFrame(axes), canvas(new PlotCanvas(this)) {
    setCentralWidget(canvas);
    // A click on the plot takes the keyboard back from a child control, so
    // that a key shows the legend.
    canvas->setFocusPolicy(Qt::ClickFocus);
    setFont(PlotFont());
    // Eleven items must fit on one row of an 800-pixel window, none hidden
    // behind the overflow button.
    menuBar()->setFont(PlotFont());
    menuBar()->setStyleSheet("QMenuBar { spacing: 0px; } QMenuBar::item { padding: 2px 2px; margin: 0px; }");
    // The status bar lies over the bottom of the plot: the plot keeps the whole height.
    StatusBar1 = new QStatusBar(canvas);
    StatusBar1->setSizeGripEnabled(false);
    QFont f("Tahoma");
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(12);
    f.setBold(true);
    StatusBar1->setFont(f);
    StatusBar1->setAutoFillBackground(true);
    StatusBar1->setGeometry(0, canvas->height() - statusHeight, canvas->width(), statusHeight);
}

int PlotWindow::ClientWidth() const { return canvas->width(); }
int PlotWindow::ClientHeight() const { return canvas->height(); }

void PlotWindow::SetClientSize(int w, int h) {
    w = std::min(w, maximumWidth());
    const int menu = menuBar()->isNativeMenuBar() ? 0 : menuBar()->heightForWidth(w);
    resize(w, h + (menu > 0 ? menu : menuBar()->sizeHint().height()));
    // The layout places the canvas when the window is shown; until then it is
    // given its size here so that the client size reads right at once.
    const QSize old = canvas->size();
    canvas->resize(w, h);
    if (canvas->testAttribute(Qt::WA_PendingResizeEvent)) {
        // Qt keeps a hidden widget's resize for its next show, which would
        // wipe a picture painted in between: the window hears of it now, as a
        // visible one does.
        canvas->setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent e(canvas->size(), old);
        QCoreApplication::sendEvent(canvas, &e);
    }
}

void PlotWindow::Repaint() {
    dirty = true;
    if (!isVisible()) return;
    FormPaint();
    canvas->repaint();
}

void PlotWindow::Invalidate() {
    dirty = true;
    if (paintQueued) return;
    paintQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            paintQueued = false;
            PaintIfDue();
        },
        Qt::QueuedConnection);
}

void PlotWindow::PaintIfDue() {
    if (dirty && isVisible()) FormPaint();
}

void PlotWindow::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Showing a plot always paints it: its data or, for the phase plot, the
    // magnitude plot it follows may have changed while it was hidden.
    dirty = true;
    PaintIfDue();
}

QPoint PlotWindow::PlacedAt() const {
    // A move the program made while the window was hidden waits for its
    // showing to be told: the geometry has it already.
    if (!placed || testAttribute(Qt::WA_PendingMoveEvent)) return geometry().topLeft();
    return *placed;
}

void PlotWindow::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    // The program's moves and those seen on screen tell where the plot is;
    // the window system's move of a hidden window (the window manager that
    // unmapped it) does not.
    if (isVisible() || !e->spontaneous()) placed = geometry().topLeft();
}

void PlotWindow::BeginImage() {
    if (canvas->image.size() != QSize(maxX, maxY) || canvas->image.isNull())
        canvas->image = QImage(std::max(maxX, 1), std::max(maxY, 1), QImage::Format_RGB32);
    canvas->image.fill(ToQColor(theme[fond]));
    legendShown = false;
}

QImage& PlotWindow::OverlayImage() {
    // Over the picture of the last change, not under a paint still waiting
    // that would wipe the overlay out.
    PaintIfDue();
    return canvas->image;
}

void PlotWindow::EndPaint() {
    dirty = false;
    canvas->update();
}

void PlotWindow::PaintPlot() {
    BeginImage();
    QPainter p(&canvas->image);
    Render(p);
}

Plot::Colour PlotWindow::SlotColour(int slot, int current) const {
    return FromQColor(Scene::SlotColour(Kind(), ColoursOf(theme), slot, current));
}

Render::PlotLayer PlotWindow::SceneLayer(bool legend, const CanvasPen* style) const {
    Render::LineStyle lines;
    if (style) lines = {style->dotted, style->xorMode};
    return Scene::LayerOf(Data(), view, Kind(), ColoursOf(theme), legend, lines);
}

void PlotWindow::Render(QPainter& p, bool legend, const CanvasPen* style) {
    Render::PlotScene scene;
    scene.size = canvas->size();
    scene.plot = SceneLayer(legend, style);
    Render::Render(p, scene);
}

// ---------------------------------------------------------------------------
// Interaction modes

QString PlotWindow::StatusText() const { return StatusBar1->currentMessage(); }
void PlotWindow::SetStatusText(const QString& s) { SetStatus({s, std::nullopt}); }

void PlotWindow::SetStatus(const StatusLine& line) {
    status = line;
    RefreshStatus();
}

QString PlotWindow::TextOf(const StatusLine& line) {
    // A plot since narrowed reads its last column.
    return line.readout ? ReadoutText(std::clamp(*line.readout, 0, std::max(maxX, 0))) : line.text;
}

void PlotWindow::RefreshStatus() {
    const QString text = TextOf(status);
    if (text != StatusBar1->currentMessage()) StatusBar1->showMessage(text);
}

void PlotWindow::SetChoix(t_choix mode) {
    Model::Change c;
    c.interaction = mode;
    Model::Apply(c);
}

void PlotWindow::DefScreen() {
    SetAppCursor(Qt::ArrowCursor);
    pen.dotted = false;
    pen.xorMode = false;
    if (choix != ReadoutMode()) SetStatus(StatusAfterMode());
    SetChoix(aucun);
}

void PlotWindow::FormDblClick() {
    DefScreen();
    Repaint();
}

void PlotWindow::FormMouseDown(Qt::MouseButtons held, int x, int y) {
    if (!(held & Qt::LeftButton)) return;
    // Outside any mode a click on a label of a family's legend picks that curve.
    if (choix == aucun && Model::multic) {
        if (const int label = LegendLabelAt(x, y)) {
            SelectCurve(label);
            ShowCmt(Xcmt, Ycmt);
            return;
        }
    }
    if (choix == ReadoutMode()) {
        ReadoutPress(x, y);
    } else if (DragMode()) {
        Xmo = x;
        Ymo = y;
    }
}

void PlotWindow::FormMouseMove(Qt::MouseButtons held, int x, int y) {
    if (!(held & Qt::LeftButton)) return;
    if (choix == ReadoutMode())
        ReadoutMove(x);
    else if (choix == OriginMode())
        OriginDragStep(y);
    else if (DragMode())
        OtherDragStep(x, y);
}

void PlotWindow::FormMouseUp(int x, int) {
    // Any button: a right-button release ends a drag that a left press began.
    if (choix == ReadoutMode()) {
        ReadoutRelease(x);
    } else if (DragMode()) {
        DefScreen();
        Invalidate();
    }
}

namespace {
// Origins stay where rows computed from them cannot overflow.
int OriginRow(long double row) { return RoundRow(row); }
} // namespace

void PlotWindow::OriginDragStep(int y) {
    const int dYmo = y - Ymo;
    Model::View v = view;
    v.origin = OriginRow(static_cast<long double>(yorig) + dYmo);
    Ymo = y;
    ProposeView(v);
    // The plot slides under the pointer drawn with the canvas pen, which a
    // readout not ended by a double click leaves dotted and XOR; letting go
    // repaints it plainly.
    if (!pen.dotted && !pen.xorMode) return;
    BeginImage();
    {
        QPainter p(&canvas->image);
        Render(p, false, &pen);
    }
    canvas->update();
}

// ---------------------------------------------------------------------------
// Value readout

void PlotWindow::Afficherlesvaleurs1Click() {
    SetChoix(ReadoutMode());
    SetAppCursor(Qt::SizeHorCursor);
    crosshairColour = BlackBackground() ? vertfla : RGB(0, 0, 128);
    pen.colour = crosshairColour;
    pen.dotted = true;
    pen.xorMode = true;
    EnterReadout();
    SetStatusText(tr(" Cliquer gauche pour afficher "));
}

int PlotWindow::Column(int x) const { return std::clamp(x, 0, std::min(maxX, Sweep::LastColumn)); }

// The readout draws in its own colour, with the pen's style and mode.
void PlotWindow::ReadoutPen(QPainter& p) const { ApplyPen(p, {crosshairColour, pen.dotted, pen.xorMode}); }

void PlotWindow::Crosshair(QPainter& p, int c) {
    const int row = CrosshairRow(c);
    DrawLine(p, 0, row, maxX, row);
    DrawLine(p, c, maxY, c, 0);
}

void PlotWindow::MoveCrosshair(QPainter& p, int x) {
    // Drawn again in XOR, the old crosshair goes.
    Crosshair(p, Xmo);
    Xmo = Column(x);
    Crosshair(p, Xmo);
}

void PlotWindow::ReadoutPress(int x, int y) {
    Xmo = Column(x);
    Ymo = y;
    {
        QPainter p(&OverlayImage());
        ReadoutPen(p);
        Crosshair(p, Xmo);
    }
    ShowValues(Xmo);
    canvas->update();
}

void PlotWindow::ReadoutMove(int x) {
    {
        QPainter p(&OverlayImage());
        ReadoutPen(p);
        MoveCrosshair(p, x);
    }
    ShowValues(Xmo);
    canvas->update();
}

void PlotWindow::ReadoutRelease(int x) {
    QPainter p(&OverlayImage());
    ReadoutPen(p);
    MoveCrosshair(p, x);
    // The point mark; rows far off the plot are held at +-1e9, so this cannot overflow.
    const int row = CrosshairRow(Xmo);
    DrawLine(p, Xmo, row - 10, Xmo, row + 10);
    DrawLine(p, Xmo - 10, row, Xmo + 10, row);
    p.end();
    canvas->update();
}

// ---------------------------------------------------------------------------
// Legend

Render::Legend PlotWindow::LegendAt(int X, int Y) const {
    // Spaced and sized as it is laid out on this plot.
    Render::Legend legend = Scene::PlacedLegend(Data(), view, Kind(), ColoursOf(theme));
    legend.at = QPoint(X, Y);
    return legend;
}

Checked::Array<QRect, 1, 11> PlotWindow::DrawLegend(QPainter& p, int X, int Y) const {
    Checked::Array<QRect, 1, 11> cells;
    const std::vector<QRect> drawn = Render::DrawLegend(p, LegendAt(X, Y));
    for (std::size_t i = 0; i < drawn.size(); ++i) cells[static_cast<int>(i) + 1] = drawn[i];
    return cells;
}

void PlotWindow::ShowCmt(int X, int Y) {
    {
        QPainter p(&OverlayImage());
        legendCells = DrawLegend(p, X, Y);
    }
    legendShown = true;
    canvas->update();
}

int PlotWindow::LegendLabelAt(int x, int y) const {
    if (!legendShown) return 0;
    for (int i = 1; i <= std::min(Model::NbCourbes, 11); ++i)
        if (legendCells[i].contains(x, y)) return i;
    return 0;
}

void PlotWindow::SelectCurve(int slot) {
    if (!Model::multic || slot < 1 || slot > Family::Curves) return;
    Model::Change c;
    c.current = slot;
    Model::Apply(c);
}

void PlotWindow::FormKeyDown() {
    const QPoint at = Scene::PlacedLegend(Data(), view, Kind(), ColoursOf(theme)).at;
    Xcmt = at.x();
    Ycmt = at.y();
    ShowCmt(Xcmt, Ycmt);
}
void PlotWindow::FormKeyPress() { FormKeyDown(); }

void PlotWindow::keyPressEvent(QKeyEvent* e) {
    // Within a family the arrow keys step through the curves, from the
    // first label down to the last, without wrapping.
    if (Model::multic && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
        const int next = Model::IdC + (e->key() == Qt::Key_Down ? 1 : -1);
        if (next >= 1 && next <= Family::Curves) SelectCurve(next);
    }
    FormKeyDown();
    // A character key is also a key press, drawn again at the same place.
    if (!e->text().isEmpty() && e->text().at(0).isPrint()) FormKeyPress();
    e->accept();
}

// ---------------------------------------------------------------------------
// Scale

bool PlotWindow::Rescale(const QString& text, long double mid) {
    const std::optional<int> f = NumberText::ReadInt(text.toStdString());
    if (!f) {
        TypedText::ShowError(TypedText::NotInteger(text));
        return false;
    }
    if (*f <= 0) {
        TypedText::ShowError(tr("Le facteur d'agrandissement doit être un pourcentage supérieur à 0 "
                                               "(valeur saisie : '%1').")
                                 .arg(TypedText::Echo(text)));
        return false;
    }
    // The graduations divide by the scale and the rows must hold in 32 bits:
    // a scale beyond these bounds draws nothing anyone can read.
    constexpr long double least = 0.001L, most = 1e6L;
    const long double factor = *f / 100.0L;
    const long double scale = gr_uniteY * factor;
    if (!(scale >= least && scale <= most)) {
        TypedText::ShowError(tr("Avec un facteur de %1 %, l'échelle sortirait des limites que le tracé "
                                               "accepte (de 0,001 à 1 000 000 pixels par unité). L'échelle est gardée.")
                                 .arg(*f));
        return false;
    }
    Model::View v = view;
    v.factor = factor;
    v.unitY = scale;
    v.origin = OriginRow(static_cast<long double>(Round(maxY / 2.0L)) + Round(mid * scale));
    ProposeView(v);
    return true;
}

} // namespace Plot
