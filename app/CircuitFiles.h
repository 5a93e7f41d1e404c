#pragma once
// Circuit files in the windows: "Ouvrir un circuit…" and "Enregistrer le
// circuit…" of the schematic and of the magnitude window, and a circuit file
// given to the program at start. The file's format is circuit/CircuitFile's.
#include <QString>

#include <optional>

class QWidget;
class TFSchema;

namespace CircuitFiles {

// The save dialog's and the open dialog's one file type.
QString Filter();

// Writes what the schematic shows, over the range in force, into path,
// whole or not at all. The French message of a refusal (a box the schematic
// refuses, a file that cannot be written), or nothing.
std::optional<QString> SaveTo(const TFSchema& schema, const QString& path);

// Reads path and applies its circuit and range as one change of the model,
// the scales fitted; the schematic then shows the file's boxes. A file that
// cannot be read, is not a circuit file, holds a value a box would refuse or
// a circuit the plots cannot compute changes nothing: the French message.
std::optional<QString> OpenFrom(TFSchema& schema, const QString& path);

// The same at start: the file's range confirmed with its circuit, as the
// range window's OK would (the range window is the caller's to tell).
std::optional<QString> StartWith(TFSchema& schema, const QString& path);

// Reads path as OpenFrom does and keeps its circuit as the reference, drawn
// under the curves over the range in force; nothing else changes. The French
// message of a refusal, or nothing.
std::optional<QString> CompareWith(const TFSchema& schema, const QString& path);

// Whether a program argument names a circuit file.
bool IsCircuitFile(const QString& argument);

// The menu items: a file dialog, then the file, or a message box. Saving and
// opening give the file's path when it was written or taken, else nothing.
QString Enregistrer(const TFSchema& schema, QWidget* parent);
QString Ouvrir(TFSchema& schema, QWidget* parent);
void Comparer(const TFSchema& schema, QWidget* parent);

} // namespace CircuitFiles
