#include "Render.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>

namespace Render {

namespace {

void ApplyLinePen(QPainter& p, const QColor& colour, const LineStyle& style) {
    p.setPen(QPen(colour, 1, style.dotted ? Qt::DotLine : Qt::SolidLine, Qt::FlatCap));
    p.setCompositionMode(style.xorMode ? QPainter::RasterOp_SourceXorDestination
                                       : QPainter::CompositionMode_SourceOver);
}

// Back to plain opaque drawing, for texts and fills.
void PlainDrawing(QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_SourceOver); }

void SetBold(QPainter& p, bool bold) {
    QFont f = p.font();
    f.setBold(bold);
    p.setFont(f);
}

void DrawFrame(QPainter& p, const Frame& frame, const LineStyle& style) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(frame.font);
    const bool bold = p.font().bold();
    QColor pen = frame.pen;
    for (const FrameMark& m : frame.marks) {
        if (!m.label) {
            if (m.phasePen) pen = frame.phasePen;
            ApplyLinePen(p, pen, style);
            DrawLine(p, m.from.x(), m.from.y(), m.to.x(), m.to.y());
            PlainDrawing(p);
        } else {
            if (m.bold) SetBold(p, true);
            p.setPen(frame.text);
            p.drawText(QRect(m.from, QSize(2000, 200)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, m.text);
            if (m.bold) SetBold(p, bold);
        }
    }
}

void DrawUnitBox(QPainter& p, const UnitBox& u) {
    const QFont kept = p.font();
    QFont f = kept;
    f.setBold(true);
    f.setPixelSize(kept.pixelSize() + 4);
    p.setFont(f);
    p.fillRect(u.at.x(), u.at.y(), 8 * u.caption.size(), 10, u.box);
    // The caption is drawn opaque on the box colour, so its own cell shows too.
    const QFontMetrics fm(f);
    p.fillRect(u.at.x() + 2, u.at.y() + 2, fm.horizontalAdvance(u.caption), fm.height(), u.box);
    p.setPen(u.ink);
    p.drawText(QRect(u.at + QPoint(2, 2), QSize(1000, 100)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
               u.caption);
    p.setFont(kept);
}

bool Raster(const QPainter& p) {
    const int type = p.device()->devType();
    return type == QInternal::Image || type == QInternal::Pixmap;
}

void DrawPoint(QPainter& p, PointMark mark, int x, int y) {
    if (mark == PointMark::TwoLeft) p.drawPoint(x - 1, y);
    p.drawPoint(x, y);
}

void DrawCurve(QPainter& p, const PlotLayer& plot, const Curve& curve) {
    const std::vector<int>& rows = curve.rows;
    const int last = std::min(plot.width, static_cast<int>(rows.size()) - 1);
    if (Raster(p)) {
        PlainDrawing(p);
        p.setPen(QPen(curve.colour, 1, Qt::SolidLine, Qt::SquareCap));
        for (int c = 0; c <= last; ++c) DrawPoint(p, plot.points, c, rows[c]);
        ApplyLinePen(p, curve.colour, plot.lines);
        // Pixel by pixel, each segment leaving out its end as the frame's lines do.
        for (int j = 1; j <= last; ++j) DrawLine(p, j - 1, rows[j - 1], j, rows[j]);
    } else {
        // Elsewhere the curve is one line through its points, which it covers.
        QPolygon line(last + 1);
        for (int c = 0; c <= last; ++c) line[c] = QPoint(c, rows[c]);
        ApplyLinePen(p, curve.colour, plot.lines);
        p.drawPolyline(line);
    }
    PlainDrawing(p);
}

void DrawReference(QPainter& p, const PlotLayer& plot) {
    const bool raster = Raster(p);
    const auto clamp = [](int v) { return std::clamp(v, -30000, 30000); };
    const int dash = std::max(plot.referenceDash, 1);
    for (const std::vector<int>& rows : plot.references) {
        const int last = std::min(plot.width, static_cast<int>(rows.size()) - 1);
        PlainDrawing(p);
        if (raster) {
            // Dashed by columns, so that the dashes keep their length on the screen
            // and in every picture taken from it.
            p.setPen(QPen(plot.referenceColour, 1, Qt::SolidLine, Qt::SquareCap));
            const auto on = [dash](int c) { return (c / dash) % 2 == 0; };
            for (int c = 0; c <= last; ++c)
                if (on(c)) DrawPoint(p, plot.points, c, clamp(rows[c]));
            for (int j = 1; j <= last; ++j)
                if (on(j) && on(j - 1)) DrawLine(p, j - 1, rows[j - 1], j, rows[j]);
        } else {
            QPolygon line(last + 1);
            for (int c = 0; c <= last; ++c) line[c] = QPoint(c, clamp(rows[c]));
            QPen pen(plot.referenceColour, 1, Qt::CustomDashLine, Qt::FlatCap);
            pen.setDashPattern({static_cast<qreal>(dash), static_cast<qreal>(dash)});
            p.setPen(pen);
            p.drawPolyline(line);
        }
    }
    PlainDrawing(p);
}

void DrawPlot(QPainter& p, const PlotLayer& plot) {
    p.fillRect(0, 0, std::max(plot.width, 1), std::max(plot.height, 1), plot.background);
    if (!plot.frame) return;
    DrawFrame(p, *plot.frame, plot.lines);
    for (const UnitBox& u : plot.units) DrawUnitBox(p, u);
    // Under the live curves, which cross it where they meet it.
    DrawReference(p, plot);
    for (const Curve& curve : plot.curves) DrawCurve(p, plot, curve);
    if (plot.legend) DrawLegend(p, *plot.legend);
}

void DrawTitleBlock(QPainter& p, const TitleBlock& b) {
    if (b.rect.isEmpty()) return;
    p.save();
    // From the block's corner, then the paper's, as the editor draws itself:
    // a vector picture keeps the coordinates the editor's own drawing gave.
    p.translate(b.rect.topLeft());
    const QRect outline(QPoint(0, 0), b.rect.size());
    p.setClipRect(outline, Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(b.frame);
    p.setBrush(Qt::NoBrush);
    p.drawRect(outline.adjusted(0, 0, -1, -1));
    p.translate(1, 1);
    const QRect paper(QPoint(0, 0), outline.size() - QSize(2, 2));
    p.setClipRect(paper, Qt::IntersectClip);
    p.fillRect(paper, b.paper);
    // Laid out as an editor of the paper's width lays it out: the lines
    // break at words, a word wider than the block anywhere, and what runs
    // below the paper is cut.
    QTextDocument doc;
    doc.setDefaultFont(b.font);
    QTextOption o;
    o.setAlignment(b.alignment);
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(o);
    doc.setPlainText(b.text);
    doc.setTextWidth(paper.width());
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, b.ink);
    ctx.clip = paper;
    doc.documentLayout()->draw(&p, ctx);
    p.restore();
}

void DrawPicture(QPainter& p, const Picture& picture) {
    if (picture.image.isNull()) return; // an empty place shows what lies under it
    p.save();
    p.translate(picture.at);
    p.drawImage(0, 0, picture.image);
    p.restore();
}

void DrawStatus(QPainter& p, const StatusStrip& s, QSize size) {
    p.save();
    // From the strip's corner, as a status bar draws: a vector picture keeps
    // the text where the bar's own drawing put it.
    p.translate(0, size.height() - s.height);
    const QRect strip(0, 0, size.width(), s.height);
    p.setClipRect(strip, Qt::IntersectClip);
    p.fillRect(strip, s.paper);
    p.setFont(s.font);
    p.setPen(s.ink);
    // The margins of a status bar's message.
    p.drawText(QRect(6, 0, strip.width() - 18, strip.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               s.text);
    p.restore();
}

void RenderOverlays(QPainter& p, const PlotScene& scene) {
    if (scene.titleBlock) DrawTitleBlock(p, *scene.titleBlock);
    for (const Picture& picture : scene.pictures) DrawPicture(p, picture);
    if (scene.status) DrawStatus(p, *scene.status, scene.size);
}

} // namespace

std::vector<QRect> DrawLegend(QPainter& p, const Legend& legend) {
    std::vector<QRect> cells;
    PlainDrawing(p);
    p.setFont(legend.font);
    const QFontMetrics fm(legend.font);
    QPoint at = legend.at;
    for (const Legend::Label& l : legend.labels) {
        // Opaque text: the whole cell takes the brush colour, hiding the plot under it.
        const QRect cell(at, QSize(fm.horizontalAdvance(l.text), fm.height()));
        cells.push_back(cell);
        p.fillRect(cell, l.current ? l.colour : legend.paper);
        p.setPen(l.current ? legend.paper : l.colour);
        p.drawText(QRect(at, QSize(2000, 200)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, l.text);
        at.ry() += legend.step;
    }
    if (legend.reference) {
        const QString& label = legend.referenceLabel;
        p.fillRect(QRect(at, QSize(fm.horizontalAdvance(label), fm.height())), legend.paper);
        p.setPen(legend.referenceColour);
        p.drawText(QRect(at, QSize(2000, 200)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, label);
    }
    return cells;
}

void DrawLine(QPainter& p, int x0, int y0, int x1, int y1) {
    if (x0 == x1 && y0 == y1) return;
    // Rows far off the plot (a scale zoomed in, a gain of -inf) stay within what
    // the rasteriser's fixed point holds; the visible part does not change.
    auto clamp = [](int v) { return std::clamp(v, -30000, 30000); };
    p.drawLine(clamp(x0), clamp(y0), clamp(x1), clamp(y1));
}

void Render(QPainter& p, const PlotScene& scene) {
    if (scene.plot) DrawPlot(p, *scene.plot);
    RenderOverlays(p, scene);
}

} // namespace Render
