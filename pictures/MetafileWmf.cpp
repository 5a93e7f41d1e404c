// Windows metafiles: checked and normalised here record by record, played by
// libwmf's lite player, drawn by our own device layer with QPainter so that
// every colour comes out exactly as the file gives it.
#include "DeadlinePainter.h"
#include "MetafileBudget.h"
#include "MetafileRecords.h"
#include "PicturesRender.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>
#include <QImage>
#include <QImageReader>
#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <set>
#include <vector>

// After Qt: these headers define short macros (U16, OPAQUE, ...).
#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/ipa.h>
#include <libwmf/macro.h>

namespace Pictures::Render {

namespace {

// ---- bounded memory for the player ---------------------------------------

// The player allocates from sizes the file gives; past this budget its
// allocations fail and it stops with an error instead of taking the machine.
constexpr std::size_t PlayerBudget = 192u << 20;

struct Budget {
    std::size_t used = 0;
};

struct alignas(16) Block {
    std::size_t size;
};

void* BudgetMalloc(void* context, size_t size) {
    auto* budget = static_cast<Budget*>(context);
    if (size > PlayerBudget - budget->used) return nullptr;
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
    if (!block) return nullptr;
    block->size = size;
    budget->used += size;
    return block + 1;
}

void BudgetFree(void* context, void* memory) {
    if (!memory) return;
    auto* block = static_cast<Block*>(memory) - 1;
    static_cast<Budget*>(context)->used -= block->size;
    std::free(block);
}

void* BudgetRealloc(void* context, void* memory, size_t size) {
    if (!memory) return BudgetMalloc(context, size);
    auto* budget = static_cast<Budget*>(context);
    auto* block = static_cast<Block*>(memory) - 1;
    const std::size_t old = block->size;
    if (size > old && size - old > PlayerBudget - budget->used) return nullptr;
    auto* grown = static_cast<Block*>(std::realloc(block, sizeof(Block) + size));
    if (!grown) return nullptr;
    budget->used = budget->used - old + size;
    grown->size = size;
    return grown + 1;
}

// ---- the device layer -----------------------------------------------------

// Text sizes and bitmaps beyond these are skipped: they cannot show on a
// picture of at most MaxSide pixels and would cost glyph caches or memory.
constexpr double MaxTextPixels = 4.0 * MaxSide;
constexpr int MaxTextLength = 4096;

struct Device {
    QPainter* painter = nullptr;
    double scale = 1; // output pixels per player unit, the mean of both axes
    bool fonts = false; // a QGuiApplication exists: text can be measured and drawn
    // Face names copied when the player creates a font: its own copy may be
    // freed while a device context still points at the font.
    std::vector<std::unique_ptr<QString>> faces;
    std::set<const void*> faceKeys;
    // Bitmaps read from the records, until the player frees them. Their
    // pointers are looked up before use: the player may still hold one in a
    // brush it has freed.
    std::vector<std::unique_ptr<QImage>> bitmaps;
    std::set<const void*> bitmapKeys;
    std::int64_t bitmapBytesRead = 0;

    // The work of drawing, counted in pixels touched (see MetafileBudget.h).
    // The picture is first played without a painter, only counting, so that
    // a picture over the budget is refused before any of it is painted.
    wmfAPI* api = nullptr;
    QTransform toPicture;
    QRectF picture;
    double work = 0;
    bool counting = false;
    bool tooComplex = false;
};

// All the bitmaps of one picture together, decoded (the player reads some
// twice): a few of the largest size. Past it, bitmaps are left out; the
// players' time and memory stay bounded whatever the records claim.
constexpr std::int64_t BitmapBudget = std::int64_t(4) * MaxSide * MaxSide * 4;

Device* DeviceOf(wmfAPI* api) {
    return static_cast<Device*>(api->device_data);
}

// An operation touching `pixels` of the picture; past the budget the player
// is stopped at the end of the record.
void Charge(Device* device, double pixels) {
    const double area = device->picture.width() * device->picture.height();
    if (!(pixels >= 0)) pixels = area;
    device->work += Metafile::WmfOperationCost + std::min(pixels, area);
    if (device->work > Metafile::WorkBudget && !device->tooComplex) {
        device->tooComplex = true;
        if (device->api) device->api->err = wmf_E_UserExit;
    }
}

// The pixels of the picture under `box`, in player units.
double AreaOf(const Device* device, const QRectF& box) {
    const QRectF within = device->toPicture.mapRect(box.normalized()).intersected(device->picture);
    return within.width() * within.height();
}

QColor ColorOf(const wmfRGB& rgb) {
    return QColor(rgb.r, rgb.g, rgb.b);
}

// Windows-1252, the code page of nearly every metafile's text.
QString Decode(const char* text) {
    static const char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    QString out;
    for (const char* c = text; *c && out.size() < MaxTextLength; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        out += (byte >= 0x80 && byte < 0xA0) ? QChar(high[byte - 0x80]) : QChar(byte);
    }
    return out;
}

const QString* FaceOf(Device* device, const wmfFont* font) {
    if (!font || !device->faceKeys.count(font->user_data)) return nullptr;
    return static_cast<const QString*>(font->user_data);
}

// Fonts are measured at this pixel size and scaled to the record's.
constexpr int MeasureSize = 256;

// The face, weight and style of the selected font; its size is set apart.
QFont QtFont(Device* device, const wmfFont* font) {
    QFont qfont;
    if (const QString* face = FaceOf(device, font); face && !face->isEmpty()) qfont.setFamily(*face);
    if (font) {
        const int weight = font->lfWeight;
        if (weight > 0) qfont.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
        qfont.setItalic(font->lfItalic != 0);
        qfont.setUnderline(font->lfUnderline != 0);
        qfont.setStrikeOut(font->lfStrikeOut != 0);
    }
    return qfont;
}

// Em height in player units of the selected font. A negative height is the
// character height, a positive one the cell height.
// `reference` is the face measured at MeasureSize pixels; without it (no
// QGuiApplication, no metrics) a cell is taken as 1.15 em.
double EmOf(const wmfFont* font, const QFont* reference) {
    const double height = font ? static_cast<std::int16_t>(font->lfHeight) : 0;
    if (height < 0) return -height;
    if (height == 0) return 12;
    if (!reference) return height / 1.15;
    const QFontMetricsF metrics(*reference);
    const double cell = metrics.ascent() + metrics.descent();
    return cell > 0 ? height * MeasureSize / cell : height / 1.15;
}

void MapFont(wmfAPI* api, wmfFont* font) {
    Device* device = DeviceOf(api);
    if (!device || !font) return;
    auto face = std::make_unique<QString>(font->lfFaceName ? Decode(font->lfFaceName) : QString());
    font->user_data = face.get();
    device->faceKeys.insert(face.get());
    device->faces.push_back(std::move(face));
}

// The player multiplies what this returns by the font's width field (its
// height when none is given, taken unsigned): the quotient gives it the true
// width of the string in player units, which it needs to align the text.
float StringWidth(wmfAPI* api, wmfFont* font, char* text) {
    Device* device = DeviceOf(api);
    if (!device || !font || !text || font->lfWidth == 0) return 0;
    const QString string = Decode(text);
    double width = 0;
    if (device->fonts) {
        QFont qfont = QtFont(device, font);
        qfont.setPixelSize(MeasureSize);
        width = QFontMetricsF(qfont).horizontalAdvance(string) * EmOf(font, &qfont) / MeasureSize;
    } else {
        width = 0.5 * EmOf(font, nullptr) * string.size();
    }
    return static_cast<float>(width / font->lfWidth);
}

// What the player adds to the reference point for the vertical alignment,
// from the unsigned height it takes (a baseline or bottom alignment moves
// nothing, a top one moves down by that height): taken off again, the
// alignment is redone from the font's real metrics.
QPointF PlayerVerticalShift(const wmfDC* dc, const wmfFont* font) {
    if (!font || (dc->textalign & TA_BASELINE)) return {};
    const double height = font->lfHeight;
    const double theta = -((font->lfEscapement / 10.0) * M_PI / 180);
    return QPointF(-height * static_cast<float>(std::sin(theta)), height * static_cast<float>(std::cos(theta)));
}

QPen PenOf(Device* device, const wmfDC* dc) {
    const wmfPen* pen = dc->pen;
    if (!pen || WMF_PEN_STYLE(pen) == PS_NULL) return Qt::NoPen;
    QPen qpen(ColorOf(pen->lopnColor));
    // Thinner than one output pixel, the pen draws one pixel, as on a screen;
    // wider than the largest picture, it covers it all anyway. A pen whose
    // object slot the file has reused for something else has any width.
    double width = (std::abs(pen->width) + std::abs(pen->height)) / 2;
    if (!std::isfinite(width)) width = 0;
    width = std::min(width, 4.0 * MaxSide / device->scale);
    qpen.setWidthF(width * device->scale < 1.5 ? 0 : width);
    switch (WMF_PEN_STYLE(pen)) {
    case PS_DASH: qpen.setStyle(Qt::DashLine); break;
    case PS_DOT:
    case PS_ALTERNATE: qpen.setStyle(Qt::DotLine); break;
    case PS_DASHDOT: qpen.setStyle(Qt::DashDotLine); break;
    case PS_DASHDOTDOT: qpen.setStyle(Qt::DashDotDotLine); break;
    default: qpen.setStyle(Qt::SolidLine); break;
    }
    switch (WMF_PEN_ENDCAP(pen)) {
    case PS_ENDCAP_SQUARE: qpen.setCapStyle(Qt::SquareCap); break;
    case PS_ENDCAP_FLAT: qpen.setCapStyle(Qt::FlatCap); break;
    default: qpen.setCapStyle(Qt::RoundCap); break;
    }
    switch (WMF_PEN_JOIN(pen)) {
    case PS_JOIN_BEVEL: qpen.setJoinStyle(Qt::BevelJoin); break;
    case PS_JOIN_MITER: qpen.setJoinStyle(Qt::MiterJoin); break;
    default: qpen.setJoinStyle(Qt::RoundJoin); break;
    }
    return qpen;
}

const QImage* BitmapOf(Device* device, const wmfBMP& bmp) {
    return device->bitmapKeys.count(bmp.data) ? static_cast<const QImage*>(bmp.data) : nullptr;
}

QBrush BrushOf(Device* device, const wmfDC* dc) {
    const wmfBrush* brush = dc->brush;
    if (!brush) return Qt::NoBrush;
    const QColor color = ColorOf(brush->lbColor);
    switch (brush->lbStyle) {
    case BS_NULL: return Qt::NoBrush;
    case BS_HATCHED: {
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        return QBrush(color, brush->lbHatch < 6 ? hatches[brush->lbHatch] : Qt::SolidPattern);
    }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT:
        if (const QImage* image = BitmapOf(device, brush->bmp)) return QBrush(*image);
        return QBrush(color);
    default: return QBrush(color);
    }
}

// Draws `shape` with the context's pen and brush, under its raster mode and
// fill rule; a hatch on an opaque background gets that background first.
void Draw(Device* device, const wmfDC* dc, QPainterPath shape, bool fill) {
    QPen pen = PenOf(device, dc);
    // A fill touches its box; a line its length times its width, at most
    // the box it lies in.
    const double penPixels = std::max(1.0, pen.widthF() * device->scale);
    const QRectF box = shape.boundingRect().adjusted(-pen.widthF() / 2, -pen.widthF() / 2, pen.widthF() / 2, pen.widthF() / 2);
    const double boxPixels = AreaOf(device, box) + penPixels;
    Charge(device, fill ? boxPixels : std::min(boxPixels, shape.length() * device->scale * penPixels));
    QPainter* p = device->painter;
    if (!p || dc->ROPmode == R2_NOP) return;
    shape.setFillRule(dc->polyfillmode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    QBrush brush = fill ? BrushOf(device, dc) : QBrush(Qt::NoBrush);
    if (dc->ROPmode == R2_BLACK || dc->ROPmode == R2_WHITE) {
        const QColor forced = dc->ROPmode == R2_BLACK ? Qt::black : Qt::white;
        if (pen.style() != Qt::NoPen) pen.setColor(forced);
        if (brush.style() != Qt::NoBrush) brush = QBrush(forced);
    }
    if (fill && brush.style() >= Qt::HorPattern && brush.style() <= Qt::DiagCrossPattern &&
        dc->bgmode == OPAQUE)
        p->fillPath(shape, ColorOf(dc->bgcolor));
    p->setPen(pen);
    p->setBrush(brush);
    p->drawPath(shape);
}

QRectF RectOf(const wmfD_Coord& a, const wmfD_Coord& b) {
    return QRectF(QPointF(a.x, a.y), QPointF(b.x, b.y)).normalized();
}

QPointF PointOf(const wmfD_Coord& c) {
    return QPointF(c.x, c.y);
}

void DrawPixel(wmfAPI* api, wmfDrawPixel_t* pixel) {
    Device* device = DeviceOf(api);
    Charge(device, 1);
    if (!device->painter) return;
    device->painter->fillRect(QRectF(PointOf(pixel->pt), QSizeF(pixel->pixel_width, pixel->pixel_height)),
                              ColorOf(pixel->color));
}

enum class ArcKind { Open, Pie, Chord };

// Arcs run counterclockwise from the start point's direction to the end
// point's, both given from the ellipse's centre. The player names them the
// other way round: its `end` is the record's start point.
void DrawArc(wmfAPI* api, wmfDrawArc_t* arc, ArcKind kind) {
    Device* device = DeviceOf(api);
    const QRectF box = RectOf(arc->TL, arc->BR);
    const double start = std::atan2(-arc->end.y, arc->end.x) * 180 / M_PI;
    const double end = std::atan2(-arc->start.y, arc->start.x) * 180 / M_PI;
    double sweep = std::fmod(end - start, 360.0);
    if (sweep <= 0) sweep += 360;
    QPainterPath path;
    if (kind == ArcKind::Pie) {
        path.moveTo(box.center());
        path.arcTo(box, start, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(box, start);
        path.arcTo(box, start, sweep);
        if (kind == ArcKind::Chord) path.closeSubpath();
    }
    Draw(device, arc->dc, path, kind != ArcKind::Open);
}

void DrawPie(wmfAPI* api, wmfDrawArc_t* arc) {
    DrawArc(api, arc, ArcKind::Pie);
}
void DrawChord(wmfAPI* api, wmfDrawArc_t* arc) {
    DrawArc(api, arc, ArcKind::Chord);
}
void DrawOpenArc(wmfAPI* api, wmfDrawArc_t* arc) {
    DrawArc(api, arc, ArcKind::Open);
}

void DrawEllipse(wmfAPI* api, wmfDrawArc_t* arc) {
    QPainterPath path;
    path.addEllipse(RectOf(arc->TL, arc->BR));
    Draw(DeviceOf(api), arc->dc, path, true);
}

void DrawLine(wmfAPI* api, wmfDrawLine_t* line) {
    QPainterPath path(PointOf(line->from));
    path.lineTo(PointOf(line->to));
    Draw(DeviceOf(api), line->dc, path, false);
}

QPolygonF PolygonOf(const wmfD_Coord* points, unsigned count) {
    QPolygonF polygon;
    if (!points) return polygon;
    polygon.reserve(count);
    for (unsigned i = 0; i < count; ++i) polygon << PointOf(points[i]);
    return polygon;
}

void PolyLine(wmfAPI* api, wmfPolyLine_t* line) {
    const QPolygonF points = PolygonOf(line->pt, line->count);
    if (points.size() < 2) return;
    QPainterPath path;
    path.addPolygon(points);
    Draw(DeviceOf(api), line->dc, path, false);
}

void DrawPolygon(wmfAPI* api, wmfPolyLine_t* polygon) {
    const QPolygonF points = PolygonOf(polygon->pt, polygon->count);
    if (points.size() < 2) return;
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    Draw(DeviceOf(api), polygon->dc, path, true);
}

void DrawPolyPolygon(wmfAPI* api, wmfPolyPoly_t* polygons) {
    if (!polygons->pt || !polygons->count) return;
    QPainterPath path;
    for (unsigned i = 0; i < polygons->npoly; ++i) {
        const QPolygonF points = PolygonOf(polygons->pt[i], polygons->count[i]);
        if (points.size() < 2) continue;
        path.addPolygon(points);
        path.closeSubpath();
    }
    Draw(DeviceOf(api), polygons->dc, path, true);
}

void DrawRectangle(wmfAPI* api, wmfDrawRectangle_t* rect) {
    QPainterPath path;
    const QRectF box = RectOf(rect->TL, rect->BR);
    if (rect->width > 0 && rect->height > 0)
        path.addRoundedRect(box, rect->width / 2, rect->height / 2);
    else
        path.addRect(box);
    Draw(DeviceOf(api), rect->dc, path, true);
}

// Pattern blits fill their rectangle with the brush, black or white; the
// raster operations that combine with what is there are left out.
void RopDraw(wmfAPI* api, wmfROP_Draw_t* rop) {
    Device* device = DeviceOf(api);
    const QRectF box = RectOf(rop->TL, rop->BR);
    Charge(device, AreaOf(device, box));
    if (!device->painter) return;
    switch (rop->ROP) {
    case BLACKNESS: device->painter->fillRect(box, Qt::black); break;
    case WHITENESS: device->painter->fillRect(box, Qt::white); break;
    case PATCOPY: device->painter->fillRect(box, BrushOf(device, rop->dc)); break;
    default: break;
    }
}

// A DIB as the records hold it: the bitmap file header in front, the pixels
// through Qt's bitmap reader under the same limits as a bitmap file.
void BmpRead(wmfAPI* api, wmfBMP_Read_t* read) {
    Device* device = DeviceOf(api);
    read->bmp.data = nullptr;
    read->bmp.width = 0;
    read->bmp.height = 0;
    if (!device || !read->buffer || read->length < 12) return;
    const auto* dib = reinterpret_cast<const char*>(read->buffer);
    const quint32 headerSize = qFromLittleEndian<quint32>(dib);
    if (headerSize < 12 || headerSize > static_cast<unsigned long>(read->length)) return;
    quint32 paletteBytes = 0;
    if (headerSize == 12) {
        const quint16 bits = qFromLittleEndian<quint16>(dib + 10);
        paletteBytes = bits <= 8 ? 3u << bits : 0;
    } else if (headerSize >= 40) {
        const quint16 bits = qFromLittleEndian<quint16>(dib + 14);
        const quint32 compression = qFromLittleEndian<quint32>(dib + 16);
        const quint32 used = qFromLittleEndian<quint32>(dib + 32);
        const quint32 entries = used ? std::min<quint32>(used, 256) : (bits <= 8 ? 1u << bits : 0);
        paletteBytes = 4 * entries + ((compression == 3 && headerSize == 40) ? 12 : 0);
    } else {
        return;
    }
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    qToLittleEndian<quint32>(static_cast<quint32>(14 + read->length), file.data() + 2);
    qToLittleEndian<quint32>(14 + headerSize + paletteBytes, file.data() + 10);
    file.append(dib, static_cast<qsizetype>(read->length));
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    reader.setAllocationLimit(AllocationLimitMiB);
    const QSize declared = reader.size();
    if (!declared.isValid() || Oversized(declared.width(), declared.height())) return;
    if (device->counting) {
        // Only its size matters while counting: the player crops and places
        // the drawing by it. The placeholder is no bitmap of ours, so
        // nothing is drawn from it.
        read->bmp.width = static_cast<U16>(declared.width());
        read->bmp.height = static_cast<U16>(declared.height());
        read->bmp.data = &device->counting;
        return;
    }
    device->bitmapBytesRead += std::int64_t(4) * declared.width() * declared.height();
    if (device->bitmapBytesRead > BitmapBudget) return;
    auto image = std::make_unique<QImage>();
    if (!reader.read(image.get()) || image->isNull() || Oversized(image->width(), image->height())) return;
    read->bmp.width = static_cast<U16>(image->width());
    read->bmp.height = static_cast<U16>(image->height());
    read->bmp.data = image.get();
    device->bitmapKeys.insert(image.get());
    device->bitmaps.push_back(std::move(image));
}

void BmpFree(wmfAPI* api, wmfBMP* bmp) {
    Device* device = DeviceOf(api);
    if (!device || !bmp || !device->bitmapKeys.erase(bmp->data)) return;
    std::erase_if(device->bitmaps, [bmp](const std::unique_ptr<QImage>& image) { return image.get() == bmp->data; });
    bmp->data = nullptr;
}

void BmpDraw(wmfAPI* api, wmfBMP_Draw_t* draw) {
    Device* device = DeviceOf(api);
    const QImage* image = BitmapOf(device, draw->bmp);
    Charge(device, AreaOf(device, QRectF(PointOf(draw->pt), QSizeF(draw->crop.w * draw->pixel_width,
                                                                  draw->crop.h * draw->pixel_height))));
    if (!device->painter || !image) return;
    // The crop counts rows from the bottom, as the bitmap stores them.
    const QRect source(draw->crop.x, image->height() - draw->crop.y - draw->crop.h, draw->crop.w, draw->crop.h);
    const QRect within = source.intersected(image->rect());
    if (within.isEmpty()) return;
    QRectF target(PointOf(draw->pt), QSizeF(draw->crop.w * draw->pixel_width, draw->crop.h * draw->pixel_height));
    const bool mirrorX = target.width() < 0, mirrorY = target.height() < 0;
    target = target.normalized();
    const QImage piece = image->copy(within).mirrored(mirrorX, mirrorY);
    device->painter->drawImage(target, piece);
}

void DrawText(wmfAPI* api, wmfDrawText_t* text) {
    Device* device = DeviceOf(api);
    if (!text->str || !text->dc) return;
    const wmfFont* font = text->dc->font;
    const QString string = Decode(text->str);
    // Each glyph touches about a square of the font's size.
    const double glyph = EmOf(font, nullptr) * device->scale;
    Charge(device, glyph * glyph * static_cast<double>(string.size()));
    QPainter* p = device->painter;
    if (!p || !device->fonts || string.isEmpty()) return;
    QFont qfont = QtFont(device, font);
    qfont.setPixelSize(MeasureSize);
    const double em = EmOf(font, &qfont);
    if (!(em > 0) || em * device->scale > MaxTextPixels) return;
    const QFontMetricsF metrics(qfont);
    const double unit = em / MeasureSize;

    // The reference point the file gave, then the baseline from it.
    const QPointF reference = PointOf(text->pt) - PlayerVerticalShift(text->dc, font);
    // Top, bottom or baseline, as the alignment bits say.
    double down = 0;
    const unsigned vertical = text->dc->textalign & TA_BASELINE;
    if (vertical == 0) down = metrics.ascent() * unit;
    else if (vertical == TA_BOTTOM) down = -metrics.descent() * unit;
    const double angle = font ? -font->lfEscapement / 10.0 : 0;

    p->save();
    p->translate(reference);
    p->rotate(angle);
    p->translate(0, down);
    p->scale(unit, unit);
    if (text->dc->bgmode == OPAQUE) {
        const QRectF cell(0, -metrics.ascent(), metrics.horizontalAdvance(string), metrics.ascent() + metrics.descent());
        p->fillRect(cell, ColorOf(text->dc->bgcolor));
    }
    p->setFont(qfont);
    p->setPen(ColorOf(text->dc->textcolor));
    p->drawText(QPointF(0, 0), string);
    p->restore();
}

void RegionPaint(wmfAPI* api, wmfPolyRectangle_t* region) {
    Device* device = DeviceOf(api);
    if (!region->TL || !region->BR) return;
    for (unsigned i = 0; i < region->count && !device->tooComplex; ++i)
        Charge(device, AreaOf(device, RectOf(region->TL[i], region->BR[i])));
    if (!device->painter) return;
    const QBrush brush = BrushOf(device, region->dc);
    for (unsigned i = 0; i < region->count; ++i)
        device->painter->fillRect(RectOf(region->TL[i], region->BR[i]), brush);
}

void RegionFrame(wmfAPI* api, wmfPolyRectangle_t* region) {
    Device* device = DeviceOf(api);
    if (!region->TL || !region->BR) return;
    const double w = region->width, h = region->height;
    for (unsigned i = 0; i < region->count && !device->tooComplex; ++i)
        Charge(device, AreaOf(device, RectOf(region->TL[i], region->BR[i]).adjusted(-w, -h, w, h)));
    if (!device->painter) return;
    const QBrush brush = BrushOf(device, region->dc);
    for (unsigned i = 0; i < region->count; ++i) {
        const QRectF r = RectOf(region->TL[i], region->BR[i]);
        QPainterPath frame;
        frame.addRect(r.adjusted(-w, -h, w, h));
        frame.addRect(r);
        frame.setFillRule(Qt::OddEvenFill);
        device->painter->fillPath(frame, brush);
    }
}

void RegionClip(wmfAPI* api, wmfPolyRectangle_t* region) {
    Device* device = DeviceOf(api);
    Charge(device, 0);
    if (!device->painter) return;
    if (region->count == 0 || !region->TL || !region->BR) {
        device->painter->setClipping(false);
        return;
    }
    QPainterPath clip;
    for (unsigned i = 0; i < region->count; ++i) clip.addRect(RectOf(region->TL[i], region->BR[i]));
    clip.setFillRule(Qt::WindingFill);
    device->painter->setClipPath(clip);
}

// Called by the player while it sets itself up: our drawing functions.
void InstallDevice(wmfAPI* api) {
    auto* functions = static_cast<wmfFunctionReference*>(api->function_reference);
    functions->draw_pixel = DrawPixel;
    functions->draw_pie = DrawPie;
    functions->draw_chord = DrawChord;
    functions->draw_arc = DrawOpenArc;
    functions->draw_ellipse = DrawEllipse;
    functions->draw_line = DrawLine;
    functions->poly_line = PolyLine;
    functions->draw_polygon = DrawPolygon;
    functions->draw_polypolygon = DrawPolyPolygon;
    functions->draw_rectangle = DrawRectangle;
    functions->rop_draw = RopDraw;
    functions->bmp_draw = BmpDraw;
    functions->bmp_read = BmpRead;
    functions->bmp_free = BmpFree;
    functions->draw_text = DrawText;
    functions->region_frame = RegionFrame;
    functions->region_paint = RegionPaint;
    functions->region_clip = RegionClip;
    api->device_data = nullptr; // set once the player exists, before it reads anything
}

// Inches per logical unit in the fixed mapping modes.
double InchesPerUnit(int mode) {
    switch (mode) {
    case Metafile::MapLoMetric: return 0.1 / 25.4;
    case Metafile::MapHiMetric: return 0.01 / 25.4;
    case Metafile::MapLoEnglish: return 0.01;
    case Metafile::MapHiEnglish: return 0.001;
    case Metafile::MapTwips: return 1.0 / 1440;
    default: return 1.0 / 96; // a pixel of the screen it was drawn for
    }
}

struct Player {
    Budget budget;
    wmfAPI* api = nullptr;
    ~Player() {
        if (api) wmf_lite_destroy(api);
    }
};

} // namespace

Loaded Wmf(const QByteArray& bytes, double dpi) {
    const Metafile::Wmf wmf = Metafile::CheckWmf(bytes);
    if (wmf.verdict == Metafile::Verdict::TooManyRecords) return Refuse(TooManyRecordsMessage());
    if (wmf.verdict == Metafile::Verdict::TooDeep)
        return Refuse(QString::fromUtf8("Métafichier trop complexe : trop d'états de dessin sauvegardés (%1 au plus "
                                        "à la fois).")
                          .arg(Metafile::MaxSavedStates));
    // Each save walks the states already saved: the work is their sum over
    // the saves, however few are held at once.
    if (wmf.verdict == Metafile::Verdict::TooMuchSaving)
        return Refuse(QString::fromUtf8("Métafichier trop complexe : ses sauvegardes d'états de dessin demandent trop "
                                        "de travail en tout (chaque sauvegarde reprend les états déjà sauvegardés ; "
                                        "%1 reprises au plus).")
                          .arg(QLocale(QLocale::French).toString(qint64(Metafile::MaxSaveWork))));
    if (wmf.verdict != Metafile::Verdict::Good) return Refuse(BadMetafileMessage());

    Device device;
    device.fonts = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    wmfFontData fontData{};
    fontData.map = MapFont;
    fontData.stringwidth = StringWidth;

    Player player;
    wmfAPI_Options options{};
    options.context = &player.budget;
    options.malloc = BudgetMalloc;
    options.realloc = BudgetRealloc;
    options.free = BudgetFree;
    options.function = InstallDevice;
    const unsigned long flags =
        WMF_OPT_ALLOC | WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_lite_create(&player.api, flags, &options) != wmf_E_None || !player.api) {
        player.api = nullptr;
        return Refuse(BadMetafileMessage());
    }
    player.api->device_data = &device;
    player.api->font_data = &fontData;

    QByteArray played = wmf.bytes; // the player wants bytes it may write
    wmfD_Rect box{};
    if (wmf_mem_open(player.api, reinterpret_cast<unsigned char*>(played.data()), played.size()) != wmf_E_None ||
        wmf_scan(player.api, 0, &box) != wmf_E_None)
        return Refuse(BadMetafileMessage());

    // The player draws in logical units, one per unit, counted from the
    // window origin in force; the frame goes to the picture from here.
    const bool metric = wmf.mapMode >= Metafile::MapLoMetric && wmf.mapMode <= Metafile::MapTwips;
    const bool scaled = wmf.mapMode == Metafile::MapIsotropic || wmf.mapMode == Metafile::MapAnisotropic;
    double width = 0, height = 0;
    QTransform toPicture;
    if (!metric && (wmf.placeable || (scaled && wmf.windowExtentSet))) {
        // The window, or the placeable frame when the file sets none, fills
        // the picture; a negative extent turns that axis over.
        const double extX = wmf.windowExtentSet ? wmf.windowExtX : wmf.placeableBounds.Width();
        const double extY = wmf.windowExtentSet ? wmf.windowExtY : wmf.placeableBounds.Height();
        if (wmf.placeable) {
            width = std::abs(wmf.placeableBounds.Width()) * dpi / wmf.unitsPerInch;
            height = std::abs(wmf.placeableBounds.Height()) * dpi / wmf.unitsPerInch;
        } else {
            width = std::abs(extX) * dpi * InchesPerUnit(wmf.mapMode);
            height = std::abs(extY) * dpi * InchesPerUnit(wmf.mapMode);
        }
        if (extX == 0 || extY == 0 || !(width > 0) || !(height > 0)) return Refuse(BadMetafileMessage());
        width = PixelSide(width);
        height = PixelSide(height);
        toPicture = QTransform(width / extX, 0, 0, height / extY, 0, 0);
    } else {
        // No frame: what the file draws is the picture. Metric units have
        // their y axis upwards.
        const double boxWidth = box.BR.x - box.TL.x, boxHeight = box.BR.y - box.TL.y;
        if (!wmf.draws || !(boxWidth > 0) || !(boxHeight > 0)) return Refuse(BadMetafileMessage());
        const double perUnit = dpi * InchesPerUnit(wmf.mapMode);
        if (wmf.placeable) {
            width = std::abs(wmf.placeableBounds.Width()) * dpi / wmf.unitsPerInch;
            height = std::abs(wmf.placeableBounds.Height()) * dpi / wmf.unitsPerInch;
        } else {
            width = boxWidth * perUnit;
            height = boxHeight * perUnit;
        }
        if (!(width > 0) || !(height > 0)) return Refuse(BadMetafileMessage());
        width = PixelSide(width);
        height = PixelSide(height);
        const double sx = width / boxWidth, sy = height / boxHeight;
        toPicture = metric ? QTransform(sx, 0, 0, -sy, -box.TL.x * sx, box.BR.y * sy)
                           : QTransform(sx, 0, 0, sy, -box.TL.x * sx, -box.TL.y * sy);
    }
    if (Oversized(width, height)) return Refuse(TooLargeMessage(width, height));

    device.scale = (std::abs(toPicture.m11()) + std::abs(toPicture.m22())) / 2;
    device.toPicture = toPicture;
    device.picture = QRectF(0, 0, width, height);
    device.api = player.api;

    // Played once without painting, counting the work: a picture over the
    // budget costs no painting at all.
    device.counting = true;
    const wmf_error_t counted = wmf_play(player.api, 0, &box);
    device.counting = false;
    if (device.tooComplex) return Refuse(Metafile::TooComplexMessage());
    if (counted != wmf_E_None) return Refuse(BadMetafileMessage());

    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return Refuse(TooLargeMessage(width, height));
    image.fill(Qt::transparent);
    // The same records, the same work: no budget while painting, but the
    // decoding's deadline, for what the count cannot see.
    device.work = -std::numeric_limits<double>::infinity();
    wmf_error_t outcome = wmf_E_None;
    const bool inTime = PaintWithin(image, Deadline(), [&](QPainter& painter) {
        painter.setTransform(toPicture);
        device.painter = &painter;
        outcome = wmf_play(player.api, 0, &box);
        device.painter = nullptr;
    });
    if (!inTime)
        return Refuse(DrawnTooLongMessage());
    if (outcome != wmf_E_None) return Refuse(BadMetafileMessage());
    return {image, {}};
}

} // namespace Pictures::Render
