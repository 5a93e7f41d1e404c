#include "SceneOfPlot.h"

#include "Family.h"
#include "FrameTicks.h"
#include "Render.h"
#include "Rounding.h"

#include <QFontMetrics>
#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <utility>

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

// The unit boxes' caption: bold, a size above the labels.
QFont UnitFont(const QFont& labels) {
    QFont f = labels;
    f.setBold(true);
    f.setPixelSize(labels.pixelSize() + 4);
    return f;
}

// The cells of the frame's labels, as they are drawn.
std::vector<QRect> FrameLabelCells(const Render::PlotLayer& layer) {
    std::vector<QRect> cells;
    if (!layer.frame) return cells;
    QFont bold = layer.frame->font;
    bold.setBold(true);
    const QFontMetrics plain(layer.frame->font), strong(bold);
    for (const Render::FrameMark& m : layer.frame->marks)
        if (m.label) {
            const QFontMetrics& fm = m.bold ? strong : plain;
            cells.emplace_back(m.from, QSize(fm.horizontalAdvance(m.text), fm.height()));
        }
    return cells;
}

// The cells of the frame's labels and of the unit boxes.
std::vector<QRect> LabelCells(const Render::PlotLayer& layer) {
    std::vector<QRect> cells = FrameLabelCells(layer);
    if (!layer.frame) return cells;
    const QFontMetrics unit(UnitFont(layer.frame->font));
    // The box, and the caption's cell, which may run past it.
    for (const Render::UnitBox& u : layer.units) {
        const QRect caption(u.at + QPoint(2, 2), QSize(unit.horizontalAdvance(u.caption), unit.height()));
        cells.push_back(QRect(u.at, QSize(8 * u.caption.size(), 10)).united(caption));
    }
    return cells;
}

// The rows left free by the cells in `taken` in rows 0..bottom - 1, as
// [top, bottom) pairs from the top down.
std::vector<std::pair<int, int>> FreeRows(std::vector<QRect> taken, int bottom) {
    std::sort(taken.begin(), taken.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    std::vector<std::pair<int, int>> free;
    int top = 0;
    for (const QRect& r : taken) {
        if (r.top() >= bottom) break;
        if (r.top() > top) free.emplace_back(top, r.top());
        top = std::max(top, r.bottom() + 1);
    }
    if (bottom > top) free.emplace_back(top, bottom);
    return free;
}

// The legend's column laid out on `layer`, the frequency labels' tops at `labelRow`.
Render::Legend Fitted(Render::Legend legend, const Render::PlotLayer& layer, int labelRow) {
    const int entries = static_cast<int>(legend.labels.size()) + (legend.reference ? 1 : 0);
    if (!layer.frame || entries == 0) return legend;
    const std::vector<QRect> cells = LabelCells(layer);
    // Right of the graduations' labels, which start at the frame's left; the
    // unit box over them is passed by rows instead.
    const QPoint wanted = legend.at;
    int x = wanted.x();
    for (const QRect& c : FrameLabelCells(layer))
        if (c.left() < wanted.x() && c.top() < labelRow) x = std::max(x, c.right() + 3);
    const auto texts = [&] {
        std::vector<QString> t;
        for (const Render::Legend::Label& l : legend.labels) t.push_back(l.text);
        if (legend.reference) t.push_back(legend.referenceLabel);
        return t;
    }();
    // The column as it stands: where a gap of free rows holds it, the
    // nearest place to the one wanted.
    struct Place {
        int top = 0, step = 0;
    };
    const auto placeIn = [&](const std::vector<std::pair<int, int>>& free, int height, int step,
                             int count) -> std::optional<Place> {
        const int column = (count - 1) * step + height;
        std::optional<Place> best;
        for (const auto& [top, bottom] : free) {
            if (bottom - top < column) continue;
            const int y = std::clamp(wanted.y(), top, bottom - column);
            if (!best || std::abs(y - wanted.y()) < std::abs(best->top - wanted.y())) best = Place{y, step};
        }
        return best;
    };
    // A font not given in pixels is kept as it is.
    const int wantedSize = legend.font.pixelSize();
    constexpr int smallest = 6; // pixels: a smaller font is no longer read
    const int lastSize = wantedSize > 0 ? std::min(smallest, wantedSize) : wantedSize;
    QFont font = legend.font;
    for (int size = wantedSize; size >= lastSize; --size) {
        if (size > 0) font.setPixelSize(size);
        const QFontMetrics fm(font);
        int width = 0;
        for (const QString& t : texts) width = std::max(width, fm.horizontalAdvance(t));
        // The cells the column meets side by side: the unit boxes, and any label it runs into.
        std::vector<QRect> beside;
        for (const QRect& c : cells)
            if (c.right() >= x && c.left() < x + width) beside.push_back(c);
        const std::vector<std::pair<int, int>> free = FreeRows(beside, labelRow);
        const int height = fm.height();
        int count = entries;
        std::optional<Place> place = placeIn(free, height, legend.step, count);
        // Closer, down to cells touching, in the gap that spaces them most.
        if (!place && count > 1)
            for (const auto& [top, bottom] : free) {
                const int step = std::min(legend.step, (bottom - top - height) / (count - 1));
                if (step < height || (place && place->step >= step)) continue;
                place = placeIn({{top, bottom}}, height, step, count);
            }
        // On a plot too low for any font, as many labels as a gap holds.
        if (size == lastSize)
            while (!place && --count >= 1) place = placeIn(free, height, height, count);
        if (place) {
            if (count < entries) {
                legend.reference = false;
                legend.labels.resize(std::min<std::size_t>(legend.labels.size(), count));
            }
            legend.font = font;
            legend.at = QPoint(x, place->top);
            legend.step = place->step;
            return legend;
        }
    }
    legend.labels.clear();
    legend.reference = false;
    return legend;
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
    // A family kept as the reference: one label for its eleven curves.
    if (data.referencePot)
        legend.referenceLabel = QCoreApplication::translate("Scene", "Référence : %1 0 à 10").arg(PotWord(*data.referencePot));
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
        layer.legend = Fitted(LegendOf(data, kind, colours, LegendPlace(view.height)), layer,
                              Plot::FrequencyLabelRow(view.height));
    return layer;
}

Render::Legend PlacedLegend(const PlotData& data, const Model::View& view, const PlotKind& kind,
                            const Colours& colours) {
    return Fitted(LegendOf(data, kind, colours, LegendPlace(view.height)), LayerOf(data, view, kind, colours, false),
                  Plot::FrequencyLabelRow(view.height));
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

QString PotWord(Family::Pot pot) {
    // The words of Family::PotName, for the translation to find.
    static const char* const words[] = {QT_TRANSLATE_NOOP("Family", "aigus"), QT_TRANSLATE_NOOP("Family", "basses"),
                                        QT_TRANSLATE_NOOP("Family", "médiums")};
    const std::string name = Family::PotName(pot);
    for (const char* w : words)
        if (name == w) return QCoreApplication::translate("Family", w);
    return QString::fromStdString(name);
}

QString MagnitudeStatus() { return QCoreApplication::translate("Scene", "Tracé de transmittances (Lieux de BODE) .."); }

} // namespace Scene
