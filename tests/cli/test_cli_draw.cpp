// tonestack-cli plot and print draw their pictures from the plots' scenes:
// run here in the test's own process, they make no widget at all, and what
// they write is what the scenes of the same options show.
#include "Options.h"
#include "PlotCommand.h"
#include "PrintCommand.h"
#include "SceneOfPlot.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts the widgets made while it lives: every widget tells the application
// of its creation, whatever becomes of it afterwards.
class WidgetsMade : public QObject {
public:
    WidgetsMade() { qApp->installEventFilter(this); }
    ~WidgetsMade() override { qApp->removeEventFilter(this); }
    int count = 0;
    QStringList names;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Create && o->isWidgetType()) {
            ++count;
            if (names.size() < 5) names << o->metaObject()->className();
        }
        return false;
    }
};

std::vector<std::string> Args(const QStringList& args) {
    std::vector<std::string> out;
    for (const QString& a : args) out.push_back(a.toStdString());
    return out;
}

// A widget made in front of the filter: the filter sees it, so that a count
// of 0 below means something.
TEST(CliDraw, TheCountSeesAWidget) {
    WidgetsMade made;
    { QWidget w; }
    EXPECT_EQ(made.count, 1);
}

TEST(CliDraw, PlotAndPrintMakeNoWidget) {
    QTemporaryDir dir;
    const QString picture = QString(TONESTACK_FIXTURES) + "/pictures/bmp-rle8-delta-skips-61x40.bmp";
    const QStringList pictures = {"--title-block", "Ampli", "--schematic-picture", picture};
    struct Case {
        const char* what;
        QStringList args;
        bool print;
    } cases[] = {
        {"plot", QStringList{"--out", dir.filePath("png")} + pictures, false},
        {"plot svg", QStringList{"--out", dir.filePath("svg"), "--format", "svg", "--theme", "noir"}, false},
        {"print", QStringList{"--pdf", dir.filePath("one.pdf")} + pictures, true},
        {"print combined", QStringList{"--pdf", dir.filePath("both.pdf"), "--combined"} + pictures, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool help = false;
        WidgetsMade made;
        int status = -1;
        if (c.print)
            status = Cli::DrawPrint(Cli::ParsePrint(Args(c.args), help));
        else
            status = Cli::DrawPlots(Cli::ParsePlot(Args(c.args), help));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(made.count, 0) << made.names.join(", ").toStdString();
    }
    EXPECT_TRUE(QFile::exists(dir.filePath("png/magnitude.png")));
    EXPECT_TRUE(QFile::exists(dir.filePath("svg/phase.svg")));
    EXPECT_TRUE(QFile::exists(dir.filePath("one.pdf")));
    EXPECT_TRUE(QFile::exists(dir.filePath("both.pdf")));
}

// The PNGs are the pictures of the scenes the options give, the title block
// and the picture over the magnitude plot where the editor's OK and the
// legend menu put them.
TEST(CliDraw, PicturesAreTheScenesOfTheOptions) {
    QTemporaryDir dir;
    const QString picture = QString(TONESTACK_FIXTURES) + "/pictures/bmp-rle8-delta-skips-61x40.bmp";
    bool help = false;
    const Cli::PlotOptions o = Cli::ParsePlot(
        Args({"--out", dir.path(), "--width", "640", "--height", "400", "--title-block", "Ampli", "--schematic-picture",
              picture, "--schematic-picture-at", "300,40"}),
        help);
    ASSERT_EQ(Cli::DrawPlots(o), 0);
    Cli::OverlayPictures pictures;
    ASSERT_FALSE(Cli::ReadPictures(o, pictures));
    Cli::DrawAsConfirmed(o);
    const Cli::PlotScenes scenes = Cli::ScenesOf(o, pictures);
    ASSERT_TRUE(scenes.magnitude.titleBlock);
    EXPECT_EQ(scenes.magnitude.titleBlock->rect, QRect(Scene::TitleBlockPlace, QSize(157, 35)));
    EXPECT_EQ(scenes.magnitude.titleBlock->text, "Ampli");
    ASSERT_EQ(scenes.magnitude.pictures.size(), 1u);
    EXPECT_EQ(scenes.magnitude.pictures[0].at, QPoint(300, 40));
    EXPECT_TRUE(scenes.phase.pictures.empty());
    EXPECT_FALSE(scenes.phase.titleBlock);
    ASSERT_TRUE(scenes.magnitude.status);
    EXPECT_EQ(scenes.magnitude.status->text, Scene::MagnitudeStatus());
    EXPECT_EQ(scenes.magnitude.size, QSize(640, 400));
    EXPECT_EQ(QImage(dir.filePath("magnitude.png")).convertToFormat(QImage::Format_RGB32),
              Scene::PictureOf(scenes.magnitude));
    EXPECT_EQ(QImage(dir.filePath("phase.png")).convertToFormat(QImage::Format_RGB32), Scene::PictureOf(scenes.phase));
}

} // namespace
