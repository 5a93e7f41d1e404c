#pragma once
// Picture files that cost a reader far more than their size suggests, too
// big to keep in the repository: each made here in a fraction of a second,
// the same bytes on every run. The small ones, and the pictures that must
// load, are files under tests/fixtures/pictures.
#include <QByteArray>
#include <QString>

#include <cstdint>

namespace HostileFiles {

// ---- SVG -------------------------------------------------------------------

// `length` <use> elements, each of the one before, the last one drawn: a
// reader that follows them by recursion runs `length` deep. 100 000 make
// about 3.9 MB.
QByteArray SvgUseChain(int length);

// `depth` groups, each inside the one before, around one rectangle.
QByteArray SvgNesting(int depth);

// `count` rectangles covering the whole 2048 x 2048 canvas, each half
// transparent, so that each one blends every pixel again. 50 000 make about
// 3.2 MB.
QByteArray SvgTranslucentRects(int count);

// One wide stroked path zigzagging across the canvas, of about `bytes` bytes.
QByteArray SvgStrokedPath(qint64 bytes);

// A small SVG whose only picture is the <image> at `href`, as written.
QByteArray SvgImage(const QString& href);

// An SVG compressed with gzip, as an .svg file may hold it, that expands to
// `expandedBytes`: a 64 x 48 picture of one rectangle, then white space up
// to its end. About one byte in a thousand of that. The gzip stream is complete and its checksum
// right, so a reader refusing it must do so for its size.
QByteArray SvgGzip(std::int64_t expandedBytes);

// ---- PNG -------------------------------------------------------------------

// A valid PNG of `width` x `height` pixels, 16-bit RGBA, every pixel fully
// transparent: about a thousandth of its 8 bytes a pixel.
QByteArray PngTransparent16(int width, int height);

// ---- metafiles ---------------------------------------------------------------

// A placeable Windows metafile of one square inch whose records are `count`
// saves of the drawing state (six bytes each), never restored. A player
// spends far longer on these than on as many small drawing records; 199 990
// make 1.2 MB, under the record cap.
QByteArray WmfSavedStates(int count);

// ---- checksums ----------------------------------------------------------------

// CRC-32 as gzip and PNG use it, of `bytes` following `crc` (0 to start).
std::uint32_t Crc32(const QByteArray& bytes, std::uint32_t crc = 0);

// The CRC-32 of A followed by B, from the CRC-32 of each and B's length:
// how the long runs get their checksum without being built.
std::uint32_t Crc32Concat(std::uint32_t crcA, std::uint32_t crcB, std::uint64_t lengthB);

} // namespace HostileFiles
