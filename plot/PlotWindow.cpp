#include "PlotWindow.h"

#include "AppCursor.h"
#include "Family.h"
#include "FastXmit.h"
#include "Network.h"
#include "NumberText.h"
#include "TFL_module.h"
#include "TFL_phase.h"
#include "TypedText.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStatusBar>

#include <algorithm>
#include <vector>

namespace Plot {

namespace {
constexpr int statusHeight = 22;
}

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

PlotWindow::PlotWindow(QWidget* parent) : QMainWindow(parent), canvas(new PlotCanvas(this)) {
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

void PlotWindow::BeginImage() {
    if (canvas->image.size() != QSize(maxX, maxY) || canvas->image.isNull())
        canvas->image = QImage(std::max(maxX, 1), std::max(maxY, 1), QImage::Format_RGB32);
    canvas->image.fill(ToQColor(theme[fond]));
    legendShown = false;
}

void PlotWindow::EndPaint() {
    dirty = false;
    canvas->update();
}

void PlotWindow::PlacePixel(int x, int y, Colour c) {
    QImage& im = canvas->image;
    if (x >= 0 && y >= 0 && x < im.width() && y < im.height()) im.setPixel(x, y, 0xff000000u | c);
}

void PlotWindow::pave_def(QPainter& p, int x, int y, const QString& s) {
    const QFont kept = p.font();
    QFont f = kept;
    f.setBold(true);
    f.setPixelSize(kept.pixelSize() + 4); // a size larger than the labels
    p.setFont(f);
    const QColor box = ToQColor(coul_pave_def);
    p.fillRect(x, y, 8 * s.size(), 10, box);
    // The caption is drawn opaque on the box colour, so its own cell shows too.
    const QFontMetrics fm(f);
    p.fillRect(x + 2, y + 2, fm.horizontalAdvance(s), fm.height(), box);
    p.setPen(QColor(255, 0, 0));
    p.drawText(QRect(x + 2, y + 2, 1000, 100), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, s);
    p.setFont(kept);
}

void PlotWindow::complete_courbe(QPainter& p, const Sweep::memo_points& memY) {
    pen.colour = couleur_courbe;
    ApplyPen(p, pen);
    int x = 0, y = memY[0];
    for (int j = 1; j <= maxX; ++j) {
        DrawLine(p, x, y, j, memY[j]);
        x = j;
        y = memY[j];
    }
    PlainDrawing(p);
}

void PlotWindow::PaintPlot(Colour curve) {
    Xcmt = 50;
    Ycmt = Round(ClientHeight() / 2.0L - 30);
    BeginImage();
    coul_pave_def = RGB(0, 255, 255);
    // A window shrunk to nothing has no column to map a frequency to.
    if (!Sweep::RangeSet() || maxX < 1) return;
    QPainter p(&canvas->image);
    pen.colour = theme[trcol];
    QtCanvas frame(p, pen, theme[txcol]);
    recale_graduations();
    Graphique(frame);
    couleur_courbe = curve;
    // A family keeps the curve the user chose.
    if (!Sweep::multic) Sweep::IdC = 1;
    tracepoints(p);
}

void PlotWindow::tracepoints(QPainter& p) {
    pave_def(p, 0, 0, UnitCaption());
    pave_def(p, maxX - 24, Y_TOP - 40, "Hz");
    Sweep::RecomputeRange();
    const int width = SweepWidth();
    // Where every column is known to come back from its own frequency, the
    // two logarithms of xgraph are not worth taking.
    const bool ownColumns = maxX == width && FastXmit::ColumnsRoundTrip(Sweep::p1, Sweep::p2, width);
    const int current = Sweep::IdC;
    const Colour single = couleur_courbe;
    {
        const Family::NetworkKept kept;
        for (const int slot : Family::DrawingOrder()) {
            if (Sweep::multic) {
                Family::ApplySlot(Family::pot, slot);
                couleur_courbe = SlotColour(slot, current);
            }
            Sweep::IdC = slot;
            for (int cp = 0; cp <= maxX; ++cp) {
                Sweep::fr = Sweep::xF(cp, width);
                Sweep::w = UnComplex_Log::DEUX_PI * Sweep::fr;
                Network::CalcXmit(Sweep::w);
                Trace(Network::RS, ownColumns ? cp : xgraph(Sweep::fr));
            }
            complete_courbe(p, CurveRows());
        }
    }
    Sweep::IdC = current;
    couleur_courbe = Sweep::multic ? SlotColour(current, current) : single;
}

void PlotWindow::PaintVectors(QPainter& p) {
    p.fillRect(0, 0, ClientWidth(), ClientHeight(), ToQColor(theme[fond]));
    if (!Sweep::RangeSet() || maxX < 1) return;
    // The window's own pen stays as the window keeps it (a readout may hold it dotted).
    CanvasPen plain;
    plain.colour = theme[trcol];
    {
        QtCanvas frame(p, plain, theme[txcol]);
        Graphique(frame);
    }
    pave_def(p, 0, 0, UnitCaption());
    pave_def(p, maxX - 24, Y_TOP - 40, "Hz");
    const int current = Sweep::IdC;
    for (const int slot : Family::DrawingOrder()) {
        Sweep::IdC = slot;
        const Sweep::memo_points& rows = CurveRows();
        QPolygon line(maxX + 1);
        for (int c = 0; c <= maxX; ++c) line[c] = QPoint(c, rows[c]);
        plain.colour = Sweep::multic ? SlotColour(slot, current) : couleur_courbe;
        ApplyPen(p, plain);
        p.drawPolyline(line);
    }
    Sweep::IdC = current;
    PlainDrawing(p);
}

// ---------------------------------------------------------------------------
// Interaction modes

QString PlotWindow::StatusText() const { return StatusBar1->currentMessage(); }
void PlotWindow::SetStatusText(const QString& s) { StatusBar1->showMessage(s); }

void PlotWindow::DefScreen() {
    SetAppCursor(Qt::ArrowCursor);
    pen.dotted = false;
    pen.xorMode = false;
    if (choix != ReadoutMode()) SetStatusText(StatusAfterMode());
    choix = aucun;
}

void PlotWindow::FormDblClick() {
    DefScreen();
    Repaint();
}

void PlotWindow::FormMouseDown(Qt::MouseButtons held, int x, int y) {
    if (!(held & Qt::LeftButton)) return;
    // Outside any mode a click on a label of a family's legend picks that curve.
    if (choix == aucun && Sweep::multic) {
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

void PlotWindow::DrawPlot() {
    if (!Sweep::RangeSet() || maxX < 1) return;
    QPainter p(&canvas->image);
    pen.colour = theme[trcol];
    QtCanvas frame(p, pen, theme[txcol]);
    Graphique(frame);
    tracepoints(p);
}

namespace {
// Origins stay where rows computed from them cannot overflow.
int OriginRow(long double row) { return RoundRow(row); }
} // namespace

void PlotWindow::OriginDragStep(int y) {
    const int dYmo = y - Ymo;
    canvas->image.fill(ToQColor(theme[fond]));
    yorig = OriginRow(static_cast<long double>(yorig) + dYmo);
    Ymo = y;
    DrawPlot();
    canvas->update();
}

// ---------------------------------------------------------------------------
// Value readout

void PlotWindow::Afficherlesvaleurs1Click() {
    choix = ReadoutMode();
    SetAppCursor(Qt::SizeHorCursor);
    crosshairColour = BlackBackground() ? vertfla : RGB(0, 0, 128);
    pen.colour = crosshairColour;
    pen.dotted = true;
    pen.xorMode = true;
    EnterReadout();
    SetStatusText(" Cliquer gauche pour afficher ");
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
        QPainter p(&canvas->image);
        ReadoutPen(p);
        Crosshair(p, Xmo);
    }
    ShowValues(Xmo);
    canvas->update();
}

void PlotWindow::ReadoutMove(int x) {
    {
        QPainter p(&canvas->image);
        ReadoutPen(p);
        MoveCrosshair(p, x);
    }
    ShowValues(Xmo);
    canvas->update();
}

void PlotWindow::ReadoutRelease(int x) {
    QPainter p(&canvas->image);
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

void PlotWindow::ShowCmt(int& X, int& Y) {
    const int kept = Y;
    QPainter p(&canvas->image);
    QFont f = PlotFont();
    f.setBold(true);
    p.setFont(f);
    const QFontMetrics fm(f);
    const QColor brush = ToQColor(theme[fond]);
    // The font is given by its character height of 11 pixels: the labels stand 32 - 11 apart.
    constexpr int fontHeightValue = -11;
    for (int i = 1; i <= std::min(Sweep::NbCourbes, 11); ++i) {
        const QString label = QString::fromStdString(Sweep::cmt[i]);
        const bool current = i == Sweep::IdC;
        // Opaque text: the whole cell takes the brush colour, hiding the plot under it.
        legendCells[i] = QRect(X, Y, fm.horizontalAdvance(label), fm.height());
        p.fillRect(legendCells[i], current ? ToQColor(theme[i]) : brush);
        p.setPen(current ? brush : ToQColor(theme[i]));
        p.drawText(QRect(X, Y, 2000, 200), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, label);
        Y = Y + 32 + fontHeightValue;
    }
    p.end();
    Ycmt = kept;
    Y = kept;
    legendShown = true;
    canvas->update();
}

int PlotWindow::LegendLabelAt(int x, int y) const {
    if (!legendShown) return 0;
    for (int i = 1; i <= std::min(Sweep::NbCourbes, 11); ++i)
        if (legendCells[i].contains(x, y)) return i;
    return 0;
}

void PlotWindow::SelectCurve(int slot) {
    if (!Sweep::multic || slot < 1 || slot > Family::Curves) return;
    Sweep::IdC = slot;
    // The magnitude first: the phase plot takes its columns from it.
    if (FL_module) FL_module->Repaint();
    if (FL_phase) FL_phase->Repaint();
}

void PlotWindow::FormKeyDown() { ShowCmt(Xcmt, Ycmt); }
void PlotWindow::FormKeyPress() { ShowCmt(Xcmt, Ycmt); }

void PlotWindow::keyPressEvent(QKeyEvent* e) {
    // Within a family the arrow keys step through the curves, from the
    // first label down to the last, without wrapping.
    if (Sweep::multic && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
        const int next = Sweep::IdC + (e->key() == Qt::Key_Down ? 1 : -1);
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
        TypedText::ShowError(QString::fromUtf8("Le facteur d'agrandissement doit être un pourcentage supérieur à 0 "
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
        TypedText::ShowError(QString::fromUtf8("Avec un facteur de %1 %, l'échelle sortirait des limites que le tracé "
                                               "accepte (de 0,001 à 1 000 000 pixels par unité). L'échelle est gardée.")
                                 .arg(*f));
        return false;
    }
    memo_factagY = factor;
    gr_uniteY = scale;
    yorig = OriginRow(static_cast<long double>(Round(maxY / 2.0L)) + Round(mid * gr_uniteY));
    canvas->image.fill(ToQColor(theme[fond]));
    Repaint();
    return true;
}

} // namespace Plot
