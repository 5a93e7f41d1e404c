// tonestack-cli plot with pictures and a title block over the magnitude plot,
// read back pixel by pixel from the PNGs it writes and set against the same
// plots drawn without them: each lies exactly where it is put, over the
// magnitude plot only, and changes nothing else.
#include "CliProcess.h"
#include "PictureChecks.h"

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Outcome = CliOutcome;

Outcome Cli(const QStringList& args) { return RunCli(TONESTACK_CLI, args); }

std::string Joined(const QStringList& args) { return args.join(' ').toStdString(); }

QRgb At(const QImage& im, int x, int y) { return im.pixel(x, y) & 0xffffff; }

struct Plots {
    QImage magnitude, phase;
};

Plots Plotted(const QStringList& options) {
    QTemporaryDir dir;
    const Outcome r = Cli(QStringList{"plot", "--out", dir.path()} + options);
    EXPECT_EQ(r.status, 0) << Joined(options) << "\n" << r.err.toStdString();
    return {QImage(dir.filePath("magnitude.png")).convertToFormat(QImage::Format_RGB32),
            QImage(dir.filePath("phase.png")).convertToFormat(QImage::Format_RGB32)};
}

// A picture of one colour, written as a PNG in `dir`.
QString Solid(const QTemporaryDir& dir, const QString& name, QSize size, QRgb colour) {
    QImage im(size, QImage::Format_RGB32);
    im.fill(colour);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(im.save(path, "PNG"));
    return path;
}

// The places outside the rectangles `inside` where two pictures of one size
// differ, the first few named.
std::string DifferencesOutside(const QImage& a, const QImage& b, const std::vector<QRect>& inside) {
    if (a.size() != b.size()) return "sizes differ";
    int bad = 0;
    std::string where;
    const auto within = [&inside](int x, int y) {
        for (const QRect& r : inside)
            if (r.contains(x, y)) return true;
        return false;
    };
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!within(x, y) && At(a, x, y) != At(b, x, y) && ++bad <= 5)
                where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
    return bad ? std::to_string(bad) + " differ:" + where : "";
}

// The rows in which two pictures differ, first and last; nothing when none do.
std::optional<std::pair<int, int>> RowsThatDiffer(const QImage& a, const QImage& b) {
    std::optional<std::pair<int, int>> rows;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (At(a, x, y) != At(b, x, y)) {
                rows = rows ? std::pair{rows->first, y} : std::pair{y, y};
                break;
            }
    return rows;
}

constexpr QRgb EquationColour = 0x11c9e9, SchematicColour = 0xe911c9;
const QSize EquationSize(30, 20), SchematicSize(16, 20);

// Where the magnitude window puts the pictures before any is moved, and the
// title block after the editor's OK with its settings left alone.
const QPoint EquationHome(52, 28), SchematicHome(56, 4);
const QRect TitleBlock(440, 200, 157, 35);

} // namespace

TEST(CliPlotOverlays, PicturesLieWhereTheyArePutAndNowhereElse) {
    QTemporaryDir files;
    const QString eq = Solid(files, "equation.png", EquationSize, EquationColour);
    const QString schem = Solid(files, "schema.png", SchematicSize, SchematicColour);
    struct Case {
        const char* name;
        QStringList look; // the window's size and theme, the same without the pictures
        bool equation, schematic;
        std::optional<QPoint> equationAt, schematicAt; // as given; nothing: no option
        QPoint equationCorner, schematicCorner;        // where they must show
    };
    const Case cases[] = {
        {"the equation where it is put", {}, true, false, QPoint(200, 150), {}, {200, 150}, {}},
        {"the equation where the window puts it", {}, true, false, {}, {}, EquationHome, {}},
        {"the schematic where the window puts it", {}, false, true, {}, {}, {}, SchematicHome},
        {"both where they are put", {}, true, true, QPoint(300, 100), QPoint(10, 300), {300, 100}, {10, 300}},
        {"both where the window puts them, in a smaller window", {"--width", "400", "--height", "300"}, true, true,
         {}, {}, EquationHome, SchematicHome},
        {"in the last column, cut at the window's edge", {"--width", "400", "--height", "300"}, true, false,
         QPoint(399, 0), {}, {399, 0}, {}},
        {"on the origin, on another theme", {"--theme", "noir"}, false, true, {}, QPoint(0, 0), {}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList options = c.look;
        if (c.equation) options << "--equation-picture" << eq;
        if (c.schematic) options << "--schematic-picture" << schem;
        const auto place = [](QPoint p) { return QString("%1,%2").arg(p.x()).arg(p.y()); };
        if (c.equationAt) options << "--equation-picture-at" << place(*c.equationAt);
        if (c.schematicAt) options << "--schematic-picture-at" << place(*c.schematicAt);
        const Plots without = Plotted(c.look), with = Plotted(options);
        ASSERT_FALSE(with.magnitude.isNull());
        ASSERT_EQ(with.magnitude.size(), without.magnitude.size());
        const QRect bounds = with.magnitude.rect();
        const QRect eqRect = c.equation ? QRect(c.equationCorner, EquationSize) & bounds : QRect();
        const QRect schemRect = c.schematic ? QRect(c.schematicCorner, SchematicSize) & bounds : QRect();
        ASSERT_FALSE(eqRect.intersects(schemRect)); // the cases keep them apart

        // Each picture whole where it must be...
        for (const auto& [rect, colour] : {std::pair{eqRect, EquationColour}, std::pair{schemRect, SchematicColour}}) {
            if (rect.isEmpty()) continue;
            int wrong = 0;
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x) wrong += At(with.magnitude, x, y) != colour;
            EXPECT_EQ(wrong, 0) << "of " << rect.width() * rect.height() << " pixels at " << rect.x() << ","
                                << rect.y();
            EXPECT_NE(At(without.magnitude, rect.x(), rect.y()), colour); // the colour is the picture's
        }
        // ...and nothing else changed, the phase plot not at all.
        EXPECT_EQ(DifferencesOutside(with.magnitude, without.magnitude, {eqRect, schemRect}), "");
        EXPECT_EQ(Differences(with.phase, without.phase), 0);
    }
}

// The title block shows in its own region and only there, whatever its text;
// its text changes pixels inside it; a line break starts a second line, and a
// backslash followed by n is written as two characters on the first.
TEST(CliPlotOverlays, TitleBlockShowsItsTextInItsRegionOnly) {
    const QImage none = Plotted({}).magnitude;
    const auto block = [](const QString& text) { return Plotted({"--title-block", text}).magnitude; };
    const QImage empty = block(""), a = block("A"), twoLines = block("A\nB"), literal = block("A\\nB");
    const QImage full = block(QString(4000, 'x')), tabbed = block("A\tB");
    const QImage phaseOfFull = Plotted({"--title-block", QString(4000, 'x')}).phase;
    EXPECT_EQ(Differences(phaseOfFull, Plotted({}).phase), 0);

    struct Shown {
        const char* name;
        const QImage& image;
    };
    for (const Shown& s : {Shown{"empty", empty}, Shown{"A", a}, Shown{"two lines", twoLines},
                           Shown{"backslash n", literal}, Shown{"4000 characters", full}, Shown{"a tab", tabbed}}) {
        SCOPED_TRACE(s.name);
        ASSERT_EQ(s.image.size(), none.size());
        EXPECT_EQ(DifferencesOutside(s.image, none, {TitleBlock}), "");
        EXPECT_GT(Differences(s.image, none), TitleBlock.width() * TitleBlock.height() / 2);
    }
    // The empty block is one plain colour inside its frame.
    const QRgb paper = At(empty, TitleBlock.center().x(), TitleBlock.center().y());
    for (int y = TitleBlock.top() + 3; y <= TitleBlock.bottom() - 3; ++y)
        for (int x = TitleBlock.left() + 3; x <= TitleBlock.right() - 3; ++x)
            ASSERT_EQ(At(empty, x, y), paper) << x << "," << y;

    // Text is ink on that paper, in the block.
    const auto firstLine = RowsThatDiffer(a, empty);
    ASSERT_TRUE(firstLine);
    EXPECT_GE(firstLine->first, TitleBlock.top());
    EXPECT_LE(firstLine->second, TitleBlock.bottom());
    EXPECT_GT(Differences(tabbed, a), 0);
    // "A\nB": the first line as "A" alone, then a line below it.
    const auto withSecond = RowsThatDiffer(twoLines, empty);
    ASSERT_TRUE(withSecond);
    EXPECT_EQ(withSecond->first, firstLine->first);
    EXPECT_GT(withSecond->second, firstLine->second + 3);
    EXPECT_LE(withSecond->second, TitleBlock.bottom());
    const auto below = RowsThatDiffer(twoLines, a);
    ASSERT_TRUE(below);
    EXPECT_GT(below->first, firstLine->second);
    // "A\\nB": more on the first line, nothing on a second.
    EXPECT_GT(Differences(literal, a), 0);
    const auto literalRows = RowsThatDiffer(literal, empty);
    ASSERT_TRUE(literalRows);
    EXPECT_LE(literalRows->second, firstLine->second + 3);
}
