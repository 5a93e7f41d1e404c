// The overlays of a plot scene drawn from their data alone, with no widget
// in the program: the command line's pictures are drawn this way.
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
    Render::RenderOverlays(p, scene);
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

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
