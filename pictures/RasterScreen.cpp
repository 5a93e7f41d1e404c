#include "RasterScreen.h"

#include "PicturesRender.h"

#include <QLocale>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>

namespace Pictures::RasterScreen {

namespace {

struct JpegShape {
    int scans = 0;
    int width = 0, height = 0; // of the last frame header
    qint64 pixels = 0;
};

// The scans and the size of a JPEG, walked from marker to marker as its
// decoder walks them, without decoding: segments by their length, entropy-coded
// data byte by byte.
JpegShape JpegScans(const QByteArray& bytes) {
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    JpegShape shape;
    qsizetype at = 2;
    while (at + 3 < n) {
        if (d[at] != 0xFF) { // inside entropy-coded data
            ++at;
            continue;
        }
        const uchar marker = d[at + 1];
        // Stuffed bytes, fill bytes and restart markers carry no length.
        if (marker == 0x00 || marker == 0xFF || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += marker == 0xFF ? 1 : 2;
            continue;
        }
        if (marker == 0xD9) break; // the end
        const int length = (d[at + 2] << 8) | d[at + 3];
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && at + 8 < n) {
            shape.height = (d[at + 5] << 8) | d[at + 6];
            shape.width = (d[at + 7] << 8) | d[at + 8];
            shape.pixels = qint64(shape.width) * shape.height;
        }
        if (marker == 0xDA) ++shape.scans;
        // A length shorter than its own two bytes: the decoder skips those two
        // and looks for the next marker, and so does this count.
        at += 2 + std::max(length, 2);
    }
    return shape;
}

constexpr char PngSignature[] = "\x89PNG\r\n\x1a\n";

// The bytes `compressed` inflates to, counted up to `budget` and no further.
qint64 Inflated(const uchar* compressed, qsizetype size, qint64 budget) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return 0;
    z.next_in = const_cast<Bytef*>(compressed);
    z.avail_in = static_cast<uInt>(size);
    static thread_local unsigned char scratch[1 << 16];
    qint64 out = 0;
    int status = Z_OK;
    while (status == Z_OK && out <= budget) {
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        status = inflate(&z, Z_NO_FLUSH);
        out += qint64(sizeof scratch - z.avail_out);
    }
    inflateEnd(&z);
    return out;
}

// Where the compressed part of a text chunk starts, or -1 when it has none:
// zTXt is a keyword and a method byte before it; iTXt a keyword, a flag, a
// method, a language and a translated keyword, compressed when the flag says;
// iCCP a profile's name and a method byte.
qsizetype CompressedFrom(const uchar* data, qsizetype size, const char* type) {
    const auto zeroAfter = [&](qsizetype from) -> qsizetype {
        for (qsizetype i = from; i < size; ++i)
            if (data[i] == 0) return i;
        return -1;
    };
    const qsizetype keyword = zeroAfter(0);
    if (keyword < 0) return -1;
    if (qstrncmp(type, "zTXt", 4) == 0 || qstrncmp(type, "iCCP", 4) == 0) return keyword + 2;
    if (keyword + 2 >= size || data[keyword + 1] != 1) return -1; // iTXt not compressed
    const qsizetype language = zeroAfter(keyword + 3);
    if (language < 0) return -1;
    const qsizetype translated = zeroAfter(language + 1);
    return translated < 0 ? -1 : translated + 1;
}

} // namespace

QString Jpeg(const QByteArray& jpeg) {
    if (!jpeg.startsWith("\xFF\xD8")) return {};
    const JpegShape shape = JpegScans(jpeg);
    if (Render::Oversized(shape.width, shape.height)) return Render::TooLargeMessage(shape.width, shape.height);
    const double work = double(shape.scans) * double(std::max<qint64>(shape.pixels, 1 << 20));
    if (shape.scans > MaxJpegScans || work > MaxJpegScanPixels)
        return QString::fromUtf8("Image JPEG trop complexe : %1 passes de décodage sur %2 pixels.")
            .arg(shape.scans)
            .arg(QLocale(QLocale::French).toString(shape.pixels));
    return {};
}

QString Png(const QByteArray& png) {
    const auto* d = reinterpret_cast<const uchar*>(png.constData());
    const qsizetype n = png.size();
    if (n < 24 || !png.startsWith(QByteArray(PngSignature, 8)) || png.mid(12, 4) != "IHDR") return {};
    const quint32 width = qFromBigEndian<quint32>(d + 16), height = qFromBigEndian<quint32>(d + 20);
    if (Render::Oversized(width, height)) return Render::TooLargeMessage(width, height);
    qint64 inflated = 0;
    qsizetype at = 8;
    while (n - at >= 12) {
        const quint32 length = qFromBigEndian<quint32>(d + at);
        const char* type = png.constData() + at + 4;
        if (length > quint32(n - at - 12)) break; // cut short: the decoder stops there too
        const uchar* data = d + at + 8;
        if (qstrncmp(type, "zTXt", 4) == 0 || qstrncmp(type, "iTXt", 4) == 0 || qstrncmp(type, "iCCP", 4) == 0) {
            const qsizetype from = CompressedFrom(data, length, type);
            if (from >= 0 && from < qsizetype(length))
                inflated += Inflated(data + from, length - from, MaxPngInflatedBytes - inflated);
            if (inflated > MaxPngInflatedBytes)
                return QString::fromUtf8("Image PNG trop complexe : ses textes compressés font plus de %1 Mio une fois "
                                         "décompressés.")
                    .arg(MaxPngInflatedBytes >> 20);
        }
        if (qstrncmp(type, "IEND", 4) == 0) break;
        at += 12 + qsizetype(length);
    }
    return {};
}

QString Bmp(const QByteArray& bmp) {
    const auto* d = reinterpret_cast<const uchar*>(bmp.constData());
    const qsizetype n = bmp.size();
    if (n < 26 || !bmp.startsWith("BM")) return {};
    // The header as the decoder reads it: the sizes it knows in full, any
    // other as the oldest one, sides of 16 bits.
    const quint32 header = qFromLittleEndian<quint32>(d + 14);
    const bool full = header == 40 || header == 64 || header == 108 || header == 124;
    if (full && n < 14 + 40) return {};
    const qint64 width = full ? qFromLittleEndian<qint32>(d + 18) : qFromLittleEndian<qint16>(d + 18);
    const qint64 height = full ? qFromLittleEndian<qint32>(d + 22) : qFromLittleEndian<qint16>(d + 20);
    const int bits = full ? qFromLittleEndian<quint16>(d + 28) : qFromLittleEndian<quint16>(d + 24);
    const quint32 compression = full ? qFromLittleEndian<quint32>(d + 30) : 0;
    const quint32 used = full ? qFromLittleEndian<quint32>(d + 46) : 0;
    constexpr quint32 BitFields = 3;
    // Run-length bitmaps have their own reader; other compressions and
    // depths the decoder refuses.
    if (!(compression == 0 || compression == BitFields) || !(bits == 1 || bits == 4 || bits == 8 || bits == 16 ||
                                                             bits == 24 || bits == 32))
        return {};
    // The pixels start after the header, its bit fields and its palette, or
    // where the file header says when that is further.
    qint64 start = 14 + qint64(header);
    if (header == 40 && compression == BitFields) start += 12;
    if (bits <= 8) start += qint64(used ? used : 1u << bits) * (header == 12 ? 3 : 4);
    const qint64 offset = qFromLittleEndian<qint32>(d + 10);
    start = std::max(start, offset);
    const qint64 row = (std::abs(width) * bits + 31) / 32 * 4;
    if (start + row * std::abs(height) > n)
        return QString::fromUtf8("Image bitmap incorrecte : le fichier s'arrête avant la fin de ses pixels.");
    return {};
}

QString Ico(const QByteArray& ico) {
    const auto* d = reinterpret_cast<const uchar*>(ico.constData());
    if (ico.size() < 6 + 16 || qFromLittleEndian<quint16>(d + 4) == 0) return {};
    const quint32 size = qFromLittleEndian<quint32>(d + 6 + 8);
    const quint32 offset = qFromLittleEndian<quint32>(d + 6 + 12);
    if (offset >= quint32(ico.size())) return {};
    const QByteArray image = ico.mid(offset, size);
    return image.startsWith(QByteArray(PngSignature, 8)) ? Png(image) : QString();
}

} // namespace Pictures::RasterScreen
