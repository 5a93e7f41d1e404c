// A plot scene drawn from its data alone, the plot and what lies over it,
// with no widget in the program: the command line's pictures are drawn this way.
#include "Render.h"

#include <QGuiApplication>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

constexpr QRgb Ground = 0xff102030;

QImage Drawn(const Render::PlotScene& scene) {
    QImage image(scene.size, QImage::Format_RGB32);
    image.fill(Ground);
    QPainter p(&image);
    Render::Render(p, scene);
    return image;
}

Render::PlotScene Scene() {
    Render::PlotScene s;
    s.size = QSize(200, 120);
    return s;
}

TEST(RenderOverlays, TitleBlockFramedOnItsPaperWithItsText) {
    Render::PlotScene s = Scene();
    QFont font("Verdana");
    font.setPixelSize(13);
    s.titleBlock = Render::TitleBlock{"W", QRect(20, 10, 60, 30), font, Qt::AlignLeft, QColor(255, 255, 200),
                                      QColor(0, 0, 255), QColor(184, 184, 184)};
    const QImage image = Drawn(s);
    // The outline on all four sides, the paper inside, nothing beyond.
    for (const QPoint at : {QPoint(20, 10), QPoint(79, 10), QPoint(20, 39), QPoint(79, 39), QPoint(50, 10)})
        EXPECT_EQ(image.pixel(at), qRgb(184, 184, 184)) << at.x() << "," << at.y();
    EXPECT_EQ(image.pixel(78, 38), qRgb(255, 255, 200));
    for (const QPoint at : {QPoint(19, 10), QPoint(80, 20), QPoint(50, 40), QPoint(50, 9)})
        EXPECT_EQ(image.pixel(at), Ground) << at.x() << "," << at.y();
    // The text in its ink, from the editor's margin on: none in the margin.
    int inked = 0;
    for (int y = 11; y < 39; ++y)
        for (int x = 21; x < 79; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > c.red() + 60) {
                ++inked;
                EXPECT_GE(x, 21 + 4);
                EXPECT_GE(y, 11 + 4);
            }
        }
    EXPECT_GT(inked, 10);
}

TEST(RenderOverlays, LongTextStaysOnThePaper) {
    Render::PlotScene s = Scene();
    QFont font("Verdana");
    font.setPixelSize(13);
    s.titleBlock = Render::TitleBlock{QString("mot ").repeated(80), QRect(20, 10, 60, 30), font, Qt::AlignHCenter,
                                      Qt::white, Qt::black, Qt::gray};
    const QImage image = Drawn(s);
    for (int x = 0; x < s.size.width(); ++x)
        for (const int y : {40, 60, 100}) ASSERT_EQ(image.pixel(x, y), Ground) << x << "," << y;
}

TEST(RenderOverlays, PicturesAtTheirPlacesTheLaterOnTop) {
    Render::PlotScene s = Scene();
    QImage red(10, 10, QImage::Format_RGB32), green(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    green.fill(Qt::green);
    s.pictures = {{red, QPoint(30, 30)}, {green, QPoint(35, 35)}, {QImage(), QPoint(0, 0)}};
    const QImage image = Drawn(s);
    EXPECT_EQ(image.pixel(30, 30), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(36, 36), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(44, 44), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(45, 45), Ground);
    // An empty place draws nothing.
    EXPECT_EQ(image.pixel(0, 0), Ground);
}

TEST(RenderOverlays, StatusLineOverTheBottomOfThePlot) {
    Render::PlotScene s = Scene();
    QFont font("Tahoma");
    font.setPixelSize(12);
    font.setBold(true);
    s.status = Render::StatusStrip{"Tracé", font, QColor(239, 239, 239), QColor(255, 0, 0), 22};
    const QImage image = Drawn(s);
    EXPECT_EQ(image.pixel(0, 97), Ground);
    EXPECT_EQ(image.pixel(0, 98), qRgb(239, 239, 239));
    EXPECT_EQ(image.pixel(199, 119), qRgb(239, 239, 239));
    int inked = 0;
    for (int y = 98; y < 120; ++y)
        for (int x = 0; x < 200; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > c.green() + 60) {
                ++inked;
                EXPECT_GE(x, 6); // the message's margin
            }
        }
    EXPECT_GT(inked, 10);
}

constexpr QRgb Paper = 0xff202020, Grid = 0xff00ff00, PhaseGrid = 0xff008080, CurveInk = 0xffff0000,
              Current = 0xffffff00, ReferenceInk = 0xff806050;

// A plot 60 columns wide and 40 rows high under a client area of 80 x 50.
Render::PlotScene PlotOnly() {
    Render::PlotScene s;
    s.size = QSize(80, 50);
    Render::PlotLayer plot;
    plot.width = 60;
    plot.height = 40;
    plot.background = QColor(Paper);
    Render::Frame frame;
    frame.pen = QColor(Grid);
    frame.phasePen = QColor(PhaseGrid);
    frame.text = QColor(Qt::white);
    frame.font = QFont("DejaVu Sans");
    frame.font.setPixelSize(11);
    // A horizontal line, a vertical one, a label, then a line on the phase
    // pen and one after it that keeps it.
    frame.marks = {{QPoint(0, 20), QPoint(60, 20), {}, false, false, false},
                   {QPoint(10, 0), QPoint(10, 40), {}, false, false, false},
                   {QPoint(40, 25), QPoint(), "8", true, false, false},
                   {QPoint(30, 0), QPoint(30, 10), {}, false, false, true},
                   {QPoint(50, 0), QPoint(50, 10), {}, false, false, false}};
    plot.frame = frame;
    plot.referenceColour = QColor(ReferenceInk);
    std::vector<int> flat(61, 35);
    plot.references = {flat};
    std::vector<int> falling(61);
    for (int c = 0; c <= 60; ++c) falling[c] = 5 + c / 2;
    plot.curves = {{falling, QColor(CurveInk)}};
    s.plot = plot;
    return s;
}

TEST(RenderPlot, FrameTicksAndCurveDrawnFromTheirData) {
    const Render::PlotScene s = PlotOnly();
    const QImage image = Drawn(s);
    // The plot's background over its own rectangle only.
    EXPECT_EQ(image.pixel(5, 5), Paper);
    EXPECT_EQ(image.pixel(70, 45), Ground);
    // The frame's lines, their end points left out.
    EXPECT_EQ(image.pixel(5, 20), Grid);
    EXPECT_EQ(image.pixel(10, 39), Grid);
    EXPECT_EQ(image.pixel(10, 40), Ground);
    // From the first line on the phase pen, the later ones keep it.
    EXPECT_EQ(image.pixel(30, 5), PhaseGrid);
    EXPECT_EQ(image.pixel(50, 5), PhaseGrid);
    // The label in the frame's text colour, near its corner.
    int lit = 0;
    for (int y = 25; y < 40; ++y)
        for (int x = 40; x < 50; ++x)
            if (qGray(image.pixel(x, y)) > 200) ++lit;
    EXPECT_GT(lit, 3);
    // The curve at its rows, one pixel a point, over the frame where it crosses it.
    for (const int c : {0, 20, 31, 59}) EXPECT_EQ(image.pixel(c, 5 + c / 2), CurveInk) << c;
    EXPECT_EQ(image.pixel(10, 10), CurveInk);
    EXPECT_EQ(image.pixel(20, 14), Paper);
    // The reference dashed by columns of six, under the curve.
    EXPECT_EQ(image.pixel(2, 35), ReferenceInk);
    EXPECT_EQ(image.pixel(8, 35), Paper);
    EXPECT_EQ(image.pixel(13, 35), ReferenceInk);
}

TEST(RenderPlot, MagnitudePointsTwoPixelsWideReachingLeft) {
    Render::PlotScene s = PlotOnly();
    // A single point, where no segment joins it to the next: its own mark shows.
    s.plot->curves = {{std::vector<int>(61, 0), QColor(CurveInk)}};
    s.plot->curves[0].rows[20] = 30;
    s.plot->references.clear();
    const auto drawn = [&](Render::PointMark mark) {
        s.plot->points = mark;
        return Drawn(s);
    };
    const QImage one = drawn(Render::PointMark::One), two = drawn(Render::PointMark::TwoLeft);
    EXPECT_EQ(one.pixel(20, 30), CurveInk);
    EXPECT_EQ(one.pixel(19, 30), Paper);
    EXPECT_EQ(two.pixel(19, 30), CurveInk);
    EXPECT_EQ(two.pixel(21, 30), Paper);
}

TEST(RenderPlot, LegendOverThePlotAndUnderTheOverlays) {
    Render::PlotScene s = PlotOnly();
    QFont bold("DejaVu Sans");
    bold.setPixelSize(11);
    bold.setBold(true);
    s.plot->legend = Render::Legend{QPoint(2, 2),
                                    {{"Courbe", QColor(CurveInk), false}, {"Active", QColor(Current), true}},
                                    true,
                                    QColor(Paper),
                                    QColor(ReferenceInk),
                                    bold};
    QImage blue(4, 4, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    s.pictures = {{blue, QPoint(2, 23)}};
    const QImage image = Drawn(s);
    // The current curve's label on a cell of its colour, the others' on the paper.
    EXPECT_EQ(image.pixel(8, 23), Current);
    // The legend hides the frame's line under a label's cell.
    EXPECT_EQ(image.pixel(10, 39), Grid);
    EXPECT_EQ(image.pixel(10, 2), Paper);
    // The picture lies over the legend.
    EXPECT_EQ(image.pixel(3, 24), qRgb(0, 0, 255));
    // The reference named below the labels, in its colour.
    int named = 0;
    for (int y = 44; y < 50; ++y)
        for (int x = 2; x < 50; ++x)
            if (image.pixel(x, y) == ReferenceInk) ++named;
    EXPECT_GT(named, 3);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
