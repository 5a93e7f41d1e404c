// The frame of the plots: grid, labels and graduations, read from the marks
// of the plot's scene, then the same frame in real windows, read from their
// pixels.
#include "ModelRange.h"
#include "PlotFrame.h"
#include "PlotLook.h"
#include "Render.h"
#include "SceneOfPlot.h"
#include "Sweep.h"
#include "PlotWindowsFixture.h"
#include "TFL_module.h"
#include "TFL_phase.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

using namespace Plot;

namespace {

// The model put back as at the program's start when the test is done with it.
using StoreKept = ModelKept;


// The frame's marks as the scene of the plot lists them: each line with the
// pen it is drawn in, each label with its style.
struct Recorder {
    struct Line {
        int x0, y0, x1, y1;
        Colour pen;
    };
    struct Label {
        int x, y;
        std::string s;
        bool bold;
    };
    std::vector<Line> lines;
    std::vector<Label> labels;
    FrameLayout layout; // what the frame worked out

    std::vector<int> VerticalColumns() const {
        std::vector<int> xs;
        for (const auto& l : lines)
            if (l.x0 == l.x1 && l.y1 == 0) xs.push_back(l.x0);
        return xs;
    }
    std::vector<int> HorizontalRows() const {
        std::vector<int> ys;
        for (const auto& l : lines)
            if (l.y0 == l.y1 && l.x0 == 0) ys.push_back(l.y0);
        return ys;
    }
    const Label* LabelAt(int x, int y) const {
        for (const auto& t : labels)
            if (t.x == x && t.y == y) return &t;
        return nullptr;
    }
};

constexpr Colour framePen = 0x123456;

Scene::PlotKind PhaseKind(bool degrees) { return Scene::PhaseKind(degrees, false); }

// The plot layer of the range lo..hi on those axes, every curve on row 0.
Render::PlotLayer LayerOf(long double lo, long double hi, const Model::View& view, const Scene::PlotKind& kind) {
    static const std::vector<int> flat(Sweep::LastColumn + 1, 0);
    Scene::PlotData d;
    d.rangeSet = true;
    d.p1 = lo;
    d.p2 = hi;
    d.rows.assign(Sweep::Slots + 1, flat);
    d.labels.assign(12, QString());
    Scene::Colours colours = ColoursOf(Thstd);
    colours.frame = ToQColor(framePen);
    return Scene::LayerOf(d, view, kind, colours, false);
}

// The marks of the scene's frame, the pens as the render applies them: from
// the first line that asks for the phase pen, every later line keeps it.
Recorder Marks(const Render::Frame& frame) {
    Recorder r;
    bool phase = false;
    for (const Render::FrameMark& m : frame.marks) {
        if (m.label) {
            r.labels.push_back({m.from.x(), m.from.y(), m.text.toStdString(), m.bold});
        } else {
            phase = phase || m.phasePen;
            r.lines.push_back(
                {m.from.x(), m.from.y(), m.to.x(), m.to.y(), FromQColor(phase ? frame.phasePen : frame.pen)});
        }
    }
    return r;
}

Recorder Draw(PlotFrame& f, long double lo, long double hi, int maxX, int maxY, int yorig, long double unit,
              const Scene::PlotKind& kind = Scene::MagnitudeKind()) {
    ConfirmRange(lo, hi);
    f.SetOwnView({maxX, maxY, yorig, unit, 0});
    f.recale_graduations();
    const Render::PlotLayer layer = LayerOf(lo, hi, f.view, kind);
    if (!layer.frame) return {};
    Recorder r = Marks(*layer.frame);
    r.layout = LayOutFrame({lo, hi, maxX, maxY, yorig, unit, kind.phaseFrame, kind.graduationSuffix}).layout;
    return r;
}

bool Has(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

} // namespace

TEST(FrequencyGrid, TenTo40000HzOn800Columns) {
    PlotFrame f;
    Recorder r = Draw(f, 10, 40000, 800, 488, 244, 10);
    EXPECT_NEAR(static_cast<double>(r.layout.rapprt), 3.602, 1e-3);
    EXPECT_EQ(r.layout.diz, 4);
    const int yg = 488 - 16 - 20;
    const std::map<int, std::string> decades = {{0, "10"}, {222, "100"}, {444, "1000"}, {666, "10000"}};
    for (const auto& [x, text] : decades) {
        SCOPED_TRACE(text);
        const auto* l = r.LabelAt(x, yg);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->s, text);
        EXPECT_TRUE(l->bold);
    }
    const std::vector<std::pair<int, std::string>> firstDecade = {{67, "x2"}, {106, "3"}, {134, "4"}, {155, "5"},
                                                                   {173, "6"}, {188, "7"}, {201, "8"}};
    const auto cols = r.VerticalColumns();
    for (const auto& [x, text] : firstDecade) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(Has(cols, x));
        const auto* l = r.LabelAt(x, yg);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->s, text);
        EXPECT_FALSE(l->bold);
    }
    EXPECT_FALSE(Has(cols, f.xgraph(90))); // no line at nine times the decade
    // 50000..80000 Hz fall right of the window; every grid line reaches row 0 from the label row.
    EXPECT_EQ(cols.size(), 4u * 8);
    EXPECT_GT(*std::max_element(cols.begin(), cols.end()), 800);
    for (const auto& l : r.lines)
        if (l.x0 == l.x1) {
            EXPECT_EQ(l.y0, yg);
        }
}

TEST(FrequencyGrid, DecadeCases) {
    struct Case {
        long double lo, hi;
        int diz;
        std::vector<std::string> decadeLabels;
        bool intermediateLabels;
        long double lastLine;
    } cases[] = {
        {10, 20000, 3, {"10", "100", "1000"}, true, 8000}, // no line marks 10000 Hz
        {100, 1000, 1, {"100"}, true, 800},               // exactly one decade: decade form
        {1, 1e7L, 7, {"1", "10", "100", "1000", "10000", "1E 5", "1E 6"}, false, 8e6L},
        {10, 1e7L, 6, {"10", "100", "1000", "10000", "1E 5", "1E 6"}, true, 8e6L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
        PlotFrame f;
        Recorder r = Draw(f, c.lo, c.hi, 800, 488, 244, 10);
        EXPECT_EQ(r.layout.diz, c.diz);
        std::vector<std::string> bold, plain;
        for (const auto& t : r.labels)
            if (t.y == 488 - 36) (t.bold ? bold : plain).push_back(t.s);
        EXPECT_EQ(bold, c.decadeLabels);
        EXPECT_EQ(plain.size(), c.intermediateLabels ? 7u * c.diz : 0u);
        const auto cols = r.VerticalColumns();
        EXPECT_EQ(cols.size(), 8u * c.diz); // all grid lines are drawn
        EXPECT_EQ(*std::max_element(cols.begin(), cols.end()), f.xgraph(c.lastLine));
    }
}

TEST(FrequencyGrid, NarrowRange100To500Hz) {
    PlotFrame f;
    Recorder r = Draw(f, 100, 500, 800, 488, 244, 10);
    EXPECT_NEAR(static_cast<double>(r.layout.rapprt), 0.699, 1e-3);
    EXPECT_EQ(f.Narrow().pas_gr, 40);
    const auto cols = r.VerticalColumns();
    ASSERT_EQ(cols.size(), 21u);
    // Near every 40th column; the positions are cut to three digits, which moves them left.
    for (int j = 0; j <= 20; ++j) EXPECT_NEAR(cols[j], 40 * j, 5) << "line " << j;
    const long double freqs[] = {108, 117, 127, 137, 149, 162};
    const int columns[] = {38, 78, 119, 156, 198, 240};
    for (int j = 1; j <= 6; ++j) {
        EXPECT_EQ(f.Narrow().val_gradX[j], freqs[j - 1]) << "line " << j;
        EXPECT_EQ(cols[j], columns[j - 1]) << "line " << j;
    }
    std::vector<std::string> labels;
    for (const auto& t : r.labels)
        if (t.y == 488 - 36) labels.push_back(t.s);
    const std::vector<std::string> expected = {"       100", "       127", "       162", "       206",
                                               "       262", "       334", "       425"};
    EXPECT_EQ(labels, expected);
}

TEST(FrequencyGrid, NarrowPositionsCutToThreeDigits) {
    // From 100 Hz up three significant digits, whole hertz from 10, tenths below.
    struct Case {
        long double lo, hi;
        long double first, second;
    } cases[] = {{1000, 2000, 1000, 1030}, {20, 25, 20, 20}, {1, 1.5L, 1, 1}};
    for (const auto& c : cases) {
        PlotFrame f;
        Draw(f, c.lo, c.hi, 800, 488, 244, 10);
        EXPECT_EQ(f.Narrow().val_gradX[0], c.first) << c.lo;
        for (int n = 0; n <= 20; ++n) {
            const long double v = f.Narrow().val_gradX[n];
            const long double unit = v >= 100 ? std::pow(10.0L, std::floor(std::log10(v)) - 2) : v >= 10 ? 1 : 0.1L;
            EXPECT_NEAR(static_cast<double>(v / unit), std::nearbyint(static_cast<double>(v / unit)), 1e-9) << v;
        }
    }
}

TEST(FrequencyGrid, RangesOfAFewHertzGetLabelsThatTellTheLinesApart) {
    struct Case {
        long double lo, hi;
        std::vector<std::string> labels;
    } cases[] = {
        // The frequency under every third line, cut to the hundredth (tenth):
        // the axis is logarithmic, so each lies a hair below the even step.
        {20000, 20001, {"20000.00", "20000.14", "20000.29", "20000.44", "20000.59", "20000.74", "20000.89"}},
        {1000000, 1000010, {"1000000.0", "1000001.4", "1000002.9", "1000004.4", "1000005.9", "1000007.4", "1000008.9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
        PlotFrame f;
        Recorder r = Draw(f, c.lo, c.hi, 800, 488, 244, 10);
        std::vector<std::string> labels;
        for (const auto& t : r.labels)
            if (t.y == 488 - 36) labels.push_back(t.s);
        std::vector<std::string> trimmed;
        for (auto l : labels) trimmed.push_back(l.substr(l.find_first_not_of(' ')));
        EXPECT_EQ(trimmed, c.labels);
        // 21 lines in 21 different columns, spread over the plot.
        auto cols = r.VerticalColumns();
        ASSERT_EQ(cols.size(), 21u);
        EXPECT_EQ(std::set<int>(cols.begin(), cols.end()).size(), 21u);
        EXPECT_GE(cols.back(), 700);
    }
}

TEST(Graduations, ScalesWithoutEndDrawABoundedFrame) {
    // A scale of 0, far below a pixel a step, not a number, or upside down:
    // the frame (one origin line and 32 grid lines) is drawn in bounded time.
    struct Case {
        long double unit;
        int yorig;
        std::size_t mostLines;
    } cases[] = {{0, 472, 33}, {1e-30L, 244, 80}, {std::nanl(""), 244, 33}, {-5, 244, 33}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << ", origin " << c.yorig);
        PlotFrame f;
        Recorder r = Draw(f, 10, 40000, 800, 488, c.yorig, c.unit);
        EXPECT_LE(r.lines.size(), c.mostLines);
        EXPECT_LE(r.layout.ngradpos, 100000);
        EXPECT_LE(r.layout.ngradneg, 100000);
    }
}

TEST(Graduations, RowsLabelsAndThinning) {
    PlotFrame f;
    Recorder r = Draw(f, 10, 40000, 800, 488, 244, 10);
    EXPECT_EQ(f.Y_TOP(), 472);
    EXPECT_EQ(r.layout.ngradpos, 24);
    EXPECT_EQ(r.layout.ngradneg, 22);
    EXPECT_EQ(r.layout.raison, 2);
    std::vector<std::pair<int, std::string>> got;
    for (const auto& t : r.labels)
        if (t.x == 2) got.emplace_back(t.y, t.s);
    std::vector<std::pair<int, std::string>> want;
    for (int g = 2; g <= 24; g += 2) want.emplace_back(244 - 10 * g, std::to_string(g));
    for (int g = 0; g <= 22; g += 2) want.emplace_back(244 + 10 * g, g == 0 ? "0" : "-" + std::to_string(g));
    EXPECT_EQ(got, want);
    std::set<int> rows;
    for (int y : r.HorizontalRows()) rows.insert(y);
    for (const auto& [y, s] : want) EXPECT_TRUE(rows.count(y)) << "no line at row " << y;
    // The horizontal lines span the plot; the origin line first, in the frame pen.
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines[0].y0, 244);
    EXPECT_EQ(r.lines[0].x1, 800);
}

TEST(Graduations, ThinningRoundsTiesToEven) {
    struct Case {
        int total, raison;
    } cases[] = {{10, 0}, {30, 2}, {50, 2}, {70, 4}};
    // Origin on row 0, ten rows a step, Y_TOP exactly `total` steps down.
    for (const auto& c : cases) {
        PlotFrame f;
        const FrameLayout l = Draw(f, 10, 40000, 800, 16 + 10 * c.total, 0, 10).layout;
        EXPECT_EQ(l.ngradpos + l.ngradneg, c.total);
        EXPECT_EQ(l.raison, c.raison) << "total " << c.total;
    }
}

TEST(Graduations, NoneOnRowZeroAndNoneBeyondAnOrigin) {
    PlotFrame f;
    Recorder r = Draw(f, 10, 40000, 800, 488, 240, 10); // graduation 24 falls on row 0
    for (const auto& t : r.labels) EXPECT_NE(t.y, 0) << t.s;
    for (int y : r.HorizontalRows()) EXPECT_NE(y, 0);
    // An origin below Y_TOP: no "0" label and no graduation below.
    PlotFrame g;
    Recorder below = Draw(g, 10, 40000, 800, 488, 500, 10);
    EXPECT_LT(below.layout.ngradneg, 0);
    for (const auto& t : below.labels) EXPECT_NE(t.s, "0");
}

TEST(Graduations, PhaseInDegrees) {
    PlotFrame f;
    Recorder r = Draw(f, 10, 40000, 800, 488, 244, 2, PhaseKind(true));
    EXPECT_EQ(r.layout.ngradpos, 122);
    EXPECT_EQ(r.layout.ngradneg, 114);
    EXPECT_EQ(r.layout.raison, 12);
    std::vector<std::string> above, below;
    for (const auto& t : r.labels)
        if (t.x == 2) (t.y < 244 ? above : below).push_back(t.s);
    std::vector<std::string> wantAbove, wantBelow;
    for (int g = 12; g <= 120; g += 12) wantAbove.push_back(std::to_string(g) + "°");
    for (int g = 0; g <= 108; g += 12) wantBelow.push_back(g == 0 ? "0°" : "-" + std::to_string(g) + "°");
    EXPECT_EQ(above, wantAbove);
    EXPECT_EQ(below, wantBelow);
    // Only the origin line keeps the theme's pen; the rest of the frame uses the phase pen.
    EXPECT_EQ(r.lines[0].pen, framePen);
    for (std::size_t i = 1; i < r.lines.size(); ++i) EXPECT_EQ(r.lines[i].pen, phaseFramePen);
}

TEST(FrameDrawing, SceneCarriesTheListedTicksInOrder) {
    struct Case {
        long double lo, hi, unit;
        bool phase, degrees;
    } cases[] = {
        {10, 40000, 10, false, false},      {10, 40000, 2, true, true}, {100, 500, 10, false, false},
        {20000, 20001, 37.5L, true, false}, {1, 1e7L, 5, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi << (c.phase ? " phase" : ""));
        const StoreKept kept;
        const Scene::PlotKind kind = c.phase ? PhaseKind(c.degrees) : Scene::MagnitudeKind();
        const Model::View view{800, 488, 244, c.unit, 0};
        const Render::PlotLayer layer = LayerOf(c.lo, c.hi, view, kind);
        ASSERT_TRUE(layer.frame);
        EXPECT_EQ(FromQColor(layer.frame->pen), framePen);
        EXPECT_EQ(FromQColor(layer.frame->phasePen), phaseFramePen);
        EXPECT_EQ(FromQColor(layer.frame->text), Thstd[txcol]);
        EXPECT_EQ(layer.frame->font, PlotFont());
        const Recorder r = Marks(*layer.frame);

        const FrameDrawing d =
            LayOutFrame({c.lo, c.hi, 800, 488, 244, c.unit, c.phase, c.phase && c.degrees ? "°" : ""});
        std::size_t line = 0, label = 0;
        for (const Tick& t : d.ticks) {
            if (IsLabel(t.kind)) {
                ASSERT_LT(label, r.labels.size());
                const auto& got = r.labels[label++];
                EXPECT_EQ(got.x, t.x);
                EXPECT_EQ(got.y, t.y);
                EXPECT_EQ(got.s, t.text);
                EXPECT_EQ(got.bold, t.bold) << t.text;
            } else {
                ASSERT_LT(line, r.lines.size());
                const auto& got = r.lines[line++];
                EXPECT_EQ(got.x0, t.x);
                EXPECT_EQ(got.y0, t.y);
                EXPECT_EQ(got.x1, t.toX);
                EXPECT_EQ(got.y1, t.toY);
                EXPECT_EQ(got.pen, t.pen == TickPen::Phase ? phaseFramePen : framePen);
            }
        }
        EXPECT_EQ(line, r.lines.size());
        EXPECT_EQ(label, r.labels.size());
    }
}

// The frame as the scene is rendered: the lines in their pens and the labels
// in the frame's text colour, read from the picture.
TEST(FrameDrawing, RenderedSceneShowsTheMarksInTheirPens) {
    for (const bool phase : {false, true}) {
        SCOPED_TRACE(phase ? "phase" : "magnitude");
        const StoreKept kept;
        const Model::View view{800, 488, 244, 10, 0};
        Render::PlotScene scene;
        scene.size = QSize(800, 488);
        scene.plot = LayerOf(10, 40000, view, phase ? PhaseKind(true) : Scene::MagnitudeKind());
        ASSERT_TRUE(scene.plot->frame);
        scene.plot->curves.clear(); // the frame alone
        scene.plot->units.clear();
        const QImage im = Scene::PictureOf(scene);
        const Recorder r = Marks(*scene.plot->frame);
        const auto at = [&](int x, int y) { return static_cast<Colour>(im.pixel(x, y) & 0xffffff); };
        // The origin line in the window's pen, and over it, as over the grid
        // columns, the phase plot's own pen on that plot.
        EXPECT_EQ(at(400, 244), phase ? phaseFramePen : framePen);
        int columns = 0;
        for (int x : r.VerticalColumns())
            if (x < 800) {
                ++columns;
                EXPECT_EQ(at(x, 100), phase ? phaseFramePen : framePen) << "column " << x;
            }
        EXPECT_EQ(columns, 27); // from 40000 Hz on, on the last column or right of it
        // A decade's label in the frame's text colour, right of its line's foot.
        const auto* label = r.LabelAt(222, 488 - 36);
        ASSERT_NE(label, nullptr);
        int ink = 0;
        for (int y = label->y; y < label->y + 12; ++y)
            for (int x = label->x + 1; x < label->x + 20; ++x) ink += at(x, y) == Thstd[txcol];
        EXPECT_GT(ink, 5) << "no text at the label " << label->s;
    }
}

TEST(FrameDrawing, LeavesTheSweepAlone) {
    // Painting reads the range and never writes it: the model keeps whatever
    // it had, wide range or narrow.
    const std::pair<long double, long double> ranges[] = {{10, 40000}, {100, 500}, {20000, 20001}};
    for (const auto& [lo, hi] : ranges) {
        SCOPED_TRACE(testing::Message() << lo << ".." << hi);
        const StoreKept kept;
        ConfirmRange(lo, hi);
        const long double kp1 = Model::kp1, kp2p1 = Model::kp2p1;
        PlotFrame f;
        Draw(f, lo, hi, 800, 488, 244, 10);
        EXPECT_EQ(Model::p1, lo);
        EXPECT_EQ(Model::p2, hi);
        EXPECT_EQ(Model::kp1, kp1);
        EXPECT_EQ(Model::kp2p1, kp2p1);
    }
}

// The same frame drawn by the real windows, read from their canvases.
class WindowFrame : public PlotWindowsFixture {
protected:
    void SetUp() override {
        PlotWindowsFixture::SetUp();
        ConfirmStartRange(); // 10 .. 40000 Hz
        QApplication::processEvents();
    }

    static QRgb At(const QImage& im, int x, int y) { return im.pixel(x, y) & 0xffffff; }
};

TEST_F(WindowFrame, GridColumnsAndThemes) {
    ASSERT_TRUE(FL_module->isVisible());
    EXPECT_EQ(FL_module->maxX, 800);
    EXPECT_EQ(FL_module->maxY, 488);
    struct Case {
        void (TFL_module::*command)();
        Colour background, magPen, phasePen, phaseCurve, labels;
    } cases[] = {
        {&TFL_module::Fondgrisstandard1Click, RGB(208, 208, 208), RGB(0, 128, 128), RGB(0, 128, 128), bleumoy,
         RGB(0, 0, 0)},
        {&TFL_module::Fondblancimpression1Click, RGB(255, 255, 255), RGB(136, 136, 136), RGB(0, 128, 128), bleumoy,
         RGB(0, 0, 0)},
        {&TFL_module::Fondnoir1Click, RGB(0, 0, 0), RGB(0, 128, 128), RGB(0, 128, 128), bleuciel,
         RGB(208, 208, 208)},
    };
    for (const auto& c : cases) {
        (FL_module->*c.command)();
        FL_module->Repaint();
        const QImage& m = FL_module->Image();
        SCOPED_TRACE(testing::Message() << std::hex << c.background);
        EXPECT_EQ(At(m, 400, 100), c.background);
        // Decade line of 100 Hz and the 3rd line of the first decade, between label row and top.
        for (int x : {222, 444, 106}) EXPECT_EQ(At(m, x, 150), c.magPen) << "column " << x;
        EXPECT_EQ(At(m, 212, 150), c.background); // no line at 90 Hz
        // Label row: some pixel of the "1000" label is in the text colour.
        bool text = false;
        for (int x = 445; x < 480 && !text; ++x)
            for (int y = 452; y < 466 && !text; ++y) text = At(m, x, y) == c.labels;
        EXPECT_TRUE(text);

        FL_module->Phase1Click();
        QApplication::processEvents();
        ASSERT_TRUE(FL_phase->isVisible());
        const QImage& p = FL_phase->Image();
        EXPECT_EQ(p.size(), QSize(800, 488));
        EXPECT_EQ(At(p, 400, 100), c.background);
        EXPECT_EQ(At(p, 222, 150), c.phasePen);
        EXPECT_EQ(At(p, 300, Model::Rows().curves[1].phRows[300]), c.phaseCurve);
        FL_phase->Magnitude1Click();
        QApplication::processEvents();
    }
}
