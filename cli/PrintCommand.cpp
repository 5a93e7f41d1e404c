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

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Cli {

namespace {

int CannotWrite(const std::string& path, const std::string& why) {
    std::cerr << "tonestack-cli print: --pdf: '" << Echo(path) << "' cannot be written (" << why << ")\n";
    return 2;
}

// A temporary file is readable by its owner only; the PDF takes the
// permissions of the file it replaces, or those any new file of the user gets.
void GivePermissions(const QString& path, const std::optional<mode_t>& replaced) {
    mode_t mode = 0;
    if (replaced) {
        mode = *replaced & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    std::error_code ignored;
    std::filesystem::permissions(path.toStdString(), static_cast<std::filesystem::perms>(mode), ignored);
}

// Why the PDF at `path` is not whole on the disk, or nothing: its data forced
// to the disk (a full disk may only say so then), and its last line the end
// mark every PDF has. The printer does not report a failed write itself.
std::optional<std::string> NotWhole(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    std::optional<std::string> why;
    if (::fsync(fd) != 0) why = std::strerror(errno);
    struct stat st {};
    char tail[16] = {};
    const off_t from = ::fstat(fd, &st) == 0 && st.st_size > 16 ? st.st_size - 16 : 0;
    const ssize_t got = ::pread(fd, tail, sizeof tail, from);
    ::close(fd);
    if (why) return why;
    if (got <= 0 || std::string(tail, static_cast<std::size_t>(got)).find("%%EOF") == std::string::npos) {
        // A cut file: a full disk is the usual reason, and the one to name.
        struct statvfs fs {};
        if (::statvfs(name.constData(), &fs) == 0 && fs.f_bavail == 0) return std::strerror(ENOSPC);
        return "the PDF was not written whole";
    }
    return std::nullopt;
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
    QFileInfo target(QString::fromStdString(o.pdf));
    if (target.isDir()) return CannotWrite(o.pdf, "it is a folder");
    // A symbolic link is followed: its target is the file written, the same way.
    if (target.isSymLink()) {
        const QString real = target.symLinkTarget();
        target = QFileInfo(QFileInfo(real).isRelative() ? target.absolutePath() + "/" + real : real);
        if (target.isDir()) return CannotWrite(o.pdf, "it leads to a folder");
    }
    // A pipe or a device is no file to replace by a PDF.
    std::optional<mode_t> replaced;
    if (struct stat st {}; ::stat(QFile::encodeName(target.filePath()).constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return CannotWrite(o.pdf, "it is not a regular file");
        replaced = st.st_mode;
    }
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
    if (const auto why = NotWhole(partial.fileName())) return CannotWrite(o.pdf, *why);

    GivePermissions(partial.fileName(), replaced);
    std::error_code error;
    std::filesystem::rename(partial.fileName().toStdString(), target.filePath().toStdString(), error);
    if (error) return CannotWrite(o.pdf, error.message());
    partial.setAutoRemove(false);
    return 0;
}

} // namespace Cli
