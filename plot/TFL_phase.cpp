#include "TFL_phase.h"

#include "AppCursor.h"
#include "ModelNews.h"
#include "PlotLook.h"
#include "Sweep.h"
#include "TFAgArg.h"
#include "Readout.h"
#include "TFmode.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>

#include <cmath>

using namespace Plot;

TFL_phase::TFL_phase(const Plot::PlotWindow& magnitudePlot, TFAgArg& scaleDialog, TFmode& unitChoice, QWidget* parent)
    : PlotWindow(Model::PhaseView(), parent), magnitude(magnitudePlot), scale(scaleDialog), unitDialog(unitChoice) {
    setWindowTitle(tr(Title));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setMaximumWidth(Sweep::LastColumn);

    QMenuBar* mb = menuBar();
    Magnitude1 = mb->addAction(tr("&Magnitude"), this, &TFL_phase::Magnitude1Click);
    Originedesphases2 = mb->addAction(tr("&Origine des phases"), this, &TFL_phase::Originedesphases1Click);
    Echelledelaphase1 = mb->addAction(tr("&Echelle de la phase"), this, &TFL_phase::Echelledelaphase1Click);
    DegrsRadians1 = mb->addAction(tr("&Degrés /Radians"), this, &TFL_phase::DegrsRadians1Click);
    Afficherlesvaleurs1 = mb->addAction(tr("&Afficher les valeurs"), this, &TFL_phase::Afficherlesvaleurs1Click);
    SCHEMA1 = mb->addAction(tr("SCHEMA"), this, &TFL_phase::SCHEMA1Click);
    Retour1 = mb->addAction(tr("&Retour"), this, &TFL_phase::Retour);
    FormCreate();
}

TFL_phase::~TFL_phase() = default;

void TFL_phase::FormCreate() {
    Model::Change c;
    c.radians = false;
    c.phaseFollows = true;
    Model::Apply(c);
    FollowMagnitude();
    Model::View v = view;
    v.origin = Round(maxY / 2.0L);
    ProposeView(v);
    fermer = false;
    sav_status = {};
}

void TFL_phase::FollowMagnitude() {
    // Redim gives way to the magnitude plot's size and proposes the axes;
    // the place is the magnitude plot's too.
    Redim();
    PlaceOnMagnitude();
}

void TFL_phase::TakeView() {
    // No Redim: the model has the size already, unless the screen refuses
    // it, and then the resize proposes what the window got.
    if (view.width >= 1 && (ClientWidth() != view.width || ClientHeight() != view.height))
        SetClientSize(view.width, view.height);
    PlaceOnMagnitude();
}

void TFL_phase::FormPaint() {
    PaintPlot();
    // What a paint on the screen does besides the picture: a picture drawn
    // for the clipboard, a file or the printer leaves both alone.
    SetAppCursor(Qt::ArrowCursor);
    SetStatus(PaintedStatus());
    EndPaint();
}

void TFL_phase::ProposeView(const Model::View& v) {
    Model::Change c;
    c.ph = v;
    Model::Apply(c);
}

void TFL_phase::Redim() {
    if (fermer) return;
    // While it follows the magnitude plot, a size given by hand gives way to
    // that plot's; a size the screen refuses is taken as it comes.
    const Model::View& m = Model::MagnitudeView();
    if (Model::PhaseFollows() && !givingWay && m.width >= 1 &&
        (ClientWidth() != m.width || ClientHeight() != m.height)) {
        givingWay = true;
        SetClientSize(m.width, m.height);
        givingWay = false;
        PlaceOnMagnitude();
    }
    if (view.width == ClientWidth() && view.height == ClientHeight()) return;
    Model::View v = view;
    v.width = ClientWidth();
    v.height = ClientHeight();
    ProposeView(v);
}

void TFL_phase::showEvent(QShowEvent* e) {
    // Shown, it takes the magnitude plot's size and place.
    FollowMagnitude();
    PlotWindow::showEvent(e);
    placeOnFrame = true;
}

void TFL_phase::moveEvent(QMoveEvent* e) {
    PlotWindow::moveEvent(e);
    // A window is placed before the window manager frames it, and some shift
    // it then: once per showing, a move that takes it off the magnitude plot
    // is undone.
    if (placeOnFrame && isVisible() && !fermer && geometry().topLeft() != magnitude.PlacedAt()) {
        placeOnFrame = false;
        PlaceOnMagnitude();
    }
}

void TFL_phase::PlaceOnMagnitude() {
    // The client areas, the plots themselves, are put on each other: the
    // frames may not be known to Qt yet, and a move of the frame would then
    // land off by the frame's margins. The magnitude window is mostly hidden
    // here, its own geometry no longer where it was shown.
    const QPoint client = magnitude.PlacedAt();
    if (geometry().topLeft() != client) setGeometry(QRect(client, geometry().size()));
}

void TFL_phase::Magnitude1Click() {
    hide();
    emit magnitudeRequested();
}

void TFL_phase::Retour() { Magnitude1Click(); }

void TFL_phase::CloseForGood() {
    fermer = true;
    // Closed for good, the phase plot no longer follows the magnitude plot's size.
    Model::Change c;
    c.phaseFollows = false;
    Model::Apply(c);
    close();
}

void TFL_phase::SCHEMA1Click() { emit schemaRequested(); }

void TFL_phase::closeEvent(QCloseEvent* e) {
    if (fermer) {
        e->accept();
        return;
    }
    // Closed alone with its close box: back to the magnitude plot, as "Retour" does.
    e->ignore();
    Retour();
}

// ---------------------------------------------------------------------------
// Modes and axis commands

void TFL_phase::Originedesphases1Click() {
    SetChoix(mod_orig_arg);
    SetAppCursor(Qt::PointingHandCursor);
    sav_status = Status();
    SetStatusText(tr("Faire glisser le cadre - haut  <-> bas   puis relâcher"));
}

void TFL_phase::Echelledelaphase1Click() {
    // However the dialog was closed, the factor it shows is applied.
    scale.exec();
    Rescale(scale.EdfactAgArg->text(), Model::MedP);
}

void TFL_phase::DegrsRadians1Click() {
    // The dialog's choice is one change of the model, which converts the
    // scale and the phase's middle to the new unit.
    unitDialog.exec();
    Repaint();
}

void TFL_phase::EnterReadout() {
    QPalette pal = StatusBar1->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    StatusBar1->setPalette(pal);
    sav_status = Status();
}

void TFL_phase::ShowValues(int c) {
    SetStatus(StatusLine::Readout(c));
    sav_status = Status();
}

QString TFL_phase::ReadoutText(int c) {
    // The phase this plot draws at the column.
    return ReadoutAt(c, true);
}
