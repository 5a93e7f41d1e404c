#include "PlotCommand.h"

#include "Export.h"
#include "Network.h"
#include "Pictures.h"
#include "PlotState.h"
#include "Sweep.h"
#include "TFL_module.h"
#include "TFL_phase.h"
#include "TFLegend.h"
#include "WholeFile.h"
#include "WindowImage.h"
#include "CurveStore.h"
#include "Model.h"
#include "PlotWindows.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTextEdit>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace Cli {

namespace {

// A PNG is the client area as on screen: the canvas with the status bar lying
// over it, the same picture the program copies and prints. An SVG is the
// program's own export of the plot, as vectors. `path` is bytes, as the user
// gave them.
WholeFile::Piece Picture(Plot::PlotWindow* w, const std::string& path, bool svg) {
    const QByteArray document = svg ? Export::SvgDocument(*w) : QByteArray();
    return {path, [w, svg, document](QIODevice& file) {
                return svg ? !document.isEmpty() && WholeFile::WriteAll(file, document)
                           : Plot::WindowImage(w).save(&file, "PNG");
            }};
}

// Metafiles take their size in pixels at this resolution: the tool's pictures
// are those of a 96-dpi screen, whatever display it may run on.
constexpr double PictureDpi = 96;

// The real stderr while OthersMuted lives, else -1.
int realStderr = -1;

void PassSeriousOnly(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtCriticalMsg && type != QtFatalMsg) return;
    const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit() + '\n';
    const int fd = realStderr >= 0 ? realStderr : STDERR_FILENO;
    for (qsizetype done = 0; done < line.size();) {
        const ssize_t n = ::write(fd, line.constData() + done, static_cast<std::size_t>(line.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
}

// One line on stderr, the status of a file that cannot be written.
int CannotWrite(const std::string& path, const std::string& why) {
    // A path is worth showing whole, up to a length that still fits a line.
    std::cerr << "tonestack-cli plot: --out: '" << Echo(path, 160) << "' " << why << '\n';
    return 2;
}

} // namespace

PlotWindows::PlotWindows() {
    Model::Reset();
    plots = std::make_unique<Plot::Windows>();
    magnitude = plots->magnitude;
    phase = plots->phase;
}

PlotWindows::~PlotWindows() = default;

OthersMuted::OthersMuted() : before(qInstallMessageHandler(PassSeriousOnly)) {
    std::fflush(stderr);
    realStderr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (realStderr >= 0 && nowhere >= 0) ::dup2(nowhere, STDERR_FILENO);
    if (nowhere >= 0) ::close(nowhere);
}

OthersMuted::~OthersMuted() {
    std::fflush(stderr);
    if (realStderr >= 0) {
        ::dup2(realStderr, STDERR_FILENO);
        ::close(realStderr);
        realStderr = -1;
    }
    qInstallMessageHandler(before);
}

std::optional<std::string> ReadPictures(const PlotOptions& o, OverlayPictures& into) {
    for (const auto& [name, option, image] : {std::tuple<const char*, const PictureOption&, QImage&>{
                                                  "--equation-picture", o.equation, into.equation},
                                              {"--schematic-picture", o.schematic, into.schematic}}) {
        if (option.file.empty()) continue;
        const Pictures::Loaded p = Pictures::LoadBytes(option.file, PictureDpi);
        if (!p.Good()) {
            // The reader's message is for a message box; here it must stay one line.
            const QString why = p.error.isEmpty() ? QString::fromUtf8("Image incorrecte") : p.error;
            return std::string(name) + ": '" + Echo(option.file, 160) + "': " +
                   Echo(why.simplified().toStdString(), 200);
        }
        image = p.image;
    }
    return std::nullopt;
}

void PutOverlays(const PlotWindows& w, const PlotOptions& o, const OverlayPictures& pictures) {
    for (const auto& [option, image, control] :
         {std::tuple<const PictureOption&, const QImage&, Plot::PictureControl*>{o.equation, pictures.equation,
                                                                                 w.magnitude->ImageEq},
          {o.schematic, pictures.schematic, w.magnitude->ImageSchem}}) {
        if (option.file.empty()) continue;
        control->SetPicture(image);
        if (option.at) control->move(option.at->x, option.at->y);
    }
    if (o.titleBlock) {
        // Through the editor itself, so that the block has what a user's OK
        // gives it: the editor's font, justification, size and colour.
        TFLegend editor;
        QObject::connect(&editor, &TFLegend::confirmed, w.magnitude, &TFL_module::ShowTitleBlock);
        editor.Memo1->setPlainText(QString::fromStdString(*o.titleBlock));
        editor.BitBtn1Click();
    }
}

void DrawAsConfirmed(const PlotWindows& w, const PlotOptions& o) {
    if (o.theme == "blanc")
        Plot::Writable().theme = Plot::Thimp;
    else if (o.theme == "noir")
        Plot::Writable().theme = Plot::Thfla;
    Model::Change unit;
    unit.radians = o.radians;
    Model::Apply(unit);

    w.magnitude->SetClientSize(o.width, o.height);
    // What a confirmation does, with this circuit in place of the defaults.
    Model::Confirm(o.range.from, o.range.to, &o.circuit);
    // The options have checked the reference over these columns.
    if (o.reference) {
        Model::Change reference;
        reference.reference = std::vector<Network::Values>{UserCircuit::ToNetwork(*o.reference)};
        Model::Apply(reference);
    }
    if (o.fit) {
        Model::Change fit;
        fit.fitWhole = true;
        Model::Apply(fit);
    }
    w.magnitude->FormPaint();
    w.phase->FormPaint();
}

int RunPlot(const PlotOptions& o, int argc, char** argv) {
    // Pictures need no display: drawn off screen whatever platform the
    // environment names (an X platform without a server aborts the toolkit).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::optional<OthersMuted> muted(std::in_place);
    QApplication app(argc, argv);
    // Read before the folder is made: a refused picture leaves nothing behind.
    OverlayPictures pictures;
    const std::optional<std::string> refusal = ReadPictures(o, pictures);
    muted.reset();
    if (refusal) {
        std::cerr << "tonestack-cli plot: " << *refusal << '\n';
        return 2;
    }
    // The folder's name is taken as the bytes given, whatever their encoding.
    const std::filesystem::path outDir(o.outDir);
    std::error_code made;
    std::filesystem::create_directories(outDir, made);
    if (!made && !std::filesystem::is_directory(outDir, made) && !made)
        made = std::make_error_code(std::errc::not_a_directory);
    if (made) return CannotWrite(o.outDir, "cannot be created (" + made.message() + ")");
    const PlotWindows windows;
    DrawAsConfirmed(windows, o);
    PutOverlays(windows, o, pictures);

    const std::string folder = o.outDir.empty() || o.outDir.back() == '/' ? o.outDir : o.outDir + "/";
    const std::string suffix = o.svg ? ".svg" : ".png";
    const std::string mag = folder + "magnitude" + suffix;
    const std::string ph = folder + "phase" + suffix;
    // Both pictures or neither: a magnitude plot beside the phase plot of
    // another drawing would pass for a pair. A failed write leaves the older
    // pictures as they were.
    const std::vector<WholeFile::Piece> plots = {Picture(windows.magnitude, mag, o.svg), Picture(windows.phase, ph, o.svg)};
    if (const auto failed = WholeFile::WriteTogether(plots))
        return CannotWrite(plots[failed->which].path, "cannot be written (" + failed->why + ")");
    std::cout << mag << '\n' << ph << '\n';
    return 0;
}

} // namespace Cli
