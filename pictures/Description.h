#pragma once
// The one-line description that the settings file "Titre.ini" beside the
// program adds to the captions of the plot windows.
#include <QByteArray>
#include <QString>

namespace Description {

// The description of this run, empty unless one was read at start.
extern const QString& Titre;
// Reads it from "Titre.ini" in `dir`, or forgets it (`read` false).
void ReadTitre(const QString& dir, bool read);

// The value of key "desc" in section "Description" of an ini text, as written
// (commas, quotes and accents kept; UTF-8, the Western code page, or UTF-16
// with its byte-order mark); control characters and the marks that reorder
// text become blanks. Empty when there is none. One pass, bounded work: any
// bytes are safe.
QString Parse(const QByteArray& text);

// Parse of "Titre.ini" in `dir`; empty when the file is missing, unreadable,
// binary, larger than a settings file can be, or not a regular file (a pipe,
// a device, a folder), which is never waited on.
QString Read(const QString& dir);

// The description as a window caption shows it literally.
QString ForCaption(const QString& description);

} // namespace Description
