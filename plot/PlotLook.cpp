/*
 * Converts the program's packed colours to and from Qt's, hands the theme to the scene as its
 * colours, narrows label fonts to fit, and sets a canvas pen, composition mode included, on a
 * painter.
 */
#include "PlotLook.h"

#include "Render.h"

#include <QLabel>
#include <QString>

namespace Plot {

// Red comes from bits 16 to 23, green from bits 8 to 15, blue from the low byte.
QColor ToQColor(Colour c) { return QColor((c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff); }

Colour FromQColor(QColor c) { return RGB(c.red(), c.green(), c.blue()); }

Scene::Colours ColoursOf(const Theme& t) {
    Scene::Colours c;
    c.background = ToQColor(t[fond]);
    c.frame = ToQColor(t[trcol]);
    c.text = ToQColor(t[txcol]);
    c.curves.resize(12);
    // Slot 0 stays a default QColor; theme entries 1 to 11 fill slots 1 to 11.
    for (int slot = 1; slot <= 11; ++slot) c.curves[slot] = ToQColor(t[slot]);
    c.phaseFrame = ToQColor(phaseFramePen);
    c.reference = ToQColor(referenceColour);
    c.referenceDash = referenceDash;
    return c;
}

QFont PlotFont() { return Scene::PlotFont(); }

void FitWidth(QLabel* label, int width) {
    QFont f = label->font();
    // When no stretch fits, the loop ends with the label at stretch 70.
    for (int stretch = 100; stretch >= 70; stretch -= 2) {
        f.setStretch(stretch);
        if (QFontMetrics(f).horizontalAdvance(label->text()) <= width) break;
    }
    label->setFont(f);
}

void DrawLine(QPainter& p, int x0, int y0, int x1, int y1) { Render::DrawLine(p, x0, y0, x1, y1); }

void ApplyPen(QPainter& p, const CanvasPen& pen) {
    p.setPen(QPen(ToQColor(pen.colour), 1, pen.dotted ? Qt::DotLine : Qt::SolidLine, Qt::FlatCap));
    p.setCompositionMode(pen.xorMode ? QPainter::RasterOp_SourceXorDestination : QPainter::CompositionMode_SourceOver);
}

} // namespace Plot
