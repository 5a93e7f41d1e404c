#include "DeadlinePainter.h"

#include <QPaintDevice>
#include <QPainterPath>
#include <QPaintEngine>
#include <QTextItem>

namespace Pictures {

namespace {

// Every primitive and every change of state goes to `inner`, a painter on
// the image, as long as the deadline is ahead.
class Engine : public QPaintEngine {
public:
    Engine(QImage& target, QDeadlineTimer until) : QPaintEngine(AllFeatures), image(target), deadline(until) {}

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
        if (Go()) inner.drawPath(path);
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override { Polygon(points, count, mode); }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override { Polygon(points, count, mode); }
    void drawRects(const QRectF* rects, int count) override {
        if (Go()) inner.drawRects(rects, count);
    }
    void drawRects(const QRect* rects, int count) override {
        if (Go()) inner.drawRects(rects, count);
    }
    void drawLines(const QLineF* lines, int count) override {
        if (Go()) inner.drawLines(lines, count);
    }
    void drawLines(const QLine* lines, int count) override {
        if (Go()) inner.drawLines(lines, count);
    }
    void drawEllipse(const QRectF& r) override {
        if (Go()) inner.drawEllipse(r);
    }
    void drawEllipse(const QRect& r) override {
        if (Go()) inner.drawEllipse(r);
    }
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
        switch (mode) {
        case PolylineMode: inner.drawPolyline(points, count); break;
        case WindingMode: inner.drawPolygon(points, count, Qt::WindingFill); break;
        default: inner.drawPolygon(points, count, Qt::OddEvenFill); break;
        }
    }

    bool Go() {
        if (!late && deadline.hasExpired()) late = true;
        return !late;
    }

    QImage& image;
    QDeadlineTimer deadline;
    QPainter inner;
};

// The image's size and resolution, drawn through the engine above.
class Device : public QPaintDevice {
public:
    Device(QImage& target, QDeadlineTimer until) : image(target), engine(target, until) {}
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

bool PaintWithin(QImage& image, QDeadlineTimer deadline, const std::function<void(QPainter&)>& draw) {
    Device device(image, deadline);
    QPainter painter;
    if (!painter.begin(&device)) return false;
    draw(painter);
    painter.end();
    return !device.Late();
}

} // namespace Pictures
