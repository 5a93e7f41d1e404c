#include "DeadlinePainter.h"

#include <QPaintDevice>
#include <QPainterPath>
#include <QPaintEngine>
#include <QTextItem>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Pictures {

namespace {

// Every primitive and every change of state goes to `inner`, a painter on
// the image, as long as the deadline is ahead.
class Engine : public QPaintEngine {
public:
    Engine(QImage& target, TimeLimit until) : QPaintEngine(AllFeatures), image(target), deadline(until) {}

    bool late = false;

    bool begin(QPaintDevice*) override { return inner.begin(&image); }
    bool end() override { return inner.end(); }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState& s) override {
        const DirtyFlags dirty = s.state();
        if (dirty & DirtyPen) inner.setPen(s.pen());
        if (dirty & DirtyBrush) inner.setBrush(s.brush());
        if (dirty & DirtyBrushOrigin) inner.setBrushOrigin(s.brushOrigin());
        if (dirty & DirtyFont) inner.setFont(s.font());
        if (dirty & DirtyBackground) inner.setBackground(s.backgroundBrush());
        if (dirty & DirtyBackgroundMode) inner.setBackgroundMode(s.backgroundMode());
        if (dirty & DirtyHints) {
            inner.setRenderHints(~s.renderHints(), false);
            inner.setRenderHints(s.renderHints(), true);
        }
        if (dirty & DirtyCompositionMode) inner.setCompositionMode(s.compositionMode());
        if (dirty & DirtyOpacity) inner.setOpacity(s.opacity());
        // A clip is given in the coordinates of the transform in force when
        // it was set: the transform goes first.
        if (dirty & (DirtyTransform | DirtyClipPath | DirtyClipRegion)) inner.setTransform(s.transform());
        if (dirty & DirtyClipPath) inner.setClipPath(s.clipPath(), s.clipOperation());
        if (dirty & DirtyClipRegion) inner.setClipRegion(s.clipRegion(), s.clipOperation());
        if (dirty & DirtyClipEnabled) inner.setClipping(s.isClipEnabled());
    }

    void drawPath(const QPainterPath& path) override {
        if (Go()) Path(path, true);
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override { Polygon(points, count, mode); }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override { Polygon(points, count, mode); }
    void drawRects(const QRectF* rects, int count) override { Rects(rects, count); }
    void drawRects(const QRect* rects, int count) override { Rects(rects, count); }
    void drawLines(const QLineF* lines, int count) override { Lines(lines, count); }
    void drawLines(const QLine* lines, int count) override { Lines(lines, count); }
    void drawEllipse(const QRectF& r) override { Ellipse(r); }
    void drawEllipse(const QRect& r) override { Ellipse(QRectF(r)); }
    void drawPoints(const QPointF* points, int count) override {
        if (Go()) inner.drawPoints(points, count);
    }
    void drawPoints(const QPoint* points, int count) override {
        if (Go()) inner.drawPoints(points, count);
    }
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
        if (Go()) inner.drawPixmap(r, pm, sr);
    }
    void drawTiledPixmap(const QRectF& r, const QPixmap& pm, const QPointF& s) override {
        if (Go()) inner.drawTiledPixmap(r, pm, s);
    }
    void drawImage(const QRectF& r, const QImage& pm, const QRectF& sr, Qt::ImageConversionFlags flags) override {
        if (Go()) inner.drawImage(r, pm, sr, flags);
    }
    void drawTextItem(const QPointF& p, const QTextItem& textItem) override {
        if (Go()) inner.drawTextItem(p, textItem);
    }

private:
    template <class Point>
    void Polygon(const Point* points, int count, PolygonDrawMode mode) {
        if (!Go()) return;
        if (count > 1 && ReachesFarOut(BoundsOf(points, count), mode != PolylineMode)) {
            QPainterPath path;
            path.moveTo(points[0]);
            for (int i = 1; i < count; ++i) path.lineTo(points[i]);
            if (mode != PolylineMode) path.closeSubpath();
            path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
            Path(path, mode != PolylineMode); // a polyline is never filled, whatever the brush
            return;
        }
        switch (mode) {
        case PolylineMode: inner.drawPolyline(points, count); break;
        case WindingMode: inner.drawPolygon(points, count, Qt::WindingFill); break;
        default: inner.drawPolygon(points, count, Qt::OddEvenFill); break;
        }
    }

    template <class Line>
    void Lines(const Line* lines, int count) {
        if (!Go() || count <= 0) return;
        QRectF bounds;
        for (int i = 0; i < count; ++i) bounds |= QRectF(lines[i].p1(), lines[i].p2()).normalized();
        if (!ReachesFarOut(bounds, false)) {
            inner.drawLines(lines, count);
            return;
        }
        QPainterPath path;
        for (int i = 0; i < count; ++i) {
            path.moveTo(lines[i].p1());
            path.lineTo(lines[i].p2());
        }
        Path(path, false);
    }

    template <class Rect>
    void Rects(const Rect* rects, int count) {
        if (!Go() || count <= 0) return;
        QRectF bounds;
        for (int i = 0; i < count; ++i) bounds |= QRectF(rects[i]).normalized();
        if (!ReachesFarOut(bounds, true)) {
            inner.drawRects(rects, count);
            return;
        }
        QPainterPath path;
        for (int i = 0; i < count; ++i) path.addRect(rects[i]);
        Path(path, true);
    }

    void Ellipse(const QRectF& r) {
        if (!Go()) return;
        if (!ReachesFarOut(r.normalized(), true)) {
            inner.drawEllipse(r);
            return;
        }
        QPainterPath path;
        path.addEllipse(r);
        Path(path, true);
    }

    template <class Point>
    static QRectF BoundsOf(const Point* points, int count) {
        qreal left = points[0].x(), right = left, top = points[0].y(), bottom = top;
        for (int i = 1; i < count; ++i) {
            left = std::min<qreal>(left, points[i].x());
            right = std::max<qreal>(right, points[i].x());
            top = std::min<qreal>(top, points[i].y());
            bottom = std::max<qreal>(bottom, points[i].y());
        }
        return QRectF(QPointF(left, top), QPointF(right, bottom));
    }

    // The image's rectangle, in device pixels, grown by what the pen may
    // reach beyond its line (half its width, or a miter's length) and a
    // pixel of antialiasing.
    QRectF Reach() const {
        const QPen& pen = inner.pen();
        qreal reach = 0;
        if (pen.style() != Qt::NoPen) {
            qreal width = pen.widthF();
            if (!pen.isCosmetic()) {
                // No direction stretches more than the matrix's Euclidean norm.
                const QTransform& t = inner.transform();
                width *= std::hypot(t.m11(), t.m12(), std::hypot(t.m21(), t.m22()));
            }
            reach = std::max<qreal>(width, 1);
            if (pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin)
                reach *= std::max<qreal>(pen.miterLimit(), 1);
        }
        reach += 2;
        return QRectF(image.rect()).adjusted(-reach, -reach, reach, reach);
    }

    // Whether what is drawn in `bounds` (the painter's coordinates) leaves
    // the image far behind. Qt's rasterizer walks such a shape in full
    // whatever shows of it: a line of a few million pixels is seconds in one
    // call nobody can cut.
    bool ReachesFarOut(const QRectF& bounds, bool filled) const {
        const bool stroked = inner.pen().style() != Qt::NoPen;
        if (!stroked && !(filled && inner.brush().style() != Qt::NoBrush)) return false;
        const QTransform& t = inner.transform();
        // Under perspective, a segment's parts are not in proportion on both
        // sides; no picture reader here draws with one.
        if (!t.isInvertible() || t.type() == QTransform::TxProject) return false;
        const QRectF device = t.mapRect(bounds);
        const QRectF reach = Reach();
        const QRectF far = reach.adjusted(-reach.width(), -reach.height(), reach.width(), reach.height());
        return !far.contains(device);
    }

    // The outlines of `path` in device pixels: curves flattened eight times
    // finer than Qt's default, which is coarser than what its rasterizer does
    // for a whole curve.
    static QList<QPolygonF> DevicePolygons(const QPainterPath& path, const QTransform& toDevice) {
        constexpr qreal fine = 8;
        QList<QPolygonF> polygons = path.toSubpathPolygons(toDevice * QTransform::fromScale(fine, fine));
        for (QPolygonF& polygon : polygons)
            for (QPointF& point : polygon) point /= fine;
        return polygons;
    }

    // Only what falls on the image is drawn: the fill cut to the image, the
    // line cut where it leaves the pen's reach.
    void Path(const QPainterPath& path, bool filled) {
        if (!ReachesFarOut(path.controlPointRect(), filled)) {
            if (filled) inner.drawPath(path);
            else inner.strokePath(path, inner.pen());
            return;
        }
        const QPen pen = inner.pen();
        const QBrush brush = inner.brush();
        const QTransform toDevice = inner.transform();
        const QTransform toLogical = toDevice.inverted();
        const QList<QPolygonF> outlines = DevicePolygons(path, toDevice);
        if (filled && brush.style() != Qt::NoBrush) {
            inner.setPen(Qt::NoPen);
            inner.drawPath(FillCut(outlines, path.fillRule(), toLogical));
            inner.setPen(pen);
        }
        if (pen.style() != Qt::NoPen) {
            inner.setBrush(Qt::NoBrush);
            StrokeCut(outlines, pen, toLogical);
            inner.setBrush(brush);
        }
    }

    // Each outline cut to the image grown by a pixel (Sutherland and
    // Hodgman): inside the image every point keeps its winding number, so
    // either fill rule fills the same pixels.
    QPainterPath FillCut(const QList<QPolygonF>& outlines, Qt::FillRule rule, const QTransform& toLogical) const {
        const QRectF box = QRectF(image.rect()).adjusted(-2, -2, 2, 2);
        QPainterPath cut;
        cut.setFillRule(rule);
        for (QPolygonF polygon : outlines) {
            for (int edge = 0; edge < 4 && !polygon.isEmpty(); ++edge) {
                const auto inside = [&](QPointF p) {
                    switch (edge) {
                    case 0: return p.x() >= box.left();
                    case 1: return p.x() <= box.right();
                    case 2: return p.y() >= box.top();
                    default: return p.y() <= box.bottom();
                    }
                };
                const auto crossing = [&](QPointF a, QPointF b) {
                    const qreal t = edge < 2 ? ((edge == 0 ? box.left() : box.right()) - a.x()) / (b.x() - a.x())
                                             : ((edge == 2 ? box.top() : box.bottom()) - a.y()) / (b.y() - a.y());
                    return a + (b - a) * t;
                };
                QPolygonF kept;
                for (qsizetype i = 0; i < polygon.size(); ++i) {
                    const QPointF a = polygon[(i + polygon.size() - 1) % polygon.size()], b = polygon[i];
                    if (inside(b)) {
                        if (!inside(a)) kept << crossing(a, b);
                        kept << b;
                    } else if (inside(a)) {
                        kept << crossing(a, b);
                    }
                }
                polygon = kept;
            }
            if (polygon.size() < 3) continue;
            cut.addPolygon(toLogical.map(polygon));
            cut.closeSubpath();
        }
        return cut;
    }

    // Each visible piece of the line drawn with the dash pattern shifted by
    // the length cut before it, so the pixels are those of the whole line.
    void StrokeCut(const QList<QPolygonF>& outlines, const QPen& pen, const QTransform& toLogical) {
        const QRectF reach = Reach();
        const bool dashed = pen.style() != Qt::SolidLine;
        const qreal dashUnit = std::max<qreal>(pen.widthF(), pen.isCosmetic() ? 1 : 0);
        for (const QPolygonF& subpath : outlines) {
            std::vector<QPolygonF> pieces;
            std::vector<qreal> skipped;
            QPolygonF piece;
            qreal length = 0; // along the line so far, in the dash pattern's space
            bool fromStart = false, toEnd = false, cut = false;
            for (qsizetype i = 1; i < subpath.size(); ++i) {
                const QPointF a = subpath[i - 1], b = subpath[i];
                const QPointF la = toLogical.map(a), lb = toLogical.map(b);
                const qreal step = pen.isCosmetic() ? QLineF(a, b).length() : QLineF(la, lb).length();
                qreal t0 = 0, t1 = 1;
                const bool shows = Clip(a, b, reach, t0, t1);
                cut = cut || !shows || t0 > 0 || t1 < 1;
                if (shows) {
                    if (piece.isEmpty() || t0 > 0) {
                        if (!piece.isEmpty()) pieces.push_back(std::exchange(piece, {}));
                        piece << (t0 > 0 ? la + (lb - la) * t0 : la);
                        skipped.push_back(length + step * t0);
                        if (i == 1 && t0 == 0) fromStart = true;
                    }
                    piece << (t1 < 1 ? la + (lb - la) * t1 : lb);
                    if (t1 < 1) pieces.push_back(std::exchange(piece, {}));
                    else if (i == subpath.size() - 1) toEnd = true;
                }
                length += step;
            }
            if (!piece.isEmpty()) pieces.push_back(piece);
            // A closed outline cut somewhere: its end and its start are one
            // piece, joined where the outline closes.
            if (pieces.size() > 1 && subpath.isClosed() && fromStart && toEnd) {
                QPolygonF joined = pieces.back();
                joined.removeLast();
                joined << pieces.front();
                pieces.front() = joined;
                skipped.front() = skipped.back();
                pieces.pop_back();
                skipped.pop_back();
            }
            for (std::size_t k = 0; k < pieces.size(); ++k) {
                if (dashed && dashUnit > 0) {
                    QPen shifted = pen;
                    shifted.setDashOffset(pen.dashOffset() + skipped[k] / dashUnit);
                    inner.setPen(shifted);
                }
                if (!cut && subpath.isClosed()) inner.drawPolygon(pieces[k]);
                else inner.drawPolyline(pieces[k]);
            }
            if (dashed) inner.setPen(pen);
            if (!Go()) break;
        }
    }

    // Liang and Barsky: the part [t0, t1] of the segment from a to b inside
    // `box`; false when none is.
    static bool Clip(QPointF a, QPointF b, const QRectF& box, qreal& t0, qreal& t1) {
        const qreal dx = b.x() - a.x(), dy = b.y() - a.y();
        const qreal p[4] = {-dx, dx, -dy, dy};
        const qreal q[4] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(), box.bottom() - a.y()};
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0) {
                if (q[i] < 0) return false;
                continue;
            }
            const qreal r = q[i] / p[i];
            if (p[i] < 0) t0 = std::max(t0, r);
            else t1 = std::min(t1, r);
            if (t0 > t1) return false;
        }
        return true;
    }

    bool Go() {
        if (!late && deadline.HasExpired()) late = true;
        return !late;
    }

    QImage& image;
    TimeLimit deadline;
    QPainter inner;
};

// The image's size and resolution, drawn through the engine above.
class Device : public QPaintDevice {
public:
    Device(QImage& target, TimeLimit until) : image(target), engine(target, until) {}
    QPaintEngine* paintEngine() const override { return &engine; }
    bool Late() const { return engine.late; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return image.width();
        case PdmHeight: return image.height();
        case PdmWidthMM: return image.widthMM();
        case PdmHeightMM: return image.heightMM();
        case PdmNumColors: return 0;
        case PdmDepth: return image.depth();
        case PdmDpiX:
        case PdmPhysicalDpiX: return image.logicalDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY: return image.logicalDpiY();
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QImage& image;
    mutable Engine engine;
};

} // namespace

namespace {

qint64 ProcessorNs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

TimeLimit TimeLimit::ProcessorTime(qint64 ms) {
    TimeLimit limit;
    limit.processorNs = ProcessorNs() + ms * 1000000;
    return limit;
}

bool TimeLimit::HasExpired() const {
    if (processorNs >= 0) return ProcessorNs() >= processorNs;
    return wall.hasExpired();
}

bool PaintWithin(QImage& image, TimeLimit deadline, const std::function<void(QPainter&)>& draw) {
    Device device(image, deadline);
    QPainter painter;
    if (!painter.begin(&device)) return false;
    draw(painter);
    painter.end();
    return !device.Late();
}

} // namespace Pictures
