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

struct PlotScene {
    QSize size; // the client area
    std::optional<TitleBlock> titleBlock;
    std::vector<Picture> pictures; // the later over the earlier
    std::optional<StatusStrip> status;
};

} // namespace Render
