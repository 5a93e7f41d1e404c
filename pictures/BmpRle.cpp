#include "BmpRle.h"

#include "PicturesRender.h"

#include <QImage>
#include <QtEndian>

#include <algorithm>

namespace Pictures::BmpRle {

namespace {

constexpr quint32 Rle8 = 1;
constexpr quint32 Rle4 = 2;

QString Bad() {
    return QString::fromUtf8("Image bitmap incorrecte");
}

} // namespace

std::optional<Loaded> Read(const QByteArray& bytes) {
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 54 || !bytes.startsWith("BM")) return std::nullopt;
    const quint32 header = qFromLittleEndian<quint32>(d + 14);
    if (header < 40 || header > 1024) return std::nullopt;
    const quint32 compression = qFromLittleEndian<quint32>(d + 30);
    const int bits = qFromLittleEndian<quint16>(d + 28);
    if (!((compression == Rle8 && bits == 8) || (compression == Rle4 && bits == 4))) {
        if (compression == Rle8 || compression == Rle4) return Render::Refuse(Bad());
        return std::nullopt;
    }
    const qint32 width = qFromLittleEndian<qint32>(d + 18);
    const qint32 height = qFromLittleEndian<qint32>(d + 22);
    // Runs go bottom-up only: a top-down bitmap cannot be compressed.
    if (width <= 0 || height <= 0 || Render::Oversized(width, height)) return Render::Refuse(Bad());

    const quint32 maxColours = 1u << bits;
    const quint32 used = qFromLittleEndian<quint32>(d + 46);
    const quint32 colours = used == 0 ? maxColours : std::min(used, maxColours);
    const qint64 paletteAt = 14 + qint64(header);
    if (paletteAt + 4 * qint64(colours) > n) return Render::Refuse(Bad());
    const quint32 dataAt = qFromLittleEndian<quint32>(d + 10);
    if (dataAt < paletteAt || dataAt >= n) return Render::Refuse(Bad());

    QImage image(width, height, QImage::Format_Indexed8);
    if (image.isNull()) return Render::Refuse(Render::TooLargeMessage(width, height));
    // Indexes past the palette are drawn black, as the palette's unused end.
    QList<QRgb> table(256, qRgb(0, 0, 0));
    for (quint32 i = 0; i < colours; ++i) {
        const uchar* c = d + paletteAt + 4 * i;
        table[static_cast<int>(i)] = qRgb(c[2], c[1], c[0]);
    }
    image.setColorTable(table);
    image.fill(0);

    qint64 x = 0, y = 0; // y counts rows from the bottom
    const auto put = [&](int index) {
        if (x < width && y < height) image.scanLine(static_cast<int>(height - 1 - y))[x] = static_cast<uchar>(index);
        ++x;
    };
    // A run never costs more than the pixels it can reach: what lies past
    // the row's end is skipped in one step.
    const auto run = [&](int count, int first, int second) {
        const qint64 inRow = std::max<qint64>(0, std::min<qint64>(count, width - x));
        for (qint64 k = 0; k < inRow; ++k) put(k % 2 == 0 ? first : second);
        x += count - inRow;
    };
    qsizetype at = dataAt;
    while (at + 1 < n && y < height) {
        const int count = d[at], value = d[at + 1];
        at += 2;
        if (count > 0) {
            if (compression == Rle8)
                run(count, value, value);
            else
                run(count, value >> 4, value & 0x0F);
            continue;
        }
        if (value == 0) { // end of the row
            x = 0;
            ++y;
        } else if (value == 1) { // end of the bitmap
            break;
        } else if (value == 2) { // a move right and up
            if (at + 1 >= n) break;
            x += d[at];
            y += d[at + 1];
            at += 2;
        } else { // `value` indexes stored one by one, padded to a 16-bit word
            const qsizetype stored = compression == Rle8 ? value : (value + 1) / 2;
            if (at + stored > n) break;
            for (int k = 0; k < value; ++k) {
                const uchar byte = d[at + (compression == Rle8 ? k : k / 2)];
                const int index = compression == Rle8 ? byte : (k % 2 == 0 ? byte >> 4 : byte & 0x0F);
                if (x < width) put(index); else ++x;
            }
            at += stored + (stored & 1);
        }
    }
    return Loaded{image, {}};
}

} // namespace Pictures::BmpRle
