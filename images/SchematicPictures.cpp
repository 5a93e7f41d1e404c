/*
 * Maps a switch position to one picture file name and to the places that picture may be found.
 * locate walks candidates in order and returns the first path that is an existing file, else the
 * resource path from storedPath.
 */
#include "SchematicPictures.h"

#include <QDir>
#include <QFileInfo>

namespace SchematicPictures {

namespace {
QString fileName(bool switchClosed)
{
    return switchClosed ? QStringLiteral("Morvalis_son.bmp") : QStringLiteral("Morvalis_soff.bmp");
}
} // namespace

QString relativePath(bool switchClosed)
{
    return QStringLiteral("images/") + fileName(switchClosed);
}

QString storedPath(bool switchClosed)
{
    return QStringLiteral(":/images/") + fileName(switchClosed);
}

QStringList candidates(bool switchClosed, const QString &programDir)
{
    const QDir dir(programDir);
    // The first path stays relative, so QFileInfo resolves it against the current directory;
    // cleanPath folds the "../share" step of the third.
    return {relativePath(switchClosed),
            QDir::cleanPath(dir.filePath(QStringLiteral("images/") + fileName(switchClosed))),
            QDir::cleanPath(dir.filePath(QStringLiteral("../share/tonestack/images/") + fileName(switchClosed)))};
}

QString locate(bool switchClosed, const QString &programDir)
{
    for (const QString &path : candidates(switchClosed, programDir))
        if (QFileInfo(path).isFile())
            return path;
    // Reached when no candidate is a file.
    return storedPath(switchClosed);
}

} // namespace SchematicPictures
