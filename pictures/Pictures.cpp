#include "Pictures.h"

#include "BmpRle.h"
#include "DeadlinePainter.h"
#include "MetafileRecords.h"
#include "PicturesRender.h"
#include "RasterScreen.h"
#include "SvgScreen.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QtEndian>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace Pictures {

namespace {

enum class Kind { Bmp, Ico, Png, Jpg, Gif, Svg, Emf, Wmf };

std::optional<Kind> KindOf(const QString& extension) {
    const QString e = extension.toLower();
    if (e == QLatin1String("bmp")) return Kind::Bmp;
    if (e == QLatin1String("ico")) return Kind::Ico;
    if (e == QLatin1String("png")) return Kind::Png;
    if (e == QLatin1String("jpg") || e == QLatin1String("jpeg")) return Kind::Jpg;
    if (e == QLatin1String("gif")) return Kind::Gif;
    if (e == QLatin1String("svg")) return Kind::Svg;
    if (e == QLatin1String("emf")) return Kind::Emf;
    if (e == QLatin1String("wmf")) return Kind::Wmf;
    return std::nullopt;
}

QString BadMessage(Kind kind) {
    switch (kind) {
    case Kind::Bmp: return QString::fromUtf8("Image bitmap incorrecte");
    case Kind::Ico: return QString::fromUtf8("Icône incorrecte");
    case Kind::Png: return QString::fromUtf8("Image PNG incorrecte");
    case Kind::Jpg: return QString::fromUtf8("Image JPEG incorrecte");
    case Kind::Gif: return QString::fromUtf8("Image GIF incorrecte");
    case Kind::Svg: return QString::fromUtf8("Image SVG incorrecte");
    case Kind::Emf:
    case Kind::Wmf: return Render::BadMetafileMessage();
    }
    return {};
}

QByteArray QtFormat(Kind kind) {
    switch (kind) {
    case Kind::Bmp: return "bmp";
    case Kind::Ico: return "ico";
    case Kind::Png: return "png";
    case Kind::Jpg: return "jpeg";
    case Kind::Gif: return "gif";
    default: return {};
    }
}

// The extent of a GIF: its screen, grown to hold every frame as Qt's reader
// grows it. Walked from block to block without decoding anything: Qt's own
// answer to "what size" decodes the frames first.
std::optional<QSize> GifExtent(const QByteArray& bytes) {
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 13 || !(bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))) return std::nullopt;
    int width = qFromLittleEndian<quint16>(d + 6), height = qFromLittleEndian<quint16>(d + 8);
    qsizetype at = 13;
    if (d[10] & 0x80) at += 3 << ((d[10] & 7) + 1);
    // Data sub-blocks, each counted by its first byte, up to an empty one.
    const auto skipBlocks = [&] {
        while (at < n && d[at] != 0) at += 1 + d[at];
        ++at;
    };
    while (at < n) {
        if (d[at] == 0x21) { // extension: label, then its blocks
            at += 2;
            skipBlocks();
        } else if (d[at] == 0x2C && n - at >= 10) { // a frame
            width = std::max(width, qFromLittleEndian<quint16>(d + at + 1) + qFromLittleEndian<quint16>(d + at + 5));
            height = std::max(height, qFromLittleEndian<quint16>(d + at + 3) + qFromLittleEndian<quint16>(d + at + 7));
            const uchar flags = d[at + 9];
            at += 10;
            if (flags & 0x80) at += 3 << ((flags & 7) + 1);
            ++at; // the code size
            skipBlocks();
        } else {
            break; // the end, or bytes Qt will refuse anyway
        }
    }
    return QSize(width, height);
}

// The size a bitmap, PNG or GIF header claims, read before Qt's reader sees
// it: that reader rejects absurd sizes as a broken header (the user is better
// told the size), or decodes the image to tell its size.
std::optional<QSize> ClaimedSize(const QByteArray& bytes, Kind kind) {
    if (kind == Kind::Gif) return GifExtent(bytes);
    const auto* d = bytes.constData();
    if (kind == Kind::Bmp && bytes.size() >= 26 && bytes.startsWith("BM")) {
        const quint32 header = qFromLittleEndian<quint32>(d + 14);
        if (header == 12) return QSize(qFromLittleEndian<quint16>(d + 18), qFromLittleEndian<quint16>(d + 20));
        if (header >= 40) {
            // 64 bits: the sides are signed, and the most negative has no
            // opposite in 32.
            const qint64 width = qFromLittleEndian<qint32>(d + 18);
            const qint64 height = qFromLittleEndian<qint32>(d + 22);
            return QSize(static_cast<int>(std::min<qint64>(std::abs(width), INT_MAX)),
                         static_cast<int>(std::min<qint64>(std::abs(height), INT_MAX)));
        }
    }
    if (kind == Kind::Png && bytes.size() >= 24 && bytes.startsWith("\x89PNG\r\n\x1a\n") && bytes.mid(12, 4) == "IHDR")
        return QSize(static_cast<int>(std::min<quint32>(qFromBigEndian<quint32>(d + 16), INT_MAX)),
                     static_cast<int>(std::min<quint32>(qFromBigEndian<quint32>(d + 20), INT_MAX)));
    return std::nullopt;
}

// What the raster kinds' screening refuses before their decoders see them.
QString Screened(const QByteArray& bytes, Kind kind) {
    switch (kind) {
    case Kind::Jpg: return RasterScreen::Jpeg(bytes);
    case Kind::Png: return RasterScreen::Png(bytes);
    case Kind::Bmp: return RasterScreen::Bmp(bytes);
    case Kind::Ico: return RasterScreen::Ico(bytes);
    default: return {};
    }
}

// The raster kinds through Qt's reader for that one format: the size its
// header declares is checked before a single pixel is decoded.
Loaded Raster(const QByteArray& bytes, Kind kind) {
    const std::optional<QSize> claimed = ClaimedSize(bytes, kind);
    if (claimed && Render::Oversized(claimed->width(), claimed->height()))
        return Render::Refuse(Render::TooLargeMessage(claimed->width(), claimed->height()));
    if (kind == Kind::Bmp)
        if (std::optional<Loaded> compressed = BmpRle::Read(bytes)) return *compressed;
    // Qt's GIF reader takes more than GIF files: it would decode them to
    // find their size.
    if (kind == Kind::Gif && !claimed) return Render::Refuse(BadMessage(kind));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QtFormat(kind));
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAllocationLimit(Render::AllocationLimitMiB);
    if (!reader.canRead()) return Render::Refuse(BadMessage(kind));
    const QSize declared = reader.size();
    if (declared.isValid() && Render::Oversized(declared.width(), declared.height()))
        return Render::Refuse(Render::TooLargeMessage(declared.width(), declared.height()));
    if (const QString screened = Screened(bytes, kind); !screened.isEmpty()) return Render::Refuse(screened);
    QImage image;
    if (!reader.read(&image) || image.isNull()) return Render::Refuse(BadMessage(kind));
    // A header may state one size and the data another.
    if (Render::Oversized(image.width(), image.height()))
        return Render::Refuse(Render::TooLargeMessage(image.width(), image.height()));
    return {image, {}};
}

} // namespace

namespace Render {

namespace {
TimeLimit decodingDeadline{QDeadlineTimer(QDeadlineTimer::Forever)};
} // namespace

TimeLimit Deadline() {
    return decodingDeadline;
}

bool KnownExtension(const QString& extension) {
    return KindOf(extension).has_value();
}

QString UnknownExtensionMessage(const QString& extension) {
    return QString::fromUtf8("Extension de fichier image inconnue (.%1)").arg(extension.left(16));
}

Loaded Refuse(const QString& message) {
    return {QImage(), message};
}

QString TooLargeMessage(double width, double height) {
    auto whole = [](double v) {
        if (!std::isfinite(v) || v > 1e15) return QString::fromUtf8("plus de 10¹⁵");
        return QString::number(static_cast<qint64>(std::llround(v)));
    };
    return QString::fromUtf8("L'image est trop grande : %1 × %2 pixels (%3 au plus de chaque côté, %4 en tout).")
        .arg(whole(width), whole(height))
        .arg(MaxSide)
        .arg(QLocale(QLocale::French).toString(MaxPixels));
}

QString DrawnTooLongMessage() {
    return QString::fromUtf8("Image trop complexe : son dessin prend plus de %1 s de temps processeur.")
        .arg(DrawingLimitMs / 1000);
}

QString BadMetafileMessage() {
    return QString::fromUtf8("Métafichier incorrect");
}

QString TooManyRecordsMessage() {
    return QString::fromUtf8("Métafichier trop complexe : plus de %1 enregistrements.").arg(Metafile::MaxRecords);
}

double PixelSide(double side) {
    if (!std::isfinite(side)) return side;
    return std::max(1.0, std::round(side));
}

bool Oversized(double width, double height) {
    return !(width <= MaxSide) || !(height <= MaxSide) || !(width * height <= double(MaxPixels));
}

double Dpi(double requested) {
    if (std::isfinite(requested) && requested > 0) return requested;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->logicalDotsPerInch();
    return 96;
}

QString EmbeddedRefusal(const QByteArray& bytes, const QByteArray& format, QSize& size) {
    const std::optional<Kind> known = KindOf(QString::fromLatin1(format));
    // One of the raster kinds read here, or another Qt reads.
    const Kind kind = known && !QtFormat(*known).isEmpty() ? *known : Kind::Svg;
    std::optional<QSize> claimed;
    if (kind != Kind::Svg) claimed = ClaimedSize(bytes, kind);
    if (claimed && Oversized(claimed->width(), claimed->height()))
        return TooLargeMessage(claimed->width(), claimed->height());
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    // Qt's GIF reader decodes the frames to tell the size.
    size = kind == Kind::Gif ? claimed.value_or(QSize()) : reader.size();
    if (size.isValid() && Oversized(size.width(), size.height())) return TooLargeMessage(size.width(), size.height());
    // What a file of its kind would be refused for, its pixels read by the
    // same decoders.
    return Screened(bytes, kind);
}

Loaded Svg(const QByteArray& svg, QSize size, const QString& bad) {
    const SvgScreen::Screened screened = SvgScreen::Screen(svg, bad);
    if (!screened.refusal.isEmpty()) return Refuse(screened.refusal);
    QSvgRenderer renderer;
    if (!renderer.load(screened.document) || !renderer.isValid()) return Refuse(bad);
    if (size.isEmpty()) {
        const QSizeF own = renderer.viewBoxF().size();
        const QSize declared = renderer.defaultSize();
        const double width = declared.isEmpty() ? own.width() : declared.width();
        const double height = declared.isEmpty() ? own.height() : declared.height();
        if (!(width > 0) || !(height > 0))
            return Refuse(QString::fromUtf8("L'image SVG n'a pas de taille (largeur ou hauteur nulle)."));
        if (Oversized(PixelSide(width), PixelSide(height))) return Refuse(TooLargeMessage(width, height));
        size = QSize(static_cast<int>(PixelSide(width)), static_cast<int>(PixelSide(height)));
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return Refuse(TooLargeMessage(size.width(), size.height()));
    image.fill(Qt::transparent);
    // Stopped a second before the reader is: the reason is then the
    // picture's, not the reader's. The time counts from the start of the
    // decoding: parsing a large document takes its share.
    if (!PaintWithin(image, Deadline(),
                     [&](QPainter& painter) { renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size))); }))
        return Refuse(DrawnTooLongMessage());
    return {image, {}};
}

} // namespace Render

Loaded FromBytes(const QByteArray& bytes, const QString& extension, double dpi) {
    Render::decodingDeadline = TimeLimit::ProcessorTime(Render::DrawingLimitMs);
    const std::optional<Kind> kind = KindOf(extension);
    if (!kind) return Render::Refuse(Render::UnknownExtensionMessage(extension));
    if (bytes.size() > MaxFileBytes)
        return Render::Refuse(QString::fromUtf8("Fichier trop gros : %1 Mio (%2 Mio au plus).")
                                  .arg((bytes.size() + (1 << 20) - 1) >> 20)
                                  .arg(MaxFileBytes >> 20));
    switch (*kind) {
    case Kind::Svg: return Render::Svg(bytes, QSize(), BadMessage(Kind::Svg));
    case Kind::Emf: return Render::Emf(bytes, Render::Dpi(dpi));
    case Kind::Wmf: return Render::Wmf(bytes, Render::Dpi(dpi));
    default: return Raster(bytes, *kind);
    }
}

QString Filter() {
    return QCoreApplication::translate("Pictures", "Tout (*.bmp *.ico *.emf *.wmf);;Bitmaps (*.bmp);;Icônes (*.ico);;MétaFichiers "
                             "améliorés (*.emf);;MetaFichiers (*.wmf);;Images courantes (*.png *.jpg *.jpeg *.gif "
                             "*.svg)");
}

} // namespace Pictures
