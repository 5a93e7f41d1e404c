#include "WholeFile.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace WholeFile {

namespace {

// Why the file at `path` is not whole on the disk, or nothing: its data forced
// to the disk (a full disk may only say so then) and, for a PDF, its last
// line the end mark. A PDF printer does not report a failed write itself.
std::optional<std::string> NotWhole(const std::string& name, bool pdf) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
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
        if (::statvfs(name.c_str(), &fs) == 0 && fs.f_bavail == 0) return std::strerror(ENOSPC);
        return "the PDF was not written whole";
    }
    return std::nullopt;
}

// The mode of what `path` names, a link followed; nothing when it is not there.
std::optional<mode_t> ModeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return st.st_mode;
}

bool ValidUtf8(const std::string& bytes) {
    const QByteArray b = QByteArray::fromStdString(bytes);
    return QFile::encodeName(QFile::decodeName(b)) == b;
}

// The folder part and the name part of a path, as bytes.
std::pair<std::string, std::string> Split(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

} // namespace

Replacement::Replacement(const QString& given) : Replacement(QFile::encodeName(given).toStdString()) {}

Replacement::Replacement(const std::string& given) {
    target = given;
    // A link is followed to the file it names, through any links on the way;
    // a link to nothing yet names the file to create.
    struct stat link {};
    if (::lstat(given.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* real = ::realpath(given.c_str(), nullptr)) {
            target = real;
            std::free(real);
        } else {
            std::string to(4096, '\0');
            const ssize_t n = ::readlink(given.c_str(), to.data(), to.size());
            if (n > 0 && static_cast<std::size_t>(n) < to.size()) {
                to.resize(static_cast<std::size_t>(n));
                target = to.front() == '/' ? to : Split(given).first + "/" + to;
            }
        }
    }
    const auto [folder, name] = Split(target);
    replaced = ModeOf(target);
    if (replaced && S_ISDIR(*replaced)) {
        why = IsFolder;
        return;
    }
    // A pipe or a device is no file to replace.
    if (replaced && !S_ISREG(*replaced)) {
        why = NotWritableKind;
        return;
    }
    if (name.empty()) {
        why = IsFolder;
        return;
    }
    // Named after its file while that fits a name: a name near the system's
    // longest leaves no room for the extra characters.
    const bool fits = name.size() <= 200;
    partial = folder + "/." + (fits ? name : std::string("tonestack")) + ".XXXXXX";
    partialFd = ::mkostemp(partial.data(), O_CLOEXEC);
    if (partialFd < 0) {
        why = std::strerror(errno);
        partial.clear();
        return;
    }
    // Qt opens files by names it can write: a name that is not UTF-8 is
    // reached through the descriptor kept open for it.
    if (ValidUtf8(partial)) {
        partialForQt = QFile::decodeName(QByteArray::fromStdString(partial));
        ::close(partialFd);
        partialFd = -1;
    } else {
        partialForQt = QStringLiteral("/proc/self/fd/%1").arg(partialFd);
    }
}

Replacement::~Replacement() {
    if (partialFd >= 0) ::close(partialFd);
    if (!committed && !partial.empty()) ::unlink(partial.c_str());
    // The older file, once replaced for good.
    if (committed && !kept.empty()) ::unlink(kept.c_str());
}

std::optional<std::string> Replacement::Commit(bool pdf) {
    if (const auto failure = Ready(pdf)) return failure;
    if (::rename(partial.c_str(), target.c_str()) != 0) return std::string(std::strerror(errno));
    committed = true;
    return std::nullopt;
}

std::optional<std::string> Replacement::Ready(bool pdf) {
    if (!why.empty()) return why;
    if (const auto failure = NotWhole(partial, pdf)) return failure;
    // A partial file is readable by its owner only.
    mode_t mode = 0;
    if (replaced) {
        mode = *replaced & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::chmod(partial.c_str(), mode) != 0) return std::string(std::strerror(errno));
    return std::nullopt;
}

std::optional<std::string> Replacement::Replace() {
    if (!why.empty()) return why;
    bool aside = false;
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
        // Made something else since the partial file was: only a file is kept aside.
        if (!S_ISREG(st.st_mode)) return std::string(S_ISDIR(st.st_mode) ? IsFolder : NotWritableKind);
        const auto [folder, name] = Split(target);
        std::string second = folder + "/." + (name.size() <= 200 ? name : std::string("tonestack")) + ".XXXXXX";
        const int fd = ::mkostemp(second.data(), O_CLOEXEC);
        if (fd < 0) return std::string(std::strerror(errno));
        ::close(fd);
        // A second link keeps the older file in its place until the rename;
        // where the file system has no links, it is moved aside meanwhile.
        ::unlink(second.c_str());
        if (::link(target.c_str(), second.c_str()) != 0) {
            if (::rename(target.c_str(), second.c_str()) != 0) {
                const int e = errno;
                ::unlink(second.c_str());
                return std::string(std::strerror(e));
            }
            aside = true;
        }
        kept = second;
    }
    if (::rename(partial.c_str(), target.c_str()) != 0) {
        const int e = errno;
        // The older file is still in its place, or goes back there; if it
        // cannot, it stays under its second name rather than be lost.
        if (!kept.empty() && (aside ? ::rename(kept.c_str(), target.c_str()) : ::unlink(kept.c_str())) == 0)
            kept.clear();
        return std::string(std::strerror(e));
    }
    committed = true;
    return std::nullopt;
}

void Replacement::PutBack() {
    if (!committed) return;
    if (kept.empty() ? ::unlink(target.c_str()) == 0 : ::rename(kept.c_str(), target.c_str()) == 0) kept.clear();
    // The partial file's name went with the rename; an older file that
    // could not go back stays under its second name.
    committed = false;
    partial.clear();
}

namespace {

// The partial file of `replacement` written by `write`, checked whole.
std::optional<std::string> Fill(const Replacement& replacement, QIODevice::OpenMode mode,
                                const std::function<bool(QIODevice&)>& write) {
    if (!replacement.Why().empty()) return replacement.Why();
    QFile file(replacement.Partial());
    if (!file.open(mode)) return file.errorString().toStdString();
    // The flush is checked: the writes it makes are the ones a full disk fails.
    if (!write(file) || !file.flush() || file.error() != QFileDevice::NoError)
        return file.error() != QFileDevice::NoError ? file.errorString().toStdString() : std::string(WriterFailed);
    // A writer may lose a failed write on the way (the SVG generator's text
    // stream did): the file must hold every byte it was given.
    const qint64 given = file.pos();
    file.close();
    struct stat st {};
    if (::stat(QFile::encodeName(replacement.Partial()).constData(), &st) != 0 || st.st_size != given)
        return std::string(CutShort);
    return std::nullopt;
}

std::optional<std::string> WriteOpened(const std::string& path, QIODevice::OpenMode mode,
                                       const std::function<bool(QIODevice&)>& write) {
    Replacement replacement(path);
    if (const auto failure = Fill(replacement, mode, write)) return failure;
    return replacement.Commit(false);
}

} // namespace

std::optional<PieceFailure> WriteTogether(const std::vector<Piece>& pieces) {
    std::vector<std::unique_ptr<Replacement>> replacements;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        replacements.push_back(std::make_unique<Replacement>(pieces[i].path));
        const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Truncate;
        if (const auto failure = Fill(*replacements.back(), mode, pieces[i].write)) return PieceFailure{i, *failure};
    }
    for (std::size_t i = 0; i < replacements.size(); ++i)
        if (const auto failure = replacements[i]->Ready(false)) return PieceFailure{i, *failure};
    for (std::size_t i = 0; i < replacements.size(); ++i) {
        if (const auto failure = replacements[i]->Replace()) {
            for (std::size_t done = i; done-- > 0;) replacements[done]->PutBack();
            return PieceFailure{i, *failure};
        }
    }
    return std::nullopt;
}

std::optional<std::string> Write(const std::string& path, const std::function<bool(QIODevice&)>& write) {
    return WriteOpened(path, QIODevice::WriteOnly | QIODevice::Truncate, write);
}

std::optional<std::string> WriteBytes(const std::string& path, const QByteArray& bytes) {
    return WriteOpened(path, QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered,
                       [&](QIODevice& file) { return WriteAll(file, bytes); });
}

bool WriteAll(QIODevice& device, const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = device.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

bool Special(const QString& path) {
    const std::optional<mode_t> mode = ModeOf(QFile::encodeName(path).toStdString());
    return mode && !S_ISREG(*mode);
}

bool DiskFull(const std::string& reason) { return reason == std::strerror(ENOSPC); }

QString French(const std::string& reason) {
    struct Known {
        int error;
        const char* french;
    };
    static const Known known[] = {
        {ENOSPC, QT_TRANSLATE_NOOP("WholeFile", "disque plein")},
        {EDQUOT, QT_TRANSLATE_NOOP("WholeFile", "quota du disque dépassé")},
        {EACCES, QT_TRANSLATE_NOOP("WholeFile", "permission refusée")},
        {EPERM, QT_TRANSLATE_NOOP("WholeFile", "opération non permise")},
        {EROFS, QT_TRANSLATE_NOOP("WholeFile", "disque en lecture seule")},
        {ENOENT, QT_TRANSLATE_NOOP("WholeFile", "dossier introuvable")},
        {ENOTDIR, QT_TRANSLATE_NOOP("WholeFile", "un élément du chemin n'est pas un dossier")},
        {ENAMETOOLONG, QT_TRANSLATE_NOOP("WholeFile", "nom trop long")},
        {EIO, QT_TRANSLATE_NOOP("WholeFile", "erreur d'entrée-sortie")},
        {EFBIG, QT_TRANSLATE_NOOP("WholeFile", "fichier trop gros")},
    };
    for (const Known& k : known)
        if (reason == std::strerror(k.error)) return QCoreApplication::translate("WholeFile", k.french);
    return QString::fromStdString(reason);
}

} // namespace WholeFile
