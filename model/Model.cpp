#include "Model.h"

#include "CircuitCheck.h"

#include <algorithm>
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
    // The responses and what they were computed for.
    std::vector<Response> responses;
    Range responsesRange;
    int responsesWidth = -1;
};

State& Now() {
    static State s;
    return s;
}

Range CurrentRange() { return {Sweep::p1, Sweep::p2}; }

// The network of each curve a state draws, the current one last.
std::vector<Sweep::Curve> CurvesOf(const UserCircuit::Circuit& circuit, const Network::Values& network, bool family,
                                   Family::Pot pot, int current) {
    std::vector<Sweep::Curve> curves;
    for (const int slot : Family::DrawingOrder(family, current))
        curves.push_back({slot, family ? Family::SlotValues(circuit, network, pot, slot) : network});
    return curves;
}

// The curves' responses, or the first frequency where one of them overflows
// the computation (then the responses are of no use). A family's settings are
// tried in their own order, 1 to 11.
std::optional<long double> Check(const std::vector<Sweep::Curve>& curves, const Range& r, int columns,
                                 std::vector<Response>& responses) {
    responses.assign(curves.size(), {});
    std::vector<std::size_t> bySlot(curves.size());
    for (std::size_t i = 0; i < curves.size(); ++i) bySlot[i] = i;
    std::sort(bySlot.begin(), bySlot.end(), [&](std::size_t a, std::size_t b) { return curves[a].slot < curves[b].slot; });
    for (const std::size_t i : bySlot) {
        responses[i].slot = curves[i].slot;
        responses[i].values = curves[i].values;
        if (const auto bad = CircuitCheck::FirstFailureOnSweep(curves[i].values, r.p1, r.p2, columns, &responses[i].z))
            return bad;
    }
    return std::nullopt;
}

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
    std::vector<Response> responses;
    // A confirmation's default circuit always computes; one given in its place
    // (a circuit file the program starts with) is checked like any other.
    const bool checking = plotted && checked && (!change.confirm || change.circuit);
    if (checking) {
        // The network itself, and while a family is shown every setting of its
        // pot, whose responses are then the curves drawn.
        std::vector<FastXmit::Point> own;
        out.overflowAt =
            CircuitCheck::FirstFailureOnSweep(network, range.p1, range.p2, columns, family ? nullptr : &own);
        if (!out.overflowAt) {
            if (family)
                out.overflowAt = Check(CurvesOf(circuit, network, family, pot, current), range, columns, responses);
            else
                responses = {{current, network, std::move(own)}};
        }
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
    if (checking) {
        s.responses = std::move(responses);
        s.responsesRange = range;
        s.responsesWidth = columns;
    }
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
    return CurvesOf(Now().circuit, Network::Now(), Sweep::multic, Now().pot, Sweep::IdC);
}

const std::vector<Response>& Responses(int width) {
    State& s = Now();
    const std::vector<Sweep::Curve> curves = Curves();
    const Range range = CurrentRange();
    bool valid = s.responsesWidth == width && s.responsesRange.p1 == range.p1 && s.responsesRange.p2 == range.p2 &&
                 s.responses.size() == curves.size();
    for (std::size_t i = 0; valid && i < curves.size(); ++i)
        valid = s.responses[i].slot == curves[i].slot && s.responses[i].values == curves[i].values;
    if (valid) return s.responses;
    s.responses.assign(curves.size(), {});
    const long double kp1 = UnComplex_Log::log(range.p1), kp2p1 = UnComplex_Log::log(range.p2 / range.p1);
    for (std::size_t i = 0; i < curves.size(); ++i) {
        Response& r = s.responses[i];
        r.slot = curves[i].slot;
        r.values = curves[i].values;
        r.z.resize(std::max(width, 0) + 1);
        FastXmit::Columns columns(r.values, kp1, kp2p1, std::max(width, 1));
        for (FastXmit::Point& z : r.z) z = columns.Next();
    }
    s.responsesRange = range;
    s.responsesWidth = width;
    return s.responses;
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
