#include "PrintCommand.h"

#include "PlotCommand.h"
#include "Printing.h"
#include "TFL_mag_phase.h"
#include "TFL_module.h"

#include <QApplication>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryFile>

#include <filesystem>
#include <iostream>
#include <memory>

#include <sys/stat.h>

namespace Cli {

namespace {

int CannotWrite(const std::string& path, const std::string& why) {
    std::cerr << "tonestack-cli print: --pdf: '" << Echo(path) << "' cannot be written (" << why << ")\n";
    return 2;
}

// A temporary file is readable by its owner only; the PDF takes the
// permissions any new file of the user gets.
void GiveNewFilePermissions(const QString& path) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    std::error_code ignored;
    std::filesystem::permissions(path.toStdString(), static_cast<std::filesystem::perms>(0666 & ~mask), ignored);
}

// The combined window, for as long as a print needs it.
struct CombinedWindow {
    CombinedWindow() { new TFL_mag_phase; }
    ~CombinedWindow() { delete FL_mag_phase; }
    CombinedWindow(const CombinedWindow&) = delete;
    CombinedWindow& operator=(const CombinedWindow&) = delete;
};

} // namespace

int RunPrint(const PrintOptions& o, int argc, char** argv) {
    const QFileInfo target(QString::fromStdString(o.pdf));
    if (target.isDir()) return CannotWrite(o.pdf, "it is a folder");
    // The print goes to a file of its own beside the target, renamed at the
    // end: a failed print leaves neither a half-written PDF nor a damaged old one.
    QTemporaryFile partial(target.absolutePath() + "/." + target.fileName() + ".XXXXXX");
    if (!partial.open()) return CannotWrite(o.pdf, partial.errorString().toStdString());
    partial.close();

    // Printing needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const PlotWindows windows;
    DrawAsConfirmed(o.picture);
    std::unique_ptr<CombinedWindow> combined;
    QWidget* client = FL_module->Canvas();
    if (o.combined) {
        combined = std::make_unique<CombinedWindow>();
        FL_mag_phase->Fusionner();
        client = FL_mag_phase->Client();
    }

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(partial.fileName());
    printer.setPageSize(QPageSize(o.letter ? QPageSize::Letter : QPageSize::A4));
    if (!Printing::Print(printer, client).isEmpty()) return CannotWrite(o.pdf, "the print failed");

    GiveNewFilePermissions(partial.fileName());
    std::error_code error;
    std::filesystem::rename(partial.fileName().toStdString(), target.filePath().toStdString(), error);
    if (error) return CannotWrite(o.pdf, error.message());
    partial.setAutoRemove(false);
    return 0;
}

} // namespace Cli
