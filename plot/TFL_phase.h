#pragma once
// The phase window: phase in degrees or radians over the logarithmic frequency
// axis. It lies exactly over the magnitude window and takes its size and place.
#include "PlotRows.h"
#include "PlotWindow.h"
#include "SceneData.h"

class QAction;
class TFAgArg;
class TFmode;

class TFL_phase : public Plot::PlotWindow {
    Q_OBJECT
public:
    static constexpr const char* Title = QT_TR_NOOP("Phase de la transmittance");

    // It lies over `magnitude`; the scale's and the unit's dialogs are the
    // ones its menu opens.
    TFL_phase(const Plot::PlotWindow& magnitude, TFAgArg& scale, TFmode& unitDialog, QWidget* parent = nullptr);
    ~TFL_phase() override;

    void FormCreate();
    void FormPaint() override;

    // The unit, the model's.
    Plot::t_mode mode() const { return Model::Radians() ? Plot::radian : Plot::degre; }
    bool fermer = false; // the program is ending: no more painting
    // The status line every paint shows again.
    Plot::StatusLine sav_status;

    QAction* Magnitude1;
    QAction* Originedesphases2;
    QAction* Echelledelaphase1;
    QAction* DegrsRadians1;
    QAction* Afficherlesvaleurs1;
    QAction* SCHEMA1;
    QAction* Retour1;

    void Originedesphases1Click();
    void Echelledelaphase1Click();
    void DegrsRadians1Click();

    // The program ends: closed for good, no more painting.
    void CloseForGood();

    void Magnitude1Click();
    void Retour();
    void SCHEMA1Click();

    // Takes the magnitude window's client size and place.
    void FollowMagnitude();
    // Takes the size the model gives the phase plot, and the magnitude window's place.
    void TakeView();
    void ProposeView(const Model::View& v) override;

signals:
    // "&Magnitude" or "&Retour": the window hid itself for the magnitude plot.
    void magnitudeRequested();

protected:
    // The current curve in the window's own colour, the others in the theme's.
    Scene::PlotKind Kind() const override { return Plot::PhaseKindNow(); }
    Scene::PlotData Data() const override { return Plot::PhaseData(); }

    const Sweep::memo_points& Rows(int slot) const override { return Model::Rows().curves[slot].phRows; }
    const Sweep::memo_points& ReferenceRows(std::size_t i) const override { return Model::Rows().reference[i].phRows; }
protected:
    void Redim() override;
    void showEvent(QShowEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void closeEvent(QCloseEvent*) override;
    Plot::t_choix ReadoutMode() const override { return Plot::aff_val_arg; }
    Plot::t_choix OriginMode() const override { return Plot::mod_orig_arg; }
    void ShowValues(int c) override;
    QString ReadoutText(int c) override;
    void EnterReadout() override;
    Plot::StatusLine StatusAfterMode() const override { return sav_status; }
public:
    Plot::StatusLine PaintedStatus() const override { return sav_status; }
protected:

private:
    const Plot::PlotWindow& magnitude;
    TFAgArg& scale;
    TFmode& unitDialog;
    void PlaceOnMagnitude();
    bool givingWay = false;   // a resize by hand being undone
    bool placeOnFrame = false; // a showing whose placement the window manager may still shift
};

