#pragma once
// Printing a window's picture. The print itself needs no dialog, so that it
// can print to a PDF file from a test or the command line; the menu commands
// are thin wrappers that add the run's printer, its dialog and the messages.
#include <QMargins>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QImage;
class QPrinter;
class QWidget;

namespace Plot {
class PlotWindow;
}

namespace Printing {

// Where a picture of size `picture` lies on a sheet of `paper` whose printer
// keeps `margins` clear, all in one unit: as large as the space inside the
// margins allows, its proportions kept, at the top of that space and in the
// middle across. Every print places its picture through this one rule.
QRectF PicturePlace(const QRectF& paper, const QMarginsF& margins, const QSizeF& picture);

// Prints `picture` on one page of `printer`, placed by PicturePlace within
// the margins of the printer's page layout (never less than the least its
// paper allows), in the layout's orientation. False when the printer could
// not be started or ended. A PDF file is written in place.
bool PrintPicture(QPrinter& printer, const QImage& picture);
// The same for the picture of the client area `client`.
bool PrintOn(QPrinter& printer, QWidget* client);
// That print, a file being written beside its name and replacing an older
// one only once whole. Returns why nothing was printed, in French, or an
// empty text.
QString Print(QPrinter& printer, QWidget* client);

// The printer of the run, shared by every window: what the print dialog sets
// is kept until the program ends.
QPrinter& RunPrinter();

// What the status bar says of a print on `printer`: "Imprimé dans « … »",
// since nothing else shows where a PDF file went.
QString Report(const QPrinter& printer);

// "Im&primer": prints the client area `client` on the run's printer, no
// dialog; says in a message box why it could not. The status bar of
// `reporter` says where the print goes before the picture is taken, so that a
// page showing that status bar names its own destination, never the one
// before; a failed print gives the status bar its former text back.
void PrintOnRunPrinter(QWidget* client, Plot::PlotWindow& reporter);

// "&Configurer l'impression": Qt's print dialog on the run's printer, titled
// and confirmed as the choice of printer and settings it is ("OK"), printing
// nothing. A cancelled dialog changes nothing. True when accepted.
bool ConfigureRunPrinter(QWidget* parent);

} // namespace Printing
