#pragma once
// What libemf2svg gets wrong, worked around on both sides of it: the records
// it would misread are rewritten before it sees them, and the SVG it writes
// wrongly for valid files is mended before QtSvg parses it. The program runs
// on the system's unpatched library, so its faults are avoided here rather
// than fixed in it.
#include <QByteArray>

#include <optional>

namespace Metafile {

// `emf` (as CheckEmf returns it, its records already checked against their
// own sizes) with the records the converter mishandles rewritten:
//  - text given as glyph numbers (ETO_GLYPH_INDEX) is given as characters,
//    the glyphs mapped back through the face in force as Qt finds it
//    (without that face, or without a GUI application to look it up, the
//    text is left out: another font's glyphs are other characters). To
//    do that mapping itself the converter looks the font up through
//    fontconfig and then shuts fontconfig down (FcFini) under the fonts Qt
//    holds, which aborts the process or frees what Qt still uses; it also
//    reads the glyph numbers misaligned and its reverse character table
//    before checking the glyph number against its size;
//  - pattern-brush bitmaps are all given the length of the largest, their
//    records padded with zeros to hold it: the converter compares each new
//    brush's bitmap with every earlier one over the new one's length, past
//    the end of a smaller earlier copy.
// The records handed on are to be checked as any: they are what the
// converter reads. Nothing when the padding would add more than
// MaxPatternBytes in all.
std::optional<QByteArray> ForConverter(const QByteArray& emf);

inline constexpr qint64 MaxPatternBytes = 64 << 20;

// The converter's SVG with its mistakes on valid files mended, in one pass
// over the text:
//  - a shape drawn inside a path bracket (a rectangle, an ellipse, a text...)
//    is written as an element inside the path's d="..." attribute: a <rect>
//    or <ellipse> there becomes the same shape in path commands, anything
//    else is left out of the path;
//  - an attribute written twice on one element keeps its first value.
QByteArray RepairedSvg(const QByteArray& svg);

} // namespace Metafile
