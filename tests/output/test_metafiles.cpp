// The metafile readers against what their libraries get wrong and against
// pictures that cost too much to draw: files written here record by record,
// and small real files kept in tests/fixtures/pictures/ (their origin in the
// README there). Each is loaded through Pictures::FromBytes and checked for
// its refusal or for a few exact pixels.
#include "MetafileEmfRepair.h"
#include "MetafileRecords.h"
#include "Pictures.h"

#include "LittleEndianBytes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QRawFont>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

QByteArray Repeat(const QByteArray& record, int count) {
    QByteArray out;
    out.reserve(record.size() * count);
    for (int i = 0; i < count; ++i) out += record;
    return out;
}

// ---- enhanced metafiles --------------------------------------------------------

namespace emr {
QByteArray Record(quint32 type, const QByteArray& body) {
    return Bytes().u32(type).u32(8 + body.size()).raw(body).data;
}
QByteArray Brush(quint32 index, QRgb color) {
    return Record(39, Bytes().u32(index).u32(0).u8(qRed(color)).u8(qGreen(color)).u8(qBlue(color)).u8(0).u32(0).data);
}
QByteArray Select(quint32 index) {
    return Record(37, Bytes().u32(index).data);
}
constexpr quint32 NullPen = 0x80000008;
QByteArray Rectangle(int l, int t, int r, int b) {
    return Record(43, Bytes().s32(l).s32(t).s32(r).s32(b).data);
}
QByteArray Eof() {
    return Record(14, Bytes().u32(0).u32(16).u32(20).data);
}
} // namespace emr

// Recorded on a device of 96 dots per inch, `width` x `height` of its pixels,
// which at 96 dpi are the picture's.
QByteArray Emf(int width, int height, const QByteArray& records) {
    const QByteArray body = records + emr::Eof();
    Bytes b;
    b.u32(1).u32(88);
    b.s32(0).s32(0).s32(width - 1).s32(height - 1);                       // bounds
    b.s32(0).s32(0).s32(width * 2540 / 96).s32(height * 2540 / 96);        // frame, 0.01 mm
    b.u32(0x464D4520).u32(0x10000).u32(88 + body.size()).u32(0);           // records: set by the reader
    b.u16(4).u16(0).u32(0).u32(0).u32(0);                                  // four object slots
    b.s32(960).s32(960).s32(254).s32(254);
    return b.data + body;
}

// ---- Windows metafiles ---------------------------------------------------------

namespace meta {
QByteArray Brush(QRgb color) {
    return WmfRecord(0x02FC, {0, qRed(color) | qGreen(color) << 8, qBlue(color), 0});
}
QByteArray NullPen() {
    return WmfRecord(0x02FA, {5, 0, 0, 0, 0});
}
QByteArray Select(int index) {
    return WmfRecord(0x012D, {index});
}
QByteArray Rectangle(int l, int t, int r, int b) {
    return WmfRecord(0x041B, {b, r, t, l});
}
} // namespace meta

// A placeable file of `width` x `height` units at 96 to the inch: at 96 dpi,
// one unit a pixel.
QByteArray Wmf(int width, int height, const QByteArray& records) {
    const QByteArray body = records + WmfRecord(0x0000, {});
    Bytes p;
    p.u32(0x9AC6CDD7).u16(0).u16(0).u16(0).u16(width).u16(height).u16(96).u32(0);
    quint16 sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= static_cast<quint16>(static_cast<unsigned char>(p.data[i]) | static_cast<unsigned char>(p.data[i + 1]) << 8);
    p.u16(sum);
    p.u16(1).u16(9).u16(0x0300).u32((18 + body.size()) / 2).u16(4).u32(16).u16(0);
    return p.data + body;
}

// ---- checking ------------------------------------------------------------------

QString Fixture(const QString& name) {
    return QDir(QStringLiteral(PICTURE_FIXTURES_DIR)).filePath(name);
}

QByteArray ReadFixture(const QString& name) {
    QFile file(Fixture(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return file.readAll();
}

struct Pixel {
    int x, y;
    QRgb argb; // 0: fully transparent
};

void ExpectPixels(const QImage& image, const std::vector<Pixel>& pixels) {
    for (const Pixel& p : pixels) {
        SCOPED_TRACE(testing::Message() << "pixel (" << p.x << ", " << p.y << ")");
        ASSERT_TRUE(image.valid(p.x, p.y));
        const QColor have = image.pixelColor(p.x, p.y);
        if (qAlpha(p.argb) == 0)
            EXPECT_EQ(have.alpha(), 0) << "expected transparent, have " << have.name(QColor::HexArgb).toStdString();
        else
            EXPECT_EQ(have.name(QColor::HexArgb).toStdString(), QColor::fromRgba(p.argb).name(QColor::HexArgb).toStdString());
    }
}

constexpr QRgb Clear = 0;
const QString TooComplex = QString::fromUtf8("Métafichier trop complexe");

} // namespace

// Many shapes over the whole picture cost seconds of painting each hundred:
// such a file is refused before any of it is painted. Many small shapes
// cost little and still make a picture.
TEST(Metafiles, WorkBeyondTheBudgetIsRefusedAtOnce) {
    constexpr QRgb Ink = qRgb(0x12, 0x34, 0x56);
    QByteArray smallWmf = meta::Brush(Ink) + meta::Select(0) + meta::NullPen() + meta::Select(1);
    QByteArray smallEmf = emr::Brush(1, Ink) + emr::Select(1) + emr::Select(emr::NullPen);
    for (int i = 0; i < 20000; ++i) {
        const int x = 10 * (i % 100), y = 10 * (i / 100 % 100);
        smallWmf += meta::Rectangle(x, y, x + 8, y + 8);
        smallEmf += emr::Rectangle(x, y, x + 7, y + 7);
    }
    const struct Case {
        const char* name;
        QByteArray bytes;
        const char* extension;
        bool refused;
        std::vector<Pixel> pixels = {};
    } cases[] = {
        {"wmf, 2000 rectangles over 8000 x 4000 pixels",
         Wmf(8000, 4000, meta::Brush(Ink) + meta::Select(0) + Repeat(meta::Rectangle(0, 0, 8000, 4000), 2000)), "wmf",
         true},
        {"emf, 2000 rectangles over 8000 x 4000 pixels",
         Emf(8000, 4000, emr::Brush(1, Ink) + emr::Select(1) + Repeat(emr::Rectangle(0, 0, 7999, 3999), 2000)), "emf",
         true},
        {"wmf, 199990 rectangles over 1000 x 1000 pixels",
         Wmf(1000, 1000, meta::Brush(Ink) + meta::Select(0) + Repeat(meta::Rectangle(0, 0, 1000, 1000), 199988)), "wmf",
         true},
        {"emf, 199990 rectangles over 1000 x 1000 pixels",
         Emf(1000, 1000, emr::Brush(1, Ink) + emr::Select(1) + Repeat(emr::Rectangle(0, 0, 999, 999), 199988)), "emf",
         true},
        {"emf, 2000 rectangles in hundredths of a millimetre over 8000 x 4000 pixels",
         Emf(8000, 4000, emr::Record(17, Bytes().u32(3).data) + emr::Brush(1, Ink) + emr::Select(1) +
                             Repeat(emr::Rectangle(0, 0, 211666, -105833), 2000)),
         "emf", true},
        {"emf, 20000 ellipses of 300 x 300 over 1000 x 1000 pixels (antialiased by QtSvg: 4.6 s)",
         Emf(1000, 1000, emr::Brush(1, Ink) + emr::Select(1) + [] {
             QByteArray ellipses;
             for (int i = 0; i < 20000; ++i)
                 ellipses += emr::Record(42, Bytes().s32(i * 37 % 700).s32(i * 91 % 700).s32(i * 37 % 700 + 300).s32(i * 91 % 700 + 300).data);
             return ellipses;
         }()),
         "emf", true},
        {"wmf, 20000 small squares", Wmf(1000, 1000, smallWmf), "wmf", false, {{9, 9, Clear}, {995, 999, Clear}}},
        {"emf, 20000 small squares", Emf(1000, 1000, smallEmf), "emf", false, {{9, 9, Clear}, {995, 999, Clear}}},
        {"wmf, 40 rectangles over 2000 x 1000 pixels",
         Wmf(2000, 1000, meta::Brush(Ink) + meta::Select(0) + Repeat(meta::Rectangle(0, 0, 2000, 1000), 40)), "wmf",
         false},
        {"emf, 40 rectangles over 2000 x 1000 pixels",
         Emf(2000, 1000, emr::Brush(1, Ink) + emr::Select(1) + Repeat(emr::Rectangle(0, 0, 1999, 999), 40)), "emf",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer timer;
        timer.start();
        const Pictures::Loaded loaded = Pictures::FromBytes(c.bytes, c.extension, 96);
        const qint64 elapsed = timer.elapsed();
        if (c.refused) {
            EXPECT_TRUE(loaded.image.isNull());
            EXPECT_TRUE(loaded.error.startsWith(TooComplex)) << loaded.error.toStdString();
            EXPECT_LT(elapsed, Pictures::TimeLimitMs / 5);
        } else {
            ASSERT_TRUE(loaded.Good()) << loaded.error.toStdString();
            ExpectPixels(loaded.image, {{4, 4, Ink}, {994, 994, Ink}});
            ExpectPixels(loaded.image, c.pixels);
        }
    }
}

namespace {

// A pattern brush of a 24-bit bitmap of one colour, `w` x `h`.
QByteArray DibPatternBrush(quint32 index, int w, int h, QRgb color) {
    const int stride = (w * 3 + 3) & ~3;
    Bytes bits;
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) bits.u8(qBlue(color)).u8(qGreen(color)).u8(qRed(color));
        for (int pad = w * 3; pad < stride; ++pad) bits.u8(0);
    }
    Bytes b;
    b.u32(index).u32(0).u32(32).u32(40).u32(72).u32(bits.data.size());
    b.u32(40).s32(w).s32(h).u16(1).u16(24).u32(0).u32(bits.data.size()).s32(0).s32(0).u32(0).u32(0);
    return emr::Record(94, b.raw(bits.data).data);
}

struct EmfRecordView {
    quint32 type;
    QByteArray bytes;
};

std::vector<EmfRecordView> Records(const QByteArray& emf) {
    std::vector<EmfRecordView> records;
    for (qsizetype at = 0; at + 8 <= emf.size();) {
        const quint32 type = qFromLittleEndian<quint32>(emf.constData() + at);
        const quint32 size = qFromLittleEndian<quint32>(emf.constData() + at + 4);
        if (size < 8 || size > emf.size() - at) break;
        records.push_back({type, emf.mid(at, size)});
        at += size;
    }
    return records;
}

quint32 Field(const QByteArray& record, int at) {
    return qFromLittleEndian<quint32>(record.constData() + at);
}

} // namespace

// libemf2svg compares each new pattern brush's bitmap with every earlier one
// over the new one's length: past the end of a smaller earlier copy (an
// over-read AddressSanitizer reports on genuine files). The records reach it
// with one bitmap length for all, otherwise as they were (the converter
// reads a whole bitmap header wherever the record says it is, whatever
// length it gives it: the fuzzers found a rewrite that moved it wrong), and
// each record holding that length after both its header and its bits.
TEST(Metafiles, PatternBrushesReachTheConverterWithOneBitmapLength) {
    const QByteArray fixture = ReadFixture("emf-pattern-brushes-8x8-then-16x16.emf");
    const QByteArray shortHeader = ReadFixture("emf-pattern-brush-bits-before-a-short-header.emf");
    const QByteArray made = Emf(100, 50, DibPatternBrush(1, 8, 8, qRgb(200, 0, 0)) + emr::Select(1) +
                                             emr::Rectangle(0, 0, 50, 50) + DibPatternBrush(2, 16, 16, qRgb(0, 0, 200)) +
                                             emr::Select(2) + emr::Rectangle(50, 0, 100, 50) +
                                             DibPatternBrush(3, 4, 2, qRgb(0, 200, 0)));
    for (const QByteArray& bytes : {fixture, made, shortHeader}) {
        const Metafile::Emf checked = Metafile::CheckEmf(bytes);
        ASSERT_EQ(checked.verdict, Metafile::Verdict::Good);
        const std::optional<QByteArray> prepared = Metafile::ForConverter(checked.bytes);
        ASSERT_TRUE(prepared.has_value());
        std::vector<EmfRecordView> before, after;
        for (const EmfRecordView& r : Records(checked.bytes))
            if (r.type == 94) before.push_back(r);
        for (const EmfRecordView& r : Records(*prepared))
            if (r.type == 94) after.push_back(r);
        ASSERT_GE(before.size(), 2u);
        ASSERT_EQ(after.size(), before.size());
        quint32 largest = 0;
        for (const EmfRecordView& r : before) largest = std::max(largest, Field(r.bytes, 28));
        for (size_t i = 0; i < after.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "brush " << i);
            const QByteArray& was = before[i].bytes;
            const QByteArray& is = after[i].bytes;
            EXPECT_EQ(Field(is, 28), largest);
            EXPECT_LE(Field(is, 16) + largest, static_cast<quint32>(is.size()));
            EXPECT_LE(Field(is, 24) + largest, static_cast<quint32>(is.size()));
            // All but the record's size and its bits' length as they were,
            // then zeros.
            EXPECT_EQ(is.mid(8, 20), was.mid(8, 20));
            EXPECT_EQ(is.mid(32, was.size() - 32), was.mid(32));
            EXPECT_EQ(is.mid(was.size()), QByteArray(is.size() - was.size(), '\0'));
        }
    }
    for (const QByteArray& bytes : {fixture, made}) {
        const Pictures::Loaded loaded = Pictures::FromBytes(bytes, "emf", 96);
        ASSERT_TRUE(loaded.Good()) << loaded.error.toStdString();
        EXPECT_EQ(loaded.image.size(), QSize(100, 50));
    }
}

// Text given as glyph numbers makes libemf2svg look its font up through
// fontconfig and then shut fontconfig down under Qt's fonts (the abort kept
// as emf-text-fontconfig-abort.emf), read the numbers misaligned and its
// table by an unchecked number. Such text reaches it as the characters those
// glyphs draw in the font Qt matches; the rest of the picture is drawn.
TEST(Metafiles, GlyphNumberedTextReachesTheConverterAsCharacters) {
    constexpr QRgb Ink = qRgb(0x20, 0x40, 0x60);
    QFont dejaVu(QStringLiteral("DejaVu Sans"));
    dejaVu.setPixelSize(64);
    const QRawFont raw = QRawFont::fromFont(dejaVu);
    ASSERT_TRUE(raw.isValid());
    const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("Hi!"));
    ASSERT_EQ(glyphs.size(), 3);
    // The glyphs of "Hi!" in DejaVu Sans: with that face they are those
    // characters; under a face not installed they are nothing Qt can tell,
    // and the text is left out rather than drawn as other characters.
    const struct Case {
        const char* face;
        quint32 characters;
        QByteArray string;
        bool inked;
    } cases[] = {
        {"DejaVu Sans", 3, QByteArray("H\0i\0!\0", 6), true},
        {"No Such Face Anywhere", 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        Bytes font;
        font.u32(1).s32(-20).s32(0).s32(0).s32(0).s32(400).u32(0).u32(0);
        QByteArray face;
        for (const char* p = c.face; *p; ++p) face.append(*p).append('\0');
        font.raw(face + QByteArray(64 - face.size(), '\0'));
        Bytes text;
        text.s32(0).s32(0).s32(99).s32(49).u32(1).u32(0).u32(0); // bounds, GM_COMPATIBLE, scales
        text.s32(5).s32(30).u32(3).u32(76).u32(0x10).s32(0).s32(0).s32(-1).s32(-1).u32(0); // glyphs at offset 76
        for (const quint32 glyph : glyphs) {
            ASSERT_NE(glyph, 0u);
            text.u16(static_cast<int>(glyph));
        }
        text.u16(0);
        const QByteArray bytes = Emf(100, 50, emr::Record(82, font.data) + emr::Select(1) + emr::Record(84, text.data) +
                                                  emr::Brush(2, Ink) + emr::Select(2) + emr::Select(emr::NullPen) +
                                                  emr::Rectangle(60, 10, 90, 40));

        const Metafile::Emf checked = Metafile::CheckEmf(bytes);
        ASSERT_EQ(checked.verdict, Metafile::Verdict::Good);
        const std::optional<QByteArray> prepared = Metafile::ForConverter(checked.bytes);
        ASSERT_TRUE(prepared.has_value());
        const std::vector<EmfRecordView> before = Records(checked.bytes), after = Records(*prepared);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "record " << i << " of type " << before[i].type);
            if (before[i].type != 84) {
                EXPECT_EQ(after[i].bytes, before[i].bytes);
                continue;
            }
            EXPECT_EQ(Field(after[i].bytes, 44), c.characters);
            EXPECT_EQ(Field(after[i].bytes, 52) & 0x10, 0u); // no longer glyph numbers
            EXPECT_EQ(after[i].bytes.mid(Field(after[i].bytes, 48), c.string.size()), c.string);
            EXPECT_EQ(after[i].bytes.size(), before[i].bytes.size());
        }

        const Pictures::Loaded loaded = Pictures::FromBytes(bytes, "emf", 96);
        ASSERT_TRUE(loaded.Good()) << loaded.error.toStdString();
        ExpectPixels(loaded.image, {{75, 25, Ink}, {55, 5, Clear}});
        // The text, left of the square.
        int inked = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 55; ++x) inked += qAlpha(loaded.image.pixel(x, y)) > 128;
        EXPECT_EQ(inked > 20, c.inked) << inked << " pixels inked";
    }
}

// libemf2svg writes a shape drawn inside a path bracket as an element inside
// the path's d="..." attribute, and an attribute twice when one path is both
// stroked and stroked-and-filled: QtSvg refuses both documents. The SVG is
// mended: the shapes become figures of the path, the repeated attribute
// keeps its first value.
TEST(Metafiles, ConverterSvgMistakesOnValidFilesAreMended) {
    constexpr QRgb Ink = qRgb(0x12, 0x34, 0x56);
    const QByteArray fill = emr::Brush(1, Ink) + emr::Select(1) + emr::Select(emr::NullPen);
    const QByteArray beginPath = emr::Record(59, {}), endPath = emr::Record(60, {});
    const QByteArray bounds = Bytes().s32(0).s32(0).s32(99).s32(99).data;
    Bytes triangle;
    triangle.raw(bounds).u32(3).u16(10).u16(90).u16(50).u16(10).u16(90).u16(90);
    const struct Case {
        const char* name;
        QByteArray records;
        std::vector<Pixel> pixels;
    } cases[] = {
        {"a rectangle, an ellipse and a rounded rectangle filled as one path",
         fill + beginPath + emr::Rectangle(10, 10, 40, 40) + emr::Record(42, Bytes().s32(50).s32(50).s32(90).s32(90).data) +
             emr::Record(44, Bytes().s32(10).s32(50).s32(40).s32(90).s32(8).s32(8).data) + endPath +
             emr::Record(62, bounds),
         {{25, 25, Ink}, {70, 70, Ink}, {25, 70, Ink}, {70, 25, Clear}, {5, 5, Clear}, {52, 52, Clear}}},
        {"a triangle stroked, then stroked and filled",
         fill + beginPath + emr::Record(86, triangle.data) + endPath + emr::Record(64, bounds) + emr::Record(63, bounds),
         {{50, 60, Ink}, {50, 5, Clear}, {10, 30, Clear}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pictures::Loaded loaded = Pictures::FromBytes(Emf(100, 100, c.records), "emf", 96);
        ASSERT_TRUE(loaded.Good()) << loaded.error.toStdString();
        ExpectPixels(loaded.image, c.pixels);
    }
}

// The mending itself, on the text: what it must change and what it must
// leave as it is.
TEST(Metafiles, SvgMendingTouchesOnlyTheMistakes) {
    const struct Case {
        const char* name;
        QByteArray svg, expected;
    } cases[] = {
        {"a rectangle inside a path's data",
         R"(<path d="<rect x="1.0000" y="2.0000" width="3.0000" height="4.0000" fill="#123456" />
Z " fill="#000000" />)",
         R"(<path d=" M 1.0000 2.0000 H 4.0000 V 6.0000 H 1.0000 Z 
Z " fill="#000000" />)"},
        {"an ellipse and a text inside a path's data",
         R"(<path d="M 0,0 L 5,5 <ellipse cx="5" cy="5" rx="2" ry="1" /><text x="1"><![CDATA[a"b]]></text>Z " />)",
         R"(<path d="M 0,0 L 5,5  M 3.0000 5.0000 A 2.0000 1.0000 0 1 0 7.0000 5.0000 A 2.0000 1.0000 0 1 0 3.0000 5.0000 Z Z " />)"},
        {"an attribute twice", R"(<path d="M 0,0 Z " stroke="#000000" fill="#123456" stroke="#FFFFFF" />)",
         R"(<path d="M 0,0 Z " stroke="#000000" fill="#123456" />)"},
        {"text, comments and the declaration as they are",
         R"(<?xml version="1.0"?><!-- a <b> --><text x="1"><![CDATA[<rect x="2"/> & "]]></text>)",
         R"(<?xml version="1.0"?><!-- a <b> --><text x="1"><![CDATA[<rect x="2"/> & "]]></text>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Metafile::RepairedSvg(c.svg).toStdString(), c.expected.toStdString());
    }
}

namespace {

// A region of one span per scan, as the format lays it out: the object head,
// its size, scan count, largest scan and box, then each scan.
QByteArray Region(const QList<QRect>& spans, int scanCount = -1) {
    QList<int> p{0, 6, 0, 0, 22 + 12 * static_cast<int>(spans.size()),
                 scanCount < 0 ? static_cast<int>(spans.size()) : scanCount, 2, 0, 0, 100, 100};
    for (const QRect& r : spans) p << 2 << r.top() << r.bottom() + 1 << r.left() << r.right() + 1 << 2;
    return WmfRecord(0x06FF, p);
}

} // namespace

// libUEMF writes its region records a word short of the format's head (its
// own reference picture has one): a region whose scans do not fit its record
// is played as an empty region instead of refusing the whole picture; a
// well-formed region still paints.
TEST(Metafiles, RegionsThatDoNotFitTheirRecordAreEmpty) {
    const Pictures::Loaded reference =
        Pictures::FromBytes(ReadFixture("wmf-libuemf-reference-region-word-short.wmf"), "wmf", 96);
    ASSERT_TRUE(reference.Good()) << reference.error.toStdString();
    EXPECT_EQ(reference.image.size(), QSize(1122, 794));
    ExpectPixels(reference.image, {{600, 750, 0xFFFFFFAD}, {340, 290, 0xFF3F7FFF}, {20, 155, 0xFF8B0000}});

    constexpr QRgb Ink = qRgb(0x65, 0x43, 0x21), Region2 = qRgb(0x11, 0x99, 0x22);
    // Slots: 0 the ink brush, 1 the region's brush, 2 the null pen, 3 the region.
    const QByteArray objects = meta::Brush(Ink) + meta::Brush(Region2) + meta::NullPen() + meta::Select(2) +
                               meta::Select(0);
    const QByteArray rectangle = meta::Rectangle(60, 60, 90, 90);
    const QByteArray fillRegion = WmfRecord(0x0228, {3, 1});
    const struct Case {
        const char* name;
        QByteArray region;
        QRgb inRegion;
    } cases[] = {
        {"one span, well formed", Region({QRect(10, 10, 20, 20)}), Region2},
        {"more scans than the record holds", Region({QRect(10, 10, 20, 20)}, 9), Clear},
        {"a scan of an odd count", WmfRecord(0x06FF, {0, 6, 0, 0, 34, 1, 2, 0, 0, 100, 100, 3, 10, 30, 10, 30, 0, 3}),
         Clear},
        {"a head too short", WmfRecord(0x06FF, {0, 6, 0, 0, 34, 1}), Clear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pictures::Loaded loaded = Pictures::FromBytes(Wmf(100, 100, objects + c.region + fillRegion + rectangle), "wmf", 96);
        ASSERT_TRUE(loaded.Good()) << loaded.error.toStdString();
        ExpectPixels(loaded.image, {{20, 20, c.inRegion}, {75, 75, Ink}, {45, 45, Clear}});
    }
}

namespace {

// A bitmap of one colour claiming `width` x `height` pixels, drawn by a
// STRETCHDIBITS record onto (0, 0, 10, 10), with the bits of a 2 x 2 one.
QByteArray StretchDib(qint32 width, qint32 height, QRgb color) {
    Bytes bits;
    for (int row = 0; row < 2; ++row) bits.u8(qBlue(color)).u8(qGreen(color)).u8(qRed(color)).u8(qBlue(color)).u8(qGreen(color)).u8(qRed(color)).u16(0);
    Bytes b;
    b.s32(0).s32(0).s32(9).s32(9);                    // bounds
    b.s32(0).s32(0).s32(0).s32(0).s32(2).s32(2);      // destination corner, source corner and size
    b.u32(80).u32(40).u32(120).u32(bits.data.size()); // bitmap header and bits
    b.u32(0).u32(0x00CC0020).s32(10).s32(10);         // RGB colours, copy, destination size
    b.u32(40).s32(width).s32(height).u16(1).u16(24).u32(0).u32(bits.data.size()).s32(0).s32(0).u32(0).u32(0);
    return emr::Record(81, b.raw(bits.data).data);
}

} // namespace

// libUEMF's record check, which the reader runs on every record before the
// converter sees it, sizes a bitmap's colour table from its width times its
// height in an int: past 2^31 pixels that overflows (the fuzzers'
// instrumented build stopped on the kept fixture). No record can hold such a
// bitmap: such records are caught before that check runs.
TEST(Metafiles, BitmapsOfMoreThanTwoBillionPixelsAreCaughtBeforeTheRecordCheck) {
    constexpr QRgb Ink = qRgb(0x30, 0x60, 0x90);
    const struct Case {
        const char* name;
        QByteArray record;
        bool fits;
    } cases[] = {
        {"2 x 2", StretchDib(2, 2, Ink), true},
        {"46340 x 46340, just under 2^31", StretchDib(46340, 46340, Ink), true},
        {"46341 x 46341", StretchDib(46341, 46341, Ink), false},
        {"65536 x 65536", StretchDib(65536, 65536, Ink), false},
        {"-65536 x 32768", StretchDib(-65536, 32768, Ink), false},
        {"a pattern brush of 2^20 x 2^20", QByteArray(DibPatternBrush(1, 2, 2, Ink)).replace(36, 8, Bytes().s32(1 << 20).s32(1 << 20).data), false},
        {"a pattern brush of 2 x 2", DibPatternBrush(1, 2, 2, Ink), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Metafile::EmfBitmapSidesFit(c.record.constData(), static_cast<quint32>(c.record.size())), c.fits);
    }
    int caught = 0;
    for (const EmfRecordView& r : Records(ReadFixture("emf-stretchdibits-sides-overflow-int.emf")))
        caught += !Metafile::EmfBitmapSidesFit(r.bytes.constData(), static_cast<quint32>(r.bytes.size()));
    EXPECT_EQ(caught, 1);

    const Pictures::Loaded small = Pictures::FromBytes(Emf(20, 20, StretchDib(2, 2, Ink)), "emf", 96);
    ASSERT_TRUE(small.Good()) << small.error.toStdString();
    ExpectPixels(small.image, {{5, 5, Ink}, {15, 15, Clear}});
    EXPECT_EQ(Pictures::FromBytes(Emf(20, 20, StretchDib(65536, 65536, Ink)), "emf", 96).error,
              QString::fromUtf8("Métafichier incorrect"));
}

// libUEMF's check of the end record multiplies its palette count by four in
// an int (the fuzzers' input kept): the end record reaches it empty, as the
// converter uses no palette from it, and a file whose end record counts more
// entries than it holds is drawn like any other.
TEST(Metafiles, TheEndRecordReachesTheLibrariesEmpty) {
    constexpr QRgb Ink = qRgb(0x44, 0x22, 0x11);
    const QByteArray drawing = emr::Brush(1, Ink) + emr::Select(1) + emr::Rectangle(2, 2, 17, 17);
    auto withEnd = [&](quint32 entries, quint32 offset) {
        QByteArray emf = Emf(20, 20, drawing);
        emf.chop(20); // the builder's own end record
        return emf + emr::Record(14, Bytes().u32(entries).u32(offset).u32(20).data);
    };
    const struct Case {
        const char* name;
        QByteArray bytes;
        bool ours = true; // drawn by `drawing` above
    } cases[] = {
        {"no palette", withEnd(0, 16)},
        {"553648128 entries", withEnd(0x21000000, 16)},
        {"5 entries, none there", withEnd(5, 16)},
        {"the fuzzers' input", ReadFixture("emf-end-record-palette-count-overflow-int.emf"), false},
    };
    const QByteArray end = emr::Record(14, Bytes().u32(0).u32(16).u32(20).data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Metafile::Emf checked = Metafile::CheckEmf(c.bytes);
        ASSERT_EQ(checked.verdict, Metafile::Verdict::Good);
        EXPECT_EQ(checked.bytes.right(20), end);
        const Pictures::Loaded loaded = Pictures::FromBytes(c.bytes, "emf", 96);
        ASSERT_TRUE(loaded.Good()) << loaded.error.toStdString();
        if (c.ours) ExpectPixels(loaded.image, {{10, 10, Ink}, {19, 19, Clear}});
    }
}

// libUEMF's record check multiplies the counts records give (polygons,
// region rectangles, dash lengths) by their items' sizes in an int: a count
// past the record overflows there and may then pass (the fuzzers' input
// kept). Such counts are caught first; counts the record holds pass.
TEST(Metafiles, CountsBeyondTheirRecordAreCaughtBeforeTheRecordCheck) {
    const QByteArray bounds = Bytes().s32(0).s32(0).s32(9).s32(9).data;
    auto polyPolygon = [&](quint32 polygons) {
        return emr::Record(8, Bytes().raw(bounds).u32(polygons).u32(3).u32(3).u32(0).u32(0).u32(9).u32(0).u32(9).u32(9).data);
    };
    auto fillRegion = [&](quint32 rectangles) {
        return emr::Record(71, Bytes().raw(bounds).u32(48).u32(1).u32(32).u32(1).u32(rectangles).u32(16).raw(bounds).raw(bounds).data);
    };
    auto paintRegion = [&](quint32 rectangles) {
        return emr::Record(74, Bytes().raw(bounds).u32(48).u32(32).u32(1).u32(rectangles).u32(16).raw(bounds).raw(bounds).data);
    };
    auto extPen = [&](quint32 dashes) {
        return emr::Record(95, Bytes().u32(1).u32(0).u32(0).u32(0).u32(0).u32(0x10000).u32(1).u32(0).u32(0).u32(0).u32(dashes).u32(3).data);
    };
    const struct Case {
        const char* name;
        QByteArray record;
        bool fits;
    } cases[] = {
        {"a polygon", polyPolygon(1), true},
        {"2^30 polygons", polyPolygon(1u << 30), false},
        {"a region rectangle to fill", fillRegion(1), true},
        {"0x40000001 region rectangles to fill", fillRegion(0x40000001), false},
        {"a region rectangle to paint", paintRegion(1), true},
        {"0x40000001 region rectangles to paint", paintRegion(0x40000001), false},
        {"a pen of one dash", extPen(1), true},
        {"a pen of 1717764100 dashes", extPen(1717764100), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Metafile::EmfCountsFit(c.record.constData(), static_cast<quint32>(c.record.size())), c.fits);
    }
    int caught = 0;
    for (const EmfRecordView& r : Records(ReadFixture("emf-extcreatepen-dash-count-overflow-int.emf")))
        caught += !Metafile::EmfCountsFit(r.bytes.constData(), static_cast<quint32>(r.bytes.size()));
    EXPECT_EQ(caught, 1);

    constexpr QRgb Ink = qRgb(0x50, 0x30, 0x10);
    const QByteArray polygon = emr::Brush(1, Ink) + emr::Select(1) + emr::Select(emr::NullPen) + polyPolygon(1);
    const Pictures::Loaded good = Pictures::FromBytes(Emf(10, 10, polygon), "emf", 96);
    ASSERT_TRUE(good.Good()) << good.error.toStdString();
    ExpectPixels(good.image, {{7, 4, Ink}, {1, 8, Clear}});
    EXPECT_EQ(Pictures::FromBytes(Emf(10, 10, emr::Brush(1, Ink) + emr::Select(1) + polyPolygon(1u << 30)), "emf", 96).error,
              QString::fromUtf8("Métafichier incorrect"));
}

// The player walks its whole stack of saved states at every save: a file of
// saves never restored costs the square of their number. Saves deeper than
// the bound are refused at once; any number of saves undone as they go, and
// restores by number, play as usual.
TEST(Metafiles, SavedStatesAreBoundedByTheirDepth) {
    const QByteArray save = WmfRecord(0x001E, {});
    const auto restore = [](int which) { return WmfRecord(0x0127, {which & 0xFFFF}); };
    const QByteArray red = meta::Brush(qRgb(255, 0, 0)) + meta::Select(0) + meta::NullPen() + meta::Select(1) +
                           meta::Rectangle(0, 0, 20, 20);
    // The refusal says which bound was passed: the states held at once, or
    // the work of all the saves.
    const char* const atOnce = "états de dessin sauvegardés (256 au plus à la fois)";
    const char* const inAll = "sauvegardes d'états de dessin demandent trop de travail";
    struct Case {
        const char* name;
        QByteArray records;
        const char* refusal; // a part of the reason, or null when it plays
    } cases[] = {
        {"saves never restored, past the bound", Repeat(save, Metafile::MaxSavedStates + 1), atOnce},
        {"saves never restored, at the bound", Repeat(save, Metafile::MaxSavedStates), nullptr},
        {"pairs of save and restore", Repeat(save + restore(-1), 20000), nullptr},
        {"piles of saves undone by number", Repeat(Repeat(save, 200) + restore(1), 20), nullptr},
        {"piles of saves undone by number, too many", Repeat(Repeat(save, 250) + restore(1), 100), inAll},
        {"piles of 200 saves, never more at once, too many", Repeat(Repeat(save, 200) + restore(1), 120), inAll},
        {"saves undone by number, then past the bound", Repeat(save, 200) + restore(100) + Repeat(save, 158), atOnce},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        const Pictures::Loaded loaded = Pictures::FromBytes(Wmf(20, 20, c.records + red), "wmf", 96);
        EXPECT_LT(clock.elapsed(), Pictures::TimeLimitMs);
        if (c.refusal) {
            EXPECT_TRUE(loaded.error.contains(QString::fromUtf8(c.refusal))) << loaded.error.toStdString();
            EXPECT_LT(clock.elapsed(), 1000);
        } else {
            ASSERT_TRUE(loaded.Good()) << loaded.error.toStdString();
            EXPECT_EQ(QColor(loaded.image.pixel(10, 10)), QColor(255, 0, 0));
        }
    }
}

// A file cut short is told from one that merely leaves out its end record:
// its header promised more than it holds. Cut anywhere, even between two
// records, it is refused as damaged rather than shown as what is left.
TEST(Metafiles, AWindowsMetafileCutShortIsRefused) {
    const QByteArray red = meta::Brush(qRgb(255, 0, 0)) + meta::Select(0) + meta::NullPen() + meta::Select(1) +
                           meta::Rectangle(0, 0, 20, 20);
    const QByteArray whole = Wmf(20, 20, red + red);
    const QByteArray end = WmfRecord(0x0000, {});
    const qsizetype header = 22 + 18;
    // The header's size set to what is left: a file written without its end
    // record, whole as its header says.
    const auto sized = [](QByteArray file) {
        qToLittleEndian<quint32>(static_cast<quint32>((file.size() - 22) / 2), file.data() + 22 + 6);
        return file;
    };
    struct Case {
        const char* name;
        QByteArray file;
        bool refused;
    } cases[] = {
        {"whole", whole, false},
        {"without its end record", whole.left(whole.size() - end.size()), true},
        {"between two records", whole.left(header + red.size()), true},
        {"right after the header", whole.left(header), true},
        {"within a record", whole.left(header + red.size() + 7), true},
        {"without its end record, as its header says", sized(whole.left(whole.size() - end.size())), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pictures::Loaded loaded = Pictures::FromBytes(c.file, "wmf", 96);
        if (c.refused) {
            EXPECT_TRUE(loaded.image.isNull());
            EXPECT_EQ(loaded.error, QString::fromUtf8("Métafichier incorrect"));
        } else {
            ASSERT_TRUE(loaded.Good()) << loaded.error.toStdString();
            EXPECT_EQ(QColor(loaded.image.pixel(10, 10)), QColor(255, 0, 0));
        }
    }
}
