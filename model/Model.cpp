#include "Model.h"

#include "CircuitCheck.h"
#include "PhaseWrap.h"
#include "PlotRows.h"
#include "Rounding.h"
#include "UnComplex_Log.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace Model {

namespace {

struct State {
    UserCircuit::Circuit circuit;
    // The range confirmed, with its logarithms.
    Sweep::Axis axis;
    bool family = false;
    Family::Pot pot = Family::Pot::mid;
    int current = 0;
    Checked::Array<std::string, 1, 11> labels;
    int labelCount = 0;
    View mag, ph;
    bool radians = false;
    bool phaseFollows = true;
    Sweep::Fit fit;
    PhaseSpan phase;
    std::vector<Listener> listeners;
    // The responses and what they were computed for.
    std::vector<Response> responses;
    Range responsesRange;
    int responsesWidth = -1;
    // The reference and its responses, which follow the range and the width.
    std::vector<Network::Values> reference;
    std::optional<Family::Pot> referencePot;
    std::vector<std::vector<FastXmit::Point>> referenceResponses;
    Range referenceRange;
    int referenceWidth = -1;
    bool fitAlways = false;
    Plot::Theme theme = Plot::Thstd;
    Plot::t_choix interaction = Plot::aucun;
    // What the plots draw, computed on first asking after a change.
    std::unique_ptr<PlotRows> rows = std::make_unique<PlotRows>();
    bool rowsValid = false;
};

// One home for the state, which the read-only names below see.
State state;

State& Now() { return state; }

Range CurrentRange() { return {state.axis.p1, state.axis.p2}; }

// A curve's transmittance at columns 0..width of the range, unchecked; zero
// before a range is set.
std::vector<FastXmit::Point> Respond(const Network::Values& v, const Range& r, int width) {
    std::vector<FastXmit::Point> z(std::max(width, 0) + 1);
    if (!(r.p1 > 0 && r.p2 > r.p1)) return z;
    FastXmit::Columns columns(v, UnComplex_Log::log(r.p1), UnComplex_Log::log(r.p2 / r.p1), std::max(width, 1));
    for (FastXmit::Point& p : z) p = columns.Next();
    return z;
}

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
std::optional<long double> CheckEach(const std::vector<Sweep::Curve>& curves, const Range& r, int columns,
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

// The state a change proposes, whole, before anything moves.
struct Proposal {
    UserCircuit::Circuit circuit;
    Network::Values network;
    Range range;
    bool family = false;
    Family::Pot pot = Family::Pot::mid;
    int current = 1;
    View mag, ph;
    bool radians = false;
    bool phaseFollows = true;
    std::vector<Network::Values> reference;
    std::optional<Family::Pot> referencePot;
};

// What the check swept on its way, kept to be drawn.
struct Swept {
    bool curves = false;
    std::vector<Response> responses;
    bool reference = false;
    std::vector<std::vector<FastXmit::Point>> referenceResponses;
};

// A range not confirmed yet draws nothing, and so cannot overflow.
bool Plotted(const Range& r) { return r.p1 > 0 && r.p2 > r.p1; }

Proposal Propose(const Change& change, const State& s) {
    Proposal p;
    p.circuit = change.confirm ? UserCircuit::Circuit{} : s.circuit;
    p.network = change.confirm ? Network::Defaults() : Network::Now();
    if (change.circuit) {
        p.circuit = *change.circuit;
        p.network = UserCircuit::ToNetwork(p.circuit, change.parts, p.network);
    }
    p.range = change.range.value_or(CurrentRange());
    p.family = change.confirm ? false : s.family;
    p.pot = s.pot;
    if (change.family) {
        p.family = change.family->has_value();
        if (p.family) p.pot = **change.family;
    }
    p.current = s.current;
    if (change.confirm || change.family) p.current = 1;
    if (change.current) p.current = *change.current;
    if (!p.family || p.current < 1 || p.current > Family::Curves) p.current = 1;
    p.mag = change.mag.value_or(s.mag);
    p.ph = change.ph.value_or(s.ph);
    p.radians = change.radians.value_or(s.radians);
    // A new unit keeps the phase plot where it was: the factor 57 is the
    // sweep's own, so the scale comes back exactly.
    if (!change.ph && p.radians != s.radians)
        p.ph.unitY = p.radians ? p.ph.unitY * UnComplex_Log::ScaleDegreesPerRadian
                               : p.ph.unitY / UnComplex_Log::ScaleDegreesPerRadian;
    p.phaseFollows = change.phaseFollows.value_or(s.phaseFollows);
    if (p.phaseFollows && change.mag && !change.ph) {
        p.ph.width = p.mag.width;
        p.ph.height = p.mag.height;
    }
    p.reference = change.reference ? change.reference->value_or(std::vector<Network::Values>{}) : s.reference;
    p.referencePot = change.reference ? (p.reference.empty() ? std::nullopt : change.referencePot) : s.referencePot;
    return p;
}

// The network itself, and while a family is shown every setting of its pot,
// whose responses are then the curves drawn.
std::optional<long double> CheckCurves(const Proposal& p, std::vector<Response>& responses) {
    const int columns = p.mag.width;
    std::vector<FastXmit::Point> own;
    if (const auto bad = CircuitCheck::FirstFailureOnSweep(p.network, p.range.p1, p.range.p2, columns,
                                                           p.family ? nullptr : &own))
        return bad;
    if (p.family)
        return CheckEach(CurvesOf(p.circuit, p.network, p.family, p.pot, p.current), p.range, columns, responses);
    responses = {{p.current, p.network, std::move(own)}};
    return std::nullopt;
}

// The reference is drawn on the plot like the curves: a new one, or the one
// kept on a new range, must be computable there.
std::optional<long double> CheckReference(const Proposal& p, std::vector<std::vector<FastXmit::Point>>& responses) {
    responses.resize(p.reference.size());
    for (std::size_t i = 0; i < p.reference.size(); ++i)
        if (const auto bad = CircuitCheck::FirstFailureOnSweep(p.reference[i], p.range.p1, p.range.p2, p.mag.width,
                                                               &responses[i]))
            return bad;
    return std::nullopt;
}

// The first frequency where the proposal overflows the computation, if any.
std::optional<long double> Check(const Change& change, const Proposal& p, Swept& swept) {
    if (!Plotted(p.range)) return std::nullopt;
    // A resize or a rescale is never refused: only what changes the curves is
    // checked. A confirmation's default circuit always computes; one given in
    // its place (a circuit file the program starts with) is checked like any other.
    swept.curves = (change.circuit || change.range || change.family) && (!change.confirm || change.circuit);
    if (swept.curves)
        if (const auto bad = CheckCurves(p, swept.responses)) return bad;
    swept.reference = !p.reference.empty() && (change.reference || change.range);
    if (swept.reference) return CheckReference(p, swept.referenceResponses);
    return std::nullopt;
}

// What the proposal changes, for the listeners, taken before anything moves.
unsigned Differences(const Change& change, const Proposal& p, const State& s) {
    unsigned what = 0;
    if (change.confirm || !(p.circuit == s.circuit) || !(p.network == Network::Now())) what |= CircuitChanged;
    if (change.range || change.confirm) what |= RangeChanged;
    if (p.family != s.family || p.pot != s.pot || change.confirm) what |= FamilyChanged;
    if (p.current != s.current) what |= CurrentChanged;
    if (!(p.mag == s.mag) || !(p.ph == s.ph) || p.radians != s.radians) what |= ViewChanged;
    if (p.reference != s.reference || p.referencePot != s.referencePot) what |= ReferenceChanged;
    if (change.theme && !Plot::SameTheme(*change.theme, s.theme)) what |= ThemeChanged;
    if (change.interaction && *change.interaction != s.interaction) what |= InteractionChanged;
    return what;
}

bool Resizes(const Proposal& p, const State& s) {
    return p.mag.width != s.mag.width || p.mag.height != s.mag.height || p.ph.height != s.ph.height;
}

void Commit(const Change& change, Proposal&& p, Swept&& swept, State& s) {
    s.fitAlways = change.fitAlways.value_or(s.fitAlways);
    s.theme = change.theme.value_or(s.theme);
    s.interaction = change.interaction.value_or(s.interaction);
    s.reference = std::move(p.reference);
    s.referencePot = p.referencePot;
    if (swept.reference) {
        s.referenceResponses = std::move(swept.referenceResponses);
        s.referenceRange = p.range;
        s.referenceWidth = p.mag.width;
    }
    s.mag = p.mag;
    s.ph = p.ph;
    // The phase's middle is in the plot's unit.
    if (p.radians != s.radians)
        s.phase.MedP = p.radians ? s.phase.MedP / UnComplex_Log::ScaleDegreesPerRadian
                                 : s.phase.MedP * UnComplex_Log::ScaleDegreesPerRadian;
    s.radians = p.radians;
    s.phaseFollows = p.phaseFollows;
    s.circuit = std::move(p.circuit);
    Network::Load(p.network);
    if (Plotted(p.range))
        s.axis = Sweep::AxisOf(p.range.p1, p.range.p2);
    else
        s.axis.p1 = p.range.p1, s.axis.p2 = p.range.p2;
    // The single curve's labels: the mid pot's eleven settings.
    if (change.confirm || (change.family && !p.family)) {
        for (int i = 1; i <= Family::Curves; ++i) s.labels[i] = Family::Label(Family::Pot::mid, Family::Setting(i));
        s.labelCount = Family::Curves;
    }
    if (p.family && change.family) {
        for (int i = 1; i <= Family::Curves; ++i) s.labels[i] = Family::Label(p.pot, Family::Setting(i));
        s.labelCount = Family::Curves;
    }
    s.family = p.family;
    s.pot = p.pot;
    s.current = p.current;
    s.rowsValid = false;
    if (swept.curves) {
        s.responses = std::move(swept.responses);
        s.responsesRange = p.range;
        s.responsesWidth = p.mag.width;
    }
}

void Adopt(const Sweep::Fit& fit, State& s, Outcome& out) {
    out.fit = fit;
    out.what |= Fitted;
    s.fit = fit;
    s.mag.unitY = fit.magUniteY;
    s.mag.origin = fit.magOrig;
    s.ph.unitY = fit.phUniteY;
    s.ph.origin = fit.phOrig;
    s.rowsValid = false;
}

// The archive, and both plots' scales fitted to it.
void Archive(State& s, Outcome& out) {
    const int columns = s.mag.width;
    // The curves as the check just swept them (or as the plots will draw
    // them), not swept a second time.
    Sweep::Archived a;
    if (columns >= 1) {
        std::vector<Sweep::Swept> swept;
        for (const Response& r : Responses(columns)) swept.push_back({r.slot, r.z});
        a = Sweep::Archive(swept, s.axis, columns, s.mag.height, s.ph.height, !s.radians);
    } else {
        a = Sweep::Archive(Curves(), s.axis, columns, s.mag.height, s.ph.height, !s.radians);
    }
    s.phase = {a.maxP, a.minP, a.MedP};
    // The network's outputs at the last column, as after a sweep of CalcXmit.
    if (a.swept) Network::LeaveResult(a.last.modu, a.last.arg);
    Adopt(a.fit, s, out);
}

// Both plots fitted to every curve shown, the reference's included.
void FitToEveryCurve(State& s, Outcome& out) {
    const int columns = s.mag.width;
    if (columns < 1) return;
    std::vector<long double> gains;
    std::vector<std::vector<long double>> phases;
    const auto take = [&](const std::vector<FastXmit::Point>& z) {
        phases.emplace_back();
        for (const FastXmit::Point& p : z) {
            gains.push_back(20 * std::log10(static_cast<long double>(p.modu)));
            phases.back().push_back(p.arg);
        }
    };
    for (const Response& r : Responses(columns)) take(r.z);
    for (const auto& z : ReferenceResponses(columns)) take(z);
    const WholeFit whole = FitWhole(gains, phases, s.mag.height, s.ph.height, !s.radians, s.fit);
    if (whole.phase) s.phase = *whole.phase;
    Adopt(whole.fit, s, out);
}

void Recompute(const Change& change, bool resized, State& s, Outcome& out) {
    if (!Plotted(CurrentRange())) return;
    if (change.fit) Archive(s, out);
    // The fit to every curve, asked for or after every change of the curves
    // and of the plots' size; never after a move or a rescale, which it would undo.
    constexpr unsigned curvesChanged = CircuitChanged | RangeChanged | FamilyChanged | CurrentChanged | ReferenceChanged;
    const bool asked = change.fit || (change.fitAlways && *change.fitAlways);
    if (change.fitWhole || (s.fitAlways && (asked || resized || (out.what & curvesChanged)))) FitToEveryCurve(s, out);
}

void Notify(const Change& change, const Outcome& out, const State& s) {
    // A change of nothing but the same axes is no news.
    if (out.what == 0 && !change.fit && !change.fitWhole && !change.circuit && !change.confirm) return;
    // The listeners may apply further changes: they see this one's state.
    const std::vector<Listener> listeners = s.listeners;
    for (const Listener& l : listeners) l(out);
}

} // namespace

Outcome Apply(const Change& change) {
    State& s = Now();
    Proposal proposal = Propose(change, s);
    Swept swept;
    Outcome out;
    out.overflowAt = Check(change, proposal, swept);
    if (out.overflowAt) return out;
    out.what = Differences(change, proposal, s);
    const bool resized = Resizes(proposal, s);
    Commit(change, std::move(proposal), std::move(swept), s);
    out.applied = true;
    Recompute(change, resized, s, out);
    Notify(change, out, s);
    return out;
}

Outcome Confirm(long double from, long double to, const UserCircuit::Circuit* circuit) {
    Change c;
    if (circuit) c.circuit = *circuit;
    c.confirm = true;
    c.range = Range{from, to};
    c.fit = true;
    return Apply(c);
}

const long double &p1 = state.axis.p1, &p2 = state.axis.p2, &kp1 = state.axis.kp1, &kp2p1 = state.axis.kp2p1;
const long double &maxP = state.phase.maxP, &minP = state.phase.minP, &MedP = state.phase.MedP;
const int &IdC = state.current, &NbCourbes = state.labelCount;
const bool& multic = state.family;
const Checked::Array<std::string, 1, 11>& cmt = state.labels;

bool RangeSet() { return Plotted(CurrentRange()); }
Sweep::Axis CurrentAxis() { return state.axis; }
long double xF(int xg, int maxX) { return Sweep::xF(xg, maxX, state.axis); }
bool PhaseFollows() { return state.phaseFollows; }

const UserCircuit::Circuit& Circuit() { return Now().circuit; }
bool FamilyShown() { return Now().family; }
Family::Pot FamilyPot() { return Now().pot; }

std::vector<Sweep::Curve> Curves() {
    return CurvesOf(Now().circuit, Network::Now(), Now().family, Now().pot, Now().current);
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
    s.responses.clear();
    for (const Sweep::Curve& c : curves) s.responses.push_back({c.slot, c.values, Respond(c.values, range, width)});
    s.responsesRange = range;
    s.responsesWidth = width;
    return s.responses;
}

const std::vector<Network::Values>& Reference() { return Now().reference; }
bool HasReference() { return !Now().reference.empty(); }
std::optional<Family::Pot> ReferencePot() { return Now().referencePot; }
bool FitAlways() { return Now().fitAlways; }

const std::vector<std::vector<FastXmit::Point>>& ReferenceResponses(int width) {
    State& s = Now();
    const Range range = CurrentRange();
    if (s.referenceWidth == width && s.referenceRange.p1 == range.p1 && s.referenceRange.p2 == range.p2 &&
        s.referenceResponses.size() == s.reference.size())
        return s.referenceResponses;
    s.referenceResponses.clear();
    for (const Network::Values& v : s.reference) s.referenceResponses.push_back(Respond(v, range, width));
    s.referenceRange = range;
    s.referenceWidth = width;
    return s.referenceResponses;
}

WholeFit FitWhole(const std::vector<long double>& gains, const std::vector<std::vector<long double>>& phases,
                  int magMaxY, int phMaxY, bool degre, const Sweep::Fit& keep) {
    WholeFit whole{keep, std::nullopt};
    Sweep::Fit& f = whole.fit;
    // The rows from FitTop down to the row FitBottom above the bottom; the
    // scale spreads the span over them, the origin puts the highest value on
    // the top one. A flat span gets two units, centred; the scales stay within
    // the bounds a rescale accepts.
    const auto fit = [](long double lo, long double hi, int maxY, long double& unit, int& orig) {
        const long double rows = std::max(maxY - FitTop - FitBottom, 1);
        long double top = FitTop;
        if (hi - lo < 1e-6L) {
            unit = rows / 2;
            top = FitTop + rows / 2 - (hi - lo) / 2 * unit;
        } else {
            unit = rows / (hi - lo);
        }
        unit = std::clamp(unit, 0.001L, 1e6L);
        // Within the rows a window can hold, whatever the values.
        orig = Rounding::Round(std::clamp(top + hi * unit, -1e9L, 1e9L));
    };
    const auto extremes = [](const std::vector<long double>& v, long double& lo, long double& hi) {
        lo = HUGE_VALL;
        hi = -HUGE_VALL;
        for (const long double x : v)
            if (std::isfinite(x)) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        return lo <= hi;
    };
    long double lo, hi;
    if (extremes(gains, lo, hi)) {
        fit(lo, hi, magMaxY, f.magUniteY, f.magOrig);
        f.maxT = hi;
        f.minT = lo;
        f.MedT = (hi + lo) / 2;
    }
    // The phase plot lowers by a turn the points its wrap rule takes for a
    // wrap of the argument, and the rule depends on the scale: the points it
    // lowers at the scale found are taken in, lowered, and the scale found
    // again, until no other point is lowered. Each round lowers more points or ends, and every
    // point drawn is then either as given or lowered, within the fit.
    std::vector<long double> all;
    for (const auto& curve : phases) all.insert(all.end(), curve.begin(), curve.end());
    if (extremes(all, lo, hi)) {
        long double unit = 0;
        std::vector<std::vector<char>> lowered(phases.size());
        for (std::size_t i = 0; i < phases.size(); ++i) lowered[i].assign(phases[i].size(), 0);
        for (int round = 0; round < 16; ++round) {
            fit(lo, hi, phMaxY, unit, f.phOrig);
            bool more = false;
            for (std::size_t i = 0; i < phases.size(); ++i) {
                std::vector<long double> rows(phases[i].size());
                const auto row = [&](long double p) {
                    return std::nearbyint(std::clamp(f.phOrig - p * unit, -1e9L, 1e9L));
                };
                for (std::size_t c = 0; c < phases[i].size(); ++c) {
                    long double p = phases[i][c];
                    if (PhaseWrap::Draw(rows, static_cast<int>(c), p, row) && !lowered[i][c] && std::isfinite(p)) {
                        lowered[i][c] = 1;
                        more = true;
                        lo = std::min(lo, p);
                    }
                }
            }
            if (!more) break;
        }
        // The phase rows are drawn at the scale times the degrees to the radian.
        f.phUniteY = degre ? unit / UnComplex_Log::DegreesPerRadian : unit;
        whole.phase = PhaseSpan{hi, lo, (hi + lo) / 2 * (degre ? UnComplex_Log::ScaleDegreesPerRadian : 1)};
    }
    return whole;
}

const View& MagnitudeView() { return Now().mag; }
const View& PhaseView() { return Now().ph; }
const bool& Radians() { return Now().radians; }
const Sweep::Fit& LastFit() { return Now().fit; }
const Plot::Theme& ActiveTheme() { return Now().theme; }
const Plot::t_choix& Interaction() { return Now().interaction; }
void Listen(Listener l) { Now().listeners.push_back(std::move(l)); }

const PlotRows& Rows() {
    State& s = Now();
    if (!s.rowsValid) {
        const int width = s.mag.width;
        static const std::vector<Response> none;
        static const std::vector<std::vector<FastXmit::Point>> noReference;
        const bool drawn = Plotted(CurrentRange()) && width >= 1;
        ComputeRows(drawn ? Responses(width) : none, drawn ? ReferenceResponses(width) : noReference, s.axis, s.mag,
                    s.ph, s.radians, *s.rows);
        s.rowsValid = true;
    }
    return *s.rows;
}

void Reset() {
    // The windows' axes stay bound to the state: it is cleared in place, the
    // rows' storage kept.
    std::unique_ptr<PlotRows> rows = std::move(Now().rows);
    Now() = State{};
    Now().rows = std::move(rows);
    Network::Reset();
}

} // namespace Model
