#include "HostileFiles.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <charconv>

namespace HostileFiles {

namespace {

QByteArray Le16(quint16 v) {
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray Le32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray Be32(quint32 v) {
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

const QByteArray SvgOpen = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" ";

// ---- deflate ----------------------------------------------------------------
// Written by hand rather than through zlib: the long runs are encoded
// directly as repeated copies, so that gigabytes of output cost only the
// compressed bytes to make.

class BitWriter {
public:
    // Deflate packs its fields from the lowest bit of each byte up.
    void Bits(quint32 value, int count) {
        pending_ |= quint64(value) << filled_;
        filled_ += count;
        while (filled_ >= 8) {
            out_.append(static_cast<char>(pending_ & 0xFF));
            pending_ >>= 8;
            filled_ -= 8;
        }
    }
    void Align() {
        if (filled_ > 0) Bits(0, 8 - filled_);
    }
    void Bytes(const QByteArray& bytes) { out_.append(bytes); }
    QByteArray& Out() { return out_; }

private:
    QByteArray out_;
    quint64 pending_ = 0;
    int filled_ = 0;
};

void StoredBlocks(BitWriter& w, const QByteArray& bytes, bool last) {
    qsizetype at = 0;
    do {
        const qsizetype n = std::min<qsizetype>(bytes.size() - at, 65535);
        const bool final = last && at + n == bytes.size();
        w.Bits(final ? 1 : 0, 1);
        w.Bits(0, 2); // stored
        w.Align();
        w.Bytes(Le16(static_cast<quint16>(n)));
        w.Bytes(Le16(static_cast<quint16>(~n)));
        w.Bytes(bytes.mid(at, n));
        at += n;
    } while (at < bytes.size());
}

// One block of `copies` copies of 258 bytes at distance 1: the previous byte
// repeated. Its own code tables hold only "copy 258" and "end of block" for
// lengths and one code for distance 1, one bit each, so each copy costs two
// bits.
void RunBlock(BitWriter& w, std::int64_t copies) {
    w.Bits(0, 1);  // not the last block
    w.Bits(2, 2);  // dynamic codes
    w.Bits(29, 5); // 286 length codes
    w.Bits(0, 5);  // 1 distance code
    w.Bits(14, 4); // 18 code-length codes
    // The lengths of the code-length codes, in the format's order: only 1
    // ("length 1") and 18 ("a run of zeros") are used, one bit each; 1 gets
    // the code 0, 18 the code 1.
    constexpr std::array<int, 18> order{16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
    for (const int symbol : order) w.Bits(symbol == 1 || symbol == 18 ? 1 : 0, 3);
    const auto zeros = [&w](int count) { // 11 to 138 zeros
        w.Bits(1, 1);
        w.Bits(count - 11, 7);
    };
    const auto one = [&w] { w.Bits(0, 1); };
    zeros(138), zeros(118); // literals 0-255 unused
    one();                  // 256, end of block: code 0
    zeros(28);              // 257-284 unused
    one();                  // 285, length 258: code 1
    one();                  // distance code 0, distance 1: code 0
    for (std::int64_t i = 0; i < copies; ++i) {
        w.Bits(1, 1); // length 258
        w.Bits(0, 1); // distance 1
    }
    w.Bits(0, 1); // end of block
}

// Raw deflate of `prefix`, `count` more of its last byte, then `suffix`.
QByteArray DeflateRun(const QByteArray& prefix, std::int64_t count, const QByteArray& suffix) {
    BitWriter w;
    StoredBlocks(w, prefix, false);
    const std::int64_t copies = count / 258;
    if (copies > 0) RunBlock(w, copies);
    StoredBlocks(w, QByteArray(static_cast<qsizetype>(count % 258), prefix.back()) + suffix, true);
    w.Align();
    return std::move(w.Out());
}

std::uint32_t Crc32Run(char byte, std::uint64_t count) {
    // Doubling: the checksum of 2n bytes from that of n.
    std::uint32_t result = 0, block = Crc32(QByteArray(1, byte));
    std::uint64_t blockLength = 1;
    for (; count; count >>= 1) {
        if (count & 1) result = Crc32Concat(result, block, blockLength);
        block = Crc32Concat(block, block, blockLength);
        blockLength *= 2;
    }
    return result;
}

// Adler-32 (zlib's trailer) of `prefix`, `count` more of its last byte, `suffix`.
std::uint32_t Adler32Run(const QByteArray& prefix, std::uint64_t count, const QByteArray& suffix) {
    constexpr std::uint64_t M = 65521;
    std::uint64_t a = 1, b = 0;
    const auto add = [&](const QByteArray& bytes) {
        for (const char c : bytes) {
            a = (a + static_cast<unsigned char>(c)) % M;
            b = (b + a) % M;
        }
    };
    add(prefix);
    const std::uint64_t c = static_cast<unsigned char>(prefix.back());
    // After n more bytes c: a + n c, and b grows by n a + c n (n + 1) / 2.
    const std::uint64_t n = count % M;
    const std::uint64_t triangle = (count % (2 * M)) * ((count + 1) % (2 * M)) / 2 % M;
    b = (b + n * a + c * triangle) % M;
    a = (a + n * c) % M;
    add(suffix);
    return static_cast<std::uint32_t>(b << 16 | a);
}

QByteArray PngChunk(const QByteArray& type, const QByteArray& body) {
    return Be32(static_cast<quint32>(body.size())) + type + body + Be32(Crc32(type + body));
}

QByteArray WmfRecord(int function, std::initializer_list<int> parameters = {}) {
    QByteArray r = Le32(static_cast<quint32>(3 + parameters.size())) + Le16(static_cast<quint16>(function));
    for (const int p : parameters) r += Le16(static_cast<quint16>(p));
    return r;
}

} // namespace

// ---- checksums ---------------------------------------------------------------

std::uint32_t Crc32(const QByteArray& bytes, std::uint32_t crc) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (const char c : bytes) crc = table[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

namespace {
// A CRC register is a vector over GF(2); appending zero bits is linear, and a
// matrix of 32 columns applies it.
using Gf2Matrix = std::array<std::uint32_t, 32>;

std::uint32_t Times(const Gf2Matrix& m, std::uint32_t v) {
    std::uint32_t sum = 0;
    for (int i = 0; v; ++i, v >>= 1)
        if (v & 1) sum ^= m[i];
    return sum;
}

Gf2Matrix Square(const Gf2Matrix& m) {
    Gf2Matrix s;
    for (int i = 0; i < 32; ++i) s[i] = Times(m, m[i]);
    return s;
}
} // namespace

std::uint32_t Crc32Concat(std::uint32_t crcA, std::uint32_t crcB, std::uint64_t lengthB) {
    // crc(A + B) = crc(A followed by |B| zero bytes) ^ crc(B).
    Gf2Matrix op; // one zero bit
    op[0] = 0xEDB88320u;
    for (int i = 1; i < 32; ++i) op[i] = 1u << (i - 1);
    op = Square(Square(Square(op))); // one zero byte
    for (; lengthB; lengthB >>= 1) {
        if (lengthB & 1) crcA = Times(op, crcA);
        op = Square(op);
    }
    return crcA ^ crcB;
}

// ---- SVG -------------------------------------------------------------------------

QByteArray SvgUseChain(int length) {
    QByteArray svg = SvgOpen + "width=\"100\" height=\"100\">\n<defs>\n";
    svg.reserve(svg.size() + qsizetype(length) * 42 + 200);
    svg += "<rect id=\"u0\" width=\"50\" height=\"50\" fill=\"#c03020\"/>\n";
    for (int i = 1; i <= length; ++i)
        svg += "<use id=\"u" + QByteArray::number(i) + "\" xlink:href=\"#u" + QByteArray::number(i - 1) + "\"/>\n";
    svg += "</defs>\n<use xlink:href=\"#u" + QByteArray::number(length) + "\"/>\n</svg>\n";
    return svg;
}

QByteArray SvgNesting(int depth) {
    return SvgOpen + "width=\"100\" height=\"100\">\n" + QByteArray("<g>").repeated(depth) +
           "<rect width=\"50\" height=\"50\" fill=\"#c03020\"/>" + QByteArray("</g>").repeated(depth) + "\n</svg>\n";
}

QByteArray SvgTranslucentRects(int count) {
    QByteArray svg = SvgOpen + "width=\"2048\" height=\"2048\">\n";
    svg.reserve(svg.size() + qsizetype(count) * 64 + 16);
    for (int i = 0; i < count; ++i) {
        const quint32 colour = (quint32(i) * 2654435761u) >> 8;
        svg += "<rect width=\"2048\" height=\"2048\" fill=\"#" + QByteArray::number(colour | 0x1000000, 16).mid(1) +
               "\" fill-opacity=\".5\"/>\n";
    }
    return svg + "</svg>\n";
}

QByteArray SvgStrokedPath(qint64 bytes) {
    QByteArray svg = SvgOpen + "width=\"2048\" height=\"2048\">\n<path fill=\"none\" stroke=\"#204080\" "
                              "stroke-width=\"24\" stroke-linejoin=\"round\" stroke-linecap=\"round\" d=\"M1024 1024";
    const QByteArray end = "\"/>\n</svg>\n";
    svg.reserve(bytes + 32);
    quint32 state = 12345; // a fixed sequence: the same file on every run
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % 2048;
    };
    char point[32];
    while (svg.size() + end.size() < bytes) {
        char* at = point;
        *at++ = 'L';
        at = std::to_chars(at, point + sizeof point, next()).ptr;
        *at++ = ' ';
        at = std::to_chars(at, point + sizeof point, next()).ptr;
        svg.append(point, at - point);
    }
    return svg + end;
}

QByteArray SvgImage(const QString& href) {
    return SvgOpen + "width=\"64\" height=\"64\">\n<rect width=\"64\" height=\"64\" fill=\"#ffffff\"/>\n"
                     "<image x=\"0\" y=\"0\" width=\"64\" height=\"64\" xlink:href=\"" +
           href.toHtmlEscaped().toUtf8() + "\"/>\n</svg>\n";
}

QByteArray SvgGzip(std::int64_t expandedBytes) {
    const QByteArray prefix =
        SvgOpen + "width=\"64\" height=\"48\">\n<rect x=\"8\" y=\"8\" width=\"32\" height=\"16\" fill=\"#204080\"/>\n";
    const QByteArray suffix = "\n</svg>\n";
    const std::int64_t spaces = std::max<std::int64_t>(0, expandedBytes - prefix.size() - suffix.size() - 1);
    const QByteArray start = prefix + ' ';
    // gzip: its signature, deflate, no flags, no time, then the checksum and
    // the length (modulo 2^32) of what it expands to.
    QByteArray gz("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    gz += DeflateRun(start, spaces, suffix);
    const std::uint32_t crc =
        Crc32Concat(Crc32Concat(Crc32(start), Crc32Run(' ', spaces), spaces), Crc32(suffix), suffix.size());
    gz += Le32(crc);
    gz += Le32(static_cast<quint32>(start.size() + spaces + suffix.size()));
    return gz;
}

// ---- PNG -------------------------------------------------------------------------

QByteArray PngTransparent16(int width, int height) {
    QByteArray header = Be32(width) + Be32(height);
    header += QByteArray("\x10\x06\x00\x00\x00", 5); // 16 bits, RGBA, deflate, no filter change, not interlaced
    // Every row is its filter byte (none) and zeros: one run of zeros.
    const std::uint64_t raw = std::uint64_t(height) * (1 + std::uint64_t(width) * 8);
    const QByteArray first(1, '\0');
    QByteArray zlib("\x78\x01", 2);
    zlib += DeflateRun(first, raw - 1, {});
    zlib += Be32(Adler32Run(first, raw - 1, {}));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", zlib) +
           PngChunk("IEND", {});
}

// ---- metafiles -------------------------------------------------------------------

QByteArray WmfSavedStates(int count) {
    QByteArray body = WmfRecord(0x001E).repeated(count) + WmfRecord(0x0000);
    // The placeable header: one inch of 96 units, and its checksum.
    QByteArray placeable = Le32(0x9AC6CDD7) + Le16(0) + Le16(0) + Le16(0) + Le16(96) + Le16(96) + Le16(96) + Le32(0);
    quint16 sum = 0;
    for (int i = 0; i < 20; i += 2) sum ^= qFromLittleEndian<quint16>(placeable.constData() + i);
    placeable += Le16(sum);
    const QByteArray header = Le16(1) + Le16(9) + Le16(0x0300) + Le32(static_cast<quint32>((18 + body.size()) / 2)) +
                              Le16(0) + Le32(3) + Le16(0);
    return placeable + header + body;
}

} // namespace HostileFiles
