#include "MetafileRecords.h"

#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Metafile {

namespace {

std::uint16_t U16(const QByteArray& b, std::int64_t at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}
std::int16_t S16(const QByteArray& b, std::int64_t at) {
    return qFromLittleEndian<qint16>(b.constData() + at);
}
std::uint32_t U32(const QByteArray& b, std::int64_t at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
std::int32_t S32(const QByteArray& b, std::int64_t at) {
    return qFromLittleEndian<qint32>(b.constData() + at);
}
void PutU16(QByteArray& b, std::int64_t at, std::uint16_t v) {
    qToLittleEndian<quint16>(v, b.data() + at);
}
void PutU32(QByteArray& b, std::int64_t at, std::uint32_t v) {
    qToLittleEndian<quint32>(v, b.data() + at);
}

// ---- EMF ----------------------------------------------------------------

constexpr std::uint32_t EmrHeader = 1;
constexpr std::uint32_t EmrEof = 14;
constexpr std::int64_t EmfHeaderSize = 88;
constexpr std::uint32_t EmfSignature = 0x464D4520; // " EMF"

QByteArray EmfEndRecord() {
    QByteArray eof(20, '\0');
    PutU32(eof, 0, EmrEof);
    PutU32(eof, 4, 20);
    PutU32(eof, 12, 16); // where the (empty) palette would start
    PutU32(eof, 16, 20);
    return eof;
}

// ---- WMF ----------------------------------------------------------------

constexpr std::uint32_t PlaceableKey = 0x9AC6CDD7;
constexpr std::int64_t PlaceableSize = 22;
constexpr std::int64_t WmfHeaderSize = 18;

enum : std::uint16_t {
    MetaEof = 0x0000,
    MetaSetMapMode = 0x0103,
    MetaSetStretchBltMode = 0x0107,
    MetaSetWindowOrg = 0x020B,
    MetaSetWindowExt = 0x020C,
    MetaSetViewportOrg = 0x020D,
    MetaSetViewportExt = 0x020E,
    MetaOffsetWindowOrg = 0x020F,
    MetaOffsetViewportOrg = 0x0211,
    MetaScaleWindowExt = 0x0410,
    MetaScaleViewportExt = 0x0412,
    MetaPolygon = 0x0324,
    MetaPolyline = 0x0325,
    MetaPolyPolygon = 0x0538,
    MetaTextOut = 0x0521,
    MetaExtTextOut = 0x0A32,
    MetaCreatePalette = 0x00F7,
    MetaSetPalEntries = 0x0037,
    MetaAnimatePalette = 0x0436,
    MetaCreateRegion = 0x06FF,
    MetaDibBitBlt = 0x0940,
    MetaDibStretchBlt = 0x0B41,
    MetaSetDibToDev = 0x0D33,
    MetaStretchDib = 0x0F43,
    MetaDibCreatePatternBrush = 0x0142,
};

// The smallest bitmap header (the old core one), in words.
constexpr int BitmapHeaderWords = 6;

// Parameter words (after the six-byte record head) that a record of a fixed
// layout cannot do without; 0 for kinds not listed.
int FixedParameters(std::uint16_t function) {
    switch (function) {
    case 0x0102: // SETBKMODE
    case 0x0103: // SETMAPMODE
    case 0x0104: // SETROP2
    case 0x0106: // SETPOLYFILLMODE
    case 0x0107: // SETSTRETCHBLTMODE
    case 0x0108: // SETTEXTCHAREXTRA
    case 0x0127: // RESTOREDC
    case 0x012A: // INVERTREGION
    case 0x012B: // PAINTREGION
    case 0x012C: // SELECTCLIPREGION
    case 0x012D: // SELECTOBJECT
    case 0x012E: // SETTEXTALIGN
    case 0x0139: // RESIZEPALETTE
    case 0x01F0: // DELETEOBJECT
    case 0x0234: // SELECTPALETTE
        return 1;
    case 0x0201: // SETBKCOLOR
    case 0x0209: // SETTEXTCOLOR
    case 0x020A: // SETTEXTJUSTIFICATION
    case 0x020B: // SETWINDOWORG
    case 0x020C: // SETWINDOWEXT
    case 0x020D: // SETVIEWPORTORG
    case 0x020E: // SETVIEWPORTEXT
    case 0x020F: // OFFSETWINDOWORG
    case 0x0211: // OFFSETVIEWPORTORG
    case 0x0213: // LINETO
    case 0x0214: // MOVETO
    case 0x0220: // OFFSETCLIPRGN
    case 0x0228: // FILLREGION
    case 0x0231: // SETMAPPERFLAGS
        return 2;
    case 0x02FC: // CREATEBRUSHINDIRECT
    case 0x0410: // SCALEWINDOWEXT
    case 0x0412: // SCALEVIEWPORTEXT
    case 0x0415: // EXCLUDECLIPRECT
    case 0x0416: // INTERSECTCLIPRECT
    case 0x0418: // ELLIPSE
    case 0x041B: // RECTANGLE
    case 0x041F: // SETPIXEL
    case 0x0429: // FRAMEREGION
        return 4;
    case 0x0419: // FLOODFILL
        return 4;
    case 0x02FA: // CREATEPENINDIRECT
    case 0x0548: // EXTFLOODFILL
        return 5;
    case 0x061C: // ROUNDRECT
    case 0x061D: // PATBLT
        return 6;
    case 0x0817: // ARC
    case 0x081A: // PIE
    case 0x0830: // CHORD
        return 8;
    case 0x02FB: // CREATEFONTINDIRECT: the fixed fields before the face name
        return 9;
    // the placement words, then at least the smallest bitmap header
    case MetaDibCreatePatternBrush:
        return 2 + BitmapHeaderWords;
    case MetaSetDibToDev:
        return 9 + BitmapHeaderWords;
    case MetaStretchDib:
        return 11 + BitmapHeaderWords;
    default:
        return 0;
    }
}

// The records whose parameters hold their own counts: those counts must fit
// the record. `words` is the number of parameter words, `p` their start.
bool CountsFit(const QByteArray& b, std::int64_t p, std::int64_t words, std::uint16_t function) {
    auto word = [&](std::int64_t i) { return static_cast<std::int64_t>(U16(b, p + 2 * i)); };
    switch (function) {
    case MetaPolygon:
    case MetaPolyline:
        return words >= 1 && 1 + 2 * word(0) <= words;
    case MetaPolyPolygon: {
        if (words < 1) return false;
        const std::int64_t polygons = word(0);
        if (1 + polygons > words) return false;
        std::int64_t points = 0;
        for (std::int64_t i = 0; i < polygons; ++i) points += word(1 + i);
        return 1 + polygons + 2 * points <= words;
    }
    case MetaTextOut:
        // length, the bytes padded to a word, then y and x
        return words >= 1 && 1 + (word(0) + 1) / 2 + 2 <= words;
    case MetaExtTextOut: {
        // y, x, length, options, [a rectangle when opaque or clipped], the bytes
        if (words < 4) return false;
        const std::int64_t rect = (word(3) & 0x0006) ? 4 : 0;
        return 4 + rect + (word(2) + 1) / 2 <= words;
    }
    case MetaCreatePalette:
    case MetaSetPalEntries:
    case MetaAnimatePalette:
        return words >= 2 && 2 + 2 * word(1) <= words;
    case MetaCreateRegion: {
        // the object head (4 words), then the region's own fields: its size,
        // scan count, largest scan and bounding box; each scan counts its
        // coordinates (left and right of each span: an even number), gives
        // its top and bottom, then the coordinates and its count again
        if (words < 11) return false;
        const std::int64_t scans = word(5);
        std::int64_t at = 11;
        for (std::int64_t s = 0; s < scans; ++s) {
            if (at + 3 > words) return false;
            const std::int64_t count = word(at);
            if (count % 2 != 0 || at + 3 + count + 1 > words || word(at + 3 + count) != count) return false;
            at += 3 + count + 1;
        }
        return true;
    }
    case MetaDibBitBlt:
    case MetaDibStretchBlt: {
        // without a bitmap these are pattern fills of 9 or 11 words; with one,
        // the bitmap follows 8 or 10 words of placement
        const std::int64_t plain = function == MetaDibBitBlt ? 9 : 11;
        const std::int64_t placed = function == MetaDibBitBlt ? 8 : 10;
        return words == plain || words >= placed + BitmapHeaderWords;
    }
    default:
        return words >= FixedParameters(function);
    }
}

// A region record of no scans: the object head, the region's size, no
// scans, no largest scan, an empty box.
QByteArray EmptyRegion() {
    QByteArray record(6 + 2 * 11, '\0');
    PutU32(record, 0, 3 + 11);
    PutU16(record, 4, MetaCreateRegion);
    PutU16(record, 8, 6);       // the object's kind: a region
    PutU16(record, 14, 22);     // the region's size in bytes, head only
    return record;
}

bool DrawingRecord(std::uint16_t function) {
    switch (function) {
    case 0x0213: // LINETO
    case 0x0325: // POLYLINE
    case 0x0324: // POLYGON
    case 0x0538: // POLYPOLYGON
    case 0x041B: // RECTANGLE
    case 0x061C: // ROUNDRECT
    case 0x0418: // ELLIPSE
    case 0x0817: // ARC
    case 0x081A: // PIE
    case 0x0830: // CHORD
    case 0x041F: // SETPIXEL
    case 0x0521: // TEXTOUT
    case 0x0A32: // EXTTEXTOUT
    case 0x061D: // PATBLT
    case 0x0922: // BITBLT
    case 0x0B23: // STRETCHBLT
    case 0x0940: // DIBBITBLT
    case 0x0B41: // DIBSTRETCHBLT
    case 0x0F43: // STRETCHDIB
    case 0x0D33: // SETDIBTODEV
    case 0x0228: // FILLREGION
    case 0x0429: // FRAMEREGION
    case 0x012B: // PAINTREGION
    case 0x012A: // INVERTREGION
    case 0x0419: // FLOODFILL
    case 0x0548: // EXTFLOODFILL
        return true;
    default:
        return false;
    }
}

// The records that change the mapping from logical units to the picture. The
// frame is mapped from the state at the first drawing, outside the player, so
// the player keeps one unit per unit and these become records it ignores.
bool MappingRecord(std::uint16_t function) {
    switch (function) {
    case MetaSetMapMode:
    case MetaSetWindowExt:
    case MetaScaleWindowExt:
    case MetaSetViewportOrg:
    case MetaSetViewportExt:
    case MetaOffsetViewportOrg:
    case MetaScaleViewportExt:
        return true;
    default:
        return false;
    }
}

// Where the records that carry bitmaps keep their bitmap headers' offsets
// (each followed by the header's length); none for other records.
std::vector<int> BitmapHeaderOffsets(quint32 type) {
    switch (type) {
    case 76:  // BITBLT
    case 77:  // STRETCHBLT
    case 114: // ALPHABLEND
    case 116: // TRANSPARENTBLT
        return {84};
    case 78: return {84, 112};  // MASKBLT: the source, the mask
    case 79: return {96, 124};  // PLGBLT: the source, the mask
    case 80:                    // SETDIBITSTODEVICE
    case 81: return {48};       // STRETCHDIBITS
    case 93:                    // CREATEMONOBRUSH
    case 94: return {16};       // CREATEDIBPATTERNBRUSHPT
    default: return {};
    }
}

} // namespace

bool EmfBitmapSidesFit(const char* record, std::uint32_t size) {
    if (size < 8) return true;
    const quint32 type = qFromLittleEndian<quint32>(record);
    for (const int field : BitmapHeaderOffsets(type)) {
        if (static_cast<quint32>(field) + 8 > size) continue; // too short: libUEMF refuses it
        const quint32 offset = qFromLittleEndian<quint32>(record + field);
        if (offset > size || size - offset < 12) continue; // no header within: libUEMF refuses it
        const qint64 width = qFromLittleEndian<qint32>(record + offset + 4);
        const qint64 height = qFromLittleEndian<qint32>(record + offset + 8);
        if (std::abs(width) * std::abs(height) > INT32_MAX) return false;
    }
    return true;
}

std::vector<EmbeddedPicture> EmfEmbeddedPictures(const QByteArray& emf) {
    constexpr quint32 Jpeg = 4, Png = 5; // BI_JPEG, BI_PNG
    std::vector<EmbeddedPicture> pictures;
    const char* data = emf.constData();
    qsizetype at = 0;
    while (emf.size() - at >= 8) {
        const char* record = data + at;
        const quint32 size = qFromLittleEndian<quint32>(record + 4);
        if (size < 8 || size > quint64(emf.size() - at)) break;
        for (const int field : BitmapHeaderOffsets(qFromLittleEndian<quint32>(record))) {
            // The header's offset and length, then the bits'.
            if (static_cast<quint32>(field) + 16 > size) continue;
            const quint32 header = qFromLittleEndian<quint32>(record + field);
            const quint32 bitsAt = qFromLittleEndian<quint32>(record + field + 8);
            const quint32 bitsSize = qFromLittleEndian<quint32>(record + field + 12);
            if (header > size || size - header < 20) continue;
            const quint32 compression = qFromLittleEndian<quint32>(record + header + 16);
            if (compression != Jpeg && compression != Png) continue;
            if (bitsAt > size || bitsSize > size - bitsAt) continue; // no bits within: the converter refuses it
            pictures.push_back({compression == Png, QByteArray(record + bitsAt, bitsSize)});
        }
        at += size;
    }
    return pictures;
}

bool EmfCountsFit(const char* record, std::uint32_t size) {
    if (size < 8) return true;
    // A count at `field` of items of `item` bytes each, all within the record.
    auto fits = [&](std::uint32_t field, std::uint32_t item) {
        if (field + 4 > size) return true; // too short: libUEMF refuses it
        return qFromLittleEndian<quint32>(record + field) <= size / item;
    };
    switch (qFromLittleEndian<quint32>(record)) {
    case 7:  // POLYPOLYLINE
    case 8:  // POLYPOLYGON
    case 90: // POLYPOLYLINE16
    case 91: // POLYPOLYGON16: the number of polygons, each counted in 4 bytes
        return fits(24, 4);
    case 71: return fits(40, 16); // FILLRGN: the region's rectangles
    case 72: return fits(48, 16); // FRAMERGN
    case 73:                      // INVERTRGN
    case 74: return fits(36, 16); // PAINTRGN
    case 75: return fits(24, 16); // EXTSELECTCLIPRGN
    case 95: return fits(48, 4);  // EXTCREATEPEN: its dash lengths
    default: return true;
    }
}

Emf CheckEmf(const QByteArray& bytes) {
    Emf emf;
    const std::int64_t length = bytes.size();
    if (length < EmfHeaderSize) return emf;
    if (U32(bytes, 0) != EmrHeader || U32(bytes, 40) != EmfSignature) return emf;
    const std::int64_t headerSize = U32(bytes, 4);
    if (headerSize < EmfHeaderSize || headerSize % 4 != 0 || headerSize > length) return emf;

    emf.bounds = {S32(bytes, 8), S32(bytes, 12), S32(bytes, 16), S32(bytes, 20)};
    emf.frame = {S32(bytes, 24), S32(bytes, 28), S32(bytes, 32), S32(bytes, 36)};
    emf.deviceWidth = S32(bytes, 72);
    emf.deviceHeight = S32(bytes, 76);
    emf.deviceMmWidth = S32(bytes, 80);
    emf.deviceMmHeight = S32(bytes, 84);

    std::int64_t at = 0;
    bool ended = false;
    int records = 0;
    while (at < length) {
        if (length - at < 8) return emf;
        const std::uint32_t type = U32(bytes, at);
        const std::int64_t size = U32(bytes, at + 4);
        if (size < 8 || size % 4 != 0 || size > length - at) return emf;
        if (at > 0 && type == EmrHeader) return emf;
        if (++records > MaxRecords) {
            emf.verdict = Verdict::TooManyRecords;
            return emf;
        }
        if (type == EmrEof) {
            ended = true;
            break;
        }
        at += size;
    }
    // The end record is always ours: its palette is of no use to the
    // converter, and libUEMF's check of it multiplies the file's palette
    // count by four in an int, which overflows.
    emf.bytes = bytes.left(at) + EmfEndRecord();
    if (!ended) ++records;
    PutU32(emf.bytes, 48, static_cast<std::uint32_t>(emf.bytes.size()));
    PutU32(emf.bytes, 52, static_cast<std::uint32_t>(records));
    emf.records = records;
    emf.verdict = Verdict::Good;
    return emf;
}

Wmf CheckWmf(const QByteArray& bytes) {
    Wmf wmf;
    const std::int64_t length = bytes.size();
    std::int64_t head = 0;
    if (length >= PlaceableSize && U32(bytes, 0) == PlaceableKey) {
        wmf.placeable = true;
        wmf.placeableBounds = {S16(bytes, 6), S16(bytes, 8), S16(bytes, 10), S16(bytes, 12)};
        wmf.unitsPerInch = U16(bytes, 14);
        if (wmf.unitsPerInch == 0) return wmf;
        head = PlaceableSize;
    }
    if (length - head < WmfHeaderSize) return wmf;
    const std::uint16_t type = U16(bytes, head);
    if ((type != 1 && type != 2) || U16(bytes, head + 2) != WmfHeaderSize / 2) return wmf;

    // A host plays a placeable file into the frame its header gives, like an
    // anisotropic mapping of those bounds; a plain one starts one unit per
    // device pixel.
    wmf.mapMode = wmf.placeable ? MapAnisotropic : MapText;
    if (wmf.placeable) {
        wmf.windowOrgX = wmf.placeableBounds.left;
        wmf.windowOrgY = wmf.placeableBounds.top;
    }

    QByteArray out = bytes.mid(head, WmfHeaderSize);
    // The window origin the picture starts from, as its first record.
    {
        QByteArray origin(10, '\0');
        PutU32(origin, 0, 5);
        PutU16(origin, 4, MetaSetWindowOrg);
        PutU16(origin, 6, static_cast<std::uint16_t>(wmf.windowOrgY));
        PutU16(origin, 8, static_cast<std::uint16_t>(wmf.windowOrgX));
        out += origin;
    }
    std::int64_t largest = 5;
    int records = 0;
    std::int64_t saved = 0, saveWork = 0;
    std::int64_t at = head + WmfHeaderSize;
    for (;;) {
        if (at == length) {
            // Without its end record, a file shorter than its header says
            // was cut short: what it holds is not the picture.
            if (2 * std::int64_t{U32(bytes, head + 6)} > length - head) return wmf;
            break; // stopped cleanly without an end record: one is added below
        }
        if (length - at < 6) return wmf;
        const std::int64_t words = U32(bytes, at);
        const std::uint16_t function = U16(bytes, at + 4);
        if (words < 3 || words > (length - at) / 2) return wmf;
        if (function == MetaEof) break;
        if (++records > MaxRecords) {
            wmf.verdict = Verdict::TooManyRecords;
            return wmf;
        }
        const std::int64_t parameters = at + 6;
        const bool fits = CountsFit(bytes, parameters, words - 3, function);
        // A region whose scans do not fit its record is one object a player
        // fails to make, not a broken file: it is played as an empty region,
        // keeping its place among the objects. (Some writers lay the region
        // out a word short of the format's head, libUEMF's among them.)
        if (!fits && function == MetaCreateRegion) {
            out += EmptyRegion();
            largest = std::max<std::int64_t>(largest, EmptyRegion().size() / 2);
            at += words * 2;
            continue;
        }
        if (!fits) return wmf;
        if (function == 0x001E) { // SAVEDC
            saveWork += saved;
            if (++saved > MaxSavedStates || saveWork > MaxSaveWork) {
                wmf.verdict = saved > MaxSavedStates ? Verdict::TooDeep : Verdict::TooMuchSaving;
                return wmf;
            }
        } else if (function == 0x0127) { // RESTOREDC: back by so many, or to the one numbered so
            const std::int64_t which = S16(bytes, parameters);
            saved = std::max<std::int64_t>(0, which < 0 ? saved + which : std::min(saved, which - 1));
        }

        if (!wmf.draws) {
            if (DrawingRecord(function)) {
                wmf.draws = true;
            } else {
                switch (function) {
                case MetaSetMapMode:
                    wmf.mapMode = U16(bytes, parameters);
                    break;
                case MetaSetWindowOrg:
                    wmf.windowOrgY = S16(bytes, parameters);
                    wmf.windowOrgX = S16(bytes, parameters + 2);
                    break;
                case MetaOffsetWindowOrg:
                    wmf.windowOrgY += S16(bytes, parameters);
                    wmf.windowOrgX += S16(bytes, parameters + 2);
                    break;
                case MetaSetWindowExt:
                    wmf.windowExtY = S16(bytes, parameters);
                    wmf.windowExtX = S16(bytes, parameters + 2);
                    wmf.windowExtentSet = true;
                    break;
                case MetaScaleWindowExt: {
                    const std::int64_t yDen = S16(bytes, parameters), yNum = S16(bytes, parameters + 2);
                    const std::int64_t xDen = S16(bytes, parameters + 4), xNum = S16(bytes, parameters + 6);
                    if (wmf.windowExtentSet && xDen != 0 && yDen != 0) {
                        wmf.windowExtX = wmf.windowExtX * xNum / xDen;
                        wmf.windowExtY = wmf.windowExtY * yNum / yDen;
                    }
                    break;
                }
                default:
                    break;
                }
            }
        }

        const std::int64_t start = out.size();
        out += bytes.mid(at, words * 2);
        if (MappingRecord(function)) PutU16(out, start + 4, MetaSetStretchBltMode);
        largest = std::max(largest, words);
        at += words * 2;
    }
    {
        QByteArray eof(6, '\0');
        PutU32(eof, 0, 3);
        out += eof;
    }
    // The player sizes its parameter buffer from this field and reads some
    // records past their last word: the true largest record, with room to spare.
    PutU32(out, 12, static_cast<std::uint32_t>(largest + 64));
    PutU32(out, 6, static_cast<std::uint32_t>(out.size() / 2));
    wmf.bytes = out;
    wmf.records = records;
    wmf.verdict = Verdict::Good;
    return wmf;
}

} // namespace Metafile
