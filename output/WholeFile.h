#pragma once
// Replacing a file whole or not at all: what is written goes to a partial file
// beside the target, which takes the target's place only once it is checked,
// so a failed write (a full disk) leaves an older file as it was.
#include <QString>
#include <QTemporaryFile>

#include <optional>
#include <string>
#include <sys/types.h>

namespace WholeFile {

class Replacement {
public:
    // The file named `given` about to be replaced: a symbolic link is followed
    // to its file; a folder, a pipe or a device is refused (Why()).
    explicit Replacement(const QString& given);
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // Why the file cannot be replaced, in the system's words; empty when it can.
    const std::string& Why() const { return why; }
    // Where to write meanwhile.
    QString Partial() const { return partial.fileName(); }

    // The partial file forced to the disk and, for a PDF, checked for the end
    // mark every PDF has; then given the permissions of the file it replaces
    // (or those of a new file of the user) and renamed over it. Why not, or nothing.
    std::optional<std::string> Commit(bool pdf);

private:
    QString target;
    std::optional<mode_t> replaced;
    QTemporaryFile partial;
    std::string why;
};

// Whether `path` names something other than a regular file (a pipe, a
// device, a folder), a link followed: no file to replace by a written one.
bool Special(const QString& path);

// Whether a reason Commit gave is a full disk.
bool DiskFull(const std::string& why);

// A reason in the system's words, in French for a message box when it is one
// of the usual ones ("disque plein"), else as it is.
QString French(const std::string& why);

} // namespace WholeFile
