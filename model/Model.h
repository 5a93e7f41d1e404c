#pragma once
// The one model: the circuit as the user gave it, the network's values mapped
// from it, the frequency range and the family shown. Every change goes through
// Apply, which checks the whole change before anything moves (a change that
// would make the computation overflow somewhere on the plot is refused as a
// whole), applies it, recomputes the archive and the fit where the change asks
// for them, and tells whoever listens. No toolkit here: the windows and the
// command-line tool share it.
#include "FastXmit.h"
#include "Family.h"
#include "PlotSettings.h"
#include "Sweep.h"
#include "UserCircuit.h"

#include <functional>
#include <string>
#include <optional>

namespace Model {

struct Range {
    long double p1 = 0, p2 = 0;
};

// One plot's axes: its size in pixels, the row of its origin, its scale in
// pixels per unit (dB, radian or degree) and the factor of its last rescale.
// The magnitude plot's width is the sweep's column count.
struct View {
    int width = 0, height = 0;
    int origin = 0;
    long double unitY = 0;
    long double factor = 0;
    bool operator==(const View&) const = default;
};

struct Change {
    // The circuit as the user now gives it; `parts` says which parts of the
    // network are mapped again from it, the others keep their values.
    std::optional<UserCircuit::Circuit> circuit;
    unsigned parts = UserCircuit::All;
    // A confirmation of the range: the default circuit, the single curve.
    bool confirm = false;
    std::optional<Range> range;
    // A family of curves, or the single curve (nullopt inside).
    std::optional<std::optional<Family::Pot>> family;
    // The current curve of a family, 1..11.
    std::optional<int> current;
    // Archive the curves and fit both plots' scales to them.
    bool fit = false;
    // Fit both plots to every curve shown, the reference's included: the
    // whole span of the gains and phases, every row clear of the status bar.
    bool fitWhole = false;
    // Fit that way after every change of the curves or of the plots' size.
    std::optional<bool> fitAlways;
    // A reference kept under the curves: the network of each of its curves
    // (one, or a family's eleven in their slots' order), or none (nullopt inside).
    std::optional<std::optional<std::vector<Network::Values>>> reference;
    // With `reference`: the pot of the family whose eleven curves it keeps,
    // which the legend and the readout name; none for a single curve's.
    std::optional<Family::Pot> referencePot;
    // The plots' axes, and the phase plot's unit.
    std::optional<View> mag, ph;
    // A change of the phase unit given without the phase plot's axes converts
    // its scale and the phase's middle to the new unit in the same change.
    std::optional<bool> radians;
    // The plots' colours.
    std::optional<Plot::Theme> theme;
    // What the mouse does on the plots. Nothing is computed or drawn again
    // for it: a mode begun over a readout's crosshair keeps the crosshair.
    std::optional<Plot::t_choix> interaction;
    // The phase plot takes the magnitude plot's size whenever a change gives
    // the one without the other (until the phase window is closed for good).
    std::optional<bool> phaseFollows;
};

// What changed, for the listeners.
enum What : unsigned {
    CircuitChanged = 1,
    RangeChanged = 2,
    FamilyChanged = 4,
    CurrentChanged = 8,
    Fitted = 16,
    ViewChanged = 32,
    ReferenceChanged = 64,
    ThemeChanged = 128,
    InteractionChanged = 256,
};

struct Outcome {
    bool applied = false;
    // Refused: the first frequency of the plot where the proposed network
    // overflows the computation.
    std::optional<long double> overflowAt;
    unsigned what = 0;
    Sweep::Fit fit; // when what has Fitted
};

// Checks, applies, recomputes and notifies.
Outcome Apply(const Change& c);

// What a confirmation of the range does, for the range window and the
// command-line tool alike: that range, the default circuit, the single curve,
// the scales fitted; the command-line tool gives its circuit in place of the
// default one, and that circuit is checked over the range first.
Outcome Confirm(long double p1, long double p2, const UserCircuit::Circuit* circuit = nullptr);

// The read side.
// The state under the names the plots' description uses, read only: the range
// and its logarithms; the phase's extremes over the curves as the last fit
// found them (radians) and their middle (in the phase plot's unit); the
// current curve's slot; the curves' labels and their count; whether a family
// is shown.
extern const long double &p1, &p2, &kp1, &kp2p1;
extern const long double &maxP, &minP, &MedP;
extern const int &IdC, &NbCourbes;
extern const bool& multic;
extern const Checked::Array<std::string, 1, 11>& cmt;
// A range has been confirmed: 0 < p1 < p2. Before that nothing is plotted.
bool RangeSet();
Sweep::Axis CurrentAxis();
// Frequency of column xg on a plot maxX columns wide over the range in force.
long double xF(int xg, int maxX);
bool PhaseFollows();

const UserCircuit::Circuit& Circuit();
bool FamilyShown();
Family::Pot FamilyPot();
// The network of each curve drawn, the current one last.
std::vector<Sweep::Curve> Curves();

// One curve's transmittance at every column of the magnitude plot.
struct Response {
    int slot = 1;
    Network::Values values;
    std::vector<FastXmit::Point> z; // columns 0..width
};
// The responses of Curves(), in their order, on a plot `width` columns wide
// over the range in force. A checked change computes them while it checks
// them and a step of a pot costs one pass a curve; what no check computed (a
// resize, a confirmation) is computed here on first asking.
const std::vector<Response>& Responses(int width);

// The reference's networks, empty when there is none. They do not depend on
// the range: its responses are computed on the range in force.
const std::vector<Network::Values>& Reference();
bool HasReference();
// The pot of the family kept as the reference, none for a single curve or a circuit's.
std::optional<Family::Pot> ReferencePot();
// The transmittance of each reference curve at every column of a plot
// `width` columns wide over the range in force, computed on first asking.
const std::vector<std::vector<FastXmit::Point>>& ReferenceResponses(int width);
// Whether the plots are fitted to the curves after every change.
bool FitAlways();

// Rows kept clear at the top of a plot and at its bottom, where the
// frequency labels and, over them, the status bar lie, by the fit to every curve.
inline constexpr int FitTop = 20, FitBottom = 40;
// The phase's extremes (radians) and their middle (in the phase plot's unit).
struct PhaseSpan {
    long double maxP = 0, minP = 0, MedP = 0;
};
struct WholeFit {
    Sweep::Fit fit;
    std::optional<PhaseSpan> phase; // none without a finite phase
};
// The whole fit of plots magMaxY and phMaxY rows high to the finite gains
// (dB) and to each curve's phases (radians, column by column); degree mode
// when degre. The Fit's extremes are the gains'; a plot with no finite value
// keeps `keep`'s.
WholeFit FitWhole(const std::vector<long double>& gains, const std::vector<std::vector<long double>>& phases,
                    int magMaxY, int phMaxY, bool degre, const Sweep::Fit& keep);

// The plots' axes, the phase plot's unit, the last fit.
const View& MagnitudeView();
const View& PhaseView();
const bool& Radians();
const Sweep::Fit& LastFit();
// The plots' colours and the interaction mode in force.
const Plot::Theme& ActiveTheme();
const Plot::t_choix& Interaction();

// Listeners are told after every applied change.
using Listener = std::function<void(const Outcome&)>;
void Listen(Listener l);

// Back to the state at program start: nothing plotted, no listener.
void Reset();

} // namespace Model
