// SVG documents looked over before QtSvg sees them: references that would
// open something outside the picture, `<use>` chains, loops and explosions,
// nesting and compressed bombs are refused with their reason, quickly; what
// real drawings use still draws.
#include "Pictures.h"
#include "DeadlinePainter.h"
#include "SvgScreen.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

QByteArray Svg(const QByteArray& body, int side = 40) {
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='" +
           QByteArray::number(side) + "' height='" + QByteArray::number(side) + "'>" + body + "</svg>";
}

// `count` uses, each of the one before, on a red square.
QByteArray UseChain(int count) {
    QByteArray body = "<defs><rect id='u0' width='10' height='10' fill='red'/>";
    for (int i = 1; i <= count; ++i)
        body += "<use id='u" + QByteArray::number(i) + "' xlink:href='#u" + QByteArray::number(i - 1) + "'/>";
    return Svg(body + "</defs><use xlink:href='#u" + QByteArray::number(count) + "'/>");
}

// Each level ten uses of the one below: 10^levels elements once expanded.
QByteArray UseTree(int levels) {
    QByteArray body = "<defs><rect id='l0' width='1' height='1'/>";
    for (int l = 1; l <= levels; ++l) {
        body += "<g id='l" + QByteArray::number(l) + "'>";
        for (int k = 0; k < 10; ++k) body += "<use xlink:href='#l" + QByteArray::number(l - 1) + "'/>";
        body += "</g>";
    }
    return Svg(body + "</defs><use xlink:href='#l" + QByteArray::number(levels) + "'/>");
}

QByteArray Nested(int depth) {
    return Svg(QByteArray("<g>").repeated(depth) + "<rect width='5' height='5'/>" + QByteArray("</g>").repeated(depth));
}

// `text` in gzip form, `padding` spaces added in a comment, compressed as it
// goes so that a bomb costs little to make.
QByteArray Gzip(const QByteArray& text, qint64 padding = 0) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray out;
    QByteArray chunk(1 << 16, 0);
    const auto feed = [&](const QByteArray& in, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        z.avail_in = static_cast<uInt>(in.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(chunk.data());
            z.avail_out = static_cast<uInt>(chunk.size());
            deflate(&z, flush);
            out.append(chunk.constData(), chunk.size() - z.avail_out);
        } while (z.avail_out == 0);
    };
    if (padding == 0) {
        feed(text, Z_FINISH);
        deflateEnd(&z);
        return out;
    }
    const qsizetype close = text.lastIndexOf("</svg>");
    feed(text.left(close) + "<!--", Z_NO_FLUSH);
    const QByteArray spaces(1 << 20, ' ');
    for (qint64 done = 0; done < padding; done += spaces.size()) feed(spaces, Z_NO_FLUSH);
    feed("-->" + text.mid(close), Z_FINISH);
    deflateEnd(&z);
    return out;
}

QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&b, format)) << format;
    return bytes;
}

QByteArray Png(const QImage& image) {
    return Encoded(image, "PNG");
}

// An <image> covering the picture, or at the corner, its bytes in a data: URI.
QByteArray Embedded(const QByteArray& bytes, const QByteArray& mime = "image/svg+xml",
                    const QByteArray& place = "width='40' height='40'") {
    return "<image " + place + " xlink:href='data:" + mime + ";base64," + bytes.toBase64() + "'/>";
}

// `count` uses, each of the one before, named by xml:id.
QByteArray XmlIdUseChain(int count) {
    QByteArray body = "<defs><rect xml:id='u0' width='10' height='10' fill='red'/>";
    for (int i = 1; i <= count; ++i)
        body += "<use xml:id='u" + QByteArray::number(i) + "' xlink:href='#u" + QByteArray::number(i - 1) + "'/>";
    return Svg(body + "</defs><use xlink:href='#u" + QByteArray::number(count) + "'/>");
}

// A chain of uses that QtSvg follows as it reads, each use taking the element
// of that name already read; every name is then given again to an empty
// group, which the uses never see.
QByteArray RenamedUseChain(int count) {
    QByteArray chain = UseChain(count);
    QByteArray empty;
    for (int i = 0; i <= count; ++i) empty += "<g id='u" + QByteArray::number(i) + "'/>";
    return chain.insert(chain.lastIndexOf("</svg>"), empty);
}

// `count` gradients, each taking its stops from the next by xlink:href, the
// last one holding them: QtSvg walks the chain once it has read them all.
QByteArray GradientChain(int count) {
    QByteArray body = "<defs>";
    for (int i = 0; i < count; ++i)
        body += "<linearGradient id='g" + QByteArray::number(i) + "' xlink:href='#g" + QByteArray::number(i + 1) + "'/>";
    body += "<linearGradient id='g" + QByteArray::number(count) +
            "'><stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/></linearGradient>";
    return Svg(body + "</defs><rect width='40' height='40' fill='url(#g0)'/>");
}

// A PNG header declaring `width` × `height`, without its pixels.
QByteArray PngHeader(quint32 width, quint32 height) {
    QByteArray png = Png(QImage(1, 1, QImage::Format_RGB32));
    for (int k = 0; k < 4; ++k) {
        png[16 + k] = char(width >> (24 - 8 * k));
        png[20 + k] = char(height >> (24 - 8 * k));
    }
    return png;
}

} // namespace

TEST(SvgScreen, RefusedWithTheirReason) {
    struct Case {
        const char* name;
        QByteArray svg;
        const char* reason; // a part of the refusal
    } cases[] = {
        {"an image from a file", Svg("<image width='5' height='5' xlink:href='/dev/zero'/>"), "extérieurs"},
        {"an image from a file URL", Svg("<image width='5' height='5' xlink:href='file:///tmp/x.png'/>"),
         "extérieurs"},
        {"an image from the network", Svg("<image width='5' height='5' href='http://example.org/x.png'/>"),
         "extérieurs"},
        {"a relative name", Svg("<image width='5' height='5' xlink:href='x.png'/>"), "extérieurs"},
        {"a use of another file", Svg("<use xlink:href='other.svg#a'/>"), "extérieurs"},
        {"a use of itself", Svg("<use id='a' xlink:href='#a'/>"), "lui-même"},
        {"a loop of two groups", Svg("<g id='a'><use xlink:href='#b'/></g><g id='b'><use xlink:href='#a'/></g>"),
         "lui-même"},
        {"a long chain of uses", UseChain(100000), "niveaux"},
        {"a chain just too deep", UseChain(Pictures::SvgScreen::MaxDepth), "niveaux"},
        {"an exploding tree of uses", UseTree(9), "développés"},
        {"nesting", Nested(100000), "niveaux"},
        {"too many elements", Svg(QByteArray("<rect width='1' height='1'/>").repeated(Pictures::SvgScreen::MaxElements)),
         "éléments"},
        {"a compressed bomb", Gzip(Svg("<rect width='5' height='5'/>"), 40 << 20), "décompressée"},
        {"compressed twice", Gzip(Gzip(Svg("<rect width='5' height='5'/>"))), "compressée incorrecte"},
        {"a cut compressed file", Gzip(Svg("<rect width='5' height='5'/>")).left(30), "compressée incorrecte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        const Pictures::Loaded loaded = Pictures::FromBytes(c.svg, "svg", 96);
        // Within the reader's limit, a sanitized build included.
        EXPECT_LT(clock.elapsed(), Pictures::TimeLimitMs);
        EXPECT_TRUE(loaded.image.isNull());
        EXPECT_TRUE(loaded.error.contains(QString::fromUtf8(c.reason))) << loaded.error.toStdString();
    }
}

TEST(SvgScreen, WhatRealDrawingsUseStillDraws) {
    // A red square 10 wide at (5, 5), however it is reached.
    const QByteArray square = "<rect x='5' y='5' width='10' height='10' fill='#ff0000'/>";
    QImage dot(2, 2, QImage::Format_RGB32);
    dot.fill(QColor(0, 0, 255));
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        dot.save(&b, "PNG");
    }
    const QByteArray corner = "x='0' y='30' width='2' height='2'";
    // One blue pixel (Qt writes no GIF).
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000" "0000ff000000"
                                               "2c00000000010001000002024401003b");
    struct Case {
        const char* name;
        QByteArray svg;
        QPoint red;
    } cases[] = {
        {"plain", Svg(square), {8, 8}},
        {"a use of a symbol",
         Svg("<defs><g id='s'>" + square + "</g></defs><use xlink:href='#s' x='20' y='20'/>"), {28, 28}},
        {"a chain of uses within the bound", UseChain(Pictures::SvgScreen::MaxDepth - 3), {3, 3}},
        {"a link to the web, never followed", Svg("<a xlink:href='http://example.org/'>" + square + "</a>"), {8, 8}},
        {"compressed", Gzip(Svg(square)), {8, 8}},
        {"an embedded picture",
         Svg("<image x='0' y='30' width='2' height='2' xlink:href='data:image/png;base64," + png.toBase64() + "'/>" +
             square),
         {8, 8}},
        {"an embedded JPEG", Svg(Embedded(Encoded(dot, "JPEG"), "image/jpeg", corner) + square), {8, 8}},
        {"an embedded GIF", Svg(Embedded(gif, "image/gif", corner) + square), {8, 8}},
        {"an embedded bitmap", Svg(Embedded(Encoded(dot, "BMP"), "image/bmp", corner) + square), {8, 8}},
        {"a use of an element named by xml:id",
         Svg("<defs><g xml:id='s'>" + square + "</g></defs><use xlink:href='#s' x='20' y='20'/>"), {28, 28}},
        {"a gradient taking its stops from another",
         Svg("<defs><linearGradient id='a' xlink:href='#b'/><linearGradient id='b'><stop offset='0' "
             "stop-color='#ff0000'/><stop offset='1' stop-color='#ff0000'/></linearGradient></defs>"
             "<rect x='5' y='5' width='10' height='10' fill='url(#a)'/>"),
         {8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pictures::Loaded loaded = Pictures::FromBytes(c.svg, "svg", 96);
        ASSERT_TRUE(loaded.Good()) << loaded.error.toStdString();
        EXPECT_EQ(loaded.image.size(), QSize(40, 40));
        EXPECT_EQ(QColor(loaded.image.pixel(c.red)), QColor(255, 0, 0));
        EXPECT_EQ(qAlpha(loaded.image.pixel(39, 0)), 0);
    }
    const Pictures::Loaded embedded = Pictures::FromBytes(cases[5].svg, "svg", 96);
    EXPECT_EQ(QColor(embedded.image.pixel(1, 31)), QColor(0, 0, 255));
}

// An SVG document carried inside another, in an <image>: QtSvg hands it to
// its own image reader, which nothing screens, so it is refused whatever it
// holds, however it is carried. A file an <image> would name is never drawn,
// however the name is spelled.
TEST(SvgScreen, NoFileReachesThePictureThroughAnEmbeddedDocument) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QColor secret(0, 200, 0);
    QImage local(40, 40, QImage::Format_RGB32);
    local.fill(secret);
    const QByteArray png = Png(local);
    const QString path = dir.filePath("local.png");
    for (const QString& name : {path, dir.filePath("DATA:local"), dir.filePath("#local")}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(png);
    }
    // A QtSvg that fails to decode a data: URI opens it as a file name.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));

    const QByteArray inner = Svg("<image width='40' height='40' xlink:href='" + path.toUtf8() + "'/>");
    struct Case {
        const char* name;
        QByteArray svg;
        const char* reason; // a part of the refusal
    } cases[] = {
        {"nested once", Svg(Embedded(inner)), "SVG incorporé"},
        {"nested twice", Svg(Embedded(Svg(Embedded(inner)))), "SVG incorporé"},
        {"nested and compressed", Svg(Embedded(Gzip(inner), "image/svg+xml-compressed")), "SVG incorporé"},
        {"nested under a raster type", Svg(Embedded(inner, "image/png")), "SVG incorporé"},
        {"nested with its type left out", Svg("<image width='40' height='40' xlink:href='data:;base64," +
                                              inner.toBase64() + "'/>"),
         "SVG incorporé"},
        {"nested, percent-encoded", Svg("<image width='40' height='40' xlink:href='data:image/svg+xml," +
                                        inner.toPercentEncoding() + "'/>"),
         "SVG incorporé"},
        {"a data URI in capitals", Svg("<image width='40' height='40' xlink:href='DATA:local'/>"), "incorporée"},
        {"a name within the document", Svg("<image width='40' height='40' xlink:href='#local'/>"), "incorporée"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pictures::Loaded loaded = Pictures::FromBytes(c.svg, "svg", 96);
        if (!loaded.image.isNull()) {
            EXPECT_NE(QColor(loaded.image.pixel(20, 20)), secret) << "the local file was drawn";
        }
        EXPECT_TRUE(loaded.image.isNull());
        EXPECT_TRUE(loaded.error.contains(QString::fromUtf8(c.reason))) << loaded.error.toStdString();
    }
    ASSERT_TRUE(QDir::setCurrent(previous));
}

// What only the reader's limits stopped before, a crash or its clock, is
// refused for its reason before QtSvg sees it. Read by the reader program:
// a document that gets past the screening must not take the tests down.
TEST(SvgScreen, WhatTheLimitsAloneStoppedIsRefusedForItsReason) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage square(8192, 4096, QImage::Format_Mono);
    square.fill(0);
    const QByteArray large = Embedded(Png(square), "image/png");
    struct Case {
        const char* name;
        QByteArray svg;
        const char* reason; // a part of the refusal
    } cases[] = {
        // Nearly as long as an attribute may be.
        {"a chain of uses in an embedded document", Svg(Embedded(UseChain(70000))), "SVG incorporé"},
        {"a compressed bomb in an embedded document",
         Svg(Embedded(Gzip(Svg("<rect width='5' height='5'/>"), 40 << 20))), "SVG incorporé"},
        {"a chain of uses named by xml:id", XmlIdUseChain(100000), "niveaux"},
        {"a chain of uses whose names are given again", RenamedUseChain(90000), "niveaux"},
        {"a chain of gradients", GradientChain(100000), "dégradés"},
        {"an embedded picture declared too large", Svg(Embedded(PngHeader(100000, 100000), "image/png")),
         "trop grande"},
        {"embedded pictures too large together", Svg(large.repeated(5)), "images incorporées"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString("hostile%1.svg").arg(++i));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.svg);
        file.close();
        // The reason tells the screening from the limits: a reader stopped
        // for its processor time says so instead. The clock would not: a
        // machine busy with other work, or a sanitized build, takes longer
        // over the same screening.
        const Pictures::Loaded loaded = Pictures::Load(path, 96);
        EXPECT_TRUE(loaded.image.isNull());
        EXPECT_TRUE(loaded.error.contains(QString::fromUtf8(c.reason))) << loaded.error.toStdString();
    }
}

// Drawing through the engine that watches the clock gives the very pixels a
// painter on the image gives: transforms, clips, opacity, gradients, dashes,
// text and embedded pictures included.
TEST(DeadlinePainter, DrawsWhatAPainterDraws) {
    QImage dot(3, 3, QImage::Format_RGB32);
    dot.fill(QColor(0, 90, 255));
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        dot.save(&b, "PNG");
    }
    const QByteArray svg = Svg(
        "<defs><linearGradient id='g' x1='0' x2='1'><stop offset='0' stop-color='red'/>"
        "<stop offset='1' stop-color='blue' stop-opacity='0.3'/></linearGradient>"
        "<clipPath id='c'><circle cx='60' cy='60' r='45'/></clipPath></defs>"
        "<g clip-path='url(#c)'><rect width='120' height='120' fill='url(#g)'/></g>"
        "<g transform='rotate(20 60 60) scale(1.1)' opacity='0.6'>"
        "<path d='M10 10 C 40 80 80 0 110 100' stroke='green' stroke-width='5' stroke-dasharray='7 3' fill='none'/>"
        "<ellipse cx='40' cy='90' rx='20' ry='9' fill='orange' stroke='black'/></g>"
        "<text x='8' y='112' font-size='14' fill='purple'>Basses 4,5</text>"
        "<polyline points='5,5 30,20 5,35' stroke='brown' fill='none'/>"
        "<image x='90' y='5' width='24' height='24' xlink:href='data:image/png;base64," + png.toBase64() + "'/>",
        120);
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    QImage direct(120, 120, QImage::Format_ARGB32_Premultiplied);
    direct.fill(Qt::transparent);
    {
        QPainter p(&direct);
        renderer.render(&p, QRectF(0, 0, 120, 120));
    }
    QImage watched(120, 120, QImage::Format_ARGB32_Premultiplied);
    watched.fill(Qt::transparent);
    ASSERT_TRUE(Pictures::PaintWithin(watched, QDeadlineTimer(60000),
                                      [&](QPainter& p) { renderer.render(&p, QRectF(0, 0, 120, 120)); }));
    int differing = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) differing += direct.pixel(x, y) != watched.pixel(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_NE(direct.pixel(60, 60), 0u) << "nothing drawn: the comparison would prove nothing";
}

// A drawing that would take minutes stops at its deadline and says so.
TEST(DeadlinePainter, StopsAtTheDeadline) {
    QByteArray body;
    for (int i = 0; i < 50000; ++i) body += "<rect width='2000' height='2000' fill='blue' fill-opacity='0.5'/>";
    // The deadline is on the processor's time, as the reader's limit is: on a
    // busy machine the clock runs further.
    const auto processorMs = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
    };
    const double start = processorMs();
    const Pictures::Loaded loaded = Pictures::FromBytes(Svg(body, 2000), "svg", 96);
    EXPECT_LT(processorMs() - start, Pictures::TimeLimitMs);
    EXPECT_TRUE(loaded.image.isNull());
    EXPECT_TRUE(loaded.error.contains(QString::fromUtf8("son dessin prend plus de"))) << loaded.error.toStdString();
}

// Shapes reaching far outside the picture: each primitive with a solid,
// dashed, wide or hairline pen, or only filled, some under a turn and a
// zoom. `far` is how far they reach, in the picture's sides.
namespace {

struct FarShape {
    const char* name;
    std::function<void(QPainter&, double far)> draw;
};

// Five points around a centre far to the right: the image straddles where
// the outline crosses itself, inside and outside the inner pentagon.
void Star(QPainter& p, double far, Qt::FillRule rule) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 40, 160, 200));
    QPolygonF star;
    for (int k = 0; k < 5; ++k) {
        const double angle = M_PI + k * 4 * M_PI / 5 + 0.3;
        star << QPointF(50 + far * 40 + far * 100 * std::cos(angle), 50 + far * 100 * std::sin(angle));
    }
    p.drawPolygon(star, rule);
}

std::vector<FarShape> FarShapes() {
    const auto pen = [](Qt::PenStyle style, double width, Qt::PenJoinStyle join = Qt::MiterJoin) {
        QPen p(QColor(20, 90, 200), width, style, Qt::FlatCap, join);
        return p;
    };
    return {
        {"solid line", [=](QPainter& p, double far) {
             p.setPen(pen(Qt::SolidLine, 1));
             p.drawLine(QLineF(50 - far * 100, 40 + far * 82, 50 + far * 100, 40 - far * 82));
         }},
        {"dashed line, both ends out", [=](QPainter& p, double far) {
             p.setPen(pen(Qt::DashDotLine, 2));
             p.drawLine(QLineF(-far * 100, -far * 37, far * 100, far * 41));
         }},
        {"solid polyline out and back in twice", [=](QPainter& p, double far) {
             p.setPen(pen(Qt::SolidLine, 3, Qt::RoundJoin));
             const QPointF points[] = {{10, 10}, {far * 100, far * 80}, {90, 30}, {-far * 60, -far * 100}, {40, 90}};
             p.drawPolyline(points, 5);
         }},
        {"dashed polyline out and back in twice", [=](QPainter& p, double far) {
             p.setPen(pen(Qt::DashLine, 3, Qt::RoundJoin));
             const QPointF points[] = {{10, 10}, {far * 100, 20}, {90, 30}, {50, -far * 100}, {40, 90}};
             p.drawPolyline(points, 5);
         }},
        {"filled polygon, one corner far out", [=](QPainter& p, double far) {
             p.setPen(pen(Qt::SolidLine, 4));
             p.setBrush(QColor(250, 180, 0, 160));
             const QPointF points[] = {{20, 20}, {far * 100, far * 60}, {20, 80}};
             p.drawPolygon(points, 3);
         }},
        {"dotted closed polygon with every corner out", [=](QPainter& p, double far) {
             p.setPen(pen(Qt::DotLine, 1.5));
             const QPointF points[] = {{-far * 100, 10}, {far * 100, 30}, {-far * 100, 60}, {far * 100, 90}};
             p.drawPolygon(points, 4);
         }},
        {"rectangle turned and zoomed", [=](QPainter& p, double far) {
             p.translate(50, 50);
             p.rotate(17);
             p.scale(3, 0.5);
             p.setPen(pen(Qt::SolidLine, 1.5));
             p.setBrush(QColor(0, 160, 60, 90));
             p.drawRect(QRectF(-far * 30, -20, far * 60, far * 100));
         }},
        {"dashed rectangle turned", [=](QPainter& p, double far) {
             p.translate(50, 50);
             p.rotate(-31);
             p.setPen(pen(Qt::DashLine, 1.5));
             p.drawRect(QRectF(-far * 100, -20, far * 200, far * 100));
         }},
        {"wide ellipse turned", [=](QPainter& p, double far) {
             p.translate(50, 50);
             p.rotate(25);
             p.setPen(QPen(QColor(200, 0, 90), 2));
             p.drawEllipse(QPointF(0, far * 100), far * 100 - 10, far * 100);
         }},
        {"hairline ellipse", [=](QPainter& p, double far) {
             p.setPen(QPen(QColor(200, 0, 90), 0));
             p.drawEllipse(QPointF(50, 50 + far * 100), far * 100 - 10, far * 100);
         }},
        {"star without a pen, filled odd-even", [=](QPainter& p, double far) { Star(p, far, Qt::OddEvenFill); }},
        {"star without a pen, filled by winding", [=](QPainter& p, double far) { Star(p, far, Qt::WindingFill); }},
        {"solid curves", [=](QPainter& p, double far) {
             p.setPen(pen(Qt::SolidLine, 2));
             QPainterPath path;
             path.moveTo(-far * 100, -far * 90);
             path.cubicTo(0, 30, 90, 60, far * 100, far * 70);
             p.drawPath(path);
         }},
        {"curves with a cosmetic dashed pen", [=](QPainter& p, double far) {
             QPen cosmetic = pen(Qt::DashDotDotLine, 2);
             cosmetic.setCosmetic(true);
             p.setPen(cosmetic);
             p.scale(far, far);
             QPainterPath path;
             path.moveTo(-100, 0.3);
             path.cubicTo(0, 0.1, 0.5, 0.9, 100, 0.7);
             path.moveTo(0.2, -100);
             path.quadTo(0.5, 0.5, 0.8, 100);
             p.drawPath(path);
         }},
    };
}

QImage Painted(const std::function<void(QPainter&)>& draw, bool watched, int side = 100) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (watched) {
        EXPECT_TRUE(Pictures::PaintWithin(image, QDeadlineTimer(60000), draw));
    } else {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
    }
    return image;
}

} // namespace

// What shows of a shape cut to the picture is what shows of the whole one:
// same pixels, to a level of antialiasing, dashes in step.
TEST(DeadlinePainter, ShapesCutToThePictureLookUncut) {
    for (const FarShape& s : FarShapes()) {
        SCOPED_TRACE(s.name);
        const auto draw = [&](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            s.draw(p, 4);
        };
        const QImage whole = Painted(draw, false), cut = Painted(draw, true);
        // Compared a few pixels at a time: where a cut line's end falls
        // moves its antialiasing by a fraction of a pixel, not its ink.
        const auto ink = [](const QImage& image, int x, int y) {
            int sum = 0;
            for (int v = std::max(0, y - 1); v <= std::min(99, y + 1); ++v)
                for (int u = std::max(0, x - 1); u <= std::min(99, x + 1); ++u) sum += qAlpha(image.pixel(u, v));
            return sum / 9;
        };
        int drawn = 0, worst = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                drawn += whole.pixel(x, y) != 0;
                worst = std::max(worst, std::abs(ink(whole, x, y) - ink(cut, x, y)));
            }
        EXPECT_GT(drawn, 60) << "too little drawn for the comparison to prove anything";
        EXPECT_LE(worst, 16);
    }
}

// A shape reaching three million pixels out costs what its visible part
// costs: drawn whole, most of these take Qt's rasterizer seconds in one call.
TEST(DeadlinePainter, ShapesFarOutsideCostTheirVisiblePart) {
    for (const FarShape& s : FarShapes()) {
        SCOPED_TRACE(s.name);
        QElapsedTimer clock;
        clock.start();
        const QImage image = Painted(
            [&](QPainter& p) {
                // Not quite one to one, as a picture scaled to its place is:
                // Qt then strokes the whole line.
                p.setRenderHint(QPainter::Antialiasing);
                p.scale(1, 0.999);
                s.draw(p, 30000);
            },
            true, 400);
        EXPECT_LT(clock.elapsed(), 400);
        EXPECT_FALSE(image.isNull());
    }
}
