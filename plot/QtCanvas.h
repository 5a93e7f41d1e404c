#pragma once
// Drawing the plots with QPainter: the frame's canvas (aliased one-pixel lines
// that leave out their end point, labels placed by their top-left corner with
// no background), the line primitive that the curves share with it, the plot
// font and the conversions between the program's colours and Qt's.
#include "PlotFrame.h"

#include <QColor>
#include <QFont>
#include <QPainter>

class QLabel;

namespace Plot {

QColor ToQColor(Colour c);
Colour FromQColor(QColor c);

// The window font of the plots and its bold-free copy for labels.
QFont PlotFont();

// Narrows the label's font until its text fits in `width` pixels: the fonts
// that stand in for the dialogs' own are wider, and a label must not run
// under the box beside it.
void FitWidth(QLabel* label, int width);

// The pen of a window's canvas. It outlives a paint: a mode may leave it
// dotted and XOR, and every line drawn until the mode ends, frame and curve
// included, is drawn with it.
struct CanvasPen {
    Colour colour = 0;
    bool dotted = false;
    bool xorMode = false;
};

// Puts the pen on the painter, composition mode included.
void ApplyPen(QPainter& p, const CanvasPen& pen);
// Back to plain opaque drawing, for texts and fills.
void PlainDrawing(QPainter& p);

class QtCanvas final : public FrameCanvas {
public:
    // The frame draws its lines with `pen`, whose colour it may change.
    QtCanvas(QPainter& painter, CanvasPen& pen, Colour text);

    void SetPenColour(Colour c) override;
    void Line(int x0, int y0, int x1, int y1) override;
    void SetBold(bool bold) override;
    bool Bold() const override;
    void Text(int x, int y, const std::string& s) override;

private:
    QPainter& p;
    CanvasPen& pen;
    Colour text;
};

// A line from (x0, y0) towards (x1, y1), the end point left out.
void DrawLine(QPainter& p, int x0, int y0, int x1, int y1);

} // namespace Plot
