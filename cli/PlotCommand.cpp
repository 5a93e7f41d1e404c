#include "PlotCommand.h"

#include "Export.h"
#include "Model.h"
#include "Network.h"
#include "Pictures.h"
#include "PlotLook.h"
#include "PlotState.h"
#include "SceneData.h"
#include "SceneOfPlot.h"
#include "Sweep.h"
#include "TFL_module.h"
#include "TFL_phase.h"
#include "WholeFile.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTextDocument>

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

// Metafiles take their size in pixels at this resolution: the tool's pictures
// are those of a 96-dpi screen, whatever display it may run on.
constexpr double PictureDpi = 96;

// A PNG is the client area as on screen: the plot with the status bar lying
// over it, the same picture the program copies and prints. An SVG is the
// program's own export of the plot, as vectors, titled as its window. `path`
// is bytes, as the user gave them.
WholeFile::Piece Picture(const Render::PlotScene& scene, const char* title, const std::string& path, bool svg) {
    // As large on paper as on the screen the windows would show it on.
    const int dpi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchX());
    const QByteArray document = svg ? Export::SvgDocument(scene, QString::fromUtf8(title), dpi) : QByteArray();
    return {path, [scene, svg, document](QIODevice& file) {
                return svg ? !document.isEmpty() && WholeFile::WriteAll(file, document)
                           : Scene::PictureOf(scene).save(&file, "PNG");
            }};
}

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

void SizeBoth(int width, int height) {
    // The phase plot follows the magnitude plot's size, as far as a window may be wide.
    Model::Change c;
    c.mag = Model::MagnitudeView();
    c.mag->width = std::min(width, Sweep::LastColumn);
    c.mag->height = height;
    c.ph = Model::PhaseView();
    c.ph->width = c.mag->width;
    c.ph->height = height;
    Model::Apply(c);
}

void DrawAsConfirmed(const PlotOptions& o) {
    Model::Reset();
    Model::Change colours;
    colours.theme = o.theme == "blanc" ? Plot::Thimp : o.theme == "noir" ? Plot::Thfla : Plot::Thstd;
    Model::Apply(colours);
    Model::Change unit;
    unit.radians = o.radians;
    Model::Apply(unit);

    SizeBoth(o.width, o.height);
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
}

PlotScenes ScenesOf(const PlotOptions& o, const OverlayPictures& pictures) {
    Scene::Overlays over;
    if (o.titleBlock) {
        // The text as the editor holds it once typed in.
        QTextDocument typed;
        typed.setPlainText(QString::fromStdString(*o.titleBlock));
        over.titleBlock =
            Scene::TitleBlockOf(typed.toPlainText(), Scene::TitleBlockPlace, Scene::DefaultTitleBlockSettings());
    }
    for (const auto& [option, image, place] :
         {std::tuple<const PictureOption&, const QImage&, QPoint>{o.equation, pictures.equation,
                                                                   Scene::EquationPicturePlace},
          {o.schematic, pictures.schematic, Scene::SchematicPicturePlace}}) {
        if (option.file.empty()) continue;
        over.pictures.push_back({image, option.at ? QPoint(option.at->x, option.at->y) : place});
    }
    over.status = Scene::StatusOf(Scene::MagnitudeStatus());
    const Scene::Colours colours = Plot::ColoursOf(Plot::theme);
    const Model::View& mag = Model::MagnitudeView();
    const Model::View& ph = Model::PhaseView();
    // The phase window says nothing until a command of its own.
    const Scene::Overlays phaseOver{std::nullopt, {}, Scene::StatusOf(QString())};
    return {Scene::SceneOf(QSize(mag.width, mag.height), Plot::MagnitudeData(), mag, Scene::MagnitudeKind(), colours,
                           over),
            Scene::SceneOf(QSize(ph.width, ph.height), Plot::PhaseData(), ph, Plot::PhaseKindNow(), colours,
                           phaseOver)};
}

int RunPlot(const PlotOptions& o, int argc, char** argv) {
    // Pictures need no display: drawn off screen whatever platform the
    // environment names (an X platform without a server aborts the toolkit).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::optional<OthersMuted> muted(std::in_place);
    // Drawn from the scenes with no window: an application without widgets.
    QGuiApplication app(argc, argv);
    muted.reset();
    return DrawPlots(o);
}

int DrawPlots(const PlotOptions& o) {
    // Read before the folder is made: a refused picture leaves nothing behind.
    OverlayPictures pictures;
    std::optional<OthersMuted> muted(std::in_place);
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
    DrawAsConfirmed(o);
    const PlotScenes scenes = ScenesOf(o, pictures);

    const std::string folder = o.outDir.empty() || o.outDir.back() == '/' ? o.outDir : o.outDir + "/";
    const std::string suffix = o.svg ? ".svg" : ".png";
    const std::string mag = folder + "magnitude" + suffix;
    const std::string ph = folder + "phase" + suffix;
    // Both pictures or neither: a magnitude plot beside the phase plot of
    // another drawing would pass for a pair. A failed write leaves the older
    // pictures as they were.
    const std::vector<WholeFile::Piece> plots = {Picture(scenes.magnitude, TFL_module::Title, mag, o.svg),
                                                 Picture(scenes.phase, TFL_phase::Title, ph, o.svg)};
    if (const auto failed = WholeFile::WriteTogether(plots))
        return CannotWrite(plots[failed->which].path, "cannot be written (" + failed->why + ")");
    std::cout << mag << '\n' << ph << '\n';
    return 0;
}

} // namespace Cli
