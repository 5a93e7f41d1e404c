#include "Fit.h"

#include <unsupported/Eigen/LevenbergMarquardt>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>
#include <numbers>

namespace Fit {

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
// Where the gain is 0 the model's dB has no bottom; this one is far below any curve.
constexpr long double FloorDb = -400;

std::string Lowered(std::string_view s) {
    std::string l(s);
    for (char& ch : l) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return l;
}

// The name a pot goes by outside its netlist (Tolerance::Params' names).
std::string PotName(const Nodal::Pot& p) {
    const bool netlist = p.name.size() > 1 && p.name[0] == 'p';
    return netlist ? p.name.substr(1) : p.name;
}

const std::string SettingSuffix = ".setting";

// What one freed value is in the circuit.
struct Slot {
    enum Kind { Part, Total, Setting } kind;
    std::size_t index;
};

// The circuit with the pots' settings continuous: pc for each pot, in
// hundredths, which replace the pots' whole settings where freed.
struct State {
    Nodal::Circuit c;
    std::vector<double> pc;
    std::vector<bool> continuous;
};

long double LawAt(Controls::Taper t, double pc) {
    // The laws are straight between whole settings (the segments break at 50),
    // so this is them exactly.
    pc = std::clamp(pc, 0.0, 100.0);
    const int lo = std::min(static_cast<int>(std::floor(pc)), 99);
    const long double f = pc - lo;
    return Controls::Law(t, lo) * (1 - f) + Controls::Law(t, lo + 1) * f;
}

// The circuit the engine takes: a pot with a continuous setting becomes its two legs.
Nodal::Circuit Realised(const State& s) {
    Nodal::Circuit c = s.c;
    c.pots.clear();
    for (std::size_t i = 0; i < s.c.pots.size(); ++i) {
        const Nodal::Pot& p = s.c.pots[i];
        if (!s.continuous[i]) {
            c.pots.push_back(p);
            continue;
        }
        long double toB = p.total * LawAt(p.law, s.pc[i]);
        long double toA = p.total - toB;
        if (std::fabs(toB) <= 1e-15L * p.total) toB = 0;
        if (std::fabs(toA) <= 1e-15L * p.total) toA = 0;
        if (p.wiper != p.b) c.parts.push_back({p.name, Nodal::Kind::Resistor, p.wiper, p.b, toB});
        if (p.a != p.wiper) c.parts.push_back({p.name, Nodal::Kind::Resistor, p.a, p.wiper, toA});
    }
    return c;
}

// The indices of the target's points within the band.
std::vector<std::size_t> InBand(const Target& t, const Settings& s) {
    std::vector<std::size_t> k;
    for (std::size_t i = 0; i < t.freq.size(); ++i)
        if (t.freq[i] >= s.from && t.freq[i] <= s.to) k.push_back(i);
    return k;
}

bool UsesPhase(const Target& t, const Settings& s) { return !t.phaseDeg.empty() && s.weightPhase > 0; }

double Wrapped(double deg) {
    deg = std::fmod(deg, 360.0);
    if (deg > 180) deg -= 360;
    if (deg <= -180) deg += 360;
    return deg;
}

// The gain differences (model less target) at the band's points, the
// measurement's offset taken off, then the phase residuals. Empty where the
// circuit has no answer.
struct Residuals {
    std::vector<double> r;
    double offset = 0; // added to the target's gains
    double rms = 0;    // of the gain differences
    bool ok = false;
};

Residuals Evaluate(const Nodal::Circuit& c, const Target& t, const Settings& s, const std::vector<std::size_t>& band) {
    Residuals out;
    const bool phase = UsesPhase(t, s);
    std::vector<double> dg, dp;
    try {
        Nodal::Engine e(c);
        for (std::size_t k : band) {
            const std::complex<long double> h = e.Transmittance(2 * std::numbers::pi_v<long double> * t.freq[k]);
            const long double mag = std::abs(h);
            const long double g = mag > 0 ? std::max(20 * std::log10(mag), FloorDb) : FloorDb;
            if (!std::isfinite(static_cast<double>(g))) return out;
            dg.push_back(static_cast<double>(g - t.gainDb[k]));
            if (phase) {
                const long double deg = std::arg(h) * 180 / std::numbers::pi_v<long double>;
                dp.push_back(Wrapped(static_cast<double>(deg) - t.phaseDeg[k]));
            }
        }
    } catch (const Nodal::Unsolvable&) {
        return out;
    }
    if (t.measured && !dg.empty()) {
        double mean = 0;
        for (double d : dg) mean += d;
        mean /= static_cast<double>(dg.size());
        for (double& d : dg) d -= mean;
        out.offset = mean;
    }
    double sum = 0;
    for (double d : dg) {
        sum += d * d;
        out.r.push_back(s.weightGain * d);
    }
    out.rms = dg.empty() ? 0 : std::sqrt(sum / static_cast<double>(dg.size()));
    for (double d : dp) out.r.push_back(s.weightPhase * d / PhaseScale);
    out.ok = true;
    return out;
}

double SumOfSquares(const Residuals& r) {
    if (!r.ok) return Inf;
    double s = 0;
    for (double v : r.r) s += v * v;
    return s;
}

long double& ValueOf(State& st, const Slot& slot) {
    return slot.kind == Slot::Part ? st.c.parts[slot.index].value : st.c.pots[slot.index].total;
}

// A setting's pc as the fit moves it, started at least 0.1 (1 pc) in from either
// end, where the logistic has room to move.
double Logit(double pc) {
    pc = std::clamp(pc, 1.0, 99.0);
    return std::log(pc / (100 - pc));
}

// x: the logarithm of each fitted value over its start, or a setting's
// logit less its start's (st holds the starts). With every x at 0 the first
// step's bound is LM's factor in the Jacobian's own scale, whatever the
// values, not a multiple of x, which a large logit made a leap from one end
// of the travel to the other. A setting
// clamped to 0..10 instead would lose its derivative once a step took it past
// an end, and stay there; through the logistic it never reaches an end, and a
// target at one is approached to well within the tenth it is rounded to.
void Put(State& st, const std::vector<Slot>& slots, const Eigen::VectorXd& x) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const double xi = x[static_cast<Eigen::Index>(i)];
        if (slots[i].kind == Slot::Setting)
            st.pc[slots[i].index] = 100 / (1 + std::exp(-(Logit(st.pc[slots[i].index]) + xi)));
        else
            ValueOf(st, slots[i]) *= std::exp(static_cast<long double>(xi));
    }
}

struct Functor : Eigen::DenseFunctor<double> {
    Functor(State st, std::vector<Slot> sl, const Target& tg, const Settings& se, std::vector<std::size_t> b,
            int values)
        : DenseFunctor(static_cast<int>(sl.size()), values), state(std::move(st)), slots(std::move(sl)), t(tg), s(se),
          band(std::move(b)) {}

    // A circuit with no answer gets large residuals, which the step control backs away from.
    void Fill(const Eigen::VectorXd& x, Eigen::VectorXd& f) const {
        State st = state;
        Put(st, slots, x);
        const Residuals r = Evaluate(Realised(st), t, s, band);
        for (Eigen::Index i = 0; i < f.size(); ++i) f[i] = r.ok ? r.r[static_cast<std::size_t>(i)] : 1e6;
    }
    int operator()(const Eigen::VectorXd& x, Eigen::VectorXd& f) const {
        Fill(x, f);
        return 0;
    }
    // Central differences: the curve is smooth in every value, and the
    // residuals are computed in long double, so a step of 1e-6 leaves errors
    // near 1e-12, well below what the steps need.
    int df(const Eigen::VectorXd& x, Eigen::MatrixXd& j) const {
        Eigen::VectorXd up(values()), down(values());
        for (Eigen::Index i = 0; i < x.size(); ++i) {
            const double h = 1e-6;
            Eigen::VectorXd xp = x, xm = x;
            xp[i] += h;
            xm[i] -= h;
            Fill(xp, up);
            Fill(xm, down);
            j.col(i) = (up - down) / (2 * h);
        }
        return 0;
    }

    State state;
    std::vector<Slot> slots;
    const Target& t;
    const Settings& s;
    std::vector<std::size_t> band;
};

// Fits the slots from st's values; st takes the answer.
void Minimise(State& st, const std::vector<Slot>& slots, const Target& t, const Settings& s,
              const std::vector<std::size_t>& band) {
    if (slots.empty()) return;
    const int values = static_cast<int>(band.size() * (UsesPhase(t, s) ? 2 : 1));
    Eigen::VectorXd x(static_cast<Eigen::Index>(slots.size()));
    for (std::size_t i = 0; i < slots.size(); ++i)
        x[static_cast<Eigen::Index>(i)] = 0;
    Functor f(st, slots, t, s, band, values);
    Eigen::LevenbergMarquardt<Functor> lm(f);
    lm.setXtol(1e-14);
    lm.setFtol(1e-16);
    lm.setGtol(0);
    lm.setFactor(1);
    lm.setMaxfev(400);
    lm.minimize(x);
    Put(st, slots, x);
}

long double Pow10(int e) { return std::pow(10.0L, e); }

// Series values are numbered across decades: index n k + i is Decade[i] 10^k.
long double AtIndex(Series s, long long idx) {
    const auto& d = Decade(s);
    const long long n = static_cast<long long>(d.size());
    const long long k = idx >= 0 ? idx / n : -((-idx + n - 1) / n);
    // The mantissa as a whole number of hundredths, scaled by one rounding:
    // 4.7e-8 is the long double nearest 47 nF, as a netlist's 47n reads.
    const long double hundredths = std::round(d[static_cast<std::size_t>(idx - k * n)] * 100);
    const int e = static_cast<int>(k) - 2;
    return e >= 0 ? hundredths * Pow10(e) : hundredths / Pow10(-e);
}

long long NearestIndex(long double v, Series s) {
    const auto& d = Decade(s);
    const long long n = static_cast<long long>(d.size());
    const int e = static_cast<int>(std::floor(std::log10(v)));
    long long best = 0;
    long double bestDist = std::numeric_limits<long double>::infinity();
    for (long long i = -1; i <= n; ++i) {
        const long long idx = e * n + i;
        const long double dist = std::fabs(std::log(v / AtIndex(s, idx)));
        if (dist < bestDist) {
            bestDist = dist;
            best = idx;
        }
    }
    return best;
}

} // namespace

const std::vector<double>& Decade(Series s) {
    static const std::vector<double> e6{1.0, 1.5, 2.2, 3.3, 4.7, 6.8};
    static const std::vector<double> e12{1.0, 1.2, 1.5, 1.8, 2.2, 2.7, 3.3, 3.9, 4.7, 5.6, 6.8, 8.2};
    static const std::vector<double> e24{1.0, 1.1, 1.2, 1.3, 1.5, 1.6, 1.8, 2.0, 2.2, 2.4, 2.7, 3.0,
                                         3.3, 3.6, 3.9, 4.3, 4.7, 5.1, 5.6, 6.2, 6.8, 7.5, 8.2, 9.1};
    static const std::vector<double> e96{
        1.00, 1.02, 1.05, 1.07, 1.10, 1.13, 1.15, 1.18, 1.21, 1.24, 1.27, 1.30, 1.33, 1.37, 1.40, 1.43,
        1.47, 1.50, 1.54, 1.58, 1.62, 1.65, 1.69, 1.74, 1.78, 1.82, 1.87, 1.91, 1.96, 2.00, 2.05, 2.10,
        2.15, 2.21, 2.26, 2.32, 2.37, 2.43, 2.49, 2.55, 2.61, 2.67, 2.74, 2.80, 2.87, 2.94, 3.01, 3.09,
        3.16, 3.24, 3.32, 3.40, 3.48, 3.57, 3.65, 3.74, 3.83, 3.92, 4.02, 4.12, 4.22, 4.32, 4.42, 4.53,
        4.64, 4.75, 4.87, 4.99, 5.11, 5.23, 5.36, 5.49, 5.62, 5.76, 5.90, 6.04, 6.19, 6.34, 6.49, 6.65,
        6.81, 6.98, 7.15, 7.32, 7.50, 7.68, 7.87, 8.06, 8.25, 8.45, 8.66, 8.87, 9.09, 9.31, 9.53, 9.76};
    static const std::vector<double> none{1.0};
    switch (s) {
    case Series::E6: return e6;
    case Series::E12: return e12;
    case Series::E24: return e24;
    case Series::E96: return e96;
    case Series::none: break;
    }
    return none;
}

long double Nearest(long double v, Series s) {
    if (s == Series::none || !(v > 0)) return v;
    return AtIndex(s, NearestIndex(v, s));
}

long double Step(long double v, Series s, int step) {
    if (s == Series::none || !(v > 0)) return v;
    return AtIndex(s, NearestIndex(v, s) + step);
}

Target Computed(const Nodal::Circuit& c, const std::vector<double>& freqs) {
    Target t;
    Nodal::Engine e(c);
    for (double f : freqs) {
        const std::complex<long double> h = e.Transmittance(2 * std::numbers::pi_v<long double> * f);
        const long double mag = std::abs(h);
        t.freq.push_back(f);
        t.gainDb.push_back(static_cast<double>(mag > 0 ? std::max(20 * std::log10(mag), FloorDb) : FloorDb));
        t.phaseDeg.push_back(static_cast<double>(std::arg(h) * 180 / std::numbers::pi_v<long double>));
    }
    return t;
}

Target FromMeasured(const Measured::Curve& m) {
    Target t;
    t.freq = m.freq;
    t.gainDb = m.gain;
    t.phaseDeg = m.phase;
    t.measured = true;
    return t;
}

namespace {

std::vector<Slot> Resolve(const Nodal::Circuit& c, const std::vector<std::string>& names,
                          std::vector<std::string>& shown) {
    std::vector<Slot> slots;
    for (const std::string& given : names) {
        std::string name = Lowered(given);
        std::optional<Slot> slot;
        std::string label;
        const bool setting = name.size() > SettingSuffix.size() &&
                             name.compare(name.size() - SettingSuffix.size(), SettingSuffix.size(), SettingSuffix) == 0;
        if (setting) name.resize(name.size() - SettingSuffix.size());
        if (!setting) {
            for (std::size_t i = 0; i < c.parts.size() && !slot; ++i)
                if (Lowered(c.parts[i].name) == name) {
                    slot = Slot{Slot::Part, i};
                    label = c.parts[i].name;
                }
        }
        for (std::size_t i = 0; i < c.pots.size() && !slot; ++i)
            if (Lowered(PotName(c.pots[i])) == name) {
                slot = Slot{setting ? Slot::Setting : Slot::Total, i};
                label = PotName(c.pots[i]) + (setting ? SettingSuffix : "");
            }
        if (!slot) throw Refused("'" + given + "' is no part of the circuit");
        for (const Slot& other : slots)
            if (other.kind == slot->kind && other.index == slot->index)
                throw Refused("'" + given + "' is freed twice");
        if (slot->kind != Slot::Setting && !(slot->kind == Slot::Part ? c.parts[slot->index].value > 0
                                                                      : c.pots[slot->index].total > 0))
            throw Refused("'" + given + "' is 0: a part that is not there cannot be fitted");
        slots.push_back(*slot);
        shown.push_back(label);
    }
    return slots;
}

// Every part freed, pots' totals with them, and nothing around the network to
// set its impedance: the curve does not change along R k, L k, C / k.
bool ImpedanceFree(const Nodal::Circuit& c, const std::vector<Slot>& slots) {
    if (c.sourceR != 0 || c.loadR != Network::NoLoad || c.loadC != 0) return false;
    auto freed = [&](Slot::Kind k, std::size_t i) {
        return std::any_of(slots.begin(), slots.end(), [&](const Slot& s) { return s.kind == k && s.index == i; });
    };
    for (std::size_t i = 0; i < c.parts.size(); ++i)
        if (c.parts[i].value > 0 && !freed(Slot::Part, i)) return false;
    for (std::size_t i = 0; i < c.pots.size(); ++i)
        if (c.pots[i].total > 0 && !freed(Slot::Total, i)) return false;
    return true;
}

State Start(const Nodal::Circuit& c) {
    State st;
    st.c = c;
    for (const Nodal::Pot& p : c.pots) st.pc.push_back(p.setting);
    st.continuous.assign(c.pots.size(), false);
    return st;
}

} // namespace

Result Run(const Nodal::Circuit& c, const Target& t, const Settings& s) {
    if (s.free.empty()) throw Refused("nothing is freed");
    std::vector<std::string> shown;
    const std::vector<Slot> slots = Resolve(c, s.free, shown);
    const std::vector<std::size_t> band = InBand(t, s);
    const std::size_t unknowns = slots.size() + (t.measured ? 1 : 0);
    if (band.size() < unknowns + 1)
        throw Refused("the band holds " + std::to_string(band.size()) + " points of the target, too few for " +
                      std::to_string(slots.size()) + " values");

    Result r;
    r.points = static_cast<int>(band.size());
    // The first freed resistance is held when nothing else sets the impedance level.
    std::optional<std::size_t> held;
    if (ImpedanceFree(c, slots)) {
        for (std::size_t i = 0; i < slots.size() && !held; ++i)
            if (slots[i].kind == Slot::Total ||
                (slots[i].kind == Slot::Part && c.parts[slots[i].index].kind == Nodal::Kind::Resistor))
                held = i;
        if (!held) held = 0;
    }

    State st = Start(c);
    for (const Slot& slot : slots)
        if (slot.kind == Slot::Setting) st.continuous[slot.index] = true;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        Freed f;
        f.name = shown[i];
        f.setting = slots[i].kind == Slot::Setting;
        f.start = f.setting ? st.pc[slots[i].index] / 10.0L : ValueOf(st, slots[i]);
        f.held = held == i;
        r.parts.push_back(f);
    }
    const Residuals before = Evaluate(Realised(st), t, s, band);
    if (!before.ok) throw Nodal::Unsolvable("the circuit has no answer at some frequency of the band");
    r.rmsStart = before.rms;

    std::vector<Slot> moving;
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (held != i) moving.push_back(slots[i]);
    Minimise(st, moving, t, s, band);
    for (std::size_t i = 0; i < slots.size(); ++i)
        r.parts[i].fitted = r.parts[i].setting ? st.pc[slots[i].index] / 10.0L : ValueOf(st, slots[i]);
    r.rmsFitted = Evaluate(Realised(st), t, s, band).rms;

    // Settings to the nearest tenth, whole pcs, held; the values fitted again around them.
    std::vector<Slot> values;
    bool settings = false;
    for (const Slot& slot : moving) {
        if (slot.kind != Slot::Setting) {
            values.push_back(slot);
            continue;
        }
        settings = true;
        st.c.pots[slot.index].setting = static_cast<int>(std::lround(st.pc[slot.index]));
        st.pc[slot.index] = st.c.pots[slot.index].setting;
        st.continuous[slot.index] = false;
    }
    if (settings) Minimise(st, values, t, s, band);

    if (s.series != Series::none) {
        for (const Slot& slot : values) ValueOf(st, slot) = Nearest(ValueOf(st, slot), s.series);
        if (!values.empty() && values.size() <= static_cast<std::size_t>(MaxSearchedParts)) {
            std::vector<std::vector<long double>> candidates;
            for (const Slot& slot : values) {
                std::vector<long double> list;
                for (int step = -2; step <= 2; ++step) list.push_back(Step(ValueOf(st, slot), s.series, step));
                candidates.push_back(list);
            }
            std::vector<std::size_t> pick(values.size(), 0), best;
            double bestCost = Inf;
            for (;;) {
                State trial = st;
                for (std::size_t i = 0; i < values.size(); ++i) ValueOf(trial, values[i]) = candidates[i][pick[i]];
                const double cost = SumOfSquares(Evaluate(Realised(trial), t, s, band));
                if (cost < bestCost) {
                    bestCost = cost;
                    best = pick;
                }
                std::size_t i = 0;
                while (i < pick.size() && ++pick[i] == candidates[i].size()) pick[i++] = 0;
                if (i == pick.size()) break;
            }
            if (!best.empty())
                for (std::size_t i = 0; i < values.size(); ++i) ValueOf(st, values[i]) = candidates[i][best[i]];
        }
    }
    for (std::size_t i = 0; i < slots.size(); ++i)
        r.parts[i].snapped = r.parts[i].setting ? st.c.pots[slots[i].index].setting / 10.0L : ValueOf(st, slots[i]);
    const Residuals after = Evaluate(Realised(st), t, s, band);
    r.rmsSnapped = after.rms;
    r.offsetDb = t.measured ? -after.offset : 0;
    return r;
}

Nodal::Circuit Applied(const Nodal::Circuit& c, const Result& r, bool snapped) {
    Nodal::Circuit out = c;
    for (const Freed& f : r.parts) {
        const long double v = snapped ? f.snapped : f.fitted;
        std::string name = Lowered(f.name);
        if (f.setting) {
            name.resize(name.size() - SettingSuffix.size());
            for (Nodal::Pot& p : out.pots)
                if (Lowered(PotName(p)) == name) p.setting = static_cast<int>(std::lround(v * 10));
            continue;
        }
        bool done = false;
        for (Nodal::Part& p : out.parts)
            if (!done && Lowered(p.name) == name) {
                p.value = v;
                done = true;
            }
        for (Nodal::Pot& p : out.pots)
            if (!done && Lowered(PotName(p)) == name) {
                p.total = v;
                done = true;
            }
    }
    return out;
}

double Cost(const Nodal::Circuit& c, const Target& t, const Settings& s) {
    return SumOfSquares(Evaluate(c, t, s, InBand(t, s)));
}

double RmsDb(const Nodal::Circuit& c, const Target& t, const Settings& s) {
    const Residuals r = Evaluate(c, t, s, InBand(t, s));
    return r.ok ? r.rms : Inf;
}

} // namespace Fit
