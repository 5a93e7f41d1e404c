#pragma once
// Printing a window's picture. The print itself needs no dialog, so that it
// can print to a PDF file from a test or the command line; the menu commands
// are thin wrappers that add the run's printer, its dialog and the messages.
#include <QString>

class QPrinter;
class QWidget;

namespace Printing {

// Prints the picture of the client area `client` on one page of `printer`:
// its top-left corner on the top-left corner of the page's printable area, at
// the size it has on the screen (printer resolution over the client's logical
// screen resolution), neither fitted nor shrunk; what passes the page's edge
// is cut. A file is written beside its name and replaces an older one only
// once whole. Returns why nothing was printed, in French, or an empty text.
QString Print(QPrinter& printer, QWidget* client);
// The same print, as it is, on whatever the printer writes to; false when the
// printer could not be started or ended. A PDF file is written in place.
bool PrintOn(QPrinter& printer, QWidget* client);

// The printer of the run, shared by every window: what the print dialog sets
// is kept until the program ends.
QPrinter& RunPrinter();

// "Im&primer": prints on the run's printer, no dialog; says in a message box
// why it could not. Returns where it printed, for the status bar ("Imprimé
// dans « … »"): nothing else shows where a PDF file went. Empty when it
// could not print.
QString PrintOnRunPrinter(QWidget* client);

// "&Configurer l'impression": Qt's print dialog on the run's printer, titled
// and confirmed as the choice of printer and settings it is ("OK"), printing
// nothing. A cancelled dialog changes nothing. True when accepted.
bool ConfigureRunPrinter(QWidget* parent);

} // namespace Printing
