#pragma once
// The raster kinds looked over before a decoder sees them: what their headers
// and chunks say is checked against what a decoder would do with it, so that
// a picture too costly is refused before the work, with its reason, and a
// picture whose pixels the file does not hold is refused rather than shown
// with whatever the memory held. Each check walks the file's structure
// without decoding a pixel, and leaves to the decoder what it refuses anyway.
#include <QByteArray>
#include <QString>

namespace Pictures::RasterScreen {

// A progressive JPEG is decoded once per scan, over the whole picture: a few
// kilobytes of empty scans cost minutes. Encoders write a dozen or so; the
// bound is on scans times pixels, with a ceiling for small pictures.
inline constexpr int MaxJpegScans = 1000;
inline constexpr double MaxJpegScanPixels = 2e9;

// The text a PNG may hold compressed (zTXt, iTXt and its colour profile,
// iCCP), once decompressed, in all: its decoder inflates all of it, and a few
// kilobytes inflate to gigabytes.
inline constexpr qint64 MaxPngInflatedBytes = 8 << 20;

// Each returns the refusal, or nothing when the decoder may have the file.

// The size its frame header declares, and its scans.
QString Jpeg(const QByteArray& jpeg);

// The size its header declares, and its compressed text.
QString Png(const QByteArray& png);

// Uncompressed pixels (and bit fields) the file stops before: the decoder
// would leave the missing rows as it found the memory.
QString Bmp(const QByteArray& bmp);

// The icon the decoder reads (the first): a PNG one as any PNG, before the
// decoder decodes it whole to learn its size.
QString Ico(const QByteArray& ico);

} // namespace Pictures::RasterScreen
