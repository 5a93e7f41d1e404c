// Raster pictures looked over before their decoders. A file that stops before
// its pixels do is refused as damaged, or shows what its decoder fills in,
// never whatever the reader's memory held. Segments and chunks that would cost
// a decoder far more than the file's size are refused before it runs, with the
// reason that applies; so are the PNG and JPEG pictures an icon or an enhanced
// metafile carries.
#include "HostileFiles.h"
#include "Pictures.h"

#include "LittleEndianBytes.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <optional>

namespace {

const QString Fixtures = QStringLiteral(PICTURE_FIXTURES_DIR);

QByteArray Be32(quint32 v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}

// A 60 x 60 picture of stripes and a gradient: rows differ from each other,
// so a missing one cannot pass for its neighbour.
QImage Stripes() {
    QImage image(60, 60, QImage::Format_ARGB32);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) image.setPixel(x, y, qRgba(x * 4, y * 4, (x + y) % 2 ? 200 : 40, 255));
    return image;
}

QByteArray Saved(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// An uncompressed bitmap of `w` x `h` at `bits` a pixel, of a varied
// pattern, its header 40 bytes long or 108 (with bit fields, alpha included,
// for 16 and 32 bits); a grey palette at 8 bits and less. `keep` bytes of the
// pixels are written, all of them when negative.
QByteArray PlainBmp(int w, int h, int bits, int header, qint64 keep = -1) {
    const int stride = (w * bits + 31) / 32 * 4;
    const int colours = bits <= 8 ? 1 << bits : 0;
    const bool fields = header == 108 && (bits == 16 || bits == 32);
    const int offset = 14 + header + colours * 4;
    Bytes b;
    b.u8('B').u8('M').u32(offset + stride * h).u32(0).u32(offset);
    b.u32(header).u32(w).u32(h).u16(1).u16(bits).u32(fields ? 3 : 0).u32(stride * h).u32(2835).u32(2835);
    b.u32(0).u32(0);
    if (header == 108) {
        if (bits == 16) b.u32(0x7C00).u32(0x03E0).u32(0x001F).u32(0x8000);
        else b.u32(0x00FF0000).u32(0x0000FF00).u32(0x000000FF).u32(0xFF000000);
        b.u32(0x73524742); // sRGB
        for (int i = 0; i < 12; ++i) b.u32(0);
    }
    for (int i = 0; i < colours; ++i) {
        const int grey = colours == 1 ? 0 : i * 255 / (colours - 1);
        b.u8(grey).u8(grey).u8(grey).u8(0);
    }
    QByteArray pixels(stride * h, '\0');
    for (qsizetype i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<char>((i * 37 + i / stride * 11) | 0x80);
    return b.data + (keep < 0 ? pixels : pixels.left(keep));
}

// A GIF of `image`'s first 256 colours, its codes never compressed: a clear
// code before the table would grow a bit, so every code is 9 bits long.
QByteArray Gif(const QImage& image) {
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    Bytes b;
    b.raw("GIF89a").u16(indexed.width()).u16(indexed.height()).u8(0xF7).u8(0).u8(0);
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < indexed.colorCount() ? indexed.color(i) : 0;
        b.u8(qRed(c)).u8(qGreen(c)).u8(qBlue(c));
    }
    b.u8(',').u16(0).u16(0).u16(indexed.width()).u16(indexed.height()).u8(0).u8(8);
    QByteArray codes;
    quint32 acc = 0;
    int held = 0, sinceClear = 0;
    const auto put = [&](int code) {
        acc |= quint32(code) << held;
        for (held += 9; held >= 8; held -= 8, acc >>= 8) codes.append(static_cast<char>(acc & 0xFF));
    };
    put(256);
    for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x) {
            if (sinceClear++ == 254) {
                put(256);
                sinceClear = 1;
            }
            put(indexed.pixelIndex(x, y));
        }
    put(257);
    if (held > 0) codes.append(static_cast<char>(acc & 0xFF));
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        b.u8(static_cast<int>(block.size())).raw(block);
    }
    return b.u8(0).u8(';').data;
}

// An icon of one picture, `image` as given (a bitmap without its file header,
// or a PNG), declared `side` pixels square.
QByteArray Icon(const QByteArray& image, int side, int bits) {
    Bytes b;
    b.u16(0).u16(1).u16(1);
    b.u8(side & 0xFF).u8(side & 0xFF).u8(0).u8(0).u16(1).u16(bits).u32(image.size()).u32(6 + 16);
    return b.raw(image).data;
}

// A 32-bit icon bitmap of `image`: its header counts the mask's rows too,
// which a 32-bit icon does not need.
QByteArray IconBitmap(const QImage& image) {
    Bytes b;
    const int w = image.width(), h = image.height();
    b.u32(40).u32(w).u32(2 * h).u16(1).u16(32).u32(0).u32(w * h * 4).u32(0).u32(0).u32(0).u32(0);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = image.pixel(x, y);
            b.u8(qBlue(p)).u8(qGreen(p)).u8(qRed(p)).u8(qAlpha(p));
        }
    for (int i = 0; i < (w + 31) / 32 * 4 * h; ++i) b.u8(0);
    return b.data;
}

QByteArray PngChunk(const QByteArray& type, const QByteArray& body) {
    const QByteArray typed = type + body;
    return Be32(static_cast<quint32>(body.size())) + typed +
           Be32(static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), typed.size())));
}

QByteArray Deflated(const QByteArray& bytes) {
    uLongf size = compressBound(bytes.size());
    QByteArray out(static_cast<qsizetype>(size), '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData()),
                        bytes.size(), 9),
              Z_OK);
    out.resize(static_cast<qsizetype>(size));
    return out;
}

// `png` with `chunks` right after its header chunk.
QByteArray WithChunks(const QByteArray& png, const QByteArray& chunks) {
    return png.left(33) + chunks + png.mid(33);
}

QByteArray CompressedText(const QByteArray& text) {
    return PngChunk("zTXt", QByteArray("Comment\0\0", 9) + Deflated(text));
}

QByteArray CompressedInternationalText(const QByteArray& text) {
    return PngChunk("iTXt", QByteArray("Comment\0\1\0fr\0Commentaire\0", 25) + Deflated(text));
}

// An enhanced metafile of 96 x 96 pixels at 96 dpi whose one drawing is a
// STRETCHDIBITS of `bits` over the whole picture, its bitmap header giving
// `compression` (4: JPEG, 5: PNG) and `w` x `h`.
QByteArray EmfWithBitmap(quint32 compression, const QByteArray& bits, int w, int h) {
    QByteArray padded = bits;
    while (padded.size() % 4) padded.append('\0');
    Bytes r;
    r.u32(81).u32(80 + 40 + padded.size());
    r.u32(0).u32(0).u32(95).u32(95);                            // bounds
    r.u32(0).u32(0).u32(0).u32(0).u32(w).u32(h);                // destination corner, source corner and size
    r.u32(80).u32(40).u32(120).u32(bits.size());                // bitmap header and bits, where and how long
    r.u32(0).u32(0x00CC0020).u32(96).u32(96);                   // colours as RGB, copy, destination size
    r.u32(40).u32(w).u32(h).u16(1).u16(0).u32(compression).u32(bits.size()).u32(0).u32(0).u32(0).u32(0);
    r.raw(padded);
    const QByteArray end = Bytes().u32(14).u32(20).u32(0).u32(16).u32(20).data;
    const QByteArray body = r.data + end;
    Bytes b;
    b.u32(1).u32(88).u32(0).u32(0).u32(95).u32(95).u32(0).u32(0).u32(2540).u32(2540);
    b.u32(0x464D4520).u32(0x10000).u32(88 + body.size()).u32(3).u16(4).u16(0).u32(0).u32(0).u32(0);
    b.u32(960).u32(960).u32(254).u32(254);
    return b.data + body;
}

QByteArray Fixture(const QString& name) {
    QFile f(Fixtures + QLatin1Char('/') + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

class RasterScreen : public testing::Test {
protected:
    QTemporaryDir dir;
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
        return path;
    }
};

// The picture read by the reader program with its fresh memory filled with
// `fill` (glibc's malloc perturbation), so that pixels nobody set show it.
Pictures::Loaded LoadFilled(const QString& path, int fill) {
    qputenv("MALLOC_PERTURB_", QByteArray::number(fill));
    Pictures::Loaded loaded = Pictures::Load(path, 96);
    qunsetenv("MALLOC_PERTURB_");
    return loaded;
}

} // namespace

TEST_F(RasterScreen, PicturesCutShortShowNothingTheFileDoesNotDefine) {
    const QImage stripes = Stripes();
    const QByteArray png = Saved(stripes, "PNG"), jpeg = Saved(stripes, "JPEG"), gif = Gif(stripes);
    const QByteArray iconBitmap = IconBitmap(stripes);
    const auto fullBmp = [](int bits, int header) { return PlainBmp(60, 60, bits, header); };
    const auto cutBmp = [](int bits, int header, qint64 keep) { return PlainBmp(60, 60, bits, header, keep); };
    const QString cut = QString::fromUtf8("Image bitmap incorrecte : le fichier s'arrête avant la fin de ses pixels.");
    struct Case {
        const char* name;
        const char* file;
        QByteArray bytes;
        std::optional<QString> refusal; // the reason when it must be refused
    } cases[] = {
        {"24-bit bitmap, 12 bytes of pixels", "a.bmp", cutBmp(24, 40, 12), cut},
        {"16-bit bitmap, 12 bytes of pixels", "a.bmp", cutBmp(16, 40, 12), cut},
        {"32-bit bitmap, 12 bytes of pixels", "a.bmp", cutBmp(32, 40, 12), cut},
        {"32-bit bitmap with bit fields, one byte short", "a.bmp", fullBmp(32, 108).chopped(1), cut},
        {"16-bit bitmap with bit fields, half its rows", "a.bmp", cutBmp(16, 108, 60 * 120 / 2), cut},
        {"8-bit bitmap, half its rows", "a.bmp", cutBmp(8, 40, 60 * 60 / 2), cut},
        {"4-bit bitmap, one row short", "a.bmp", cutBmp(4, 40, 32 * 59), cut},
        {"1-bit bitmap, no pixels", "a.bmp", cutBmp(1, 40, 0), cut},
        {"PNG cut in its data", "a.png", png.left(png.size() * 2 / 3), std::nullopt},
        {"JPEG cut in its data", "a.jpg", jpeg.left(jpeg.size() * 2 / 3), std::nullopt},
        {"GIF cut in its data", "a.gif", gif.left(gif.size() * 2 / 3), std::nullopt},
        {"icon of a bitmap cut in its pixels", "a.ico", Icon(iconBitmap, 60, 32).left(22 + 40 + 60 * 30 * 4),
         std::nullopt},
        {"icon of a PNG cut in its data", "a.ico", Icon(png, 60, 32).left(22 + png.size() * 2 / 3), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(c.file, c.bytes);
        const Pictures::Loaded first = LoadFilled(path, 0x11), second = LoadFilled(path, 0xEE);
        EXPECT_EQ(first.error.toStdString(), second.error.toStdString());
        if (c.refusal) {
            EXPECT_EQ(first.error.toStdString(), c.refusal->toStdString());
            EXPECT_TRUE(first.image.isNull());
        } else if (first.Good() && second.Good()) {
            EXPECT_EQ(first.image.convertToFormat(QImage::Format_ARGB32), second.image.convertToFormat(QImage::Format_ARGB32))
                << "the picture shows what the memory held";
        }
    }

    // The same bitmaps whole load, to the last byte of their last row.
    const struct {
        const char* name;
        QByteArray bytes;
    } whole[] = {
        {"24-bit, rows padded", PlainBmp(61, 7, 24, 40)},   {"16-bit", PlainBmp(61, 7, 16, 40)},
        {"32-bit", PlainBmp(61, 7, 32, 40)},                {"32-bit with bit fields", PlainBmp(61, 7, 32, 108)},
        {"16-bit with bit fields", PlainBmp(61, 7, 16, 108)}, {"8-bit", PlainBmp(61, 7, 8, 40)},
        {"4-bit", PlainBmp(61, 7, 4, 40)},                   {"1-bit", PlainBmp(61, 7, 1, 40)},
    };
    for (const auto& w : whole) {
        SCOPED_TRACE(w.name);
        const Pictures::Loaded loaded = Pictures::FromBytes(w.bytes, "bmp", 96);
        ASSERT_TRUE(loaded.Good()) << loaded.error.toStdString();
        EXPECT_EQ(loaded.image.size(), QSize(61, 7));
        EXPECT_EQ(loaded.image.convertToFormat(QImage::Format_ARGB32),
                  QImage::fromData(w.bytes, "BMP").convertToFormat(QImage::Format_ARGB32));
    }
}

// What would make a decoder work far beyond the file's size is refused before
// the decoder runs: in a fraction of a second, with its own reason.
TEST_F(RasterScreen, CostlyContentIsRefusedBeforeTheDecoderRuns) {
    const QByteArray png = Saved(Stripes(), "PNG");
    const QByteArray nineMiB(9 << 20, ' ');
    const QByteArray scans = Fixture("jpeg-progressive-1000-empty-scans.jpg");
    const QByteArray bigPng = HostileFiles::PngTransparent16(8192, 8192);
    const QString text = QString::fromUtf8("Image PNG trop complexe : ses textes compressés font plus de 8 Mio une "
                                           "fois décompressés.");
    const QLocale french(QLocale::French);
    const QString jpegScans = QString::fromUtf8("Image JPEG trop complexe : 1000 passes de décodage sur %1 pixels.")
                                  .arg(french.toString(8000 * 4000));
    const QString big = QString::fromUtf8("L'image est trop grande : 8192 × 8192 pixels (8192 au plus de chaque côté, "
                                          "%1 en tout).")
                            .arg(french.toString(8192 * 4096));
    const QString inMetafile = QString::fromUtf8("Métafichier refusé pour une image qu'il contient : ");
    struct Case {
        const char* name;
        const char* file;
        QByteArray bytes;
        QString refusal;
    } cases[] = {
        {"PNG with 9 MiB of compressed text", "a.png", WithChunks(png, CompressedText(nineMiB)), text},
        {"PNG with 9 MiB of compressed international text", "a.png",
         WithChunks(png, CompressedInternationalText(nineMiB)), text},
        {"PNG with three texts of 3 MiB", "a.png", WithChunks(png, CompressedText(nineMiB.left(3 << 20)).repeated(3)),
         text},
        {"PNG with 9 MiB of text after its pixels", "a.png",
         png.chopped(12) + CompressedText(nineMiB) + png.right(12), text},
        {"JPEG of 1000 scans after an APP5 of length 0", "a.jpg", scans.left(2) + QByteArray("\xFF\xE5\x00\x00", 4) + scans.mid(2),
         jpegScans},
        {"JPEG of 1000 scans after an APP5 of length 1", "a.jpg", scans.left(2) + QByteArray("\xFF\xE5\x00\x01", 4) + scans.mid(2),
         jpegScans},
        {"icon of a valid 16-bit PNG of 8192 x 8192", "a.ico", Icon(bigPng, 0, 32), big},
        {"icon of a PNG with 9 MiB of compressed text", "a.ico", Icon(WithChunks(png, CompressedText(nineMiB)), 60, 32),
         text},
        {"EMF of a JPEG of 1000 scans", "a.emf", EmfWithBitmap(4, scans, 8000, 4000), inMetafile + jpegScans.left(1).toLower() + jpegScans.mid(1)},
        {"EMF of a valid 16-bit PNG of 8192 x 8192", "a.emf", EmfWithBitmap(5, bigPng, 8192, 8192),
         inMetafile + big.left(1).toLower() + big.mid(1)},
        {"EMF of a PNG with 9 MiB of compressed text", "a.emf",
         EmfWithBitmap(5, WithChunks(png, CompressedText(nineMiB)), 60, 60), inMetafile + text.left(1).toLower() + text.mid(1)},
        {"EMF of a bitmap given as a JPEG", "a.emf", EmfWithBitmap(4, PlainBmp(60, 60, 24, 40), 60, 60),
         QString::fromUtf8("Métafichier incorrect")},
        {"EMF of a JPEG given as a PNG", "a.emf", EmfWithBitmap(5, Saved(Stripes(), "JPEG"), 60, 60),
         QString::fromUtf8("Métafichier incorrect")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        const Pictures::Loaded loaded = Pictures::Load(Write(c.file, c.bytes), 96);
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_EQ(loaded.error.toStdString(), c.refusal.toStdString());
        EXPECT_TRUE(loaded.image.isNull());
    }

    // What encoders write passes: a little compressed text, an empty
    // segment, a JPEG or PNG in a metafile.
    const QByteArray jpeg = Saved(Stripes(), "JPEG");
    const struct {
        const char* name;
        const char* kind;
        QByteArray bytes;
    } valid[] = {
        {"PNG with 100 KiB of compressed text", "png", WithChunks(png, CompressedText(nineMiB.left(100 << 10)))},
        {"JPEG with an empty APP5", "jpg", jpeg.left(2) + QByteArray("\xFF\xE5\x00\x02", 4) + jpeg.mid(2)},
        {"JPEG with an APP5 of length 0", "jpg", jpeg.left(2) + QByteArray("\xFF\xE5\x00\x00", 4) + jpeg.mid(2)},
        {"icon of a PNG", "ico", Icon(png, 60, 32)},
        {"EMF of a PNG", "emf", EmfWithBitmap(5, png, 60, 60)},
        {"EMF of a JPEG", "emf", EmfWithBitmap(4, jpeg, 60, 60)},
    };
    for (const auto& v : valid) {
        SCOPED_TRACE(v.name);
        const Pictures::Loaded loaded = Pictures::FromBytes(v.bytes, v.kind, 96);
        EXPECT_TRUE(loaded.Good()) << loaded.error.toStdString();
    }
}
