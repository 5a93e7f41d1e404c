// Enhanced metafiles: checked here record by record, converted to SVG by
// libemf2svg, drawn by QtSvg like any SVG picture.
#include "MetafileBudget.h"
#include "MetafileEmfRepair.h"
#include "MetafileRecords.h"
#include "PicturesRender.h"
#include "RasterScreen.h"

#include <QtEndian>

#include <emf2svg.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

// From libUEMF, on which the converter is built and which it installs: the
// check of one record's inner offsets and counts against its own size. Its
// header is not packaged, its function is.
extern "C" int U_emf_record_safe(const char* record);

namespace Pictures::Render {

namespace {

struct FreeC {
    void operator()(char* p) const { std::free(p); }
};

// The record kinds the converter passes over without reading them, for which
// libUEMF has no check either (it would only print a warning).
bool PassedOver(quint32 type) {
    switch (type) {
    case 69:  // undefined
    case 96:  // POLYTEXTOUTA
    case 97:  // POLYTEXTOUTW
    case 102: // GLSRECORD
    case 103: // GLSBOUNDEDRECORD
    case 105: // DRAWESCAPE
    case 106: // EXTESCAPE
    case 107: // undefined
    case 109: // FORCEUFIMAPPING
    case 110: // NAMEDESCAPE
    case 111: // COLORCORRECTPALETTE
    case 112: // SETICMPROFILEA
    case 113: // SETICMPROFILEW
    case 117: // undefined
    case 119: // SETLINKEDUFIS
    case 120: // SETTEXTJUSTIFICATION
    case 121: // COLORMATCHTOTARGETW
        return true;
    default:
        return type == 0 || type > 122;
    }
}

// Every record's inner counts and offsets must stay within the record: the
// converter reads them as given.
bool RecordsSafe(const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype at = 0;
    while (at < bytes.size()) {
        const quint32 type = qFromLittleEndian<quint32>(data + at);
        const quint32 size = qFromLittleEndian<quint32>(data + at + 4);
        if (!Metafile::EmfBitmapSidesFit(data + at, size) || !Metafile::EmfCountsFit(data + at, size)) return false;
        if (!PassedOver(type) && !U_emf_record_safe(data + at)) return false;
        at += size;
    }
    return true;
}

// Pixels per millimetre of the device the file was recorded on; a screen of
// 96 dots per inch when the header does not say.
double PerMm(std::int64_t pixels, std::int64_t millimetres) {
    if (pixels > 0 && millimetres > 0) return static_cast<double>(pixels) / static_cast<double>(millimetres);
    return 96 / 25.4;
}

} // namespace

Loaded Emf(const QByteArray& bytes, double dpi) {
    Metafile::Emf emf = Metafile::CheckEmf(bytes);
    if (emf.verdict == Metafile::Verdict::TooManyRecords) return Refuse(TooManyRecordsMessage());
    if (emf.verdict != Metafile::Verdict::Good || !RecordsSafe(emf.bytes)) return Refuse(BadMetafileMessage());
    // Its JPEG and PNG pictures are decoded by QtSvg's reader, which takes
    // any kind it recognises: each must be what its header says, and pass
    // what a file of its kind passes.
    for (const Metafile::EmbeddedPicture& picture : Metafile::EmfEmbeddedPictures(emf.bytes)) {
        const bool png = picture.bytes.startsWith("\x89PNG\r\n\x1a\n");
        if (png != picture.png || (!png && !picture.bytes.startsWith("\xFF\xD8\xFF"))) return Refuse(BadMetafileMessage());
        const QString refusal = png ? RasterScreen::Png(picture.bytes) : RasterScreen::Jpeg(picture.bytes);
        if (!refusal.isEmpty())
            return Refuse(QString::fromUtf8("Métafichier refusé pour une image qu'il contient : %1%2")
                              .arg(refusal.left(1).toLower(), refusal.mid(1)));
    }

    const double perMmX = PerMm(emf.deviceWidth, emf.deviceMmWidth);
    const double perMmY = PerMm(emf.deviceHeight, emf.deviceMmHeight);

    // The picture is its frame (0.01 mm), drawn at `dpi`; a file without one
    // falls back on the bounds of what it draws, in the pixels of its device.
    Metafile::Box frame = emf.frame;
    if (frame.left > frame.right) std::swap(frame.left, frame.right);
    if (frame.top > frame.bottom) std::swap(frame.top, frame.bottom);
    Metafile::Box canvas; // in the recording device's pixels
    double width = 0, height = 0;
    if (frame.Width() > 0 && frame.Height() > 0) {
        width = frame.Width() / 2540.0 * dpi;
        height = frame.Height() / 2540.0 * dpi;
        canvas = {std::llround(frame.left * perMmX / 100), std::llround(frame.top * perMmY / 100),
                  std::llround(frame.right * perMmX / 100), std::llround(frame.bottom * perMmY / 100)};
    } else {
        canvas = emf.bounds;
        if (canvas.left > canvas.right) std::swap(canvas.left, canvas.right);
        if (canvas.top > canvas.bottom) std::swap(canvas.top, canvas.bottom);
        width = (canvas.Width() + 1) / perMmX / 25.4 * dpi;
        height = (canvas.Height() + 1) / perMmY / 25.4 * dpi;
    }
    if (!(width > 0) || !(height > 0)) return Refuse(BadMetafileMessage());
    width = PixelSide(width);
    height = PixelSide(height);
    if (Oversized(width, height)) return Refuse(TooLargeMessage(width, height));
    // The converter divides by the canvas: never empty.
    if (canvas.right == canvas.left) ++canvas.right;
    if (canvas.bottom == canvas.top) ++canvas.bottom;
    if (canvas.left < INT32_MIN || canvas.right > INT32_MAX || canvas.top < INT32_MIN || canvas.bottom > INT32_MAX)
        return Refuse(BadMetafileMessage());
    // Counted on the records before anything is converted or painted.
    if (Metafile::EmfWork(emf.bytes, canvas, width, height, perMmX, perMmY) > Metafile::WorkBudget)
        return Refuse(Metafile::TooComplexMessage());

    // The converter makes its canvas of the header's bounds: they become the
    // frame, so that what the file leaves blank stays blank around the drawing.
    std::optional<QByteArray> prepared = Metafile::ForConverter(emf.bytes);
    if (!prepared) return Refuse(Metafile::TooComplexMessage());
    QByteArray converted = std::move(*prepared);
    char* header = converted.data();
    // The converter reads the header's description (two strings) past the
    // header when its offset and length say so, and only to throw it away:
    // it gets none.
    qToLittleEndian<quint32>(0, header + 60);
    qToLittleEndian<quint32>(0, header + 64);
    qToLittleEndian<qint32>(static_cast<qint32>(canvas.left), header + 8);
    qToLittleEndian<qint32>(static_cast<qint32>(canvas.top), header + 12);
    qToLittleEndian<qint32>(static_cast<qint32>(canvas.right), header + 16);
    qToLittleEndian<qint32>(static_cast<qint32>(canvas.bottom), header + 20);

    // What the converter reads, checked as the file was: the rewritten
    // records too.
    if (!RecordsSafe(converted)) return Refuse(BadMetafileMessage());

    generatorOptions options{};
    options.nameSpace = nullptr;
    options.verbose = false;
    options.emfplus = false; // the plain records every such file carries are enough
    options.svgDelimiter = true;
    options.imgWidth = width;
    options.imgHeight = height;
    char* out = nullptr;
    size_t outLength = 0;
    const int ok = emf2svg(converted.data(), static_cast<size_t>(converted.size()), &out, &outLength,
                                     &options);
    const std::unique_ptr<char, FreeC> owned(out);
    if (!ok || !out || outLength == 0) return Refuse(BadMetafileMessage());
    return Svg(Metafile::RepairedSvg(QByteArray(out, static_cast<qsizetype>(outLength))),
               QSize(static_cast<int>(width), static_cast<int>(height)), BadMetafileMessage());
}

} // namespace Pictures::Render
