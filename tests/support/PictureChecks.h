#pragma once
// Comparing pictures: the window's own against a copy, or against a printed
// page that a viewer rendered with its own smoothing.
#include <QImage>
#include <QPoint>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

// Pixels where two pictures differ; a difference of size counts every pixel.
inline long Differences(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return long(std::max(a.width(), b.width())) * std::max(a.height(), b.height());
    long n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff);
    return n;
}

inline bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The picture lies on the page in `where`, stretched to it. Checked where the
// picture is of one colour around the point, so that the viewer's smoothing
// of edges and of the scaling does not count; points past the page's edge
// are left out. Returns the places that disagree.
inline std::string SameAsPictureIn(const QImage& page, const QImage& picture, const QRectF& where) {
    const double sx = where.width() / picture.width(), sy = where.height() / picture.height();
    // Shrunk, a page pixel gathers several of the picture's: the colour must
    // hold over two page pixels around the point.
    const int r = std::max(2, int(std::ceil(2 / std::min(sx, sy))));
    std::string wrong;
    int checked = 0, bad = 0;
    for (int y = r; y < picture.height() - r; y += 3)
        for (int x = r; x < picture.width() - r; x += 3) {
            const QPoint at(int(where.left() + (x + 0.5) * sx), int(where.top() + (y + 0.5) * sy));
            if (at.x() < 0 || at.y() < 0 || at.x() >= page.width() - 1 || at.y() >= page.height() - 1) continue;
            const QRgb c = picture.pixel(x, y);
            bool flat = true;
            for (int dy = -r; dy <= r && flat; ++dy)
                for (int dx = -r; dx <= r && flat; ++dx)
                    flat = (picture.pixel(x + dx, y + dy) & 0xffffff) == (c & 0xffffff);
            if (!flat) continue;
            ++checked;
            if (!Near(page.pixel(at), c, 10) && ++bad <= 5)
                wrong += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
        }
    if (checked < 100) return "only " + std::to_string(checked) + " places to check";
    return bad ? std::to_string(bad) + " of " + std::to_string(checked) + " places differ:" + wrong : "";
}

// The picture lies on the page with its corner at `corner`, one page pixel per
// picture pixel, as far as the page reaches.
inline std::string SameAsPicture(const QImage& page, const QImage& picture, QPoint corner = {}) {
    return SameAsPictureIn(page, picture, QRectF(corner, QSizeF(picture.size())));
}
