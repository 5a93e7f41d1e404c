#include "WholeFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace WholeFile {

namespace {

// Why the file at `path` is not whole on the disk, or nothing: its data forced
// to the disk (a full disk may only say so then) and, for a PDF, its last
// line the end mark. A PDF printer does not report a failed write itself.
std::optional<std::string> NotWhole(const QString& path, bool pdf) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    std::optional<std::string> failure;
    if (::fsync(fd) != 0) failure = std::strerror(errno);
    struct stat st {};
    char tail[16] = {};
    const off_t from = ::fstat(fd, &st) == 0 && st.st_size > 16 ? st.st_size - 16 : 0;
    const ssize_t got = pdf ? ::pread(fd, tail, sizeof tail, from) : 0;
    ::close(fd);
    if (failure || !pdf) return failure;
    if (got <= 0 || std::string(tail, static_cast<std::size_t>(got)).find("%%EOF") == std::string::npos) {
        // A cut file: a full disk is the usual reason, and the one to name.
        struct statvfs fs {};
        if (::statvfs(name.constData(), &fs) == 0 && fs.f_bavail == 0) return std::strerror(ENOSPC);
        return "the PDF was not written whole";
    }
    return std::nullopt;
}

// The mode of what `path` names, a link followed; nothing when it is not there.
std::optional<mode_t> ModeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return st.st_mode;
}

} // namespace

Replacement::Replacement(const QString& given) {
    QFileInfo info(given);
    if (info.isSymLink()) {
        const QString real = info.symLinkTarget();
        info = QFileInfo(QFileInfo(real).isRelative() ? info.absolutePath() + "/" + real : real);
    }
    target = info.absoluteFilePath();
    if (info.isDir()) {
        why = "it is a folder";
        return;
    }
    // A pipe or a device is no file to replace.
    replaced = ModeOf(target);
    if (replaced && !S_ISREG(*replaced)) {
        why = "it is not a regular file";
        return;
    }
    // Named after its file while that fits a name: a name near the system's
    // longest leaves no room for the extra characters.
    const bool fits = QFile::encodeName(info.fileName()).size() <= 200;
    partial.setFileTemplate(info.absolutePath() + "/." + (fits ? info.fileName() : QStringLiteral("tonestack")) +
                            ".XXXXXX");
    if (!partial.open()) {
        why = partial.errorString().toStdString();
        return;
    }
    partial.close();
}

std::optional<std::string> Replacement::Commit(bool pdf) {
    if (!why.empty()) return why;
    if (const auto failure = NotWhole(partial.fileName(), pdf)) return failure;
    // A partial file is readable by its owner only.
    mode_t mode = 0;
    if (replaced) {
        mode = *replaced & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    std::error_code error;
    std::filesystem::permissions(partial.fileName().toStdString(), static_cast<std::filesystem::perms>(mode), error);
    std::filesystem::rename(partial.fileName().toStdString(), target.toStdString(), error);
    if (error) return error.message();
    partial.setAutoRemove(false);
    return std::nullopt;
}

bool Special(const QString& path) {
    const std::optional<mode_t> mode = ModeOf(path);
    return mode && !S_ISREG(*mode);
}

bool DiskFull(const std::string& reason) { return reason == std::strerror(ENOSPC); }

QString French(const std::string& reason) {
    struct Known {
        int error;
        const char* french;
    };
    static const Known known[] = {
        {ENOSPC, "disque plein"},
        {EDQUOT, "quota du disque dépassé"},
        {EACCES, "permission refusée"},
        {EPERM, "opération non permise"},
        {EROFS, "disque en lecture seule"},
        {ENOENT, "dossier introuvable"},
        {ENOTDIR, "un élément du chemin n'est pas un dossier"},
        {ENAMETOOLONG, "nom trop long"},
        {EIO, "erreur d'entrée-sortie"},
        {EFBIG, "fichier trop gros"},
    };
    for (const Known& k : known)
        if (reason == std::strerror(k.error)) return QString::fromUtf8(k.french);
    return QString::fromStdString(reason);
}

} // namespace WholeFile
