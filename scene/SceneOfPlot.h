#pragma once
// The scene of a plot built from data alone: what the model says of the
// curves, the plot's axes, the kind of plot, the theme and what lies over the
// plot. A window and the command line give the same data and get the same
// picture; nothing here reads a widget or writes anything.
#include "Family.h"
#include "Model.h"
#include "PlotScene.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Scene {

// What the model gives a plot to draw.
struct PlotData {
    bool rangeSet = false;
    long double p1 = 0, p2 = 0; // the frequency range, Hz
    // The plot's rows of each slot's curve, by slot (1..11; 0 unused), columns
    // 0..width at least for the slots drawn.
    std::vector<std::span<const int>> rows;
    bool family = false; // the eleven curves of a pot, or the single curve
    int current = 1;     // the current curve's slot
    int labelled = 0;    // how many curves carry a label
    std::vector<QString> labels; // by slot, as rows
    bool reference = false;
    std::vector<std::span<const int>> referenceRows; // the reference's curves on this plot
    std::optional<Family::Pot> referencePot; // a family's reference: the pot it sweeps
};

// What tells the magnitude plot from the phase plot.
struct PlotKind {
    QString unitCaption;
    Render::PointMark points = Render::PointMark::One;
    bool phaseFrame = false;   // the grid in the phase pen
    std::string graduationSuffix;
    // The colour of the current curve where it has one of its own.
    std::optional<QColor> currentColour;
};

PlotKind MagnitudeKind();
// In degrees or radians; the current curve in a colour that shows on the background.
PlotKind PhaseKind(bool degrees, bool blackBackground);

// The theme as colours: the background, the frame, the texts and the curves
// by slot (1..11); the phase plot's grid and the reference, which no theme
// changes, with the reference's dashes.
struct Colours {
    QColor background, frame, text;
    std::vector<QColor> curves; // 0..11, 0 unused
    QColor phaseFrame;
    QColor reference;
    int referenceDash = 6;
};

// The colour of slot `slot`'s curve on a plot of that kind.
QColor SlotColour(const PlotKind& kind, const Colours& colours, int slot, int current);

// The plot layer: background, frame, unit boxes, the reference, the curves,
// and the legend when `legend` asks for it and there is a family or a
// reference to name. `lines` is the pen's style the lines are drawn with.
Render::PlotLayer LayerOf(const PlotData& data, const Model::View& view, const PlotKind& kind,
                          const Colours& colours, bool legend, Render::LineStyle lines = {});

// The legend of a plot, first label at `at`.
Render::Legend LegendOf(const PlotData& data, const PlotKind& kind, const Colours& colours, QPoint at);

// Where the legend's first label goes on a plot `height` rows high, when its
// column fits there.
QPoint LegendPlace(int height);

// The legend of a plot laid out on it: at LegendPlace where its column fits
// there, else moved up, then its labels closer, then in a smaller font, so
// that it stays inside the frame and clear of the frame's labels (the
// frequencies under it, the graduations at its left) and of the unit boxes.
// What no font leaves room for on a plot too low is left out.
Render::Legend PlacedLegend(const PlotData& data, const Model::View& view, const PlotKind& kind,
                            const Colours& colours);

// What lies over the plot.
struct Overlays {
    std::optional<Render::TitleBlock> titleBlock;
    std::vector<Render::Picture> pictures; // the later over the earlier
    std::optional<Render::StatusStrip> status;
};

// The whole scene of a client area of `size`, the plot with what lies over
// it; the legend whenever a family or a reference is shown.
Render::PlotScene SceneOf(QSize size, const PlotData& data, const Model::View& view, const PlotKind& kind,
                          const Colours& colours, const Overlays& overlays);

// The title block editor as its settings stand: what its OK puts on the plot.
struct TitleBlockSettings {
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    QSize size;
    QColor paper;
};
// The editor's settings before the user changes any.
TitleBlockSettings DefaultTitleBlockSettings();
// Where the magnitude plot keeps its title block and its pictures until they are moved.
inline constexpr QPoint TitleBlockPlace(440, 200);
inline constexpr QPoint EquationPicturePlace(52, 28), SchematicPicturePlace(56, 4);
// The title block with `text` at `at`, as the editor's OK with `settings` gives it.
Render::TitleBlock TitleBlockOf(const QString& text, QPoint at, const TitleBlockSettings& settings);

// The status line of a plot window, as its bar shows `text`.
Render::StatusStrip StatusOf(const QString& text);
// What a plot's status bar says before any command.
QString MagnitudeStatus();

// The pot's name as the family's menu items give it ("basses"), in the
// windows' language.
QString PotWord(Family::Pot pot);

// The font of the plots.
QFont PlotFont();

// The picture of a scene at the size of its client area.
QImage PictureOf(const Render::PlotScene& scene);

// The merge of the two plots: the magnitude plot over the phase plot, each at
// its corner of a client area of `client` on the windows' grey.
inline constexpr QPoint MergedMagnitudeAt(4, 4), MergedPhaseAt(4, 368);
QImage Merged(const QImage& magnitude, const QImage& phase, QSize client);

} // namespace Scene
