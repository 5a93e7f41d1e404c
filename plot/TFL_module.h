#pragma once
// The magnitude window: gain in dB over the logarithmic frequency axis.
#include "Family.h"
#include "PictureControl.h"
#include "PlotRows.h"
#include "PlotWindow.h"
#include "SceneData.h"

#include <functional>

class QAction;
class QMenu;
class QTextEdit;
class TFAgdB;
class TFSelFreq;

class TFL_module : public Plot::PlotWindow {
    Q_OBJECT
public:
    static constexpr const char* Title = QT_TR_NOOP("Magnitude de la transmittance");

    // The dB scale's and the range's dialogs are the ones its menu opens.
    TFL_module(TFAgdB& gainScale, TFSelFreq& rangeDialog, QWidget* parent = nullptr);
    ~TFL_module() override;

    void FormCreate();
    void FormPaint() override;
    // Archives the curves and fits both plots' scales to them.
    void ArchiveVAL();

    // Gain extremes of the last archiving sweep.
    const long double& maxT = Model::LastFit().maxT;
    const long double& minT = Model::LastFit().minT;
    const long double& MedT = Model::LastFit().MedT;
    QString mess_status;

    // Menu bar, items in their order.
    QAction* Phase1;
    QAction* OriginedB2;
    QAction* EchelledB1;
    QAction* Plagedefrquences1;
    QAction* Afficherlesvaleurs1;
    QMenu* Lgende1;
    QAction* Crerlecartouche1;
    QAction* Editerlecartouche1;
    QAction* Placerlecartouche1;
    QAction* Chargerlimagequation1;
    QAction* ChargerlimageSchma1;
    QMenu* Familledecourbes1;
    QAction* Potentiometredesmediums1;
    QAction* Potentiometredesbasses1;
    QAction* Potentiometredesaigus1;
    QAction* Courbeseule1;
    QAction* Garderreference1;
    QAction* Comparercircuit1;
    QAction* Effacerreference1;
    QAction* Ajusterechelles1;
    QAction* Ajusterchaquechangement1;
    QMenu* Imprimer1;
    QAction* Configurerlimpression1;
    QAction* Impression1;
    QMenu* Sauvegarder1;
    QAction* Fusionnermagnitudeetphase1;
    QAction* Copierdanslepressepapier1;
    QAction* Exporterlimage1;
    QAction* Exporterlesvaleurs1;
    QAction* Exporterlecircuit1;
    QAction* Ouvriruncircuit1;
    QAction* Enregistrerlecircuit1;
    QMenu* Couleurs1;
    QAction* Fondgrisstandard1;
    QAction* Fondblancimpression1;
    QAction* Fondnoir1;
    QAction* SCHEMA1;
    QAction* Quitter1;

    // The title block and the two pictures lying over the plot.
    QTextEdit* Memo1;
    Plot::PictureControl* ImageEq;
    Plot::PictureControl* ImageSchem;
    void Placerlecartouche1Click();
    // The block the editor confirmed, shown over the plot.
    void ShowTitleBlock(const QString& text, const Scene::TitleBlockSettings& settings);

    void OriginedB1Click();
    void EchelledB1Click();
    void Plagedefrquences1Click();
    // The readout message of column X, into mess_status: the phase as the
    // network gives it, or as the phase plot draws it.
    void AffMessVal(int X, bool phaseAsDrawn = false);

    // The response over a potentiometer's whole travel: eleven curves, fitted
    // together. A family some setting of which cannot be computed is refused.
    void ShowFamily(Family::Pot pot);
    // Back to the single curve of the schematic's settings.
    void Courbeseule1Click();

    // The curve or family shown becomes the reference, drawn under the live
    // curves until it is cleared; it follows the range and the axes.
    void KeepReference();
    void ClearReference();
    // Both plots fitted to every curve shown, the reference's included.
    void FitToCurves();
    // The same after every change of the curves or of the size.
    void SetFitAlways(bool on);

    void Phase1Click();
    void SCHEMA1Click();
    void Quitter1Click();
    // Asked before the program ends from this window; false keeps it running.
    std::function<bool()> mayQuit;
    void Fondgrisstandard1Click();
    void Fondblancimpression1Click();
    void Fondnoir1Click();

    // Asked whenever the window is to close (close box or "&Quitter"): unless
    // the answer is No, the picture goes to the clipboard. The window closes
    // whatever the answer.
    void FormCloseQuery();

signals:
    // The menu's commands whose work lies outside the plot: the title block's
    // editor, the pictures, printing, the merge, the exports and the circuit files.
    void titleBlockAsked();
    void titleBlockEditAsked();
    void pictureAsked(Plot::PictureControl* picture);
    void printerSetupAsked();
    void printAsked();
    void mergeAsked();
    void imageExportAsked();
    void valuesExportAsked();
    void circuitExportAsked();
    void circuitOpenAsked();
    void circuitSaveAsked();
    // "Comparer avec un circuit…": a circuit file as the reference.
    void referenceOpenAsked();
    // "Montrer &Phase": the window hid itself for the phase plot.
    void phaseRequested();
    // "&Quitter", before the window closes: the application closes its other windows.
    void quitting();
    // The window was closed, by "&Quitter" or by its close box.
    void closed();

protected:
public:
    void ProposeView(const Model::View& v) override;
    const Sweep::memo_points& Rows(int slot) const override { return Model::Rows().curves[slot].magRows; }
    const Sweep::memo_points& ReferenceRows(std::size_t i) const override { return Model::Rows().reference[i].magRows; }
    Scene::PlotKind Kind() const override { return Scene::MagnitudeKind(); }
    Scene::PlotData Data() const override { return Plot::MagnitudeData(); }
protected:
    void Redim() override;
    void closeEvent(QCloseEvent*) override;

    Plot::t_choix ReadoutMode() const override { return Plot::aff_val_mag; }
    Plot::t_choix OriginMode() const override { return Plot::mod_orig_db; }
    bool DragMode() const override { return Plot::choix == Plot::mod_orig_db || Plot::choix == Plot::place_cartouche; }
    // Moves the title block: its top to y, then its left to x.
    void OtherDragStep(int x, int y) override;
    void ShowValues(int c) override;
    QString ReadoutText(int c) override;

    void SetTheme(const Plot::Theme& t);

private:
    TFAgdB& gainScale;
    TFSelFreq& rangeDialog;
    friend class BlockDrag;
    QObject* blockDrag = nullptr; // the title block's drag, while one is pending
};

