#pragma once
// Circuit files in the windows: "Ouvrir un circuit…" and "Enregistrer le
// circuit…" of the schematic and of the magnitude window, and a circuit file
// given to the program at start. The file's format is circuit/CircuitFile's.
#include <QString>

#include <optional>

class QWidget;

namespace CircuitFiles {

// The save dialog's and the open dialog's one file type.
QString Filter();

// Writes what the schematic shows, over the range in force, into path,
// whole or not at all. The French message of a refusal (a box the schematic
// refuses, a file that cannot be written), or nothing.
std::optional<QString> SaveTo(const QString& path);

// Reads path and applies its circuit and range as one change of the model,
// the scales fitted; the schematic then shows the file's boxes. A file that
// cannot be read, is not a circuit file, holds a value a box would refuse or
// a circuit the plots cannot compute changes nothing: the French message.
std::optional<QString> OpenFrom(const QString& path);

// The same at start: the file's range confirmed with its circuit, as the
// range window's OK would; the range window then shows its bounds.
std::optional<QString> StartWith(const QString& path);

// Reads path as OpenFrom does and keeps its circuit as the reference, drawn
// under the curves over the range in force; nothing else changes. The French
// message of a refusal, or nothing.
std::optional<QString> CompareWith(const QString& path);

// Whether a program argument names a circuit file.
bool IsCircuitFile(const QString& argument);

// The menu items: a file dialog, then the file, or a message box.
void Enregistrer(QWidget* parent);
void Ouvrir(QWidget* parent);
void Comparer(QWidget* parent);

} // namespace CircuitFiles
