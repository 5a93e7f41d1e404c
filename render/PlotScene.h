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

// The plot under the overlays.
struct PlotLayer {
    int width = 0, height = 0; // the last column and row of the plot
    QColor background;
    // Without a range, or on a plot shrunk to nothing, the background alone.
    std::optional<Frame> frame;
    LineStyle lines;
    std::vector<UnitBox> units;
};

struct PlotScene {
    QSize size; // the client area
    std::optional<PlotLayer> plot;
    std::optional<TitleBlock> titleBlock;
    std::vector<Picture> pictures; // the later over the earlier
    std::optional<StatusStrip> status;
};

} // namespace Render
