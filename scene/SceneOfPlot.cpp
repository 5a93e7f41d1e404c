#include "SceneOfPlot.h"

#include "Family.h"
#include "FrameTicks.h"
#include "Render.h"
#include "Rounding.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>

namespace Scene {

namespace {

// The windows' own grey, under their bars and around their controls.
const QColor windowGrey(239, 239, 239);

// The unit boxes' cell and caption.
const QColor unitBox(0, 255, 255), unitInk(255, 0, 0);

// The frame's ticks as the scene draws them.
Render::Frame FrameOf(const std::vector<Plot::Tick>& ticks, const Colours& colours) {
    Render::Frame f;
    f.pen = colours.frame;
    f.phasePen = colours.phaseFrame;
    f.text = colours.text;
    f.font = PlotFont();
    f.marks.reserve(ticks.size());
    for (const Plot::Tick& t : ticks) {
        Render::FrameMark m;
        m.from = QPoint(t.x, t.y);
        m.label = Plot::IsLabel(t.kind);
        if (m.label) {
            m.text = QString::fromStdString(t.text);
            m.bold = t.bold;
        } else {
            m.to = QPoint(t.toX, t.toY);
            m.phasePen = t.pen == Plot::TickPen::Phase;
        }
        f.marks.push_back(std::move(m));
    }
    return f;
}

std::vector<int> Columns(std::span<const int> rows, int last) {
    return std::vector<int>(rows.begin(), rows.begin() + std::min<std::size_t>(last + 1, rows.size()));
}

} // namespace

QFont PlotFont() {
    QFont f("MS Sans Serif");
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    return f;
}

PlotKind MagnitudeKind() {
    PlotKind k;
    k.unitCaption = "dB";
    // Two pixels wide, reaching one column to the left.
    k.points = Render::PointMark::TwoLeft;
    return k;
}

PlotKind PhaseKind(bool degrees, bool blackBackground) {
    PlotKind k;
    k.unitCaption = degrees ? QCoreApplication::translate("Scene", "Degrés") : QString("Radians");
    k.phaseFrame = true;
    k.graduationSuffix = degrees ? "°" : "";
    k.currentColour = blackBackground ? QColor(64, 255, 255) : QColor(51, 51, 255);
    return k;
}

QColor SlotColour(const PlotKind& kind, const Colours& colours, int slot, int current) {
    if (slot == current && kind.currentColour) return *kind.currentColour;
    return colours.curves.at(slot);
}

QPoint LegendPlace(int height) { return QPoint(50, Rounding::Round(height / 2.0L - 30)); }

Render::Legend LegendOf(const PlotData& data, const PlotKind& kind, const Colours& colours, QPoint at) {
    Render::Legend legend;
    legend.at = at;
    legend.paper = colours.background;
    legend.referenceColour = colours.reference;
    legend.font = PlotFont();
    legend.font.setBold(true);
    // With a reference beside a single curve, the reference alone is named:
    // the family's labels would name curves that are not drawn.
    legend.reference = data.reference;
    const int labels = legend.reference && !data.family ? 0 : std::min(data.labelled, 11);
    for (int i = 1; i <= labels; ++i)
        // Each label in the colour its curve has on this plot: the phase
        // plot draws the current curve in a colour of its own.
        legend.labels.push_back({data.labels.at(i), SlotColour(kind, colours, i, data.current), i == data.current});
    return legend;
}

Render::PlotLayer LayerOf(const PlotData& data, const Model::View& view, const PlotKind& kind,
                          const Colours& colours, bool legend, Render::LineStyle lines) {
    Render::PlotLayer layer;
    layer.width = view.width;
    layer.height = view.height;
    layer.background = colours.background;
    // A plot shrunk to nothing has no column to map a frequency to.
    if (!data.rangeSet || view.width < 1) return layer;
    layer.lines = lines;
    const Plot::FrameInput in{data.p1, data.p2, view.width, view.height, view.origin, view.unitY, kind.phaseFrame,
                              kind.graduationSuffix};
    layer.frame = FrameOf(Plot::LayOutFrame(in).ticks, colours);
    const int graduatedBottom = Plot::GraduatedBottom(view.height);
    layer.units = {{QPoint(0, 0), kind.unitCaption, unitBox, unitInk},
                   {QPoint(view.width - 24, graduatedBottom - 40), "Hz", unitBox, unitInk}};
    for (const std::span<const int> rows : data.referenceRows) layer.references.push_back(Columns(rows, view.width));
    layer.referenceColour = colours.reference;
    layer.referenceDash = colours.referenceDash;
    layer.points = kind.points;
    for (const int slot : Family::DrawingOrder(data.family, data.current))
        layer.curves.push_back(
            {Columns(data.rows.at(slot), view.width), SlotColour(kind, colours, slot, data.current)});
    if (legend && (data.family || data.reference))
        layer.legend = LegendOf(data, kind, colours, LegendPlace(view.height));
    return layer;
}

Render::PlotScene SceneOf(QSize size, const PlotData& data, const Model::View& view, const PlotKind& kind,
                          const Colours& colours, const Overlays& overlays) {
    Render::PlotScene scene;
    scene.size = size;
    scene.plot = LayerOf(data, view, kind, colours, data.family || data.reference);
    scene.titleBlock = overlays.titleBlock;
    scene.pictures = overlays.pictures;
    scene.status = overlays.status;
    return scene;
}

TitleBlockSettings DefaultTitleBlockSettings() {
    // The editor's input zone as it opens: the plots' font, ranged left, on
    // white paper, 157 x 35.
    return {PlotFont(), Qt::AlignLeft, QSize(157, 35), QColor(Qt::white)};
}

Render::TitleBlock TitleBlockOf(const QString& text, QPoint at, const TitleBlockSettings& settings) {
    Render::TitleBlock b;
    b.text = text;
    b.rect = QRect(at, settings.size);
    b.font = settings.font;
    b.alignment = settings.alignment;
    b.paper = settings.paper;
    b.ink = Qt::black;
    // The one-pixel outline an editor has on the windows' grey.
    b.frame = windowGrey.darker(140).lighter(108);
    return b;
}

Render::StatusStrip StatusOf(const QString& text) {
    QFont f("Tahoma");
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(12);
    f.setBold(true);
    // The bar's own colours: the windows' grey, black text.
    return {text, f, windowGrey, QColor(Qt::black), 22};
}

QImage PictureOf(const Render::PlotScene& scene) {
    QImage picture(scene.size, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter p(&picture);
    Render::Render(p, scene);
    return picture;
}

QImage Merged(const QImage& magnitude, const QImage& phase, QSize client) {
    QImage picture(client, QImage::Format_RGB32);
    picture.fill(windowGrey);
    QPainter p(&picture);
    p.drawImage(MergedMagnitudeAt, magnitude);
    p.drawImage(MergedPhaseAt, phase);
    return picture;
}

QString MagnitudeStatus() { return QCoreApplication::translate("Scene", "Tracé de transmittances (Lieux de BODE) .."); }

} // namespace Scene
