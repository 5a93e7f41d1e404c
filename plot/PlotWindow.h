#pragma once
// What the magnitude and the phase windows share: a canvas image the size of
// the client area, the status bar lying over its bottom, the frame, and the
// paint machinery. Painting (FormPaint) redraws the image where the data
// changes; Qt's paint event only copies it to the screen, so overlays drawn on
// the image stay exact and a paint event never runs a sweep.
#include "PlotFrame.h"
#include "PlotLook.h"
#include "PlotScene.h"
#include "SceneOfPlot.h"
#include "PlotLook.h"
#include "Sweep.h"
#include "UnComplex_Log.h"

#include <QImage>
#include <QRect>
#include <QMainWindow>

#include <optional>

class QStatusBar;
class QPainter;

namespace Plot {

class PlotWindow;

// What a status bar says, as data: a plain text, or the value readout of a
// column, whose text is the model's at the moment the line is shown; a
// readout kept as a string would outlive the curves it was read from.
struct StatusLine {
    QString text;
    std::optional<int> readout; // the column read out
    static StatusLine Readout(int column) { return {{}, column}; }
};

class PlotCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PlotCanvas(PlotWindow* owner);
    QImage image;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    PlotWindow* owner;
    QSize known; // the size the window was last told of
};

class PlotWindow : public QMainWindow, public PlotFrame {
    Q_OBJECT
public:
    // A plot on the axes `view`, the model's.
    explicit PlotWindow(const Model::View& axes, QWidget* parent = nullptr);

    // The whole drawing of the window, into its canvas image.
    virtual void FormPaint() = 0;
    // Paint now and show it, if the window is on screen; a hidden window
    // paints when it is next shown.
    void Repaint();
    // Paint once, soon, from the event loop: several invalidations in a row
    // cost one paint.
    void Invalidate();

    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientSize(int w, int h);

    PlotCanvas* Canvas() const { return canvas; }
    // The top-left corner of the client area where it was last on screen, or
    // where it is meant to go before it was ever shown. A window manager that
    // unmaps a hidden window may leave its geometry elsewhere: one that
    // decorates it puts the client where the frame's corner was.
    QPoint PlacedAt() const;
    // The window's picture as it stands, drawn first if a change is still
    // waiting for its paint.
    const QImage& Image() {
        PaintIfDue();
        return canvas->image;
    }
    QStatusBar* StatusBar1 = nullptr;

    // The image is out of date: a paint is due.
    bool NeedsPaint() const { return dirty; }

    int Xmo = 0, Ymo = 0; // last pointer position of the mouse handlers

    // The canvas pen, kept between paints (a readout mode leaves it dotted and XOR).
    Plot::CanvasPen pen;

    // The interaction modes. A window reacts only to its own modes; each
    // window ends a mode for itself (pen, status text) and for both (choix).
    void DefScreen();
    // The mode in force for both windows, through the model.
    static void SetChoix(Plot::t_choix mode);
    void FormDblClick();
    void FormMouseDown(Qt::MouseButtons held, int x, int y);
    void FormMouseMove(Qt::MouseButtons held, int x, int y);
    void FormMouseUp(int x, int y);
    // "&Afficher les valeurs"
    void Afficherlesvaleurs1Click();

    // The curve legend on the canvas, first label at (X, Y).
    void ShowCmt(int X, int Y);
    // Where a key last drew the legend on this window.
    int Xcmt = 0, Ycmt = 0;
    void FormKeyDown();
    void FormKeyPress();
    // Makes slot `slot` of a family the current curve and redraws both plots.
    void SelectCurve(int slot);

    // Multiplies the vertical scale by the percentage typed in `text` and puts
    // `mid` on the middle row; a text that is not a usable factor is refused
    // with a message and nothing changes. True when applied.
    bool Rescale(const QString& text, long double mid);

    // Proposes new axes for this window to the model.
    virtual void ProposeView(const Model::View& v) = 0;

    // The text the status bar shows.
    QString StatusText() const;
    void SetStatusText(const QString& s);
    void SetStatus(const StatusLine& line);
    const StatusLine& Status() const { return status; }
    // The text of a status line as the model now gives it.
    QString TextOf(const StatusLine& line);
    // Shows the status line again: a readout reads the curves as they now stand.
    void RefreshStatus();
    // The status line the window shows once its image is painted: the phase
    // window's paint shows its kept line again.
    virtual StatusLine PaintedStatus() const { return status; }

    // The window's picture on any painter: background, frame, unit boxes and
    // every drawn curve from the model's rows, the current one last, with the plain
    // pens of a paint whatever mode is in force; with `legend`, the legend of a
    // family as a key draws it. Screen, clipboard, printer and exports all
    // draw through here; nothing is computed.
    // The origin drag on the screen alone draws the lines with `style` in
    // place of the plain pen.
    void Render(QPainter& p, bool legend = false, const CanvasPen* style = nullptr);
    // The plot of that picture as a scene's layer, `legend` and `style` as above.
    Render::PlotLayer SceneLayer(bool legend = false, const CanvasPen* style = nullptr) const;
    // What the model gives this plot to draw, as the scene takes it.
    virtual Scene::PlotData Data() const = 0;
    // What tells this plot from the other: caption, point mark, colours, frame pen, graduations.
    virtual Scene::PlotKind Kind() const = 0;

    // The curve legend drawn on p, first label at (X, Y); gives the cells of
    // the labels 1..11.
    Checked::Array<QRect, 1, 11> DrawLegend(QPainter& p, int X, int Y) const;
    // That legend as a scene holds it.
    Render::Legend LegendAt(int X, int Y) const;

    // The colour the current curve is drawn in.
    Colour CurveColour() const { return SlotColour(Model::IdC, Model::IdC); }

    // Colour of the curve in slot `slot` when slot `current` is the current curve.
    Plot::Colour SlotColour(int slot, int current) const;

signals:
    // "SCHEMA": the schematic is the application's to show.
    void schemaRequested();

protected:
    // Fresh image of the client size in the background colour, ready for the frame.
    void BeginImage();
    // The canvas image to draw a transient overlay on (crosshair, legend).
    QImage& OverlayImage();
    // Shows the image painted since BeginImage.
    void EndPaint();
    // Paints now if a paint is due and the window is on screen.
    void PaintIfDue();
    // The window's picture into its canvas image.
    void PaintPlot();

public:
    // The window rows of this window's curve in slot `slot`, the model's.
    virtual const Sweep::memo_points& Rows(int slot) const = 0;
    const Sweep::memo_points& CurveRows() const { return Rows(Model::IdC); }
    // The window rows of the reference's curve `i`, the model's.
    virtual const Sweep::memo_points& ReferenceRows(std::size_t i) const = 0;
protected:

    // The client area changed size.
    virtual void Redim() = 0;
    void showEvent(QShowEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

    // This window's modes: the readout and the origin drag.
    virtual Plot::t_choix ReadoutMode() const = 0;
    virtual Plot::t_choix OriginMode() const = 0;
    // A mode whose press records the pointer and whose release ends it.
    virtual bool DragMode() const { return Plot::choix == OriginMode(); }
    // Pointer moved with the left button held in a drag mode other than the origin's.
    virtual void OtherDragStep(int, int) {}
    // Readout at column c: the status line and what the window keeps of it.
    virtual void ShowValues(int c) = 0;
    // The readout message of column c, as this window gives it.
    virtual QString ReadoutText(int c) = 0;
    // Phase window: the red status font and the kept status.
    virtual void EnterReadout() {}
    // The status line after a mode other than the readout: the readout's last
    // message stays.
    virtual StatusLine StatusAfterMode() const { return {}; }

    // Slides the plot up or down to follow the pointer at row y.
    void OriginDragStep(int y);

    friend class PlotCanvas;

    bool dirty = true;
    PlotCanvas* canvas;

private:
    void ReadoutPen(QPainter& p) const;
    void Crosshair(QPainter& p, int c);
    // The crosshair from column Xmo to the pointer column of x.
    void MoveCrosshair(QPainter& p, int x);
    void ReadoutPress(int x, int y);
    void ReadoutMove(int x);
    void ReadoutRelease(int x);
    int Column(int x) const; // a pointer column, within 0..maxX
    int CrosshairRow(int c) const { return CurveRows()[c]; }

    // The legend label under (x, y) while the legend is on the canvas, else 0.
    int LegendLabelAt(int x, int y) const;

    bool paintQueued = false;
    std::optional<QPoint> placed; // PlacedAt, from the last move that tells it
    bool legendShown = false;
    StatusLine status;
    Checked::Array<QRect, 1, 11> legendCells;
    Plot::Colour crosshairColour = 0;
};

} // namespace Plot
