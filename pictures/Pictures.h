#pragma once
// Pictures the user puts on the plot, read from files by their extension:
// bmp, ico, png, jpg, gif through Qt's readers, svg through QtSvg, emf and wmf
// through their metafile libraries. Every reader refuses what it cannot take
// with a French message instead of crashing, hanging or allocating without
// bound.
#include <QImage>
#include <QString>

#include <string>

namespace Pictures {

// Sides beyond this are refused: no plot shows them, and their pixels would
// cost gigabytes. The pixel budget bounds the whole picture the same way: a
// long strip is fine, a full square of the largest side is not.
inline constexpr int MaxSide = 8192;
inline constexpr qint64 MaxPixels = qint64(MaxSide) * 4096;

// One picture is decoded in a child process given this much processor time
// and address space; past either the child is stopped and the picture refused.
// Processor time is what a decoding costs whatever else the machine runs: on
// a busy one a valid picture takes longer to come, not a refusal. The
// wall-clock limit, far longer, only ends a reader that waits on nothing. The
// fuzz targets hold the in-process reader to the same processor time and
// memory.
inline constexpr int TimeLimitMs = 5000;
inline constexpr int WallLimitMs = 30000;
// Larger files are refused before they are read.
inline constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;
inline constexpr int MemoryLimitMiB = 2048;

struct Loaded {
    QImage image;  // null when refused
    QString error; // the French message when refused, else empty
    bool Good() const { return error.isEmpty() && !image.isNull(); }
};

// The file at `path`, its kind chosen by its extension (case-insensitive).
// Metafiles take their own size in pixels at `dpi` dots per inch (0: the
// primary screen's, 96 without one). The file is read here and decoded by the
// reader program in a child process, so that no decoder's crash, hang or
// runaway allocation reaches the caller; this waits for it, until it has used
// TimeLimitMs of processor time or WallLimitMs have passed.
Loaded Load(const QString& path, double dpi = 0);
// The same for a name given as bytes, whatever their encoding (the command
// line's).
Loaded LoadBytes(const std::string& path, double dpi = 0);

// The same from bytes already read, `extension` without its dot, decoded in
// this process: what the reader program itself runs, and the fuzz targets.
Loaded FromBytes(const QByteArray& bytes, const QString& extension, double dpi = 0);

// The open-picture dialog's filter: the five entries of the metafile-era
// kinds, then one for today's formats.
QString Filter();

} // namespace Pictures
