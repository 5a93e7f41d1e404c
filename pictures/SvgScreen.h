#pragma once
// An SVG document looked over before QtSvg parses and draws it. QtSvg follows
// `<use>` chains and gradients' references by recursion, expands gzip without
// a bound, opens any file an `<image>` names and decodes any picture one
// carries, another SVG document included; here all of that is measured in one
// pass of a streaming parser, with bounded memory, and refused with a French
// reason when it goes past what a picture on a plot needs. A document carried
// inside another is refused outright: nothing here would screen it.
#include "Pictures.h"

#include <QByteArray>
#include <QString>

namespace Pictures::SvgScreen {

// The document QtSvg is given is at most this long, once expanded.
inline constexpr qsizetype MaxDocumentBytes = 16 << 20;
// Elements in the file, and once every `<use>` is expanded.
inline constexpr int MaxElements = 200000;
inline constexpr qint64 MaxExpandedElements = 1000000;
// Nesting of elements, `<use>` references included.
inline constexpr int MaxDepth = 200;
// One attribute's text (a path's data, a list of points, an embedded image).
inline constexpr qsizetype MaxAttributeBytes = 4 << 20;
// Gradients each taking its stops from the next.
inline constexpr int MaxLinkChain = 200;
// The pictures embedded in `<image>` elements, all together, as their headers
// declare them.
inline constexpr qint64 MaxEmbeddedPixels = 4 * MaxPixels;

struct Screened {
    QByteArray document; // plain XML, ready for QtSvg; empty when refused
    QString refusal;     // the French reason, else empty
};

// `bad` is the refusal of a document that does not parse.
Screened Screen(const QByteArray& bytes, const QString& bad);

} // namespace Pictures::SvgScreen
