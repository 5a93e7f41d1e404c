// The frame's ticks as a list, read without any canvas: the frequency grid of
// wide and narrow ranges, and the graduations of both plots. The expected
// columns come from the decade arithmetic worked out by hand, or for the
// narrow ranges from the cut frequencies worked out to fifty digits.
#include "FrameTicks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace Plot {

// Failures print the ticks as a reader would name them.
void PrintTo(const Tick& t, std::ostream* os) {
    static const char* const kinds[] = {"Origin",         "DecadeLine",     "MinorLine",      "NarrowLine",
                                        "FrequencyLabel", "GraduationLine", "GraduationLabel"};
    *os << kinds[static_cast<int>(t.kind)] << " (" << t.x << ", " << t.y << ")";
    if (IsLabel(t.kind))
        *os << " \"" << t.text << "\"" << (t.bold ? " bold" : "");
    else
        *os << " to (" << t.toX << ", " << t.toY << ")" << (t.pen == TickPen::Phase ? " phase pen" : "");
}

} // namespace Plot

using namespace Plot;

namespace {

Tick Line(TickKind kind, int x, int y, int toX, int toY, TickPen pen) { return {kind, x, y, toX, toY, {}, false, pen}; }
Tick Label(TickKind kind, int x, int y, std::string text, bool bold = false) {
    return {kind, x, y, 0, 0, std::move(text), bold, TickPen::Frame};
}

// The ticks of a decade grid: a decade every `perDecade` columns from column
// 0, its label bold, then two to eight times it at `minor` columns past it,
// each label before its line.
std::vector<Tick> DecadeLines(const std::vector<std::string>& decades, int perDecade, const std::vector<int>& minor,
                             bool minorLabels, int labelRow, TickPen pen) {
    std::vector<Tick> t;
    for (std::size_t d = 0; d < decades.size(); ++d) {
        const int x = static_cast<int>(d) * perDecade;
        t.push_back(Line(TickKind::DecadeLine, x, labelRow, x, 0, pen));
        t.push_back(Label(TickKind::FrequencyLabel, x, labelRow, decades[d], true));
        for (std::size_t j = 0; j < minor.size(); ++j) {
            if (minorLabels)
                t.push_back(Label(TickKind::FrequencyLabel, x + minor[j], labelRow,
                                  j == 0 ? "x2" : std::to_string(j + 2)));
            t.push_back(Line(TickKind::MinorLine, x + minor[j], labelRow, x + minor[j], 0, pen));
        }
    }
    return t;
}

// The 21 lines of a narrow range at `columns`, every third labelled.
std::vector<Tick> NarrowLines(const std::vector<int>& columns, const std::vector<std::string>& labels, int labelRow,
                             TickPen pen) {
    std::vector<Tick> t;
    for (std::size_t n = 0; n < columns.size(); ++n) {
        t.push_back(Line(TickKind::NarrowLine, columns[n], labelRow, columns[n], 0, pen));
        if (n % 3 == 0) t.push_back(Label(TickKind::FrequencyLabel, columns[n], labelRow, labels[n / 3]));
    }
    return t;
}

// The origin line, then a line across the plot and its label at each (row, text).
std::vector<Tick> Graduations(int yorig, int maxX, const std::vector<std::pair<int, std::string>>& rows, TickPen pen) {
    std::vector<Tick> t = {Line(TickKind::Origin, 0, yorig, maxX, yorig, TickPen::Frame)};
    for (const auto& [y, text] : rows) {
        t.push_back(Line(TickKind::GraduationLine, 0, y, maxX, y, pen));
        t.push_back(Label(TickKind::GraduationLabel, 2, y, text));
    }
    return t;
}

const std::vector<TickKind> frequencyKinds = {TickKind::DecadeLine, TickKind::MinorLine, TickKind::NarrowLine,
                                              TickKind::FrequencyLabel};
const std::vector<TickKind> graduationKinds = {TickKind::Origin, TickKind::GraduationLine, TickKind::GraduationLabel};
const std::vector<TickKind> allKinds = {TickKind::Origin,         TickKind::DecadeLine,     TickKind::MinorLine,
                                        TickKind::NarrowLine,     TickKind::FrequencyLabel, TickKind::GraduationLine,
                                        TickKind::GraduationLabel};

std::vector<Tick> Only(const std::vector<Tick>& ticks, const std::vector<TickKind>& kinds) {
    std::vector<Tick> kept;
    for (const auto& t : ticks)
        if (std::find(kinds.begin(), kinds.end(), t.kind) != kinds.end()) kept.push_back(t);
    return kept;
}

FrameInput Input(long double p1, long double p2, int maxX, int maxY, int yorig, long double unit, bool phase = false,
                 std::string suffix = {}) {
    return {p1, p2, maxX, maxY, yorig, unit, phase, std::move(suffix)};
}

// 300 columns a decade: j times a decade lies 300 log10(j) columns past it.
const std::vector<int> minor300 = {90, 143, 181, 210, 233, 254, 271};
// 100 columns a decade.
const std::vector<int> minor100 = {30, 48, 60, 70, 78, 85, 90};

struct Case {
    const char* name;
    FrameInput in;
    std::vector<TickKind> kinds; // the kinds of tick compared
    std::vector<Tick> want;
};

const Case cases[] = {
    // A scale of 0 leaves no graduation, so these compare the whole list.
    {"three decades with their x2 labels", Input(10, 10000, 900, 416, 200, 0), allKinds,
     [] {
         auto t = DecadeLines({"10", "100", "1000"}, 300, minor300, true, 380, TickPen::Frame);
         t.insert(t.begin(), Line(TickKind::Origin, 0, 200, 900, 200, TickPen::Frame));
         return t;
     }()},
    // The 0.1 Hz decade is written without decimals: "0".
    {"from 0.1 Hz", Input(0.1L, 100, 900, 416, 200, 0), frequencyKinds,
     DecadeLines({"0", "1", "10"}, 300, minor300, true, 380, TickPen::Frame)},
    // Past six decades the lines stay and their labels go; from 1E5 the
    // decades are written as powers.
    {"seven decades", Input(1, 1e7L, 700, 416, 200, 0), frequencyKinds,
     DecadeLines({"1", "10", "100", "1000", "10000", "1E 5", "1E 6"}, 100, minor100, false, 380, TickPen::Frame)},
    {"seven decades on the phase plot", Input(1, 1e7L, 700, 416, 200, 0, true, "°"), frequencyKinds,
     DecadeLines({"1", "10", "100", "1000", "10000", "1E 5", "1E 6"}, 100, minor100, false, 380, TickPen::Phase)},
    // 810 columns: the lines are Round(40.5) = 40 columns apart, so the last
    // stops short of 500 Hz at 100 * 5^(800/810) Hz. Whole hertz, cut down.
    {"100 to 500 Hz", Input(100, 500, 810, 488, 244, 0), frequencyKinds,
     NarrowLines({0, 39, 79, 116, 158, 197, 240, 279, 318, 359, 399, 439, 479, 520, 560, 599, 639, 680, 720, 759, 800},
                {"       100", "       126", "       161", "       204", "       259", "       329", "       418"}, 452,
                TickPen::Frame)},
    // Three digits would put every line on 20000 Hz: the step of 1/20 Hz
    // gives hundredths instead. Line n lies 40n/810 Hz up, cut to the
    // hundredth, and the axis puts it 810 columns a hertz from 20000 Hz.
    {"20000 to 20001 Hz", Input(20000, 20001, 810, 488, 244, 0), frequencyKinds,
     NarrowLines({0, 32, 73, 113, 154, 194, 235, 275, 316, 356, 397, 437, 478, 518, 559, 599, 640, 672, 713, 753, 794},
                {"  20000.00", "  20000.14", "  20000.29", "  20000.44", "  20000.59", "  20000.74", "  20000.88"}, 452,
                TickPen::Frame)},
    // Four steps of 25 rows either way, too few to thin; row 0 gets none.
    {"dB graduations", Input(10, 10000, 900, 216, 100, 25), graduationKinds,
     Graduations(100, 900,
                 {{75, "1"}, {50, "2"}, {25, "3"}, {100, "0"}, {125, "-1"}, {150, "-2"}, {175, "-3"}, {200, "-4"}},
                 TickPen::Frame)},
    // 30 steps up and 50 down: every Round(80 / 20) = 4th is drawn.
    {"dB graduations thinned", Input(10, 10000, 900, 416, 150, 5), graduationKinds,
     Graduations(150, 900,
                 {{130, "4"},   {110, "8"},   {90, "12"},   {70, "16"},   {50, "20"},   {30, "24"},   {10, "28"},
                  {150, "0"},   {170, "-4"},  {190, "-8"},  {210, "-12"}, {230, "-16"}, {250, "-20"}, {270, "-24"},
                  {290, "-28"}, {310, "-32"}, {330, "-36"}, {350, "-40"}, {370, "-44"}, {390, "-48"}},
                 TickPen::Frame)},
    // Ten steps of 20 rows either way; the tenth up falls on row 0.
    {"phase in degrees", Input(10, 10000, 900, 416, 200, 20, true, "°"), graduationKinds,
     Graduations(200, 900,
                 {{180, "1°"},  {160, "2°"},  {140, "3°"},  {120, "4°"},  {100, "5°"},  {80, "6°"},
                  {60, "7°"},   {40, "8°"},   {20, "9°"},   {200, "0°"},  {220, "-1°"}, {240, "-2°"},
                  {260, "-3°"}, {280, "-4°"}, {300, "-5°"}, {320, "-6°"}, {340, "-7°"}, {360, "-8°"},
                  {380, "-9°"}, {400, "-10°"}},
                 TickPen::Phase)},
    // 37.5 rows a step: the half rows go to the even one.
    {"phase in radians", Input(10, 10000, 900, 488, 244, 37.5L, true), graduationKinds,
     Graduations(244, 900,
                 {{206, "1"}, {169, "2"}, {132, "3"}, {94, "4"}, {56, "5"}, {19, "6"}, {244, "0"},
                  {282, "-1"}, {319, "-2"}, {356, "-3"}, {394, "-4"}, {432, "-5"}, {469, "-6"}},
                 TickPen::Phase)},
    // No range: the origin alone, no frequency is given a column.
    {"no range", Input(0, 10000, 900, 416, 200, 0), allKinds,
     {Line(TickKind::Origin, 0, 200, 900, 200, TickPen::Frame)}},
};

TEST(FrameTicks, Table) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Only(FrameTicks(c.in), c.kinds), c.want);
    }
}

TEST(FrameTicks, LayoutOfTheList) {
    struct Row {
        const char* name;
        FrameInput in;
        int diz, ngradpos, ngradneg, raison;
    } rows[] = {
        {"three decades", Input(10, 10000, 900, 416, 200, 0), 3, -1, -1, 0}, // a scale of 0: no step either way
        {"20000 to 20001 Hz", Input(20000, 20001, 810, 488, 244, 0), 0, -1, -1, 0},
        {"dB thinned", Input(10, 10000, 900, 416, 150, 5), 3, 30, 50, 4},
        {"radians", Input(10, 10000, 900, 488, 244, 37.5L, true), 3, 6, 6, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const FrameLayout l = LayOutFrame(r.in).layout;
        EXPECT_EQ(l.diz, r.diz);
        EXPECT_EQ(l.ngradpos, r.ngradpos);
        EXPECT_EQ(l.ngradneg, r.ngradneg);
        EXPECT_EQ(l.raison, r.raison);
    }
}

TEST(FrameTicks, NarrowGridOfAFewHertzGetsDecimals) {
    struct Row {
        long double p1, p2;
        int decimals;
        long double pas_gr;
    } rows[] = {
        {100, 500, 0, 40.5L},          // three digits tell the lines apart
        {20000, 20001, 2, 40.5L},      // a step of 1/20 Hz: hundredths
        {1000000, 1000010, 1, 40.5L},  // a step of 1/2 Hz: tenths
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.p1 << ".." << r.p2);
        const NarrowGrid g = NarrowGridOf(r.p1, r.p2, 810);
        EXPECT_EQ(g.decimals, r.decimals);
        EXPECT_EQ(g.pas_gr, r.pas_gr);
        // 21 rising frequencies within the range, the rest of the array untouched.
        for (int n = 1; n <= 20; ++n) EXPECT_GT(g.val_gradX[n], g.val_gradX[n - 1]) << "line " << n;
        EXPECT_GE(g.val_gradX[0], r.p1);
        EXPECT_LT(g.val_gradX[20], r.p2);
        for (int n = 21; n <= 100; ++n) EXPECT_EQ(g.val_gradX[n], 0) << "slot " << n;
    }
}

// The grid steps one position past its last line; on the widest plot an int
// counts that step past its largest value, which the sanitizers' build
// (test.sh --sanitize) stops at.
TEST(FrameTicks, NarrowGridOfTheWidestPlotStaysWithinItsColumns) {
    for (const int maxX : {INT_MAX, INT_MAX - 19, 2045222521, 1440}) {
        SCOPED_TRACE(maxX);
        const NarrowGrid g = NarrowGridOf(1000, 2000, maxX);
        EXPECT_EQ(g.decimals, 0);
        for (int n = 1; n <= 20; ++n) EXPECT_GT(g.val_gradX[n], g.val_gradX[n - 1]) << "line " << n;
        EXPECT_EQ(g.val_gradX[0], 1000);
        EXPECT_LE(g.val_gradX[20], 2000);
        EXPECT_GE(g.val_gradX[20], 1990);
    }
}

} // namespace
