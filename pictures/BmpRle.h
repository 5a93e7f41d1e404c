#pragma once
// Run-length compressed bitmaps (RLE8, RLE4), decoded here rather than by
// Qt's reader: that reader leaves the pixels no run reaches as whatever the
// memory held, and a file ending its runs at once would show leftovers of the
// heap. Here every pixel starts as the palette's first colour, the
// background of such bitmaps, and the runs paint over it.
#include "Pictures.h"

#include <QByteArray>

#include <optional>

namespace Pictures::BmpRle {

// Nothing when `bytes` is not a run-length bitmap, else the picture or the
// refusal. The caller has checked the declared size.
std::optional<Loaded> Read(const QByteArray& bytes);

} // namespace Pictures::BmpRle
