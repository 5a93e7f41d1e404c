#include "MetafileBudget.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Metafile {

QString TooComplexMessage() {
    return QString::fromUtf8("Métafichier trop complexe : son dessin demanderait trop de calcul.");
}

namespace {

// The mapping from logical units to the recording device, as far as the
// size of what is drawn depends on it: a scale on each axis, and the area
// factor of the world transform.
struct Mapping {
    int mode = 1; // MM_TEXT
    double windowX = 1, windowY = 1, viewportX = 1, viewportY = 1;
    double world = 1; // |determinant| of the world transform
};

double Finite(double v, double otherwise) {
    return std::isfinite(v) ? v : otherwise;
}

class EmfCounter {
public:
    EmfCounter(const QByteArray& emf, const Box& canvas, double width, double height, double perMmX,
               double perMmY)
        : b_(emf), canvas_(canvas), perMmX_(perMmX), perMmY_(perMmY), area_(width * height) {
        outX_ = width / std::max<double>(1, static_cast<double>(canvas.Width()));
        outY_ = height / std::max<double>(1, static_cast<double>(canvas.Height()));
    }

    double Count() {
        std::int64_t at = 0;
        const std::int64_t length = b_.size();
        while (at + 8 <= length && work_ <= WorkBudget) {
            const std::uint32_t type = U32(at);
            const std::int64_t size = U32(at + 4);
            if (size < 8 || size > length - at) break;
            Record(at, size, type);
            at += size;
        }
        return work_;
    }

private:
    std::uint32_t U32(std::int64_t at) const { return qFromLittleEndian<quint32>(b_.constData() + at); }
    std::int32_t S32(std::int64_t at) const { return qFromLittleEndian<qint32>(b_.constData() + at); }
    std::int16_t S16(std::int64_t at) const { return qFromLittleEndian<qint16>(b_.constData() + at); }
    float F32(std::int64_t at) const {
        float f;
        const quint32 bits = U32(at);
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

    // Output pixels per logical unit on each axis.
    double ScaleX() const { return DeviceScale(true) * outX_ * std::sqrt(map_.world); }
    double ScaleY() const { return DeviceScale(false) * outY_ * std::sqrt(map_.world); }
    double DeviceScale(bool x) const {
        const double perMm = x ? perMmX_ : perMmY_;
        switch (map_.mode) {
        case 2: return 0.1 * perMm;          // LOMETRIC
        case 3: return 0.01 * perMm;         // HIMETRIC
        case 4: return 0.254 * perMm;        // LOENGLISH
        case 5: return 0.0254 * perMm;       // HIENGLISH
        case 6: return 25.4 / 1440 * perMm;  // TWIPS
        case 7: {                            // ISOTROPIC: the smaller scale on both axes
            const double sx = std::abs(map_.viewportX / map_.windowX), sy = std::abs(map_.viewportY / map_.windowY);
            return Finite(std::min(sx, sy), 1);
        }
        case 8: return Finite(x ? std::abs(map_.viewportX / map_.windowX) : std::abs(map_.viewportY / map_.windowY), 1);
        default: return 1;
        }
    }

    void Charge(double pixels) {
        if (!(pixels >= 0)) pixels = area_; // not a number: as much as the picture
        work_ += EmfRecordCost + EmfPixelCost * std::min(pixels, area_);
    }

    // A box in logical units, filled.
    void LogicalBox(double l, double t, double r, double b) {
        Charge(std::abs(r - l) * ScaleX() * std::abs(b - t) * ScaleY());
    }
    // A line of this logical length, one pixel wide.
    void LogicalLine(double dx, double dy) { Charge(std::hypot(dx * ScaleX(), dy * ScaleY()) + 1); }

    // Device bounds, inclusive, clipped to the canvas. False when the record
    // gives none (GDI writes an inverted box then).
    bool DeviceBounds(std::int64_t at) {
        std::int64_t l = S32(at + 8), t = S32(at + 12), r = S32(at + 16), b = S32(at + 20);
        if (r < l || b < t) return false;
        l = std::max(l, canvas_.left);
        t = std::max(t, canvas_.top);
        r = std::min(r + 1, canvas_.right);
        b = std::min(b + 1, canvas_.bottom);
        Charge(r > l && b > t ? static_cast<double>(r - l) * outX_ * static_cast<double>(b - t) * outY_ : 0);
        return true;
    }

    // The extent of `count` points from `first`, 32- or 16-bit, filled or
    // followed as lines.
    void Points(std::int64_t end, std::int64_t first, std::int64_t count, bool wide, bool fill) {
        const int step = wide ? 8 : 4;
        count = std::min<std::int64_t>(count, (end - first) / step);
        if (count <= 0) {
            Charge(0);
            return;
        }
        double minX = 0, minY = 0, maxX = 0, maxY = 0, length = 0, lastX = 0, lastY = 0;
        for (std::int64_t i = 0; i < count; ++i) {
            const std::int64_t p = first + i * step;
            const double x = wide ? S32(p) : S16(p), y = wide ? S32(p + 4) : S16(p + 2);
            if (i == 0) {
                minX = maxX = x;
                minY = maxY = y;
            } else {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
                length += std::hypot((x - lastX) * ScaleX(), (y - lastY) * ScaleY());
            }
            lastX = x, lastY = y;
        }
        if (fill)
            LogicalBox(minX, minY, maxX, maxY);
        else
            Charge(std::min(length + 1, (maxX - minX + 1) * ScaleX() * (maxY - minY + 1) * ScaleY() + 1));
    }

    void Record(std::int64_t at, std::int64_t size, std::uint32_t type) {
        const std::int64_t end = at + size;
        auto has = [&](std::int64_t bytes) { return size >= bytes; };
        switch (type) {
        // the mapping
        case 17: // SETMAPMODE
            if (has(12)) map_.mode = static_cast<int>(U32(at + 8));
            break;
        case 9: // SETWINDOWEXTEX
            if (has(16) && S32(at + 8) != 0 && S32(at + 12) != 0) map_.windowX = S32(at + 8), map_.windowY = S32(at + 12);
            break;
        case 11: // SETVIEWPORTEXTEX
            if (has(16)) map_.viewportX = S32(at + 8), map_.viewportY = S32(at + 12);
            break;
        case 31: // SCALEVIEWPORTEXTEX
        case 32: // SCALEWINDOWEXTEX
            if (has(24) && S32(at + 12) != 0 && S32(at + 20) != 0) {
                double& x = type == 31 ? map_.viewportX : map_.windowX;
                double& y = type == 31 ? map_.viewportY : map_.windowY;
                x = x * S32(at + 8) / S32(at + 12);
                y = y * S32(at + 16) / S32(at + 20);
                if (x == 0 || y == 0) x = y = 1;
            }
            break;
        case 35: // SETWORLDTRANSFORM
            if (has(32)) map_.world = Finite(std::abs(double(F32(at + 8)) * F32(at + 20) - double(F32(at + 12)) * F32(at + 16)), 1);
            break;
        case 36: // MODIFYWORLDTRANSFORM
            if (has(36)) {
                const double det = Finite(std::abs(double(F32(at + 8)) * F32(at + 20) - double(F32(at + 12)) * F32(at + 16)), 1);
                switch (U32(at + 32)) {
                case 1: map_.world = 1; break;   // identity
                case 2:                           // left multiply
                case 3: map_.world *= det; break; // right multiply
                case 4: map_.world = det; break;  // set
                default: break;
                }
                map_.world = Finite(map_.world, 1);
            }
            break;
        case 33: // SAVEDC
            saved_.push_back(map_);
            break;
        case 34: // RESTOREDC: relative to the last saved
            if (has(12)) {
                const std::int32_t relative = S32(at + 8);
                if (relative < 0 && -static_cast<std::int64_t>(relative) <= static_cast<std::int64_t>(saved_.size())) {
                    saved_.resize(saved_.size() + relative + 1);
                    map_ = saved_.back();
                    saved_.pop_back();
                }
            }
            break;

        // shapes in a logical box
        case 42: // ELLIPSE
        case 43: // RECTANGLE
        case 44: // ROUNDRECT
        case 46: // CHORD
        case 47: // PIE
            if (has(24)) LogicalBox(S32(at + 8), S32(at + 12), S32(at + 16), S32(at + 20));
            break;
        case 45: // ARC
        case 55: // ARCTO
            if (has(24)) LogicalLine(2.0 * (S32(at + 16) - S32(at + 8)), 2.0 * (S32(at + 20) - S32(at + 12)));
            break;

        // points: bounds, count, points
        case 3:  // POLYGON
        case 86: // POLYGON16
            if (has(28)) Points(end, at + 28, U32(at + 24), type == 3, true);
            break;
        case 2:  // POLYBEZIER
        case 4:  // POLYLINE
        case 5:  // POLYBEZIERTO
        case 6:  // POLYLINETO
        case 85: // POLYBEZIER16
        case 87: // POLYLINE16
        case 88: // POLYBEZIERTO16
        case 89: // POLYLINETO16
        case 56: // POLYDRAW
        case 92: // POLYDRAW16
            if (has(28)) Points(end, at + 28, U32(at + 24), type < 80 && type != 92, false);
            break;
        // bounds, polygons, points, the count of each polygon, the points
        case 7:  // POLYPOLYLINE
        case 8:  // POLYPOLYGON
        case 90: // POLYPOLYLINE16
        case 91: // POLYPOLYGON16
            if (has(32)) {
                const std::int64_t polygons = U32(at + 24);
                const std::int64_t first = at + 32 + 4 * polygons;
                if (polygons > (size - 32) / 4) Charge(0);
                else Points(end, first, U32(at + 28), type < 80, type == 8 || type == 91);
            }
            break;

        // blits: their destination in logical units, or the device bounds
        // when they give more
        case 76: // BITBLT
        case 77: // STRETCHBLT
        case 78: // MASKBLT
        case 114: // ALPHABLEND
        case 116: // TRANSPARENTBLT
            if (has(40)) Larger(at, S32(at + 32), S32(at + 36));
            break;
        case 81: // STRETCHDIBITS
            if (has(80)) Larger(at, S32(at + 72), S32(at + 76));
            break;
        case 80: // SETDIBITSTODEVICE: the source's size, one logical unit a pixel
            if (has(48)) Larger(at, S32(at + 40), S32(at + 44));
            break;

        // the rest that draws gives its device bounds
        case 62: // FILLPATH
        case 63: // STROKEANDFILLPATH
        case 64: // STROKEPATH
        case 71: // FILLRGN
        case 72: // FRAMERGN
        case 73: // INVERTRGN
        case 74: // PAINTRGN
        case 79: // PLGBLT
        case 83: // EXTTEXTOUTA
        case 84: // EXTTEXTOUTW
        case 118: // GRADIENTFILL
            if (!has(24) || !DeviceBounds(at)) Charge(0);
            break;
        default: break;
        }
    }

    // A blit counts the larger of its logical destination and its device
    // bounds.
    void Larger(std::int64_t at, double logicalWidth, double logicalHeight) {
        const double before = work_;
        if (!DeviceBounds(at)) Charge(0);
        const double bounds = work_ - before;
        work_ = before;
        LogicalBox(0, 0, logicalWidth, logicalHeight);
        work_ = before + std::max(bounds, work_ - before);
    }

    const QByteArray& b_;
    Box canvas_;
    double perMmX_, perMmY_, area_;
    double outX_ = 1, outY_ = 1;
    Mapping map_;
    std::vector<Mapping> saved_;
    double work_ = 0;
};

} // namespace

double EmfWork(const QByteArray& emf, const Box& canvas, double width, double height, double perMmX,
               double perMmY) {
    return EmfCounter(emf, canvas, width, height, perMmX, perMmY).Count();
}

} // namespace Metafile
