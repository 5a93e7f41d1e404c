#pragma once
// The two metafile formats walked record by record before any library sees
// them. The libraries that play them trust the sizes and counts a file gives;
// here every record must lie inside the file, be as long as its kind needs and
// be one of a bounded number, so what reaches them is at least well formed.
// The walk also reads what the picture's size depends on.
#include <QByteArray>

#include <cstdint>
#include <vector>

namespace Metafile {

// Past this many records a picture is refused: no drawing placed on a plot
// needs them, and each one costs the players time and memory.
inline constexpr int MaxRecords = 200000;

// TooDeep: more than MaxSavedStates saved at once; TooMuchSaving: saves
// whose work adds up past MaxSaveWork.
enum class Verdict { Good, Malformed, TooManyRecords, TooDeep, TooMuchSaving };

// Drawing states a WMF may have saved and not restored at once, and the sum
// over its saves of the states already saved: the player walks its whole
// stack at each save, so piles of saves cost the square of their height.
inline constexpr int MaxSavedStates = 256;
inline constexpr std::int64_t MaxSaveWork = 2000000;

struct Box {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    std::int64_t Width() const { return right - left; }
    std::int64_t Height() const { return bottom - top; }
};

struct Emf {
    Verdict verdict = Verdict::Malformed;
    // From the header through the end-of-file record, one added when the file
    // stops cleanly without it, an empty one in place of the file's own;
    // trailing bytes dropped.
    QByteArray bytes;
    Box frame;  // 0.01 mm
    Box bounds; // reference-device pixels, both corners inclusive
    std::int64_t deviceWidth = 0, deviceHeight = 0; // reference device, pixels
    std::int64_t deviceMmWidth = 0, deviceMmHeight = 0; // and millimetres
    int records = 0;
};

Emf CheckEmf(const QByteArray& bytes);

// Whether every bitmap header an EMF record of `size` bytes carries claims
// fewer than 2^31 pixels. libUEMF's own record check multiplies a header's
// width by its height in an int to size its colour table: past that it
// overflows (undefined behaviour, and a wrong size). No record can hold such
// a bitmap; the reader refuses it before that check runs.
bool EmfBitmapSidesFit(const char* record, std::uint32_t size);

// The pictures EMF records carry whole as their bitmaps, their headers'
// compression saying JPEG or PNG: the converter hands them on as they are, for
// QtSvg's image reader to decode. `emf` as CheckEmf returns it.
struct EmbeddedPicture {
    bool png = false; // else JPEG
    QByteArray bytes;
};
std::vector<EmbeddedPicture> EmfEmbeddedPictures(const QByteArray& emf);

// Whether the counts an EMF record gives of its polygons, region rectangles
// or dash lengths are no more than its `size` bytes could hold. libUEMF's
// record check multiplies them by their items' sizes in an int: a count past
// the record overflows there, and can then pass the check.
bool EmfCountsFit(const char* record, std::uint32_t size);

// WMF mapping modes, as the files give them.
enum MapMode : int {
    MapText = 1,
    MapLoMetric,
    MapHiMetric,
    MapLoEnglish,
    MapHiEnglish,
    MapTwips,
    MapIsotropic,
    MapAnisotropic
};

struct Wmf {
    Verdict verdict = Verdict::Malformed;
    // What the player gets: the standard header with its largest-record field
    // made true, a window origin at the frame's corner first, the records with
    // those that change the mapping neutralised (the frame is mapped here, not
    // by the player), and an end record.
    QByteArray bytes;
    bool placeable = false;
    Box placeableBounds; // logical units
    int unitsPerInch = 0;
    // The state the first drawing record sees: that is what the picture's
    // frame is.
    int mapMode = MapText;
    bool windowExtentSet = false;
    std::int64_t windowOrgX = 0, windowOrgY = 0, windowExtX = 0, windowExtY = 0;
    bool draws = false;
    int records = 0;
};

Wmf CheckWmf(const QByteArray& bytes);

} // namespace Metafile
