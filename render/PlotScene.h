#pragma once
// What a plot's picture shows, as a value: built once from wherever the plot
// stands (a window, or the command line's options) and drawn the same way on
// every device, with no widget in between.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

namespace Render {

// The title block: its text laid out as the editor laid it out, in a
// one-pixel frame on its paper.
struct TitleBlock {
    QString text;
    QRect rect; // in the client area, frame included
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    QColor paper = Qt::white;
    QColor ink = Qt::black;
    QColor frame;
};

// A picture lying over the plot, its top-left corner at `at`.
struct Picture {
    QImage image;
    QPoint at;
};

// The status line lying over the bottom of the plot, as the model words it.
struct StatusStrip {
    QString text;
    QFont font;
    QColor paper;
    QColor ink;
    int height = 22;
};

// How the canvas pen draws lines: a mode may leave it dotted and XOR, and
// every line drawn until the mode ends, frame and curve included, is drawn so.
struct LineStyle {
    bool dotted = false;
    bool xorMode = false;
};

// A line of the frame from `from` towards `to`, its end point left out, or a
// label whose top-left corner is `from`.
struct FrameMark {
    QPoint from, to;
    QString text; // labels only
    bool label = false;
    bool bold = false;
    // Lines only: from the first line that asks for the phase pen, every
    // later line keeps it.
    bool phasePen = false;
};

// The frame of the plot: origin line, frequency grid, graduations and their
// labels, in drawing order.
struct Frame {
    std::vector<FrameMark> marks;
    QColor pen;
    QColor phasePen;
    QColor text;
    QFont font; // the labels', and what the unit boxes' is made from
};

// A unit box: a filled cell with a bold caption a size above the labels.
struct UnitBox {
    QPoint at;
    QString caption;
    QColor box;
    QColor ink;
};

// How a curve marks its points on a raster before joining them: one pixel, or
// two reaching one column to the left (the magnitude plot's).
enum class PointMark { One, TwoLeft };

// A curve: its row at each column 0..width of the plot.
struct Curve {
    std::vector<int> rows;
    QColor colour;
};

// The names of the curves beside the plot, each in its curve's colour on the
// plot's background, the current one the other way round; then the
// reference's name, when a reference is drawn.
struct Legend {
    struct Label {
        QString text;
        QColor colour;
        bool current = false;
    };
    QPoint at; // the first label's top-left corner
    std::vector<Label> labels;
    bool reference = false;
    QColor paper;
    QColor referenceColour;
    QFont font;
    // The reference's label, under the curves' labels.
    QString referenceLabel = QString::fromUtf8("Référence");
    // Rows from one label's top to the next: 32 less the font's 11 pixels,
    // closer on a plot too low for the column.
    int step = 32 - 11;
};

// The plot under the overlays.
struct PlotLayer {
    int width = 0, height = 0; // the last column and row of the plot
    QColor background;
    // Without a range, or on a plot shrunk to nothing, the background alone.
    std::optional<Frame> frame;
    LineStyle lines;
    std::vector<UnitBox> units;
    // The reference's curves, dashed by columns, under the live ones.
    std::vector<std::vector<int>> references;
    QColor referenceColour;
    int referenceDash = 6;
    PointMark points = PointMark::One;
    std::vector<Curve> curves; // in drawing order: the current one last
    std::optional<Legend> legend;
};

struct PlotScene {
    QSize size; // the client area
    std::optional<PlotLayer> plot;
    std::optional<TitleBlock> titleBlock;
    std::vector<Picture> pictures; // the later over the earlier
    std::optional<StatusStrip> status;
};

} // namespace Render
