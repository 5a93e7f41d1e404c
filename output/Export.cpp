#include "Export.h"

#include "AppCursor.h"
#include "Family.h"
#include "Model.h"
#include "Netlist.h"
#include "PlotRows.h"
#include "PlotWindow.h"
#include "Render.h"
#include "Sweep.h"
#include "TFL_module.h"
#include "WholeFile.h"
#include "WindowImage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QFile>
#include <QSvgGenerator>

#include <charconv>
#include <functional>
#include <string>
#include <vector>

namespace Export {

namespace {

QString NothingPlotted() {
    return QCoreApplication::translate("Export", "Rien n'est tracé : choisissez d'abord une plage de fréquences.");
}

QString CannotWrite(const QString& path, const QString& reason) {
    return QCoreApplication::translate("Export", "Impossible d'écrire le fichier %1 : %2").arg(QDir::toNativeSeparators(path), reason);
}

// False when there is no plot to take anything from.
bool Plotted(Plot::PlotWindow* w) { return w && Model::RangeSet() && w->maxX >= 1; }
// The values and the circuit are those of the magnitude plot's columns.
bool MagnitudePlotted() { return Model::RangeSet() && Model::MagnitudeView().width >= 1; }

// Everything goes to a partial file beside the target, which replaces the
// target only once the whole of it is written and on the disk: a failure at
// any point leaves what was there before, and no part of a file.
// The French message of a write that failed for `why`, or nothing.
std::optional<QString> Explained(const QString& path, const std::optional<std::string>& why) {
    if (!why) return std::nullopt;
    // A pipe or a device would be replaced by a regular file: refused.
    if (*why == WholeFile::NotWritableKind || (*why == WholeFile::IsFolder && WholeFile::Special(path)))
        return CannotWrite(path, QCoreApplication::translate("Export", "ce n'est pas un fichier ordinaire (tube, périphérique ou dossier)"));
    if (*why == WholeFile::WriterFailed) return CannotWrite(path, QCoreApplication::translate("Export", "l'écriture a échoué"));
    if (*why == WholeFile::CutShort)
        return CannotWrite(path, QCoreApplication::translate("Export", "le fichier n'a pas été écrit en entier"));
    return CannotWrite(path, WholeFile::French(*why));
}

std::optional<QString> Save(const QString& path, const std::function<bool(QIODevice&)>& write) {
    return Explained(path, WholeFile::Write(QFile::encodeName(path).toStdString(), write));
}

std::optional<QString> SaveBytes(const QString& path, const QByteArray& bytes) {
    return Explained(path, WholeFile::WriteBytes(QFile::encodeName(path).toStdString(), bytes));
}

// 17 significant digits give back the very double a reader parses, and
// to_chars writes '.' whatever the locale. The rows' extra bits of long
// double are below what any reader of the file keeps.
void AppendNumber(std::string& out, long double v) {
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, static_cast<double>(v), std::chars_format::general, 17);
    out.append(text, r.ptr);
}


} // namespace

void AppendField(std::string& out, const std::string& field) {
    out += ',';
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

namespace {

std::string CsvText(int maxX) {
    // A family names each curve by its label, slots 1..11 in order (settings 10
    // down to 0). A single curve has no label of its own: the labels left in
    // the model then name the family's positions, not the curve on screen.
    std::vector<int> drawnSlots;
    const int drawn = Model::multic ? Family::Curves : 1;
    std::string text = "frequence_hz";
    if (drawn == 1) {
        drawnSlots.push_back(1);
        text += ",gain_db,phase_rad";
    } else {
        for (int slot = 1; slot <= drawn; ++slot) {
            drawnSlots.push_back(slot);
            AppendField(text, "gain_db " + Model::cmt[slot]);
            AppendField(text, "phase_rad " + Model::cmt[slot]);
        }
    }
    // The reference's curves after the live ones: a family's by its slots
    // (its labels may be those of another pot than the live family's).
    const Model::PlotRows& rows = Model::Rows();
    const std::vector<Model::CurveRows>& reference = rows.reference;
    const std::size_t references = reference.size();
    for (std::size_t i = 0; i < references; ++i) {
        const std::string name =
            references == 1 ? std::string("référence") : "référence " + std::to_string(i + 1);
        AppendField(text, "gain_db " + name);
        AppendField(text, "phase_rad " + name);
    }
    text += '\n';
    // The frequencies of the paint and of the readout.
    for (int c = 0; c <= maxX; ++c) {
        AppendNumber(text, Model::xF(c, maxX));
        for (const int slot : drawnSlots) {
            text += ',';
            AppendNumber(text, rows.curves[slot].gain[c]);
            text += ',';
            AppendNumber(text, rows.curves[slot].phase[c]);
        }
        for (std::size_t i = 0; i < references; ++i) {
            text += ',';
            AppendNumber(text, reference[i].gain[c]);
            text += ',';
            AppendNumber(text, reference[i].phase[c]);
        }
        text += '\n';
    }
    return text;
}

// "Image PNG (*.png)" gives "png".
QString FilterSuffix(const QString& filter) {
    const qsizetype from = filter.indexOf("(*.");
    const qsizetype to = filter.indexOf(')', from);
    return from < 0 || to < 0 ? QString() : filter.mid(from + 3, to - from - 3);
}

QString folder; // where the last export went, for the next one

// Qt's own save dialog, the same on every desktop. A name typed without a
// suffix takes that of the filter chosen; the dialog adds it before it asks
// whether to replace an existing file, so the question is about the right
// file. Empty when cancelled.
// The filter chosen goes to `filter` when it is given.
QString AskPath(QWidget* parent, const QString& caption, const QStringList& filters, const QString& name,
                QString* filter = nullptr) {
    Plot::SetAppCursor(Qt::ArrowCursor);
    if (folder.isEmpty()) folder = QDir::homePath();
    QFileDialog d(parent, caption, folder, filters.join(";;"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    d.setDefaultSuffix(FilterSuffix(filters.first()));
    QObject::connect(&d, &QFileDialog::filterSelected, &d,
                     [&d](const QString& f) { d.setDefaultSuffix(FilterSuffix(f)); });
    d.selectFile(name);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    const QString path = d.selectedFiles().first();
    folder = QFileInfo(path).absolutePath();
    if (filter) *filter = d.selectedNameFilter();
    return path;
}

void Report(QWidget* parent, const std::optional<QString>& failure) {
    if (failure) QMessageBox::warning(parent, QCoreApplication::translate("Export", "Exportation"), *failure);
}

} // namespace

std::optional<QString> WritePng(Plot::PlotWindow& w, const QString& path) {
    if (!Plotted(&w)) return NothingPlotted();
    const QImage picture = Plot::WindowImage(&w);
    return Save(path, [&](QIODevice& file) { return picture.save(&file, "PNG"); });
}

QByteArray SvgDocument(const Render::PlotScene& scene, const QString& title, int dpi) {
    const QRect client(QPoint(0, 0), scene.size);
    // Drawn into memory first: the generator's text stream would lose a write
    // the disk refused, and a cut file pass for a whole one.
    QByteArray document;
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(client.size());
    svg.setViewBox(client);
    // As large on paper as on the screen.
    svg.setResolution(dpi);
    // The generator writes both as they are, into the XML: a caption's
    // description may hold '&' or '<'.
    svg.setTitle(title.toHtmlEscaped());
    svg.setDescription(QCoreApplication::translate("Export", "Diagramme de Bode de %1 Hz à %2 Hz, un point par colonne")
                           .arg(static_cast<double>(Model::p1), 0, 'g', 10)
                           .arg(static_cast<double>(Model::p2), 0, 'g', 10)
                           .toHtmlEscaped());
    QPainter p;
    if (!p.begin(&svg)) return {};
    Render::Render(p, scene);
    p.end();
    return document;
}

QByteArray SvgDocument(Plot::PlotWindow& w) {
    return SvgDocument(Plot::SceneOf(w), QString(w.windowTitle()).remove("[*]"), w.Canvas()->logicalDpiX());
}

std::optional<QString> WriteSvg(Plot::PlotWindow& w, const QString& path) {
    if (!Plotted(&w)) return NothingPlotted();
    const QByteArray document = SvgDocument(w);
    if (document.isEmpty()) return Save(path, [](QIODevice&) { return false; });
    return SaveBytes(path, document);
}

std::optional<QString> WriteCsv(const QString& path) {
    if (!MagnitudePlotted()) return NothingPlotted();
    const std::string text = CsvText(Model::MagnitudeView().width);
    return SaveBytes(path, QByteArray::fromStdString(text));
}

std::optional<QString> WriteNetlist(const QString& path, Netlist::Analysis analysis) {
    if (!MagnitudePlotted()) return NothingPlotted();
    std::string text;
    try {
        text = Netlist::Text(Model::Circuit(), Model::p1, Model::p2, Model::MagnitudeView().width, analysis);
    } catch (const Netlist::Unwritable&) {
        // Values the program computes with but a simulator would misread.
        return QCoreApplication::translate("Export", "Le circuit n'a pas pu être décrit en SPICE : une de ses valeurs sort de ce "
                                 "qu'un simulateur sait lire.");
    }
    // An empty file would pass for a circuit with nothing in it.
    if (text.empty()) return QCoreApplication::translate("Export", "Le circuit n'a pas pu être décrit en SPICE.");
    return SaveBytes(path, QByteArray::fromStdString(text));
}

QString NetlistFilter(Netlist::Analysis analysis) {
    return analysis == Netlist::Analysis::Columns
               ? QCoreApplication::translate("Export", "Circuit ngspice, une analyse par colonne du tracé (*.cir)")
               : QCoreApplication::translate("Export", "Circuit SPICE, balayage par décades (*.cir)");
}

void ExporterImage(Plot::PlotWindow& w, QWidget* parent) {
    if (!Plotted(&w)) return Report(parent, NothingPlotted());
    const QString path = AskPath(parent, QCoreApplication::translate("Export", "Exporter l'image"),
                                 {QCoreApplication::translate("Export", "Image PNG (*.png)"), QCoreApplication::translate("Export", "Image SVG (*.svg)")},
                                 qobject_cast<TFL_module*>(&w) ? "magnitude" : "phase");
    if (path.isEmpty()) return;
    // The suffix names the format: a file is never called what it is not.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "png")
        Report(parent, WritePng(w, path));
    else if (suffix == "svg")
        Report(parent, WriteSvg(w, path));
    else
        Report(parent, QCoreApplication::translate("Export", "Le nom %1 ne finit ni par .png ni par .svg : le format de l'image "
                                         "est celui de son extension.")
                           .arg(QDir::toNativeSeparators(path)));
}

void ExporterValeurs(QWidget* parent) {
    if (!MagnitudePlotted()) return Report(parent, NothingPlotted());
    const QString path = AskPath(parent, QCoreApplication::translate("Export", "Exporter les valeurs"), {QCoreApplication::translate("Export", "Valeurs CSV (*.csv)")}, "valeurs");
    if (!path.isEmpty()) Report(parent, WriteCsv(path));
}

void ExporterCircuit(QWidget* parent) {
    if (!MagnitudePlotted()) return Report(parent, NothingPlotted());
    // Both are .cir files: the type chosen in the dialog, not the name, says which.
    const QStringList types = {NetlistFilter(Netlist::Analysis::Decades), NetlistFilter(Netlist::Analysis::Columns)};
    QString type;
    const QString path = AskPath(parent, QCoreApplication::translate("Export", "Exporter le circuit"), types, "circuit", &type);
    if (path.isEmpty()) return;
    Report(parent, WriteNetlist(path, type == types[1] ? Netlist::Analysis::Columns : Netlist::Analysis::Decades));
}

} // namespace Export
