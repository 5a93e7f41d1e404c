#pragma once
// Exports of the magnitude plot and of the circuit into files other tools read.
#include "Netlist.h"
#include "PlotScene.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;
namespace Plot {
class PlotWindow;
}

namespace Export {

// Each writes the whole file or nothing: an existing file stays as it was when
// anything fails. The result is the French message of a failure.
std::optional<QString> WritePng(Plot::PlotWindow& w, const QString& path);
std::optional<QString> WriteSvg(Plot::PlotWindow& w, const QString& path);
// The SVG document WriteSvg writes; empty when it could not be drawn.
QByteArray SvgDocument(Plot::PlotWindow& w);
// The same for any scene, with the document's title and the screen's resolution.
QByteArray SvgDocument(const Render::PlotScene& scene, const QString& title, int dpi);
std::optional<QString> WriteCsv(const QString& path);
// Appends ',' and a field of the values' header as RFC 4180 wants it: quoted
// only when it holds a separator, a quote or a line end.
void AppendField(std::string& out, const std::string& field);
// The circuit as the schematic gives it, over the plot's range and columns.
std::optional<QString> WriteNetlist(const QString& path, Netlist::Analysis analysis = Netlist::Analysis::Decades);
// The save dialog's file type of each netlist.
QString NetlistFilter(Netlist::Analysis analysis);

// The menu items: a save dialog, then the file, or a message box.
void ExporterImage(Plot::PlotWindow& w, QWidget* parent);
void ExporterValeurs(QWidget* parent);
void ExporterCircuit(QWidget* parent);

} // namespace Export
