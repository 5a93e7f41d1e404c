#pragma once

#include <QString>
#include <QStringList>

// The two pictures of the schematic window: the network with the switch open
// and with it closed. Both are also compiled in, so the window shows its
// drawing, and the switch changes it, even when no picture file is found.
namespace SchematicPictures {

// Resource path of the drawing stored with the window (switch open).
inline const char *const kStoredPicture = ":/images/Morvalis_soff.bmp";

// Resource path of the compiled-in drawing for that switch position.
QString storedPath(bool switchClosed);

// "images/Morvalis_son.bmp" or "images/Morvalis_soff.bmp": where the window
// looks first, relative to the current directory.
QString relativePath(bool switchClosed);

// Every place tried, in order: relative to the current directory, then the
// images folder beside the program (build tree), then the installed data
// folder ../share/tonestack/images.
QStringList candidates(bool switchClosed, const QString &programDir);

// The first candidate that exists, else the compiled-in drawing: a picture
// file only ever replaces the stored one.
QString locate(bool switchClosed, const QString &programDir);

} // namespace SchematicPictures
