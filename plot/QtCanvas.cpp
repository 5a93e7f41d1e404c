/*
 * Draws the plot frame and its labels on a QPainter and converts colours between the program and
 * Qt. QtCanvas keeps references to a painter and to a pen owned elsewhere, so colour changes made
 * by the frame outlast the canvas. Each line is drawn with that pen, XOR mode included, and opaque
 * drawing is restored right after, so texts and fills never inherit the XOR. FitWidth and PlotFont
 * serve the dialogs as well as the plots.
 */
#include "QtCanvas.h"

#include "Render.h"

#include <QLabel>
#include <QString>

namespace Plot {

// Red is taken from bits 16 to 23, green from 8 to 15 and blue from 0 to 7: 0x00FF8000 gives red
// 255, green 128, blue 0.
QColor ToQColor(Colour c) { return QColor((c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff); }

Colour FromQColor(QColor c) { return RGB(c.red(), c.green(), c.blue()); }

QFont PlotFont() {
    QFont f("MS Sans Serif");
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    return f;
}

void FitWidth(QLabel* label, int width) {
    QFont f = label->font();
    // Tries stretches of 100, 98, … 70 percent and keeps the first one whose text fits. When none
    // fits, the label keeps the narrowest stretch, 70, and may still overrun.
    for (int stretch = 100; stretch >= 70; stretch -= 2) {
        f.setStretch(stretch);
        if (QFontMetrics(f).horizontalAdvance(label->text()) <= width) break;
    }
    label->setFont(f);
}

void DrawLine(QPainter& p, int x0, int y0, int x1, int y1) { Render::DrawLine(p, x0, y0, x1, y1); }

void ApplyPen(QPainter& p, const CanvasPen& pen) {
    // One pixel wide with flat caps, so a line ends where DrawLine stops rather than running past
    // it.
    p.setPen(QPen(ToQColor(pen.colour), 1, pen.dotted ? Qt::DotLine : Qt::SolidLine, Qt::FlatCap));
    p.setCompositionMode(pen.xorMode ? QPainter::RasterOp_SourceXorDestination : QPainter::CompositionMode_SourceOver);
}

void PlainDrawing(QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_SourceOver); }

// Antialiasing is off so that XOR lines drawn twice cancel out exactly. Text keeps its
// antialiasing.
QtCanvas::QtCanvas(QPainter& painter, CanvasPen& penInUse, Colour textColour)
    : p(painter), pen(penInUse), text(textColour) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(PlotFont());
}

void QtCanvas::SetPenColour(Colour c) { pen.colour = c; }

void QtCanvas::Line(int x0, int y0, int x1, int y1) {
    ApplyPen(p, pen);
    DrawLine(p, x0, y0, x1, y1);
    // Restores opaque drawing so that a following Text is not XORed.
    PlainDrawing(p);
}

void QtCanvas::SetBold(bool bold) {
    QFont f = p.font();
    f.setBold(bold);
    p.setFont(f);
}

bool QtCanvas::Bold() const { return p.font().bold(); }

// The 2000 by 200 box only anchors the text at its top-left corner. TextDontClip lets longer text
// run past it.
void QtCanvas::Text(int x, int y, const std::string& s) {
    p.setPen(ToQColor(text));
    p.drawText(QRect(x, y, 2000, 200), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
               QString::fromStdString(s));
}

} // namespace Plot
