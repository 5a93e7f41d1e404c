#pragma once
// What the magnitude and the phase windows share: a canvas image the size of
// the client area, the status bar lying over its bottom, the frame, and the
// paint machinery. Painting (FormPaint) redraws the image; Qt's paint event
// only copies it to the screen, so overlays drawn on the image stay exact.
#include "PlotFrame.h"
#include "Sweep.h"
#include "UnComplex_Log.h"

#include <QImage>
#include <QMainWindow>

class QStatusBar;
class QPainter;

namespace Plot {

class PlotWindow;

class PlotCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PlotCanvas(PlotWindow* owner);
    QImage image;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    PlotWindow* owner;
};

class PlotWindow : public QMainWindow, public PlotFrame {
    Q_OBJECT
public:
    explicit PlotWindow(QWidget* parent = nullptr);

    // The whole drawing of the window, into its canvas image.
    virtual void FormPaint() = 0;
    // Paint now if the window is on screen, else when it is next shown.
    void Repaint();
    // Paint at the next paint event.
    void Invalidate();

    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientSize(int w, int h);

    PlotCanvas* Canvas() const { return canvas; }
    const QImage& Image() const { return canvas->image; }
    QStatusBar* StatusBar1 = nullptr;

    bool NeedsPaint() const { return dirty; }

protected:
    // Fresh image of the client size in the background colour, ready for the frame.
    void BeginImage();
    // Unit box: a filled cell with a bold red caption.
    void pave_def(QPainter& p, int x, int y, const QString& s);
    // Joins the points of columns 0..maxX with the curve colour.
    void complete_courbe(QPainter& p, const Sweep::memo_points& memY);
    void EndPaint();
    // Legend position, background, frame and curve pass: the part of a paint
    // that both windows share. Nothing but the background before a range is set.
    void PaintPlot(Colour curve);

public:
    // The curve pass: unit boxes, then the transmittance at every column,
    // each point plotted and stored, then the points joined.
    void tracepoints();

protected:
    virtual QString UnitCaption() const = 0;
    // Computes, stores and plots the point of the current frequency.
    virtual void Trace(const UnComplex_Log::complex& Z) = 0;
    // The window rows of this window's curve in the store.
    virtual const Sweep::memo_points& CurveRows() const = 0;
    // Columns map to frequencies on the magnitude window's width.
    virtual int SweepWidth() const = 0;
    void PlacePixel(int x, int y, Colour c);

    virtual void Redim() = 0;
    friend class PlotCanvas;

    bool dirty = true;
    PlotCanvas* canvas;
    QPainter* curvePainter = nullptr; // the painter on the image during a curve pass
};

} // namespace Plot
