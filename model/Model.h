#pragma once
// The one model: the circuit as the user gave it, the network's values mapped
// from it, the frequency range and the family shown. Every change goes through
// Apply, which checks the whole change before anything moves (a change that
// would make the computation overflow somewhere on the plot is refused as a
// whole), applies it, recomputes the archive and the fit where the change asks
// for them, and tells whoever listens. No toolkit here: the windows and the
// command-line tool share it.
#include "Family.h"
#include "Sweep.h"
#include "UserCircuit.h"

#include <functional>
#include <optional>

namespace Model {

struct Range {
    long double p1 = 0, p2 = 0;
};

// What a fit and a check need of the plots: the columns of the sweep (the
// magnitude plot's width), both heights and the phase plot's unit.
struct Geometry {
    int columns = 0;
    int magHeight = 0, phHeight = 0;
    bool degrees = true;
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
};

// What changed, for the listeners.
enum What : unsigned {
    CircuitChanged = 1,
    RangeChanged = 2,
    FamilyChanged = 4,
    CurrentChanged = 8,
    Fitted = 16,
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
// default one.
Outcome Confirm(long double p1, long double p2, const UserCircuit::Circuit* circuit = nullptr);

// The read side.
const UserCircuit::Circuit& Circuit();
Range CurrentRange();
bool FamilyShown();
Family::Pot FamilyPot();
// The network of each curve drawn, the current one last.
std::vector<Sweep::Curve> Curves();

// Where the plots tell the model their geometry.
void SetGeometry(std::function<Geometry()> g);

// Listeners are told after every applied change.
using Listener = std::function<void(const Outcome&)>;
void Listen(Listener l);

// Back to the state at program start: nothing plotted, no listener.
void Reset();

} // namespace Model
