// The metafile readers against what their libraries get wrong and against
// pictures that cost too much to draw: files written here record by record,
// and small real files kept in tests/fixtures/pictures/ (their origin in the
// README there). Each is loaded through Pictures::FromBytes and checked for
// its refusal or for a few exact pixels.
#include "Pictures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Bytes {
    QByteArray data;
    Bytes& u8(int v) {
        data.append(static_cast<char>(v & 0xFF));
        return *this;
    }
    Bytes& u16(int v) { return u8(v).u8(v >> 8); }
    Bytes& u32(quint32 v) { return u16(static_cast<int>(v & 0xFFFF)).u16(static_cast<int>(v >> 16)); }
    Bytes& s32(qint32 v) { return u32(static_cast<quint32>(v)); }
    Bytes& raw(const QByteArray& b) {
        data.append(b);
        return *this;
    }
};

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

QByteArray WmfRecord(int function, const QList<int>& parameters) {
    Bytes b;
    b.u32(3 + parameters.size()).u16(function);
    for (const int p : parameters) b.u16(p);
    return b.data;
}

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
    return QFileInfo(QString::fromUtf8(__FILE__)).dir().filePath(QStringLiteral("../fixtures/pictures/") + name);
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
