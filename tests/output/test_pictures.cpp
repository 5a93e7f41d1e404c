// Pictures read from files: each kind from a small fixture written byte by
// byte from its format's description, checked for its size and the exact
// colour of a few pixels; then a table of broken files, each refused with its
// own message, without an image and without delay.
#include "LittleEndianBytes.h"
#include "Pictures.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>

namespace {

// ---- raster kinds ----------------------------------------------------------

// A 24-bit bitmap, rows stored bottom-up and padded to four bytes.
QByteArray Bmp(const QImage& image, int claimedWidth = 0, int claimedHeight = 0) {
    const int w = image.width(), h = image.height();
    // Each row of three bytes per pixel is rounded up to a multiple of four: for w = 5, 15 + 3 =
    // 18 masked down to 16, so each row gets one zero byte of padding.
    const int stride = (w * 3 + 3) & ~3;
    Bytes b;
    // File header: the two magic letters, the total size, a reserved word and the offset of the
    // pixels. The pixels follow the 14-byte file header and 40-byte info header directly because
    // there is no palette.
    b.u8('B').u8('M').u32(14 + 40 + stride * h).u32(0).u32(14 + 40);
    // A nonzero claimed width or height replaces the real one in the info header only. The pixel
    // data keeps the real size, which is how the broken-file cases put a 100000 × 100000 claim
    // over a 4 × 4 bitmap.
    b.u32(40).s32(claimedWidth ? claimedWidth : w).s32(claimedHeight ? claimedHeight : h).u16(1).u16(24);
    // No compression, the pixel byte count, 2835 pixels per metre both ways, and no palette
    // colours.
    b.u32(0).u32(stride * h).s32(2835).s32(2835).u32(0).u32(0);
    // Last image row first, since a positive height means the rows are stored bottom-up.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const QRgb p = image.pixel(x, y);
            // Blue, green, red per pixel with alpha dropped, so a 24-bit bitmap always reads back
            // opaque.
            b.u8(qBlue(p)).u8(qGreen(p)).u8(qRed(p));
        }
        for (int pad = w * 3; pad < stride; ++pad) b.u8(0);
    }
    return b.data;
}

// An icon of one 32-bit image: its bitmap header counts the mask's rows too.
QByteArray Ico(const QImage& image) {
    const int w = image.width(), h = image.height();
    // Mask rows hold one bit per pixel, padded to 32 bits: w = 3 gives (3 + 31) / 32 * 4 = 4 bytes
    // a row.
    const int maskStride = ((w + 31) / 32) * 4;
    // Size of the image data given in the directory entry. For the 3 × 3 icon it is 40 + 36 + 12 =
    // 88.
    const int bytes = 40 + w * h * 4 + maskStride * h;
    Bytes b;
    // Directory: reserved zero, type 1 for an icon, one image.
    b.u16(0).u16(1).u16(1);
    // Entry: one-byte width and height, no palette, one plane, 32 bits, the data size, and its
    // offset just past the 6-byte directory and the 16-byte entry.
    b.u8(w).u8(h).u8(0).u8(0).u16(1).u16(32).u32(bytes).u32(6 + 16);
    // A height of 2h covers the colour rows plus the mask rows that follow them.
    b.u32(40).s32(w).s32(2 * h).u16(1).u16(32).u32(0).u32(w * h * 4).s32(0).s32(0).u32(0).u32(0);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = image.pixel(x, y);
            // Alpha goes in the fourth byte; this is what carries the transparent pixel the icon
            // case expects.
            b.u8(qBlue(p)).u8(qGreen(p)).u8(qRed(p)).u8(qAlpha(p));
        }
    // An all-zero mask hides nothing, leaving transparency wholly to the alpha bytes.
    for (int i = 0; i < maskStride * h; ++i) b.u8(0);
    return b.data;
}

// The CRC-32 that PNG chunks carry, in its reflected form with polynomial 0xEDB88320, computed one
// bit at a time.
quint32 Crc32(const QByteArray& bytes) {
    // Starts at all ones and is inverted on return, as standard CRC-32 requires.
    quint32 crc = 0xFFFFFFFF;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is XORed in without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

// The signature and a header chunk claiming a size, with correct checksums,
// then a few bytes of pixel data and the end.
QByteArray PngHeaderOnly(quint32 width, quint32 height) {
    // A chunk is its body length, the type, the body, then the CRC over type and body; the length
    // and CRC are both big-endian.
    auto chunk = [](const QByteArray& type, const QByteArray& body) {
        Bytes c;
        // Each byte is taken by shifting, so these fields are big-endian whatever byte order the
        // wider writers of Bytes use.
        c.u8(body.size() >> 24).u8(body.size() >> 16).u8(body.size() >> 8).u8(body.size());
        c.raw(type).raw(body);
        const quint32 crc = Crc32(type + body);
        c.u8(crc >> 24).u8(crc >> 16).u8(crc >> 8).u8(crc);
        return c.data;
    };
    Bytes ihdr;
    // Width then height, big-endian: 100000 becomes 00 01 86 A0.
    ihdr.u8(width >> 24).u8(width >> 16).u8(width >> 8).u8(width);
    ihdr.u8(height >> 24).u8(height >> 16).u8(height >> 8).u8(height);
    // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace all zero.
    ihdr.u8(8).u8(6).u8(0).u8(0).u8(0);
    // The sixteen 'x' bytes are not a valid compressed stream. The size message the broken-file
    // case expects can therefore come only from the header.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr.data) + chunk("IDAT", QByteArray(16, 'x')) +
           chunk("IEND", {});
}

// ---- enhanced metafiles ------------------------------------------------------

namespace emr {
QByteArray Brush(quint32 index, QRgb color) {
    // Record type 39, 24 bytes: the handle-table index, solid style 0, the colour as red, green,
    // blue and a zero byte, then hatch 0.
    return Bytes().u32(39).u32(24).u32(index).u32(0).u8(qRed(color)).u8(qGreen(color)).u8(qBlue(color)).u8(0).u32(0).data;
}
QByteArray Select(quint32 index) {
    // Record type 37, 12 bytes: makes the object at this index current for the records that
    // follow.
    return Bytes().u32(37).u32(12).u32(index).data;
}
// The high bit marks a stock object, and index 8 is the null pen, so shapes are filled with no
// outline.
constexpr quint32 NullPen = 0x80000008;
QByteArray Rectangle(int l, int t, int r, int b) {
    // Record type 43, 24 bytes, with corners left, top, right, bottom in logical units.
    return Bytes().u32(43).u32(24).s32(l).s32(t).s32(r).s32(b).data;
}
QByteArray Eof() {
    // Record type 14, 20 bytes: no palette entries, a palette offset of 16, and the record's own
    // size repeated last.
    return Bytes().u32(14).u32(20).u32(0).u32(16).u32(20).data;
}
// A bitmap of one colour drawn at (x, y), one device pixel per bitmap pixel.
QByteArray StretchDib(int x, int y, int w, int h, QRgb color) {
    // Same four-byte row padding as Bmp.
    const int stride = (w * 3 + 3) & ~3;
    Bytes bits;
    // Row order does not matter here, since every pixel has the one colour.
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) bits.u8(qBlue(color)).u8(qGreen(color)).u8(qRed(color));
        for (int pad = w * 3; pad < stride; ++pad) bits.u8(0);
    }
    Bytes b;
    // Type 81, then the size: 80 fixed bytes, the 40-byte bitmap header, then the bits, which
    // agrees with the offsets 80 and 120 written below.
    b.u32(81).u32(80 + 40 + bits.data.size());
    b.s32(x).s32(y).s32(x + w).s32(y + h);           // bounds
    b.s32(x).s32(y).s32(0).s32(0).s32(w).s32(h);      // destination corner, source corner and size
    b.u32(80).u32(40).u32(120).u32(bits.data.size()); // bitmap header and bits, where and how long
    b.u32(0).u32(0x00CC0020).s32(w).s32(h);           // colours as RGB, copy, destination size
    // The carried bitmap's info header: positive height, one plane, 24 bits, uncompressed.
    b.u32(40).s32(w).s32(h).u16(1).u16(24).u32(0).u32(bits.data.size()).s32(0).s32(0).u32(0).u32(0);
    return b.raw(bits.data).data;
}
} // namespace emr

// Recorded on a device of 96 dots per inch (960 pixels for 254 mm), so that
// device pixels and 0.01 mm convert exactly at 96 dpi. The bounds are those
// of what is drawn, as a recording device writes them: smaller than the frame.
QByteArray Emf(qint32 frameRight, qint32 frameBottom, const QList<QByteArray>& records, QRect drawn = {}) {
    QByteArray body;
    for (const QByteArray& r : records) body += r;
    Bytes b;
    // Header record: type 1, 88 bytes.
    b.u32(1).u32(88);
    // Given no bounds, the whole frame is used in device pixels: 2540 * 96 / 2540 = 96. QRect(0,
    // 0, 96, 96).right() is 95, so the bounds are written inclusive, from 0 to 95.
    if (drawn.isNull()) drawn = QRect(0, 0, frameRight * 96 / 2540, frameBottom * 96 / 2540);
    b.s32(drawn.left()).s32(drawn.top()).s32(drawn.right()).s32(drawn.bottom()); // bounds
    b.s32(0).s32(0).s32(frameRight).s32(frameBottom);                       // frame, 0.01 mm
    // The signature sits at byte 40, the spot the wrong-signature case overwrites. Then come the
    // version, the file's total bytes, and a record count that includes this header.
    b.u32(0x464D4520).u32(0x10000).u32(88 + body.size()).u32(records.size() + 1);
    // Four handles, a reserved word, a description count and offset of zero, and no palette
    // entries. The description words at byte 60 are what EnhancedMetafileHeaderExtrasAreNotRead
    // overwrites.
    b.u16(4).u16(0).u32(0).u32(0).u32(0);
    // 960 pixels over 254 mm is 960 / (254 / 25.4) = 96 dots per inch on both axes.
    b.s32(960).s32(960).s32(254).s32(254);
    // The header is exactly 88 bytes, so the first record starts at byte 88, where the broken-file
    // cases splice in their records.
    return b.data + body;
}

// ---- Windows metafiles -------------------------------------------------------

namespace meta {
QByteArray Brush(QRgb color) {
    // Solid style 0, then the colour in two 16-bit words (red low and green high, then blue), then
    // hatch 0.
    return WmfRecord(0x02FC, {0, qRed(color) | qGreen(color) << 8, qBlue(color), 0});
}
QByteArray NullPen() {
    // Pen style 5, the null pen, with zero width and colour.
    return WmfRecord(0x02FA, {5, 0, 0, 0, 0});
}
QByteArray Select(int index) {
    // Object slots fill in creation order from 0. With no deletions, the brush made first is slot
    // 0 and the pen made next is slot 1.
    return WmfRecord(0x012D, {index});
}
QByteArray Rectangle(int l, int t, int r, int b) {
    // Parameters are stored in reverse order: bottom, right, top, left.
    return WmfRecord(0x041B, {b, r, t, l});
}
QByteArray MapMode(int mode) {
    // The tests pass 8, the anisotropic mapping, in which the window's origin and extent set the
    // scale.
    return WmfRecord(0x0103, {mode});
}
QByteArray WindowOrg(int x, int y) {
    // As in every record here, y comes before x.
    return WmfRecord(0x020B, {y, x});
}
QByteArray WindowExt(int x, int y) {
    return WmfRecord(0x020C, {y, x});
}
QByteArray TextColor(QRgb color) {
    // The same colour split as Brush, without the style word.
    return WmfRecord(0x0209, {qRed(color) | qGreen(color) << 8, qBlue(color)});
}
QByteArray BkMode(int mode) {
    // The tests pass 1, transparent, so text draws no background box.
    return WmfRecord(0x0102, {mode});
}
QByteArray TextAlign(int align) {
    // The tests pass 0 for top left and 24 for baseline alignment.
    return WmfRecord(0x012E, {align});
}
// DejaVu Sans, regular, `height` as the file gives it (negative: the
// character height).
QByteArray Font(int height) {
    // Height, width, escapement, orientation, and weight 400 (normal). Then come four zero words
    // packing italic, underline, strike-out, charset and the precision, quality and pitch bytes.
    QList<int> p{height, 0, 0, 0, 400, 0, 0, 0, 0};
    // Twelve bytes: eleven letters and one NUL, an even count that packs into six words.
    const QByteArray face("DejaVu Sans\0\0", 12);
    // Two bytes per word, the first in the low byte.
    for (int i = 0; i < face.size(); i += 2) p << (static_cast<unsigned char>(face[i]) | face[i + 1] << 8);
    return WmfRecord(0x02FB, p);
}
// ARC, PIE or CHORD: the bounding box, then the start and end points.
QByteArray Arc(int function, QRect box, QPoint start, QPoint end) {
    // Reverse order again: end point, start point, then bottom, right, top, left of the box. The
    // arc case passes 0x081A, the pie record.
    return WmfRecord(function, {end.y(), end.x(), start.y(), start.x(), box.bottom(), box.right(), box.top(), box.left()});
}
QByteArray TextOut(int x, int y, const QByteArray& text) {
    // The first word is the string's length in bytes before padding.
    QList<int> p{static_cast<int>(text.size())};
    // An odd-length string gets a zero byte so it fills whole words, while the length word keeps
    // the unpadded count.
    const QByteArray padded = text.size() % 2 ? text + '\0' : text;
    for (int i = 0; i < padded.size(); i += 2) p << (static_cast<unsigned char>(padded[i]) | padded[i + 1] << 8);
    // The reference point follows the string, y first.
    p << y << x;
    return WmfRecord(0x0521, p);
}
// A bitmap of one colour stretched onto (x, y, w, h) logical units.
QByteArray StretchDib(int x, int y, int w, int h, int bw, int bh, QRgb color) {
    const int stride = (bw * 3 + 3) & ~3;
    Bytes dib;
    // The carried bitmap's info header, with image size stride * bh: for bw = bh = 2 the stride is
    // 8 and the bits take 16 bytes.
    dib.u32(40).s32(bw).s32(bh).u16(1).u16(24).u32(0).u32(stride * bh).s32(0).s32(0).u32(0).u32(0);
    for (int row = 0; row < bh; ++row) {
        for (int col = 0; col < bw; ++col) dib.u8(qBlue(color)).u8(qGreen(color)).u8(qRed(color));
        for (int pad = bw * 3; pad < stride; ++pad) dib.u8(0);
    }
    Bytes b;
    // Record size in 16-bit words: 3 for size and function, 11 for the parameters, plus the
    // bitmap. With 56 bitmap bytes that is 28 words, 42 in all. The bitmap length is always even,
    // since its header and rows are multiples of four bytes.
    b.u32(3 + 11 + dib.data.size() / 2).u16(0x0F43);
    // Parameters in reverse: the copy raster operation in two words, colour usage 0 (RGB), source
    // height and width, source corner (0, 0), destination height and width, then destination y and
    // x.
    b.u32(0x00CC0020).u16(0).u16(bh).u16(bw).u16(0).u16(0).u16(h).u16(w).u16(y).u16(x);
    return b.raw(dib.data).data;
}
} // namespace meta

// The placeable header's bounding box in metafile units and its units per inch; 1440 per inch
// makes the units twips.
struct Placeable {
    int left, top, right, bottom, inch;
};

// Assembles a Windows metafile: an optional placeable header, the standard header, the records,
// and the end record unless endRecord is false.
QByteArray Wmf(const std::optional<Placeable>& frame, const QList<QByteArray>& records, bool endRecord = true) {
    QByteArray body;
    // The largest record in words, starting from 3, the end record's size.
    int largest = 3;
    for (const QByteArray& r : records) {
        body += r;
        // A record's size in words is its bytes halved, so records must have an even byte count.
        largest = std::max(largest, static_cast<int>(r.size() / 2));
    }
    if (endRecord) body += WmfRecord(0x0000, {});
    Bytes b;
    if (frame) {
        Bytes p;
        // The placeable key, a zero handle, then the bounding box.
        p.u32(0x9AC6CDD7).u16(0).u16(frame->left).u16(frame->top).u16(frame->right).u16(frame->bottom);
        // Units per inch and a reserved 32-bit zero, which brings the header to 20 bytes before
        // its checksum.
        p.u16(frame->inch).u32(0);
        quint16 sum = 0;
        // The checksum is the XOR of those first ten 16-bit words, each read low byte first.
        for (int i = 0; i < 20; i += 2)
            sum ^= static_cast<quint16>(static_cast<unsigned char>(p.data[i]) | static_cast<unsigned char>(p.data[i + 1]) << 8);
        b.raw(p.data).u16(sum);
    }
    // Standard 9-word header: memory type 1, header size 9, version 0x0300, file size in words
    // excluding any placeable header, 4 objects, the largest record, and zero parameters. After a
    // placeable header it covers bytes 22 to 39, so the first record starts at byte 40.
    b.u16(1).u16(9).u16(0x0300).u32((18 + body.size()) / 2).u16(4).u32(largest).u16(0);
    return b.data + body;
}

// ---- checking -----------------------------------------------------------------

class Pictures_ : public testing::Test {
protected:
    // A fresh directory for each test, removed with its files when the fixture is destroyed.
    QTemporaryDir dir;
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
        return path;
    }
};

struct Pixel {
    int x, y;
    QRgb argb; // 0: fully transparent
};

// Compares each listed pixel; the trace names the pixel in any failure.
void ExpectPixels(const QImage& image, const std::vector<Pixel>& pixels) {
    for (const Pixel& p : pixels) {
        SCOPED_TRACE(testing::Message() << "pixel (" << p.x << ", " << p.y << ")");
        // An out-of-range point ends the check of this image only, since ASSERT returns from this
        // helper, not from the test.
        ASSERT_TRUE(image.valid(p.x, p.y));
        const QColor have = image.pixelColor(p.x, p.y);
        // For a pixel expected transparent only alpha is compared, since a fully transparent
        // pixel's colour channels carry nothing.
        if (qAlpha(p.argb) == 0)
            EXPECT_EQ(have.alpha(), 0) << "expected transparent, have " << have.name(QColor::HexArgb).toStdString();
        else
            EXPECT_EQ(have.name(QColor::HexArgb).toStdString(), QColor::fromRgba(p.argb).name(QColor::HexArgb).toStdString());
    }
}

// An expected value meaning any fully transparent pixel.
constexpr QRgb Clear = 0;

} // namespace

TEST_F(Pictures_, RasterKindsKeepSizeAndColours) {
    // Two corner pixels differ from the fill, so a mirrored or upside-down read is caught.
    QImage source(5, 3, QImage::Format_ARGB32);
    source.fill(qRgb(0x10, 0x20, 0x30));
    source.setPixel(0, 0, qRgb(0xFE, 0x01, 0x7F));
    source.setPixel(4, 2, qRgb(0x00, 0xC8, 0x33));
    // A half-transparent pixel for PNG, which keeps alpha through Qt's writer.
    QImage translucent = source;
    translucent.setPixel(2, 1, qRgba(0x40, 0x80, 0xC0, 0x80));
    // A 3 × 3 copy for the icon, whose last pixel is fully transparent to check the alpha bytes.
    QImage square = source.copy(0, 0, 3, 3);
    square.setPixel(2, 2, qRgba(0, 0, 0, 0));

    QByteArray png;
    {
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(translucent.save(&out, "PNG"));
    }
    // The extension of each name picks the reader; UPPER.BMP checks that an upper-case extension
    // is accepted too.
    const struct Case {
        const char* name;
        QByteArray bytes;
        QSize size;
        std::vector<Pixel> pixels;
    } cases[] = {
        {"picture.bmp", Bmp(source), {5, 3}, {{0, 0, 0xFFFE017F}, {4, 2, 0xFF00C833}, {2, 1, 0xFF102030}}},
        {"icon.ico", Ico(square), {3, 3}, {{0, 0, 0xFFFE017F}, {1, 1, 0xFF102030}, {2, 2, Clear}}},
        {"picture.png", png, {5, 3}, {{0, 0, 0xFFFE017F}, {4, 2, 0xFF00C833}, {2, 1, 0x804080C0}}},
        {"UPPER.BMP", Bmp(source), {5, 3}, {{0, 0, 0xFFFE017F}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called without a resolution; raster pictures keep their pixel size anyway.
        const Pictures::Loaded loaded = Pictures::Load(Write(c.name, c.bytes));
        ASSERT_TRUE(loaded.Good()) << loaded.error.toStdString();
        EXPECT_EQ(loaded.image.size(), c.size);
        ExpectPixels(loaded.image, c.pixels);
    }
}

TEST_F(Pictures_, SvgTakesItsOwnSize) {
    const struct Case {
        const char* name;
        QByteArray text;
        QSize size;
        std::vector<Pixel> pixels;
    } cases[] = {
        {"width and height",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30">
            <rect x="10" y="5" width="20" height="10" fill="#123456"/></svg>)",
         {40, 30},
         {{20, 10, 0xFF123456}, {2, 2, Clear}, {35, 25, Clear}}},
        {"view box only, drawn at its size",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 80 20">
            <rect x="0" y="0" width="40" height="20" fill="#A1B2C3"/></svg>)",
         {80, 20},
         {{20, 10, 0xFFA1B2C3}, {60, 10, Clear}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes the same name, replacing the previous file.
        const Pictures::Loaded loaded = Pictures::Load(Write("picture.svg", c.text));
        ASSERT_TRUE(loaded.Good()) << loaded.error.toStdString();
        EXPECT_EQ(loaded.image.size(), c.size);
        // SVG renders are expected in premultiplied ARGB32.
        EXPECT_EQ(loaded.image.format(), QImage::Format_ARGB32_Premultiplied);
        ExpectPixels(loaded.image, c.pixels);
    }
}

// A square inch, with a filled square in its middle half: the frame, not the
// drawing, is the picture.
TEST_F(Pictures_, EnhancedMetafileAtTheAskedResolution) {
    // A brush in slot 1 with the stock null pen fills 24 to 72 of the 96-pixel frame. An 8 × 8
    // bitmap is drawn at (4, 80), outside the square. The given bounds cover both, from (4, 24) to
    // (72, 88).
    const QByteArray emf = Emf(2540, 2540,
                               {emr::Brush(1, qRgb(0x12, 0x34, 0x56)), emr::Select(1), emr::Select(emr::NullPen),
                                emr::Rectangle(24, 24, 72, 72), emr::StretchDib(4, 80, 8, 8, qRgb(0xC0, 0x0F, 0xEE)),
                                emr::Eof()},
                               QRect(QPoint(4, 24), QPoint(72, 88)));
    const QString path = Write("drawing.emf", emf);
    // At 96 dpi device pixels map one to one; at 150 dpi the inch-square frame becomes 150 pixels
    // a side.
    for (const double dpi : {96.0, 150.0}) {
        SCOPED_TRACE(dpi);
        const Pictures::Loaded loaded = Pictures::Load(path, dpi);
        ASSERT_TRUE(loaded.Good()) << loaded.error.toStdString();
        EXPECT_EQ(loaded.image.size(), QSize(qRound(dpi), qRound(dpi)));
        // Scales a device coordinate to output pixels, truncating: at 150 dpi, 48 becomes 75 and
        // 84 becomes 131.
        const auto at = [dpi](double device) { return static_cast<int>(device * dpi / 96); };
        // (30, 66) lies inside the square near its lower left corner and (90, 40) lies to its
        // right. (8, 84) falls inside the bitmap, which spans 4 to 12 and 80 to 88, and (20, 84)
        // lies past its right edge.
        ExpectPixels(loaded.image, {{at(48), at(48), 0xFF123456},
                                    {at(30), at(66), 0xFF123456},
                                    {at(8), at(8), Clear},
                                    {at(90), at(40), Clear},
                                    {at(8), at(84), 0xFFC00FEE},
                                    {at(20), at(84), Clear}});
    }
}

// Header fields the picture does not depend on may be anything: a description
// said to run past the header, bounds left empty.
TEST_F(Pictures_, EnhancedMetafileHeaderExtrasAreNotRead) {
    // No pen is selected here; the filled square is all the checks rely on.
    const QByteArray emf = Emf(2540, 2540, {emr::Brush(1, qRgb(0x65, 0x43, 0x21)), emr::Select(1), emr::Rectangle(24, 24, 72, 72), emr::Eof()});
    const struct Case {
        const char* name;
        int at;
        QByteArray field;
    } cases[] = {
        {"description past the header", 60, Bytes().u32(4000).u32(84).data},
        {"description without its end", 60, Bytes().u32(0).u32(86).data},
        {"empty bounds", 8, QByteArray(16, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // replace changes the array it is called on, so the shared emf is copied first and each
        // case starts from the original.
        const QByteArray changed = QByteArray(emf).replace(c.at, c.field.size(), c.field);
        const Pictures::Loaded loaded = Pictures::FromBytes(changed, "emf", 96);
        ASSERT_TRUE(loaded.Good()) << loaded.error.toStdString();
        EXPECT_EQ(loaded.image.size(), QSize(96, 96));
        ExpectPixels(loaded.image, {{48, 48, 0xFF654321}, {8, 8, Clear}});
    }
}

TEST_F(Pictures_, EnhancedMetafileAtTheScreenResolution) {
    // 2540 × 1270 hundredths of a millimetre is an inch by half an inch, and the rectangle covers
    // it all at 96 dpi.
    const QByteArray emf = Emf(2540, 1270, {emr::Brush(1, qRgb(9, 8, 7)), emr::Select(1), emr::Rectangle(0, 0, 96, 48), emr::Eof()});
    const Pictures::Loaded loaded = Pictures::Load(Write("screen.emf", emf));
    ASSERT_TRUE(loaded.Good()) << loaded.error.toStdString();
    // The expectation is the primary screen's logical resolution, or 96 when there is no screen.
    const double dpi = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->logicalDotsPerInch() : 96;
    EXPECT_EQ(loaded.image.size(), QSize(qRound(dpi), qRound(dpi / 2)));
}

// An inch by half an inch in twips, a rectangle from a quarter to three
// quarters of each side, in a colour no named colour matches.
TEST_F(Pictures_, PlaceableMetafileAtTheAskedResolution) {
    // A 2 × 2 bitmap is stretched onto 240 × 120 twips at (0, 600), below the rectangle and down
    // to the bottom edge at 720.
    const QByteArray wmf = Wmf(Placeable{0, 0, 1440, 720, 1440},
                               {meta::Brush(qRgb(0x7F, 0x3A, 0x11)), meta::Select(0), meta::NullPen(), meta::Select(1),
                                meta::Rectangle(360, 180, 1080, 540), meta::StretchDib(0, 600, 240, 120, 2, 2, qRgb(1, 2, 3))});
    const QString path = Write("drawing.wmf", wmf);
    for (const double dpi : {96.0, 200.0}) {
        SCOPED_TRACE(dpi);
        const Pictures::Loaded loaded = Pictures::Load(path, dpi);
        ASSERT_TRUE(loaded.Good()) << loaded.error.toStdString();
        EXPECT_EQ(loaded.image.size(), QSize(qRound(dpi), qRound(dpi / 2)));
        // At 200 dpi, 720 twips become 100 pixels and 660 become 91 (91.67 truncated).
        const auto at = [dpi](double twips) { return static_cast<int>(twips * dpi / 1440); };
        ExpectPixels(loaded.image, {{at(720), at(360), 0xFF7F3A11},
                                    {at(400), at(500), 0xFF7F3A11},
                                    {at(100), at(100), Clear},
                                    {at(1300), at(600), Clear},
                                    {at(120), at(660), 0xFF010203},
                                    {at(400), at(660), Clear}});
    }
}

// Without a placeable header, the window of an anisotropic mapping is the
// frame, one unit per pixel of a 96-dpi screen; a negative extent puts y up.
TEST_F(Pictures_, WindowOfAPlainMetafileIsItsFrame) {
    const struct Case {
        const char* name;
        QList<QByteArray> mapping;
        QList<QByteArray> drawing;
        std::vector<Pixel> pixels;
    } cases[] = {
        {"y down",
         {meta::MapMode(8), meta::WindowOrg(100, 50), meta::WindowExt(200, 100)},
         {meta::Rectangle(100, 50, 150, 70)},
         {{20, 10, 0xFF224466}, {20, 90, Clear}, {150, 10, Clear}}},
        {"y up",
         {meta::MapMode(8), meta::WindowOrg(0, 100), meta::WindowExt(200, -100)},
         {meta::Rectangle(0, 100, 50, 80)},
         {{20, 10, 0xFF224466}, {20, 90, Clear}, {150, 10, Clear}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QByteArray> records = c.mapping;
        // Brush then null pen, so they take slots 0 and 1, each selected after it is made.
        records << meta::Brush(qRgb(0x22, 0x44, 0x66)) << meta::Select(0) << meta::NullPen() << meta::Select(1);
        records += c.drawing;
        // With no placeable header, the size can come only from the mapping records.
        const Pictures::Loaded loaded = Pictures::FromBytes(Wmf(std::nullopt, records), "wmf", 96);
        ASSERT_TRUE(loaded.Good()) << loaded.error.toStdString();
        // A window extent of 200 × 100 at one unit per pixel. In the y-up case the origin y of 100
        // and extent -100 put y 100 on the top row, so 100 to 80 fills the same top 20 rows as 50
        // to 70 does from origin 50.
        EXPECT_EQ(loaded.image.size(), QSize(200, 100));
        ExpectPixels(loaded.image, c.pixels);
    }
}

// Arcs turn counterclockwise from their start point to their end point: a pie
// from three o'clock to twelve is the upper right quarter, from twelve to
// three all the rest.
TEST_F(Pictures_, MetafileArcsTurnCounterclockwise) {
    const QRgb fill = qRgb(0x3C, 0x9D, 0x01);
    const struct Case {
        const char* name;
        QPoint start, end;
        bool upperRight, upperLeft, lowerLeft, lowerRight;
    } cases[] = {
        {"three to twelve", {100, 50}, {50, 0}, true, false, false, false},
        {"twelve to three", {50, 0}, {100, 50}, false, true, true, true},
        {"nine to three", {0, 50}, {100, 50}, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A 100-unit box at 96 units per inch gives one unit per pixel at 96 dpi.
        const QByteArray wmf = Wmf(Placeable{0, 0, 100, 100, 96},
                                   {meta::Brush(fill), meta::Select(0), meta::NullPen(), meta::Select(1),
                                    meta::Arc(0x081A, QRect(QPoint(0, 0), QPoint(100, 100)), c.start, c.end)});
        const Pictures::Loaded loaded = Pictures::FromBytes(wmf, "wmf", 96);
        ASSERT_TRUE(loaded.Good()) << loaded.error.toStdString();
        // The centre of each quarter, 20 pixels from the middle on both axes.
        ExpectPixels(loaded.image, {{70, 30, c.upperRight ? fill : Clear},
                                    {30, 30, c.upperLeft ? fill : Clear},
                                    {30, 70, c.lowerLeft ? fill : Clear},
                                    {70, 70, c.lowerRight ? fill : Clear}});
    }
}

// Text stands on its reference point as the alignment says: below it when
// aligned by the top, above it on the baseline. A character height of 40
// units puts capitals about 29 pixels tall.
TEST_F(Pictures_, MetafileTextFollowsItsAlignment) {
    const QRgb ink = qRgb(0x05, 0x6A, 0x3C);
    const struct Case {
        const char* name;
        int align;
        int inkFrom, inkTo; // rows between which ink must lie
    } cases[] = {
        {"top", 0, 100, 100 + 40},
        {"baseline", 24, 100 - 40, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The font is created into slot 0 and selected; no brush or pen is needed for text.
        const QByteArray wmf = Wmf(Placeable{0, 0, 400, 200, 96},
                                   {meta::Font(-40), meta::Select(0), meta::TextColor(ink), meta::BkMode(1),
                                    meta::TextAlign(c.align), meta::TextOut(50, 100, "HHH")});
        const Pictures::Loaded loaded = Pictures::FromBytes(wmf, "wmf", 96);
        ASSERT_TRUE(loaded.Good()) << loaded.error.toStdString();
        ASSERT_EQ(loaded.image.size(), QSize(400, 200));
        // Only pixels of exactly the ink colour count, so blended edge pixels are left out. The
        // scan records the first and last inked rows and the leftmost inked column.
        int top = -1, bottom = -1, left = -1;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x)
                if (loaded.image.pixel(x, y) == ink) {
                    if (top < 0) top = y;
                    bottom = y;
                    if (left < 0 || x < left) left = x;
                }
        ASSERT_GE(top, 0) << "no pixel of the text's colour";
        // One row of slack at each end of the allowed band.
        EXPECT_GE(top, c.inkFrom - 1);
        EXPECT_LE(bottom, c.inkTo + 1);
        // A loose lower bound, well below the roughly 29 rows expected of capitals.
        EXPECT_GE(bottom - top, 20) << "capitals of a 40-unit font";
        // The ink must start within six pixels of the reference x of 50.
        EXPECT_NEAR(left, 50, 6);
    }
}

TEST_F(Pictures_, BrokenFilesAreRefusedQuickly) {
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::red);
    const QByteArray bmp = Bmp(small);
    // The first record after the 88-byte header is the brush, so the cases that patch bytes 88 to
    // 95 replace its type and size with a rectangle's, claiming 4000 or 0 bytes.
    const QByteArray emf = Emf(2540, 2540, {emr::Brush(1, qRgb(1, 2, 3)), emr::Select(1), emr::Rectangle(1, 1, 9, 9), emr::Eof()});
    // After the 22-byte placeable header and 18-byte standard header, the rectangle's 32-bit size
    // sits at bytes 40 to 43. Bytes 22 to 25 hold the standard header's type and size words, where
    // one case writes type 7.
    const QByteArray wmf = Wmf(Placeable{0, 0, 1440, 1440, 1440}, {meta::Rectangle(0, 0, 100, 100)});
    // A fixed seed, so the noise is the same on every run.
    std::mt19937 generator(20240601);
    QByteArray noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(generator());
    // 200001 background-mode records, one over the limit of 200000 the expected message names.
    QByteArray manyRecords = Wmf(std::nullopt, QList<QByteArray>(200001, WmfRecord(0x0102, {1})));

    const QString bitmap = QString::fromUtf8("Image bitmap incorrecte");
    const QString metafile = QString::fromUtf8("Métafichier incorrect");
    // The limits in the message are 8192 pixels a side and 33 554 432 pixels in all (8192 × 4096).
    const QString huge = QString::fromUtf8("L'image est trop grande : 100000 × 100000 pixels (8192 au plus de chaque côté, 33 554 432 en tout).");
    // Worked sizes: a 100 m frame is 10000000 hundredths of a millimetre, and 10000000 * 96 / 2540
    // = 377952.8, reported as 377953. 32767 inches at 96 dpi is 3145632 pixels. The GIF declares
    // 10000 × 9000 with no pixel data, over the side limit, so only its header can trigger the
    // refusal.
    const struct Case {
        const char* name;
        QString file;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"empty bitmap", "a.bmp", "", bitmap},
        {"truncated bitmap", "a.bmp", bmp.left(30), bitmap},
        {"bitmap with a wrong magic", "a.bmp", "XY" + bmp.mid(2), bitmap},
        {"noise as a bitmap", "a.bmp", noise, bitmap},
        {"bitmap of 100000 × 100000", "a.bmp", Bmp(small, 100000, 100000), huge},
        {"png of 100000 × 100000", "a.png", PngHeaderOnly(100000, 100000), huge},
        {"noise as a png", "a.png", noise, QString::fromUtf8("Image PNG incorrecte")},
        {"noise as a jpeg", "a.jpeg", noise, QString::fromUtf8("Image JPEG incorrecte")},
        {"noise as a gif", "a.gif", noise, QString::fromUtf8("Image GIF incorrecte")},
        {"gif of 10000 × 9000", "a.gif", Bytes()
                                                 .raw("GIF89a").u16(10000).u16(9000).u8(0).u8(0).u8(0)
                                                 .u8(',').u16(0).u16(0).u16(10000).u16(9000).u8(0)
                                                 .u8(2).u8(0).u8(0x3B)
                                                 .data,
         QString::fromUtf8("L'image est trop grande : 10000 × 9000 pixels (8192 au plus de chaque côté, 33 554 432 en tout).")},
        {"empty icon", "a.ico", "", QString::fromUtf8("Icône incorrecte")},
        {"a bitmap named as an icon", "a.ico", bmp, QString::fromUtf8("Icône incorrecte")},
        {"empty svg", "a.svg", "", QString::fromUtf8("Image SVG incorrecte")},
        {"truncated svg", "a.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" he)", QString::fromUtf8("Image SVG incorrecte")},
        {"noise as an svg", "a.svg", noise, QString::fromUtf8("Image SVG incorrecte")},
        {"svg of 100000 × 100000", "a.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100000" height="100000"/>)", huge},
        {"svg without a size", "a.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="10"/>)",
         QString::fromUtf8("L'image SVG n'a pas de taille (largeur ou hauteur nulle).")},
        {"empty emf", "a.emf", "", metafile},
        {"truncated emf", "a.emf", emf.left(100), metafile},
        {"emf with a wrong signature", "a.emf", emf.left(40) + "XEMF" + emf.mid(44), metafile},
        {"emf record running past the end", "a.emf", emf.left(88) + Bytes().u32(43).u32(4000).data + emf.mid(96), metafile},
        {"emf record of size zero", "a.emf", emf.left(88) + Bytes().u32(43).u32(0).data + emf.mid(96), metafile},
        {"noise as an emf", "a.emf", noise, metafile},
        {"emf of a 100 m frame", "a.emf", Emf(10000000, 10000000, {emr::Eof()}),
         QString::fromUtf8("L'image est trop grande : 377953 × 377953 pixels (8192 au plus de chaque côté, 33 554 432 en tout).")},
        {"empty wmf", "a.wmf", "", metafile},
        {"truncated wmf", "a.wmf", wmf.left(50), metafile},
        {"wmf with a wrong header", "a.wmf", wmf.left(22) + Bytes().u16(7).u16(9).data + wmf.mid(26), metafile},
        {"wmf record running past the end", "a.wmf", wmf.left(40) + Bytes().u32(5000).data + wmf.mid(44), metafile},
        {"wmf record of size zero", "a.wmf", wmf.left(40) + Bytes().u32(0).data + wmf.mid(44), metafile},
        {"wmf rectangle without its corners", "a.wmf", Wmf(std::nullopt, {WmfRecord(0x041B, {1, 2})}), metafile},
        {"wmf polygon counting more points than it has", "a.wmf", Wmf(std::nullopt, {WmfRecord(0x0324, {900, 1, 2, 3, 4})}),
         metafile},
        {"noise as a wmf", "a.wmf", noise, metafile},
        {"wmf of 32767 inches", "a.wmf", Wmf(Placeable{0, 0, 32767, 32767, 1}, {meta::Rectangle(0, 0, 9, 9)}),
         QString::fromUtf8("L'image est trop grande : 3145632 × 3145632 pixels (8192 au plus de chaque côté, 33 554 432 en tout).")},
        {"wmf of too many records", "a.wmf", manyRecords,
         QString::fromUtf8("Métafichier trop complexe : plus de 200000 enregistrements.")},
        {"unknown extension", "picture.xyz", bmp, QString::fromUtf8("Extension de fichier image inconnue (.xyz)")},
        {"no extension", "picture", bmp, QString::fromUtf8("Extension de fichier image inconnue (.)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(c.file, c.bytes);
        QElapsedTimer timer;
        timer.start();
        // Every case loads at 96 dpi, the resolution the expected pixel counts assume.
        const Pictures::Loaded loaded = Pictures::Load(path, 96);
        // Two seconds per file means a huge declared size has to be refused before any large
        // allocation or decoding.
        EXPECT_LT(timer.elapsed(), 2000);
        EXPECT_EQ(loaded.error.toStdString(), c.message.toStdString());
        EXPECT_TRUE(loaded.image.isNull());
        EXPECT_FALSE(loaded.Good());
        // Several cases share a file name, so each file is removed after its case.
        QFile::remove(path);
    }
}

TEST_F(Pictures_, FilesThatCannotBeReadAreNamed) {
    // A directory with a picture's extension; the expected message is the same as for a missing
    // file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    // 200 letters plus .bmp; this file is never created.
    const QString longName = dir.filePath(QString(200, QLatin1Char('n')) + ".bmp");
    const QString big = dir.filePath("big.bmp");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte over 64 MiB; the expected message reports it as 65 Mio.
        ASSERT_TRUE(f.resize(64 * 1024 * 1024 + 1)); // sparse: nothing written
    }
    const struct Case {
        const char* name;
        QString path;
        std::function<void(const QString&)> check;
    } cases[] = {
        {"missing file", dir.filePath("absent.bmp"),
         [&](const QString& m) { EXPECT_EQ(m, QString::fromUtf8("Impossible d'ouvrir le fichier %1").arg(dir.filePath("absent.bmp"))); }},
        {"a directory", dir.filePath("folder.png"),
         [&](const QString& m) { EXPECT_EQ(m, QString::fromUtf8("Impossible d'ouvrir le fichier %1").arg(dir.filePath("folder.png"))); }},
        {"a very long name", longName,
         [&](const QString& m) {
             // The shown path keeps its first 20 characters and its end, has an ellipsis where it
             // was cut, and stays under 130 characters.
             EXPECT_TRUE(m.startsWith(QString::fromUtf8("Impossible d'ouvrir le fichier ") + longName.left(20))) << m.toStdString();
             EXPECT_TRUE(m.endsWith(QString("nnnn.bmp"))) << m.toStdString();
             EXPECT_TRUE(m.contains(QString::fromUtf8("…")));
             EXPECT_LT(m.size(), 130);
         }},
        {"a file over 64 MiB", big,
         [&](const QString& m) { EXPECT_EQ(m, QString::fromUtf8("Le fichier %1 est trop gros : 65 Mio (64 Mio au plus).").arg(big)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer timer;
        timer.start();
        const Pictures::Loaded loaded = Pictures::Load(c.path, 96);
        EXPECT_LT(timer.elapsed(), 2000);
        EXPECT_TRUE(loaded.image.isNull());
        c.check(loaded.error);
    }
}

TEST(PicturesFilter, OriginalEntriesThenTodaysFormats) {
    // Qt file-dialog filters separate their entries with ";;".
    const QStringList entries = Pictures::Filter().split(";;");
    ASSERT_EQ(entries.size(), 6);
    EXPECT_EQ(entries[0], "Tout (*.bmp *.ico *.emf *.wmf)");
    EXPECT_EQ(entries[1], "Bitmaps (*.bmp)");
    EXPECT_EQ(entries[2], QString::fromUtf8("Icônes (*.ico)"));
    EXPECT_EQ(entries[3], QString::fromUtf8("MétaFichiers améliorés (*.emf)"));
    EXPECT_EQ(entries[4], "MetaFichiers (*.wmf)");
    EXPECT_EQ(entries[5], "Images courantes (*.png *.jpg *.jpeg *.gif *.svg)");
}

namespace {

// A run-length bitmap of `w` × `h` with a palette green, red, blue, white
// (indexes 0 to 3) and the given runs.
QByteArray RleBmp(int w, int h, bool four, const QByteArray& runs) {
    Bytes b;
    // Four 4-byte palette entries follow the headers, so the runs start at byte 70.
    const int offset = 14 + 40 + 4 * 4;
    b.u8('B').u8('M').u32(offset + runs.size()).u32(0).u32(offset);
    // Compression 1 for 8-bit and 2 for 4-bit run-length data, with the length of the runs as the
    // image size.
    b.u32(40).s32(w).s32(h).u16(1).u16(four ? 4 : 8).u32(four ? 2 : 1).u32(runs.size()).s32(2835).s32(2835);
    // Four palette colours used, and all of them important.
    b.u32(4).u32(0);
    for (const QRgb c : {qRgb(0, 255, 0), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)})
        b.u8(qBlue(c)).u8(qGreen(c)).u8(qRed(c)).u8(0);
    return b.data + runs;
}

// Turns a list of byte values into bytes, each cut to a char.
QByteArray Codes(std::initializer_list<int> bytes) {
    QByteArray out;
    for (const int v : bytes) out.append(static_cast<char>(v));
    return out;
}

} // namespace

// Pixels no run reaches are the palette's first colour, every time: never
// what the memory held before.
TEST_F(Pictures_, RunLengthBitmapsLeaveNoPixelUndefined) {
    constexpr QRgb G = 0xFF00FF00, R = 0xFFFF0000, B = 0xFF0000FF, W = 0xFFFFFFFF;
    // RLE codes: a count and an index make a run; 0 0 ends a line; 0 1 ends the bitmap; 0 2 dx dy
    // moves; 0 n gives n stored indexes padded to an even count. In the move case, red fills x 0
    // to 3 of the bottom row. The move then goes from x 4 to x 6 one row up, and blue fills x 6 to
    // 8 there.
    struct Case {
        const char* name;
        QByteArray bmp;
        std::vector<Pixel> pixels; // rows counted from the top
    } cases[] = {
        {"RLE8 ending at once", RleBmp(512, 512, false, Codes({0, 1})), {{0, 0, G}, {511, 511, G}, {300, 200, G}}},
        {"RLE8 with a move",
         // Bottom row: 4 red, then 2 right and 1 up, 3 blue.
         RleBmp(16, 4, false, Codes({4, 1, 0, 2, 2, 1, 3, 2, 0, 1})),
         {{0, 3, R}, {3, 3, R}, {4, 3, G}, {15, 3, G}, {5, 2, G}, {6, 2, B}, {8, 2, B}, {9, 2, G}, {0, 0, G}}},
        {"RLE8 stored indexes, then a cut file",
         RleBmp(8, 2, false, Codes({0, 3, 1, 2, 3, 0, 2})),
         {{0, 1, R}, {1, 1, B}, {2, 1, W}, {3, 1, G}, {7, 0, G}}},
        {"RLE4 alternating nibbles", RleBmp(8, 2, true, Codes({5, 0x13, 0, 0, 0, 1})),
         {{0, 1, R}, {1, 1, W}, {2, 1, R}, {3, 1, W}, {4, 1, R}, {5, 1, G}, {0, 0, G}}},
        {"a run past the row's end", RleBmp(4, 2, false, Codes({255, 3, 0, 1})), {{3, 1, W}, {0, 0, G}}},
    };
    // In the stored case, 0 3 gives red, blue and white, the next 0 pads to an even length, and
    // the lone 2 cuts the file mid-code. The RLE4 run 5 0x13 alternates nibbles 1 and 3 over five
    // pixels. The 255-pixel run stops at its 4-pixel row, leaving the row above green.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write("rle.bmp", c.bmp);
        const Pictures::Loaded first = Pictures::Load(path, 96);
        ASSERT_TRUE(first.Good()) << first.error.toStdString();
        ExpectPixels(first.image, c.pixels);
        // A second load must give the same pixels, which would differ if unreached pixels kept
        // whatever the memory held.
        const Pictures::Loaded second = Pictures::Load(path, 96);
        EXPECT_EQ(first.image.convertToFormat(QImage::Format_ARGB32), second.image.convertToFormat(QImage::Format_ARGB32));
    }

    // Runs covering every pixel read as Qt's own reader reads them.
    QByteArray covered;
    // Each of the six rows gets 3 pixels of one index, 4 of the next, then an end of line, so all
    // seven columns are written.
    for (int row = 0; row < 6; ++row) covered += Codes({3, row % 4, 4, (row + 1) % 4, 0, 0});
    covered += Codes({0, 1});
    const QByteArray bmp = RleBmp(7, 6, false, covered);
    const Pictures::Loaded ours = Pictures::Load(Write("covered.bmp", bmp), 96);
    ASSERT_TRUE(ours.Good());
    // Both images are converted to ARGB32 first, so only pixels are compared, not formats.
    EXPECT_EQ(ours.image.convertToFormat(QImage::Format_ARGB32),
              QImage::fromData(bmp, "BMP").convertToFormat(QImage::Format_ARGB32));
}

// The bound on a progressive JPEG's scans leaves what encoders write alone.
TEST_F(Pictures_, ProgressiveJpegsOfEncodersLoad) {
    // 4000 × 3000 is 12 000 000 pixels, within both size limits.
    for (const QSize size : {QSize(64, 48), QSize(4000, 3000)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(30, 120, 220));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(true);
        ASSERT_TRUE(writer.write(image));
        // Each scan opens with the marker FF DA, so more than one means the writer really produced
        // a progressive file.
        ASSERT_GT(jpeg.count("\xFF\xDA"), 1) << "not progressive";
        // Passed as "jpg", the extension the filter lists alongside "jpeg".
        const Pictures::Loaded loaded = Pictures::FromBytes(jpeg, "jpg", 96);
        ASSERT_TRUE(loaded.Good()) << loaded.error.toStdString();
        EXPECT_EQ(loaded.image.size(), size);
    }
}
