#include "Model.h"

#include "CircuitCheck.h"

#include <utility>
#include <vector>

namespace Model {

namespace {

struct State {
    UserCircuit::Circuit circuit;
    Family::Pot pot = Family::Pot::mid;
    View mag, ph;
    bool radians = false;
    Sweep::Fit fit;
    std::vector<Listener> listeners;
};

State& Now() {
    static State s;
    return s;
}

Range CurrentRange() { return {Sweep::p1, Sweep::p2}; }

} // namespace

Outcome Apply(const Change& change) {
    State& s = Now();
    // The state the change proposes, whole, before anything moves.
    UserCircuit::Circuit circuit = change.confirm ? UserCircuit::Circuit{} : s.circuit;
    Network::Values network = change.confirm ? Network::Defaults() : Network::Now();
    if (change.circuit) {
        circuit = *change.circuit;
        network = UserCircuit::ToNetwork(circuit, change.parts, network);
    }
    const Range range = change.range.value_or(CurrentRange());
    bool family = change.confirm ? false : Sweep::multic;
    Family::Pot pot = s.pot;
    if (change.family) {
        family = change.family->has_value();
        if (family) pot = **change.family;
    }
    int current = Sweep::IdC;
    if (change.confirm || change.family) current = 1;
    if (change.current) current = *change.current;
    if (!family || current < 1 || current > Family::Curves) current = 1;

    View mag = change.mag.value_or(s.mag), ph = change.ph.value_or(s.ph);
    const bool radians = change.radians.value_or(s.radians);

    Outcome out;
    // A range not confirmed yet draws nothing, and so cannot overflow.
    const bool plotted = range.p1 > 0 && range.p2 > range.p1;
    const int columns = mag.width;
    // A resize or a rescale is never refused: only what changes the curves is checked.
    const bool checked = change.circuit || change.range || change.family;
    // A confirmation's default circuit always computes; one given in its place
    // (a circuit file the program starts with) is checked like any other.
    if (plotted && checked && (!change.confirm || change.circuit)) {
        // The network itself, and while a family is shown every setting of its pot.
        out.overflowAt = CircuitCheck::FirstFailureOnSweep(network, range.p1, range.p2, columns);
        if (!out.overflowAt && family)
            out.overflowAt = Family::FirstFailure(circuit, network, pot, range.p1, range.p2, columns);
        if (out.overflowAt) return out;
    }

    // Apply.
    if (change.confirm || !(circuit == s.circuit) || !(network == Network::Now())) out.what |= CircuitChanged;
    if (change.range || change.confirm) out.what |= RangeChanged;
    if (family != Sweep::multic || pot != s.pot || change.confirm) out.what |= FamilyChanged;
    if (current != Sweep::IdC) out.what |= CurrentChanged;
    if (!(mag == s.mag) || !(ph == s.ph) || radians != s.radians) out.what |= ViewChanged;
    s.mag = mag;
    s.ph = ph;
    s.radians = radians;
    s.circuit = circuit;
    Network::Load(network);
    Sweep::Writable().p1 = range.p1;
    Sweep::Writable().p2 = range.p2;
    if (plotted) Sweep::RecomputeRange();
    if (change.confirm || (change.family && !family)) Sweep::SetCurveLabels();
    if (family && change.family) {
        for (int i = 1; i <= Family::Curves; ++i) Sweep::Writable().cmt[i] = Family::Label(pot, Family::Setting(i));
        Sweep::Writable().NbCourbes = Family::Curves;
    }
    Sweep::Writable().multic = family;
    s.pot = pot;
    Sweep::Writable().IdC = current;
    out.applied = true;

    // Recompute.
    if (change.fit && plotted) {
        out.fit = Sweep::Archive(Curves(), columns, mag.height, ph.height, !radians);
        out.what |= Fitted;
        s.fit = out.fit;
        s.mag.unitY = out.fit.magUniteY;
        s.mag.origin = out.fit.magOrig;
        s.ph.unitY = out.fit.phUniteY;
        s.ph.origin = out.fit.phOrig;
    }
    // A change of nothing but the same axes is no news.
    if (out.what == 0 && !change.fit && !change.circuit && !change.confirm) return out;
    // The listeners may apply further changes: they see this one's state.
    const std::vector<Listener> listeners = s.listeners;
    for (const Listener& l : listeners) l(out);
    return out;
}

Outcome Confirm(long double p1, long double p2, const UserCircuit::Circuit* circuit) {
    Change c;
    if (circuit) c.circuit = *circuit;
    c.confirm = true;
    c.range = Range{p1, p2};
    c.fit = true;
    return Apply(c);
}

const UserCircuit::Circuit& Circuit() { return Now().circuit; }
bool FamilyShown() { return Sweep::multic; }
Family::Pot FamilyPot() { return Now().pot; }

std::vector<Sweep::Curve> Curves() {
    const Network::Values network = Network::Now();
    std::vector<Sweep::Curve> curves;
    for (const int slot : Family::DrawingOrder(Sweep::multic, Sweep::IdC))
        curves.push_back({slot, Sweep::multic ? Family::SlotValues(Now().circuit, network, Now().pot, slot) : network});
    return curves;
}

const View& MagnitudeView() { return Now().mag; }
const View& PhaseView() { return Now().ph; }
const bool& Radians() { return Now().radians; }
const Sweep::Fit& LastFit() { return Now().fit; }
void Listen(Listener l) { Now().listeners.push_back(std::move(l)); }

void Reset() {
    // The windows' axes stay bound to the state: it is cleared in place.
    Now() = State{};
    Network::Reset();
    Sweep::Reset();
}

} // namespace Model
