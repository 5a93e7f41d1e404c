#include "PlotWindow.h"

#include "QtCanvas.h"
#include "Network.h"

#include <QCoreApplication>
#include <QMenuBar>
#include <QResizeEvent>
#include <QPainter>
#include <QStatusBar>

#include <algorithm>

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

PlotWindow::PlotWindow(QWidget* parent) : QMainWindow(parent), canvas(new PlotCanvas(this)) {
    setCentralWidget(canvas);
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
    p.setPen(QPen(ToQColor(couleur_courbe), 1, Qt::SolidLine, Qt::FlatCap));
    int x = 0, y = memY[0];
    for (int j = 1; j <= maxX; ++j) {
        DrawLine(p, x, y, j, memY[j]);
        x = j;
        y = memY[j];
    }
}

void PlotWindow::PaintPlot(Colour curve) {
    Xcmt = 50;
    Ycmt = Round(ClientHeight() / 2.0L - 30);
    BeginImage();
    coul_pave_def = RGB(0, 255, 255);
    // A window shrunk to nothing has no column to map a frequency to.
    if (!Sweep::RangeSet() || maxX < 1) return;
    QPainter p(&canvas->image);
    QtCanvas frame(p, theme[trcol], theme[txcol]);
    recale_graduations();
    Graphique(frame);
    couleur_courbe = curve;
    Sweep::IdC = 1;
    tracepoints(p);
}

void PlotWindow::tracepoints(QPainter& p) {
    pave_def(p, 0, 0, UnitCaption());
    pave_def(p, maxX - 24, Y_TOP - 40, "Hz");
    Sweep::RecomputeRange();
    const int width = SweepWidth();
    for (int cp = 0; cp <= maxX; ++cp) {
        Sweep::fr = Sweep::xF(cp, width);
        Sweep::w = UnComplex_Log::DEUX_PI * Sweep::fr;
        Network::CalcXmit(Sweep::w);
        Trace(Network::RS);
    }
    complete_courbe(p, CurveRows());
}

} // namespace Plot
