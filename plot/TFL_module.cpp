/*
 * Runs the magnitude plot window. Its menu bar sends every command down one of three paths. Model
 * commands fill a Model::Change and pass it to Model::Apply, and the model's news then repaints
 * both plots. File, print and export commands only emit signals for their receivers to handle.
 * Modes, such as dragging the dB origin or placing the title block, set a choice, a cursor and a
 * status text. The title block and the two pictures are children of the canvas. Closing the window
 * offers to copy its image and then emits closed.
 */
#include "TFL_module.h"

#include "AppCursor.h"
#include "ModelNews.h"
#include "Model.h"
#include "PictureControl.h"
#include "Placement.h"
#include "PlotLook.h"
#include "Readout.h"
#include "Sweep.h"
#include "TFAgdB.h"
#include "TFSelFreq.h"
#include "TypedText.h"
#include "WindowImage.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTextEdit>

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Plot;

// The scale and range dialogs are held by reference and are not owned, so they must stay valid for
// as long as the window.
TFL_module::TFL_module(TFAgdB& gainScaleDialog, TFSelFreq& rangeWindow, QWidget* parent)
    : PlotWindow(Model::MagnitudeView(), parent), gainScale(gainScaleDialog), rangeDialog(rangeWindow) {
    setWindowTitle(tr(Title));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // The rows hold 1441 columns: the plot may not be wider.
    setMaximumWidth(Sweep::LastColumn);

    QMenuBar* mb = menuBar();
    // Actions placed straight on the menu bar run when clicked, without opening a menu.
    Phase1 = mb->addAction(tr("Montrer &Phase"), this, &TFL_module::Phase1Click);
    OriginedB2 = mb->addAction(tr("&Origine dB"), this, &TFL_module::OriginedB1Click);
    EchelledB1 = mb->addAction(tr("&Echelle dB"), this, &TFL_module::EchelledB1Click);
    Plagedefrquences1 = mb->addAction(tr("Plage de &fréquences"), this, &TFL_module::Plagedefrquences1Click);
    Afficherlesvaleurs1 = mb->addAction(tr("&Afficher les valeurs"), this, &TFL_module::Afficherlesvaleurs1Click);
    Lgende1 = mb->addMenu(tr("&Légende"));
    // Its access keys are its own and none of the menu bar's (P O E F A L I S Q).
    Crerlecartouche1 = Lgende1->addAction(tr("&Créer le cartouche"), this, &TFL_module::titleBlockAsked);
    Editerlecartouche1 = Lgende1->addAction(tr("&Modifier le cartouche"), this, &TFL_module::titleBlockEditAsked);
    Placerlecartouche1 = Lgende1->addAction(tr("Placer le ca&rtouche"), this, &TFL_module::Placerlecartouche1Click);
    Lgende1->addSeparator();
    // The receiver decides what to load into the given picture control. The window only names
    // which control is meant.
    Chargerlimagequation1 =
        Lgende1->addAction(tr("Charger l'image éq&uation"), this, [this] { emit pictureAsked(ImageEq); });
    ChargerlimageSchma1 =
        Lgende1->addAction(tr("Charger l'image Sc&héma"), this, [this] { emit pictureAsked(ImageSchem); });
    Lgende1->addSeparator();
    Familledecourbes1 = Lgende1->addMenu(tr("Famille de cour&bes"));
    Potentiometredesmediums1 = Familledecourbes1->addAction(tr("Potentiomètre des &médiums"), this,
                                                            [this] { ShowFamily(Family::Pot::mid); });
    Potentiometredesbasses1 =
        Familledecourbes1->addAction(tr("Potentiomètre des &basses"), this, [this] { ShowFamily(Family::Pot::bass); });
    Potentiometredesaigus1 =
        Familledecourbes1->addAction(tr("Potentiomètre des ai&gus"), this, [this] { ShowFamily(Family::Pot::treble); });
    Courbeseule1 = Familledecourbes1->addAction(tr("&Courbe seule"), this, &TFL_module::Courbeseule1Click);
    // The reference and the fit beside the family, with what else names and
    // places the curves.
    Lgende1->addSeparator();
    Garderreference1 = Lgende1->addAction(tr("&Garder comme référence"), this, &TFL_module::KeepReference);
    Comparercircuit1 = Lgende1->addAction(tr("Comparer a&vec un circuit…"), this, &TFL_module::referenceOpenAsked);
    Effacerreference1 = Lgende1->addAction(tr("Effacer la référe&nce"), this, &TFL_module::ClearReference);
    Lgende1->addSeparator();
    Ajusterechelles1 = Lgende1->addAction(tr("A&juster les échelles"), this, &TFL_module::FitToCurves);
    Ajusterchaquechangement1 = Lgende1->addAction(tr("Ajus&ter à chaque changement"));
    Ajusterchaquechangement1->setCheckable(true);
    // Only the toggle drives the option. The action has no triggered slot, so a keyboard
    // activation goes through the same path.
    connect(Ajusterchaquechangement1, &QAction::toggled, this, &TFL_module::SetFitAlways);
    // What there is to clear, and the option as the model holds it, when the menu opens.
    connect(Lgende1, &QMenu::aboutToShow, this, [this] {
        Effacerreference1->setEnabled(Model::HasReference());
        // Without the blocker, syncing the check would emit toggled. That call to SetFitAlways
        // would change nothing, because the value already matches.
        const QSignalBlocker quiet(Ajusterchaquechangement1);
        Ajusterchaquechangement1->setChecked(Model::FitAlways());
    });
    Imprimer1 = mb->addMenu(tr("&Impression"));
    Configurerlimpression1 =
        Imprimer1->addAction(tr("&Configurer l'impression"), this, &TFL_module::printerSetupAsked);
    Impression1 = Imprimer1->addAction(tr("Im&primer"), this, &TFL_module::printAsked);
    Sauvegarder1 = mb->addMenu(tr("&Sauvegarder"));
    Sauvegarder1->setToolTip(tr("Copie l'image dans le presse-papier"));
    Fusionnermagnitudeetphase1 =
        Sauvegarder1->addAction(tr("Fusionner magnitude et phase "), this, &TFL_module::mergeAsked);
    Copierdanslepressepapier1 = Sauvegarder1->addAction(tr("Copier dans le presse-papier"), this,
                                                        [this] { CopyToClipboard(WindowImage(this)); });
    Exporterlimage1 = Sauvegarder1->addAction(tr("Exporter l'image (PNG, SVG)…"), this, &TFL_module::imageExportAsked);
    Exporterlesvaleurs1 =
        Sauvegarder1->addAction(tr("Exporter les valeurs (CSV)…"), this, &TFL_module::valuesExportAsked);
    Exporterlecircuit1 =
        Sauvegarder1->addAction(tr("Exporter le circuit (SPICE)…"), this, &TFL_module::circuitExportAsked);
    // The circuit files after the exports, where the files of this window are.
    Sauvegarder1->addSeparator();
    Ouvriruncircuit1 = Sauvegarder1->addAction(tr("Ouvrir un circuit…"), this, &TFL_module::circuitOpenAsked);
    Enregistrerlecircuit1 = Sauvegarder1->addAction(tr("Enregistrer le circuit…"), this, &TFL_module::circuitSaveAsked);
    Couleurs1 = mb->addMenu(tr("Couleurs"));
    Fondgrisstandard1 = Couleurs1->addAction(tr("Fond gris standard"), this, &TFL_module::Fondgrisstandard1Click);
    Fondblancimpression1 = Couleurs1->addAction(tr("Fond blanc impression"), this, &TFL_module::Fondblancimpression1Click);
    Fondnoir1 = Couleurs1->addAction(tr("Fond noir"), this, &TFL_module::Fondnoir1Click);
    SCHEMA1 = mb->addAction(tr("SCHEMA"), this, &TFL_module::SCHEMA1Click);
    Quitter1 = mb->addAction(tr("&Quitter"), this, &TFL_module::Quitter1Click);

    SetStatusText(Scene::MagnitudeStatus());

    // Children of the plot's canvas, so that every picture of the window carries them.
    Memo1 = new QTextEdit(canvas);
    Memo1->setAcceptRichText(false);
    Memo1->setGeometry(QRect(Scene::TitleBlockPlace, QSize(157, 113)));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both scroll bars off, text that does not fit the box stays hidden rather than
    // scrollable.
    Memo1->setLineWrapMode(QTextEdit::WidgetWidth);
    {
        QTextOption o = Memo1->document()->defaultTextOption();
        o.setAlignment(Qt::AlignHCenter);
        Memo1->document()->setDefaultTextOption(o);
        QFont f("Verdana");
        f.setStyleHint(QFont::SansSerif);
        f.setPixelSize(13);
        Memo1->setFont(f);
        QPalette pal = Memo1->palette();
        pal.setColor(QPalette::Base, QColor(234, 249, 185));
        pal.setColor(QPalette::Text, Qt::black);
        Memo1->setPalette(pal);
    }
    // Hidden until ShowTitleBlock fills it in.
    Memo1->hide();
    ImageEq = new PictureControl(canvas, Scene::EquationPicturePlace, {17, 9});
    ImageSchem = new PictureControl(canvas, Scene::SchematicPicturePlace, {9, 13});
    // Raised to the top of its siblings so that none of them covers it.
    StatusBar1->raise();

    // A client area of 800 x 488, centred.
    SetClientSize(800, 488);
    Plot::CentreOnScreen(this);
    // Runs after the client size is set, so the view proposed to the model has the 800 by 488
    // size.
    FormCreate();
}

TFL_module::~TFL_module() = default;

void TFL_module::FormCreate() {
    Model::View v;
    v.width = ClientWidth();
    v.height = ClientHeight();
    // Puts the dB origin at mid-height: with a height of 488 it lies at 244.
    v.origin = Round(v.height / 2.0L);
    ProposeView(v);
    Model::Change settings;
    settings.interaction = aucun;
    settings.theme = Thstd;
    // Starts with no interaction mode and the standard theme.
    Model::Apply(settings);
}

void TFL_module::FormPaint() {
    PaintPlot();
    EndPaint();
}

void TFL_module::ArchiveVAL() {
    Model::Change c;
    c.fit = true;
    // Only asks the model to fit. Nothing else in the change is set.
    Model::Apply(c);
}

void TFL_module::ProposeView(const Model::View& v) {
    Model::Change c;
    // Only the magnitude view is proposed. The model decides what it keeps and reports back
    // through its news.
    c.mag = v;
    Model::Apply(c);
}

void TFL_module::ShowFamily(Family::Pot pot) {
    // A family needs a frequency range, so without one the command does nothing.
    if (!Model::RangeSet()) return;
    Model::Change c;
    c.family = pot;
    c.fit = true;
    // If computing the family overflows, the model reports where it happened and an error is
    // shown. The family change has still been handed to the model.
    if (const Model::Outcome o = Model::Apply(c); o.overflowAt) TypedText::ShowError(TypedText::Overflow(*o.overflowAt));
}

void TFL_module::Courbeseule1Click() {
    if (!Model::multic) return;
    Model::Change c;
    // Assigning an empty family, rather than leaving the field unset, tells the model to drop the
    // family.
    c.family = std::optional<Family::Pot>();
    // Fits only when a range exists, because without one there are no curves to fit.
    c.fit = Model::RangeSet();
    Model::Apply(c);
}

void TFL_module::KeepReference() {
    if (!Model::RangeSet()) return;
    std::vector<Network::Values> curves;
    // By slot, so that a family's reference pairs with the family's curves.
    std::vector<Sweep::Curve> shown = Model::Curves();
    // Sorting puts curves shown in slots 3, 1, 2 back in the order 1, 2, 3. This lets the readout
    // find slot n's reference at index n−1.
    std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.slot < b.slot; });
    for (const Sweep::Curve& c : shown) curves.push_back(c.values);
    Model::Change c;
    c.reference = curves;
    // The pot is recorded only with a family, so a single-curve reference has no pot.
    if (Model::FamilyShown()) c.referencePot = Model::FamilyPot();
    Model::Apply(c);
}

void TFL_module::ClearReference() {
    Model::Change c;
    // An empty list option, unlike an unset field, removes the reference.
    c.reference = std::optional<std::vector<Network::Values>>();
    Model::Apply(c);
}

void TFL_module::FitToCurves() {
    if (!Model::RangeSet()) return;
    Model::Change c;
    c.fitWhole = true;
    Model::Apply(c);
}

void TFL_module::SetFitAlways(bool on) {
    // Returns early when the option already has the asked value, so no change is sent for nothing.
    if (Model::FitAlways() == on) return;
    Model::Change c;
    c.fitAlways = on;
    Model::Apply(c);
}

void TFL_module::Redim() {
    // Starts from the current view, so only its width and height change.
    Model::View v = view;
    v.width = ClientWidth();
    v.height = ClientHeight();
    // The model's news repaints both plots.
    ProposeView(v);
}

void TFL_module::SetTheme(const Theme& t) {
    // The model's news repaints both plots.
    Model::Change c;
    c.theme = t;
    Model::Apply(c);
}

void TFL_module::Fondgrisstandard1Click() { SetTheme(Thstd); }
void TFL_module::Fondblancimpression1Click() { SetTheme(Thimp); }
void TFL_module::Fondnoir1Click() { SetTheme(Thfla); }

void TFL_module::Phase1Click() {
    // Hides first, then asks for the phase plot to be shown. Each plot hides itself before the
    // other appears.
    hide();
    emit phaseRequested();
}

void TFL_module::SCHEMA1Click() { emit schemaRequested(); }

void TFL_module::Quitter1Click() {
    // mayQuit is optional. When it is set and refuses, the window stays open and nothing is
    // emitted.
    if (mayQuit && !mayQuit()) return;
    emit quitting();
    close();
}

void TFL_module::FormCloseQuery() {
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    tr("Voulez-vous copier l'image dans le presse-papier avant de quitter ?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    // Qt's French texts may be missing: the buttons say it themselves.
    box.button(QMessageBox::Yes)->setText(tr("&Oui"));
    box.button(QMessageBox::No)->setText(tr("&Non"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    // Any answer other than No copies the image. Escape counts as No, so pressing it leaves the
    // clipboard alone.
    if (box.exec() != QMessageBox::No) CopyToClipboard(WindowImage(this));
}

void TFL_module::closeEvent(QCloseEvent* e) {
    // When the close is refused, ignoring the event keeps the window open and closed is not
    // emitted.
    if (mayQuit && !mayQuit()) {
        e->ignore();
        return;
    }
    FormCloseQuery();
    e->accept();
    // Closing the magnitude plot ends the program: the application closes its main window.
    emit closed();
}

// ---------------------------------------------------------------------------
// Modes and axis commands

// The title block's drag started by "Placer le cartouche": it does not wait
// for a press on the block. Like a drag of the platform it holds the mouse:
// it starts once the pointer has moved by the drag distance, and the next
// button let go drops the block where it is, without reaching the windows.
class BlockDrag : public QObject {
public:
    // The filter is installed on the whole application, so it sees mouse and key events for every
    // window. Its parent is the window, which deletes it along with itself.
    explicit BlockDrag(TFL_module* w) : QObject(w), window(w) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseMove: {
            const QPoint at = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
            if (!from) from = at;
            // The drag starts once the pointer has moved the platform's drag distance from its
            // first move. With a distance of 10, moving from (100,100) to (106,105) gives 11 and
            // starts it.
            if ((at - *from).manhattanLength() >= QApplication::startDragDistance()) started = true;
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::MouseButtonRelease:
            // A release before the drag has started drops nothing. It only ends the mode.
            if (started) PictureControl::Drop(window->Memo1, window->canvas, static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
            End();
            return true;
        case QEvent::KeyPress:
            // Keys other than Escape pass through, while every mouse button event is swallowed.
            if (static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape) return false;
            End();
            return true;
        default:
            return false;
        }
    }

private:
    void End() {
        qApp->removeEventFilter(this);
        // Clearing the window's pointer lets the next "Placer le cartouche" create a new drag.
        // deleteLater is used because End runs inside this object's own event filter.
        window->blockDrag = nullptr;
        deleteLater();
    }
    TFL_module* window;
    std::optional<QPoint> from;
    bool started = false;
};

void TFL_module::Placerlecartouche1Click() {
    SetChoix(place_cartouche);
    SetAppCursor(Qt::DragMoveCursor);
    // The check keeps a second filter from being installed while a drag is already waiting.
    if (!blockDrag) blockDrag = new BlockDrag(this);
    SetStatusText(tr("Cliquer gauche sur le cartouche puis faire glisser"));
}

void TFL_module::ShowTitleBlock(const QString& text, const Scene::TitleBlockSettings& settings) {
    // Where it lies, laid out as the command line lays it out with the same settings.
    const Render::TitleBlock b = Scene::TitleBlockOf(text, Memo1->pos(), settings);
    Memo1->setFont(b.font);
    QTextOption o = Memo1->document()->defaultTextOption();
    o.setAlignment(b.alignment);
    Memo1->document()->setDefaultTextOption(o);
    // Takes the size and place that the layout computed from the current position.
    Memo1->setGeometry(b.rect);
    QPalette pal = Memo1->palette();
    pal.setColor(QPalette::Base, b.paper);
    pal.setColor(QPalette::Text, b.ink);
    Memo1->setPalette(pal);
    Memo1->setPlainText(b.text);
    Memo1->show();
}

void TFL_module::OtherDragStep(int x, int y) {
    Xmo = x;
    Ymo = y;
    // Moves in two steps, vertically first and then horizontally. Invalidate then repaints the
    // canvas under the block's old place.
    Memo1->move(Memo1->x(), Ymo);
    Memo1->move(Xmo, Memo1->y());
    Invalidate();
}

void TFL_module::OriginedB1Click() {
    // Only enters the mode. The drag itself is handled as the mouse moves and is released.
    SetChoix(mod_orig_db);
    SetAppCursor(Qt::PointingHandCursor);
    SetStatusText(tr("Faire glisser le cadre  haut <-> bas  puis relâcher"));
}

void TFL_module::EchelledB1Click() {
    // However the dialog was closed, the factor it shows is applied.
    gainScale.exec();
    // Passes the field's text unchecked together with MedT. Rescale decides what to do with text
    // that is not a number.
    Rescale(gainScale.EdfactAgdB->text(), MedT);
}

void TFL_module::Plagedefrquences1Click() {
    // The dialog takes the bounds only when both make a range that can be plotted.
    rangeDialog.exec();
}

// Stores the readout in mess_status. It does not show it.
void TFL_module::AffMessVal(int X, bool phaseAsDrawn) { mess_status = ReadoutAt(X, phaseAsDrawn); }

void TFL_module::ShowValues(int c) { SetStatus(StatusLine::Readout(c)); }

// Uses the phase as the network gives it, not as the phase plot draws it.
QString TFL_module::ReadoutText(int c) {
    AffMessVal(c);
    return mess_status;
}
