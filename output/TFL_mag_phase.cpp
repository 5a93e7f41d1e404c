#include "TFL_mag_phase.h"

#include "PlotState.h"
#include "PlotWindow.h"
#include "Printing.h"
#include "PlotLook.h"
#include "WindowImage.h"

#include <QLabel>
#include <QMenuBar>
#include <QPixmap>

namespace {
// Where the window stands on the screen, frame included.
const QRect outerBounds(247, 0, 720, 780);

QLabel* PictureBox(QWidget* parent, int left, int top) {
    auto* box = new QLabel(parent);
    box->setGeometry(left, top, 690, 360);
    // The plot as it was, at the box's corner: the box is wider than the
    // plot and its last columns show the window's background.
    box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    box->setScaledContents(false);
    return box;
}
} // namespace

TFL_mag_phase::TFL_mag_phase(Plot::PlotWindow& magnitudePlot, Plot::PlotWindow& phasePlot, QWidget* parent)
    : QMainWindow(parent), magnitude(magnitudePlot), phase(phasePlot) {
    setWindowTitle(tr("Magnitude et phase"));
    setFont(Plot::PlotFont());
    menuBar()->setFont(Plot::PlotFont());

    auto* client = new QWidget(this);
    setCentralWidget(client);
    Image1 = PictureBox(client, Scene::MergedMagnitudeAt.x(), Scene::MergedMagnitudeAt.y());
    Image2 = PictureBox(client, Scene::MergedPhaseAt.x(), Scene::MergedPhaseAt.y());

    QMenuBar* mb = menuBar();
    Copie1 = mb->addAction(tr("&Copier l'image"), this, &TFL_mag_phase::Copie1Click);
    Impression1 = mb->addMenu(tr("Im&pression"));
    Configurerlimprimante1 =
        Impression1->addAction(tr("Con&figurer l'imprimante"), this, &TFL_mag_phase::Configurerlimprimante1Click);
    Iprimer1 = Impression1->addAction(tr("&Imprimer"), this, &TFL_mag_phase::Iprimer1Click);
    Retour1 = mb->addAction(tr("&Retour/ou corriger"), this, &TFL_mag_phase::Retour1Click);

    // Until a window manager frames it, the frame is the window itself.
    setGeometry(outerBounds);
    // Without a window manager no frame ever comes: the watch gives up after
    // a while, the window then standing on the outer bounds as it is.
    frameWatch.setInterval(20);
    connect(&frameWatch, &QTimer::timeout, this, [this] {
        if (PlaceFrame() || ++frameLooks > 100) {
            frameWatch.stop();
            frameLooks = 0;
        }
    });
}

TFL_mag_phase::~TFL_mag_phase() = default;

void TFL_mag_phase::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (placed) return;
    // A window manager frames the window after it is shown, and tells its
    // frame later still: the frame is looked for until it comes.
    if (!PlaceFrame()) frameWatch.start();
}

void TFL_mag_phase::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    if (!placed && isVisible()) PlaceFrame();
}

bool TFL_mag_phase::PlaceFrame() {
    // Once, when the frame is known: the frame, not the client area, takes the
    // outer bounds. Later showings leave the window where the user put it.
    const QRect frame = frameGeometry(), inner = geometry();
    if (frame == inner) return false;
    placed = true;
    frameWatch.stop();
    setGeometry(outerBounds.marginsRemoved(QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                                                    frame.right() - inner.right(), frame.bottom() - inner.bottom())));
    return true;
}

void TFL_mag_phase::SetPicture(QLabel* box, const QImage& picture) { box->setPixmap(QPixmap::fromImage(picture)); }

void TFL_mag_phase::Fusionner() {
    using namespace Plot;
    // The window keeps its place; only its client area changes, and the phase
    // plot follows it.
    magnitude.SetClientSize(PlotWidth, PlotHeight);

    // The pictures are drawn afresh at 680 x 360 from the plots' scenes, also
    // that of a phase window never shown. Both go to the clipboard in turn:
    // the phase plot is the one left there.
    const QImage magnitudeImage = Scene::PictureOf(SceneOf(magnitude));
    CopyToClipboard(magnitudeImage);
    SetPicture(Image1, magnitudeImage);
    const QImage phaseImage = Scene::PictureOf(SceneOf(phase));
    CopyToClipboard(phaseImage);
    SetPicture(Image2, phaseImage);
    // A window already open may lie behind the magnitude window ("Retour"
    // brought that one forward): the merge shows its result in front.
    show();
    raise();
    activateWindow();
}

void TFL_mag_phase::Copie1Click() { Plot::CopyToClipboard(Plot::ClientImage(Client())); }

void TFL_mag_phase::Configurerlimprimante1Click() { Printing::ConfigureRunPrinter(this); }

void TFL_mag_phase::Iprimer1Click() {
    // This window has no status bar of its own: the program's one says it.
    Printing::PrintOnRunPrinter(Client(), magnitude);
}

void TFL_mag_phase::Retour1Click() {
    // The combined window stays open behind it.
    emit magnitudeRequested();
}
