#include "PrintCommand.h"

#include "PlotCommand.h"
#include "Printing.h"
#include "TFL_mag_phase.h"
#include "TFL_module.h"
#include "TFL_phase.h"
#include "WholeFile.h"

#include <QApplication>
#include <QPageSize>
#include <QPrinter>

#include <iostream>
#include <memory>
#include <optional>

namespace Cli {

namespace {

int CannotWrite(const std::string& path, const std::string& why) {
    std::cerr << "tonestack-cli print: --pdf: '" << Echo(path) << "' cannot be written (" << why << ")\n";
    return 2;
}

// The combined window, for as long as a print needs it.
struct CombinedWindow {
    explicit CombinedWindow(const PlotWindows& w) : window(*w.magnitude, *w.phase) {}
    TFL_mag_phase window;
    CombinedWindow(const CombinedWindow&) = delete;
    CombinedWindow& operator=(const CombinedWindow&) = delete;
};

} // namespace

int RunPrint(const PrintOptions& o, int argc, char** argv) {
    // Printing needs no display, whatever platform the environment names.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::optional<OthersMuted> muted(std::in_place);
    QApplication app(argc, argv);
    // Read before the partial file beside the PDF is made: a refused picture
    // leaves nothing behind.
    OverlayPictures pictures;
    const std::optional<std::string> refusal = ReadPictures(o.picture, pictures);
    muted.reset();
    if (refusal) {
        std::cerr << "tonestack-cli print: " << *refusal << '\n';
        return 2;
    }

    // Refused before anything is drawn: a folder, a pipe or a device, a
    // folder no one may write into.
    WholeFile::Replacement replacement(o.pdf);
    if (!replacement.Why().empty()) return CannotWrite(o.pdf, replacement.Why());

    const PlotWindows windows;
    DrawAsConfirmed(windows, o.picture);
    PutOverlays(windows, o.picture, pictures);
    std::unique_ptr<CombinedWindow> combined;
    QWidget* client = windows.magnitude->Canvas();
    if (o.combined) {
        combined = std::make_unique<CombinedWindow>(windows);
        combined->window.Fusionner();
        client = combined->window.Client();
    }

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(replacement.Partial());
    printer.setPageSize(QPageSize(o.letter ? QPageSize::Letter : QPageSize::A4));
    if (!Printing::PrintOn(printer, client)) return CannotWrite(o.pdf, "the print failed");
    if (const auto why = replacement.Commit(true)) return CannotWrite(o.pdf, *why);
    return 0;
}

} // namespace Cli
