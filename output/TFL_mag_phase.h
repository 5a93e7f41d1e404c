#pragma once
// The two plots in one picture: the magnitude plot above the phase plot, both
// at 680 x 360, as "Fusionner magnitude et phase" made them. The window keeps
// them until the next merge; closing it only hides it. It can copy or print
// its picture and lead back to the magnitude plot.
#include <QMainWindow>
#include <QTimer>

class QAction;
class QImage;
class QLabel;
class QMenu;
namespace Plot {
class PlotWindow;
}

class TFL_mag_phase : public QMainWindow {
    Q_OBJECT
public:
    // The pictures of `magnitude` and `phase`; the magnitude window's status
    // bar says how a print went.
    TFL_mag_phase(Plot::PlotWindow& magnitude, Plot::PlotWindow& phase, QWidget* parent = nullptr);
    ~TFL_mag_phase() override;

    // The size both plots take for the merge.
    static constexpr int PlotWidth = 680, PlotHeight = 360;

    QLabel* Image1; // the magnitude plot
    QLabel* Image2; // the phase plot

    QAction* Copie1;
    QMenu* Impression1;
    QAction* Configurerlimprimante1;
    QAction* Iprimer1;
    QAction* Retour1;

    // "Fusionner magnitude et phase " of the magnitude window: both plots at
    // 680 x 360, each put on the clipboard in turn (the phase plot stays there)
    // and into this window, which is then shown.
    void Fusionner();

    // The client area, the two pictures on the window's background.
    QWidget* Client() const { return centralWidget(); }

    void Copie1Click();
    void Configurerlimprimante1Click();
    void Iprimer1Click();
    void Retour1Click();

signals:
    // "&Retour": back to the magnitude plot.
    void magnitudeRequested();

protected:
    void showEvent(QShowEvent*) override;
    void moveEvent(QMoveEvent*) override;

private:
    Plot::PlotWindow& magnitude;
    Plot::PlotWindow& phase;
    void SetPicture(QLabel* box, const QImage& picture);
    // Puts the window manager's frame on the outer bounds; false while the
    // frame is not known.
    bool PlaceFrame();
    bool placed = false; // the outer bounds were fitted to the window manager's frame
    QTimer frameWatch;   // looks for a frame the window manager tells late
    int frameLooks = 0;
};

