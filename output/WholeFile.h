#pragma once
// Replacing a file whole or not at all: what is written goes to a partial file
// beside the target, which takes the target's place only once it is checked,
// so a failed write (a full disk) leaves an older file as it was.
#include <QIODevice>
#include <QString>

#include <functional>

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace WholeFile {

class Replacement {
public:
    // The file named `given` about to be replaced: a symbolic link is followed
    // to its file; a folder, a pipe or a device is refused (Why()). The
    // bytes form takes a name as the user typed it, whatever its encoding.
    explicit Replacement(const QString& given);
    explicit Replacement(const std::string& givenBytes);
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // Why the file cannot be replaced, in the system's words; empty when it can.
    const std::string& Why() const { return why; }
    // Where to write meanwhile, a name Qt can open.
    QString Partial() const { return partialForQt; }

    // The partial file forced to the disk and, for a PDF, checked for the end
    // mark every PDF has; then given the permissions of the file it replaces
    // (or those of a new file of the user) and renamed over it. Why not, or nothing.
    std::optional<std::string> Commit(bool pdf);

    // The commit in two steps, for files replaced together. Ready checks the
    // partial file and gives it its permissions as Commit does; Replace
    // renames it over its file, keeping the file it replaces under another
    // name until the Replacement ends, for PutBack to restore.
    std::optional<std::string> Ready(bool pdf);
    std::optional<std::string> Replace();
    void PutBack();

private:
    std::string target;  // bytes
    std::string partial; // bytes
    std::string kept;    // bytes: the replaced file's second name, empty when there is none
    QString partialForQt;
    int partialFd = -1;  // open while a name of /proc stands for it
    std::optional<mode_t> replaced;
    std::string why;
    bool committed = false;
};

// A file written whole through a Replacement: `write` puts the content on
// the device, whose flush and size on the disk are checked before the
// commit. Why not, in the system's words (the writer's own failure is
// WriterFailed), or nothing.
std::optional<std::string> Write(const std::string& path, const std::function<bool(QIODevice&)>& write);
// The same for bytes already in hand, written without Qt's buffer: a buffer
// the system takes only part of fails with no reason named, where a direct
// write of the rest gets the system's own.
std::optional<std::string> WriteBytes(const std::string& path, const QByteArray& bytes);
// Files that go together (the two plots of one drawing), replaced all or
// none: each is written whole to its partial file before any takes its
// file's place, and a file whose place cannot be taken gives the ones
// already replaced back their older files. Which one failed and why, or nothing.
struct Piece {
    std::string path; // bytes
    std::function<bool(QIODevice&)> write;
};
struct PieceFailure {
    std::size_t which;
    std::string why;
};
std::optional<PieceFailure> WriteTogether(const std::vector<Piece>& pieces);
inline constexpr char WriterFailed[] = "the writer failed";
inline constexpr char NotWritableKind[] = "it is not a regular file";
inline constexpr char IsFolder[] = "it is a folder";
inline constexpr char CutShort[] = "the file was not written whole";

// Every byte written, a short write tried again: the next one tells why the
// system stopped.
bool WriteAll(QIODevice& device, const QByteArray& bytes);

// Whether `path` names something other than a regular file (a pipe, a
// device, a folder), a link followed: no file to replace by a written one.
bool Special(const QString& path);

// Whether a reason Commit gave is a full disk.
bool DiskFull(const std::string& why);

// A reason in the system's words, in French for a message box when it is one
// of the usual ones ("disque plein"), else as it is.
QString French(const std::string& why);

} // namespace WholeFile
