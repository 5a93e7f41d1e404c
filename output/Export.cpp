#include "Export.h"

namespace Export {

std::optional<QString> WritePng(Plot::PlotWindow&, const QString&) { return QString("pas encore"); }
std::optional<QString> WriteSvg(Plot::PlotWindow&, const QString&) { return QString("pas encore"); }
std::optional<QString> WriteCsv(const QString&) { return QString("pas encore"); }
std::optional<QString> WriteNetlist(const QString&) { return QString("pas encore"); }
void ExporterImage(Plot::PlotWindow&, QWidget*) {}
void ExporterValeurs(QWidget*) {}
void ExporterCircuit(QWidget*) {}

} // namespace Export
