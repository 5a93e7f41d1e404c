#include "PrintCommand.h"

#include "PlotCommand.h"
#include "Printing.h"
#include "SceneOfPlot.h"
#include "TFL_mag_phase.h"
#include "WholeFile.h"

#include <QGuiApplication>
#include <QPageSize>
#include <QPrinter>

#include <iostream>
#include <optional>

namespace Cli {

namespace {

int CannotWrite(const std::string& path, const std::string& why) {
    std::cerr << "tonestack-cli print: --pdf: '" << Echo(path) << "' cannot be written (" << why << ")\n";
    return 2;
}

// The client area of the combined window as it is laid out off screen: its
// outer bounds of 720 x 780 less the frame and the menu bar.
constexpr QSize mergedClient(716, 758);

} // namespace

int RunPrint(const PrintOptions& o, int argc, char** argv) {
    // Printing needs no display, whatever platform the environment names.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::optional<OthersMuted> muted(std::in_place);
    // Drawn from the scenes with no window: an application without widgets.
    QGuiApplication app(argc, argv);
    muted.reset();
    return DrawPrint(o);
}

int DrawPrint(const PrintOptions& o) {
    // Read before the partial file beside the PDF is made: a refused picture
    // leaves nothing behind.
    OverlayPictures pictures;
    std::optional<OthersMuted> muted(std::in_place);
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

    DrawAsConfirmed(o.picture);
    QImage picture;
    if (o.combined) {
        // What the merge shows: both plots at its size, magnitude over phase.
        SizeBoth(TFL_mag_phase::PlotWidth, TFL_mag_phase::PlotHeight);
        const PlotScenes scenes = ScenesOf(o.picture, pictures);
        picture = Scene::Merged(Scene::PictureOf(scenes.magnitude), Scene::PictureOf(scenes.phase), mergedClient);
    } else {
        picture = Scene::PictureOf(ScenesOf(o.picture, pictures).magnitude);
    }

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(replacement.Partial());
    printer.setPageSize(QPageSize(o.letter ? QPageSize::Letter : QPageSize::A4));
    if (!Printing::PrintPicture(printer, picture)) return CannotWrite(o.pdf, "the print failed");
    if (const auto why = replacement.Commit(true)) return CannotWrite(o.pdf, *why);
    return 0;
}

} // namespace Cli
