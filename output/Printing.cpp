#include "Printing.h"

#include "PlotWindow.h"
#include "TypedText.h"
#include "WindowImage.h"
#include "WholeFile.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

namespace Printing {

namespace {

// Qt falls back to PDF output when no printer is installed: without a file
// name such a printer has nowhere to print.
bool HasDestination(const QPrinter& printer) {
    if (!printer.outputFileName().isEmpty()) return true;
    return printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty();
}

QString Destination(const QPrinter& printer) {
    if (!printer.outputFileName().isEmpty()) return QCoreApplication::translate("Printing", "le fichier « %1 »").arg(printer.outputFileName());
    return QCoreApplication::translate("Printing", "l'imprimante « %1 »").arg(printer.printerName());
}

QString NoDestinationMessage() {
    return QCoreApplication::translate("Printing", "Aucune imprimante n'est installée et aucun fichier PDF n'est choisi : rien n'a été "
                             "imprimé.\nChoisissez une imprimante ou un fichier PDF dans « Configurer l'impression » "
                             "(menu Impression), puis imprimez à nouveau.");
}

QString FailedMessage(const QString& destination) {
    return QCoreApplication::translate("Printing", "L'impression sur %1 a échoué : rien n'a été imprimé.\nVérifiez l'imprimante ou le "
                             "fichier choisi dans « Configurer l'impression ».")
        .arg(destination);
}

QPrinter* runPrinter = nullptr;

// The printer goes with the application, while its print plugins still exist.
void DropRunPrinter() {
    delete runPrinter;
    runPrinter = nullptr;
}

} // namespace

QRectF PicturePlace(const QRectF& paper, const QMarginsF& margins, const QSizeF& picture) {
    const QRectF inside = paper.marginsRemoved(margins);
    if (picture.isEmpty() || inside.isEmpty()) return {inside.topLeft(), QSizeF()};
    const double scale = std::min(inside.width() / picture.width(), inside.height() / picture.height());
    const QSizeF placed = picture * scale;
    return {inside.left() + (inside.width() - placed.width()) / 2, inside.top(), placed.width(), placed.height()};
}

bool PrintPicture(QPrinter& printer, const QImage& picture) {
    // Laid out on the whole sheet, whatever the printer's full-page setting,
    // so that its margins hold however it draws; never nearer the paper's
    // edge than the printer can print.
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Point);
    const QMarginsF set = layout.margins(), least = layout.minimumMargins();
    const QMarginsF margins(std::max(set.left(), least.left()), std::max(set.top(), least.top()),
                            std::max(set.right(), least.right()), std::max(set.bottom(), least.bottom()));
    const QRectF place = PicturePlace(layout.fullRect(), margins, QSizeF(picture.size()));
    const double toDevice = printer.resolution() / 72.0;
    const QRectF target(place.topLeft() * toDevice, place.size() * toDevice);

    const bool fullPage = printer.fullPage();
    printer.setFullPage(true);
    QPainter p;
    bool printedOk = p.begin(&printer);
    if (printedOk) {
        // Lines and text one pixel wide: JPEG would blur them on paper.
        p.setRenderHint(QPainter::LosslessImageRendering);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(target, picture);
        printedOk = p.end();
    }
    printer.setFullPage(fullPage);
    return printedOk;
}

bool PrintOn(QPrinter& printer, QWidget* client) { return PrintPicture(printer, Plot::ClientImage(client)); }

QString Print(QPrinter& printer, QWidget* client) {
    if (!HasDestination(printer)) return NoDestinationMessage();
    const QString file = printer.outputFileName();
    if (file.isEmpty()) return PrintOn(printer, client) ? QString() : FailedMessage(Destination(printer));
    // A file is replaced whole or not at all: a full disk leaves the older one as it was.
    WholeFile::Replacement replacement(file);
    const QString destination = Destination(printer);
    std::optional<std::string> why;
    if (!replacement.Why().empty()) {
        why = replacement.Why();
    } else {
        // Printed by a printer of its own with the same page: a printer whose
        // file failed to be written fails every print after it.
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setResolution(printer.resolution());
        pdf.setPageLayout(printer.pageLayout());
        pdf.setFullPage(printer.fullPage());
        pdf.setColorMode(printer.colorMode());
        pdf.setDocName(printer.docName());
        pdf.setCreator(printer.creator());
        pdf.setOutputFileName(replacement.Partial());
        const bool printed = PrintOn(pdf, client);
        why = printed ? replacement.Commit(true) : std::string();
    }
    if (!why) return {};
    QString message = FailedMessage(destination);
    if (WholeFile::DiskFull(*why))
        message += QCoreApplication::translate("Printing", "\nLe disque est plein.");
    else if (!why->empty())
        message += QString::fromUtf8("\n(%1)").arg(QString::fromStdString(*why));
    return message;
}

QPrinter& RunPrinter() {
    if (!runPrinter) {
        runPrinter = new QPrinter(QPrinter::HighResolution);
        qAddPostRoutine(DropRunPrinter);
    }
    return *runPrinter;
}

QString Report(const QPrinter& printer) {
    if (!printer.outputFileName().isEmpty())
        return QCoreApplication::translate("Printing", "Imprimé dans « %1 »").arg(printer.outputFileName());
    return QCoreApplication::translate("Printing", "Imprimé sur l'imprimante « %1 »").arg(printer.printerName());
}

void PrintOnRunPrinter(QWidget* client, Plot::PlotWindow& reporter) {
    QPrinter& printer = RunPrinter();
    // Said before the picture is taken: the status bar is part of it, and a
    // page must not name the file of the print before.
    const QString before = reporter.StatusText();
    if (HasDestination(printer)) reporter.SetStatusText(Report(printer));
    const QString why = Print(printer, client);
    if (why.isEmpty()) return;
    reporter.SetStatusText(before);
    TypedText::ShowError(why);
}

bool ConfigureRunPrinter(QWidget* parent) {
    QPrintDialog dialog(&RunPrinter(), parent);
    // The dialog only chooses where and how "Imprimer" prints later: its
    // confirming button says nothing about printing now.
    dialog.setWindowTitle(QCoreApplication::translate("Printing", "Configurer l'impression"));
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText("OK");
    return dialog.exec() == QDialog::Accepted;
}

} // namespace Printing
