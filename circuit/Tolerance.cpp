/*
 * Computes tolerance bands for a circuit's transmittance: per frequency, a worst-case band and a
 * Monte Carlo band between the 5th and 95th percentiles, and per part, the sensitivities of gain
 * and phase. Model rebuilds the circuit as a nodal admittance system whose branch values are
 * scaled by one factor per part or pot, merging zero-ohm nodes as the engine does. Prepare splits
 * that system into conductance, capacitance and inductance matrices for one set of factors, and At
 * then eliminates it at one or many frequencies. Derivatives solves the system and its adjoint in
 * long double for first-order changes. Compute draws every Monte Carlo factor first, then hands
 * blocks of columns to worker threads, each with its own copy of the Model, since Prepare and At
 * write into the model's buffers.
 */
#include "Tolerance.h"
#include "NodeSets.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <numeric>
#include <random>
#include <thread>

namespace Tolerance {

namespace {

// Pi in double for the angular frequencies of the fast double path; PiL for the long double engine
// and the derivatives.
constexpr double Pi = 3.14159265358979323846;
constexpr long double PiL = 3.141592653589793238462643383279502884L;

// Products without the library's care for infinities at every step: a
// result that is not finite is looked at once, at the end.
template <class T> inline std::complex<T> Mul(std::complex<T> a, std::complex<T> b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}
template <class T> inline std::complex<T> Inverse(std::complex<T> a) {
    // 1/a as conj(a)/|a|^2; a zero gives 0/0, a NaN that the isfinite checks in Compute catch
    // later.
    const T q = a.real() * a.real() + a.imag() * a.imag();
    return {a.real() / q, -a.imag() / q};
}
// The taxicab norm, within a factor sqrt(2) of the modulus and free of a square root; it is good
// enough to choose pivots by.
template <class T> inline T Size(std::complex<T> a) { return std::fabs(a.real()) + std::fabs(a.imag()); }

// Cast to unsigned char because std::tolower on a negative char is undefined; bytes are lowered
// one by one in the current C locale, so SetTolerance matches names in any ASCII case.
std::string Lowered(std::string_view s) {
    std::string out(s);
    for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

// %.17g gives enough digits to bring the double back exactly, so an error message names the very
// frequency that failed.
std::string Hertz(double f) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.17g", f);
    return buf;
}

// The angle of z, as a number that rises with it over (-pi, pi] and costs
// no arctangent: 0 at 0, 1 at pi/2, 2 at pi, -1 at -pi/2. The percentiles
// and extremes are taken on it, and only the chosen ones turned into angles.
inline double PseudoAngle(std::complex<double> z) {
    // Zero and NaN both fail s > 0 and give 0. Worked values: z = (1, 1) gives s = 2 and 1 - 0.5 =
    // 0.5; z = (0, 1) gives 1.
    const double s = std::fabs(z.real()) + std::fabs(z.imag());
    if (!(s > 0)) return 0;
    return std::copysign(1 - z.real() / s, z.imag());
}
double DegreesOfPseudo(double p) {
    // The inverse of PseudoAngle: (x, y) is a point on the diamond |x| + |y| = 1 at the same
    // angle. For p = 0.5, x = 0.5 and y = 0.5 give 45 degrees; for p = 1, x = 0 and y = 1 give 90.
    const double a = std::fabs(p), x = 1 - a, y = 1 - std::fabs(x);
    const double deg = std::atan2(y, x) * (180 / Pi);
    return p < 0 ? -deg : deg;
}
// The squared modulus: 10 log10 of it is the gain in dB, with no square root taken.
inline double Power(std::complex<double> z) { return z.real() * z.real() + z.imag() * z.imag(); }
inline double Db(double power) { return 10 * std::log10(power); }

// Mixes seed plus run index, so consecutive indices seed mt19937_64 streams that share no visible
// pattern.
std::uint64_t SplitMix64(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// [0, 1) from the top 53 bits: the standard's generate_canonical is free to
// take its bits otherwise.
inline double Unit(std::mt19937_64& g) { return static_cast<double>(g() >> 11) * 0x1.0p-53; }

// A standard normal draw within 3 sigma, by Marsaglia's polar method: only
// sqrt, which IEEE rounds exactly, and log enter it.
double TruncatedNormal(std::mt19937_64& g) {
    // Points outside the unit disc, or at its centre where log(s) fails, are drawn again.
    for (;;) {
        const double u = 2 * Unit(g) - 1, v = 2 * Unit(g) - 1, s = u * u + v * v;
        if (s >= 1 || s == 0) continue;
        // Only the first of the polar method's pair is kept; a draw beyond 3 sigma is thrown away
        // and the loop draws anew, which truncates the distribution.
        const double z = u * std::sqrt(-2 * std::log(s) / s);
        if (std::fabs(z) <= 3) return z;
    }
}

// The samples of ranks lo and hi (lo <= hi) of v's n, as std::nth_element
// would place them, without its passes over all of them: the samples are
// counted into buckets between their extremes first, and nth_element runs on
// the one or two buckets that hold the ranks. A bucket's index never falls
// as the sample rises (a difference and a product by a positive constant
// keep their order when rounded), so the buckets hold the ranks they count.
struct Selection {
    // Per-bucket counts, and the samples of the buckets holding the two ranks; they are kept
    // between calls so that a worker's repeated selections reuse their storage.
    std::vector<std::size_t> counts;
    std::vector<double> low, high;

    void Select(const double* v, std::size_t n, std::size_t lo, std::size_t hi, double& atLo, double& atHi) {
        constexpr std::size_t Buckets = 1024;
        const auto [least, most] = std::minmax_element(v, v + n);
        // With equal extremes the scale is infinite, and with an infinite or NaN sample it is not
        // finite either; the test below sends both cases to the plain selection.
        const double from = *least, scale = Buckets / (*most - from);
        if (!(std::isfinite(scale) && scale > 0)) {
            // One value, or extremes too far apart to share out: sort in place.
            low.assign(v, v + n);
            // After rank hi is placed, everything before it is no greater, so rank lo is looked
            // for only within [0, hi].
            std::nth_element(low.begin(), low.begin() + hi, low.end());
            std::nth_element(low.begin(), low.begin() + lo, low.begin() + hi + 1);
            atLo = low[lo], atHi = low[hi];
            return;
        }
        // The largest sample maps to exactly Buckets and is clamped into the last bucket.
        auto bucket = [&](double x) { return std::min(Buckets - 1, static_cast<std::size_t>((x - from) * scale)); };
        counts.assign(Buckets, 0);
        for (std::size_t i = 0; i < n; ++i) ++counts[bucket(v[i])];
        // A running count finds the bucket holding each rank and how many samples lie below it:
        // with counts 3, 5, ... rank 4 is in bucket 1 with 3 below, at index 1 within it.
        std::size_t below = 0, bl = 0, bh = 0, belowLo = 0, belowHi = 0;
        for (std::size_t b = 0; b < Buckets; ++b) {
            if (below <= lo && lo < below + counts[b]) bl = b, belowLo = below;
            if (below <= hi && hi < below + counts[b]) bh = b, belowHi = below;
            below += counts[b];
        }
        low.clear(), high.clear();
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t b = bucket(v[i]);
            if (b == bl) low.push_back(v[i]);
            if (b == bh && bh != bl) high.push_back(v[i]);
        }
        // When both ranks share a bucket, both are selected in low; atLo is read before the second
        // nth_element reorders it.
        std::vector<double>& top = bh == bl ? low : high;
        std::nth_element(low.begin(), low.begin() + (lo - belowLo), low.end());
        atLo = low[lo - belowLo];
        std::nth_element(top.begin(), top.begin() + (hi - belowHi), top.end());
        atHi = top[hi - belowHi];
    }
};

} // namespace

// Parts first, then pots, in the order Model numbers its parameters and Scaled and Factors index
// them.
std::vector<Param> Params(const Nodal::Circuit& c) {
    std::vector<Param> params;
    for (const Nodal::Part& p : c.parts) {
        // Any kind that is neither a resistor nor a capacitor takes the inductor tolerance.
        const double t = p.kind == Nodal::Kind::Resistor    ? ResistorTolerance
                         : p.kind == Nodal::Kind::Capacitor ? CapacitorTolerance
                                                            : InductorTolerance;
        params.push_back({p.name, false, p.kind, p.value, t});
    }
    for (const Nodal::Pot& p : c.pots) {
        // The netlist reader names its pots p and their name, as the command line does not.
        const bool netlist = p.name.size() > 1 && p.name[0] == 'p';
        params.push_back({netlist ? p.name.substr(1) : p.name, true, Nodal::Kind::Resistor, p.total, PotTolerance});
    }
    return params;
}

// Only the first param whose name matches without regard to case is set; false when none matches.
bool SetTolerance(std::vector<Param>& params, std::string_view name, double fraction) {
    for (Param& p : params) {
        if (Lowered(p.name) != Lowered(name)) continue;
        p.tolerance = fraction;
        return true;
    }
    return false;
}

// Factors in Params' order; at() throws std::out_of_range when there are fewer factors than parts
// and pots together.
Nodal::Circuit Scaled(const Nodal::Circuit& c, const std::vector<long double>& factors) {
    Nodal::Circuit s = c;
    std::size_t i = 0;
    for (Nodal::Part& p : s.parts) p.value *= factors.at(i++);
    for (Nodal::Pot& p : s.pots) p.total *= factors.at(i++);
    return s;
}

Model::Model(const Nodal::Circuit& c) {
    // The engine's refusals, once: what it takes, this takes.
    const Nodal::Engine check(c);
    const int nodes = static_cast<int>(c.nodes.size());
    std::vector<Branch> raw;
    int param = 0;
    // One parameter index per part; below, each pot's two legs share one index, so one factor
    // scales the whole pot.
    for (const Nodal::Part& p : c.parts) raw.push_back({param++, p.kind, p.a, p.b, p.value});
    for (const Nodal::Pot& p : c.pots) {
        const Nodal::PotLegs legs = Nodal::Legs(p);
        raw.push_back({param, Nodal::Kind::Resistor, p.a, p.wiper, legs.aToWiper});
        raw.push_back({param++, Nodal::Kind::Resistor, p.wiper, p.b, legs.wiperToB});
    }
    params_ = static_cast<std::size_t>(param);

    // As the engine merges them; a factor keeps a 0 at 0, so for every draw.
    Nodal::Sets merged(nodes);
    // Zero-ohm resistors and zero-henry inductors are shorts and merge their nodes; a zero
    // capacitor is an open branch and is dropped further down.
    for (const Branch& b : raw)
        if (b.kind != Nodal::Kind::Capacitor && b.value == 0) merged.Join(b.p, b.q);
    const int in = merged.Find(c.input), out = merged.Find(c.output);
    // With no source resistance the input is held at 1 V and is no unknown at all.
    const bool ideal = c.sourceR == 0;
    // Unknown numbers: -1 for ground, -2 for an input held at 1 V. The output is skipped here and
    // numbered last, so elimination leaves its unknown in the last row, solved by a single
    // division.
    std::vector<int> unknown(nodes, -1);
    for (int i = 1; i < nodes; ++i) {
        if (merged.Find(i) != i || i == out) continue;
        unknown[i] = ideal && i == in ? -2 : n_++;
    }
    // A grounded output stays -1, and At then returns 0; an output merged with an ideal input is
    // -2, and At returns 1.
    if (out != 0) unknown[out] = ideal && out == in ? -2 : n_++;
    out_ = unknown[out];
    in_ = unknown[in];
    // Branches run between set roots; one inside a merged set, or of value 0, adds nothing to the
    // matrix.
    for (const Branch& b : raw) {
        const int p = merged.Find(b.p), q = merged.Find(b.q);
        if (p == q || b.value == 0) continue;
        branches_.push_back({b.param, b.kind, unknown[p], unknown[q], b.value});
    }
    // A source with resistance becomes its Norton equivalent: a branch from the input to ground
    // plus a current of sourceG_ times 1 V in the input's right-hand side. With 50 ohms that
    // current is 0.02. Param -1 keeps it out of every factor, as for the loads.
    if (!ideal) {
        sourceG_ = 1 / c.sourceR;
        branches_.push_back({-1, Nodal::Kind::Resistor, in_, -1, c.sourceR});
    }
    if (out != 0) {
        if (c.loadR != Network::NoLoad) branches_.push_back({-1, Nodal::Kind::Resistor, out_, -1, c.loadR});
        if (c.loadC != 0) branches_.push_back({-1, Nodal::Kind::Capacitor, out_, -1, c.loadC});
    }
    // n rows of n + 2 columns: the matrix, the right-hand side, and the adjoint's right-hand side
    // used by Solve.
    const std::size_t cells = static_cast<std::size_t>(n_) * (n_ + 2);
    md_.assign(cells, {});
    ml_.assign(cells, {});
    perm_.assign(n_, 0);
}

// Y x = b with the unknowns' matrix in columns 0..n-1, b in column n and,
// for the adjoint, e_out in column n + 1; eliminated with partial pivoting,
// the output's unknown last. False when a pivot vanishes.
template <class T> bool Model::Solve(T w, const T* factors, bool adjoint) {
    using C = std::complex<T>;
    // Each precision has its own buffer, so long double and double solves never share storage.
    std::vector<C>& m = [this]() -> std::vector<C>& {
        if constexpr (std::is_same_v<T, double>)
            return md_;
        else
            return ml_;
    }();
    const int n = n_;
    const std::size_t width = static_cast<std::size_t>(n) + 2;
    std::fill(m.begin(), m.end(), C{});
    for (const Branch& b : branches_) {
        const T v = static_cast<T>(b.value) * (b.param >= 0 ? factors[b.param] : T(1));
        C y;
        switch (b.kind) {
        case Nodal::Kind::Resistor: y = C(1 / v, 0); break;
        case Nodal::Kind::Capacitor: y = C(0, w * v); break;
        case Nodal::Kind::Inductor: y = C(0, -1 / (w * v)); break;
        }
        // A branch adds y to its own diagonal and -y against the other unknown. Against ground
        // nothing more is added; against the 1 V input the known voltage moves to the right-hand
        // side as +y.
        auto one = [&](int row, int other) {
            if (row < 0) return;
            m[row * width + row] += y;
            if (other >= 0) m[row * width + other] -= y;
            if (other == -2) m[row * width + n] += y;
        };
        one(b.p, b.q);
        one(b.q, b.p);
    }
    if (sourceG_ != 0 && in_ >= 0) m[in_ * width + n] += C(static_cast<T>(sourceG_), 0);
    // The adjoint's right-hand side is e_out, a 1 in the output's row, which is the last.
    if (adjoint) m[(n - 1) * width + n + 1] = C(1, 0);
    const std::size_t last = adjoint ? width : width - 1;
    // Only the forward elimination runs here, leaving an upper triangle; the entries below the
    // diagonal are left stale, and Derivatives does the back substitution on both right-hand
    // sides.
    for (int k = 0; k < n; ++k) {
        int pivot = k;
        T best = Size(m[k * width + k]);
        for (int i = k + 1; i < n; ++i) {
            const T s = Size(m[i * width + k]);
            if (s > best) best = s, pivot = i;
        }
        // !(best > 0) catches a NaN column as well as a zero one.
        if (!(best > 0)) return false;
        if (pivot != k)
            std::swap_ranges(m.begin() + k * width, m.begin() + k * width + last, m.begin() + pivot * width);
        const C inv = Inverse(m[k * width + k]);
        for (int i = k + 1; i < n; ++i) {
            const C f = Mul(m[i * width + k], inv);
            if (f == C{}) continue;
            for (std::size_t j = k + 1; j < last; ++j) m[i * width + j] -= Mul(f, m[k * width + j]);
        }
    }
    return true;
}

// Rebuilds the matrices for these factors on every call, which the per-column searches in Compute
// need since each point has its own factors.
std::complex<double> Model::Transmittance(double w, const double* factors) {
    Prepare(factors);
    return At(w);
}

// Y(w) = G + jwC - (j/w)L, where L holds reciprocal inductances. At needs Prepare first, since it
// reads only these three matrices.
void Model::Prepare(const double* factors) {
    const int n = n_;
    const std::size_t width = static_cast<std::size_t>(n) + 1;
    g_.assign(static_cast<std::size_t>(n) * width, 0);
    c_ = g_, l_ = g_;
    inductors_ = false;
    for (const Branch& b : branches_) {
        const double v = static_cast<double>(b.value) * (b.param >= 0 ? factors[b.param] : 1.0);
        std::vector<double>& m = b.kind == Nodal::Kind::Resistor ? g_ : b.kind == Nodal::Kind::Capacitor ? c_ : l_;
        const double y = b.kind == Nodal::Kind::Capacitor ? v : 1 / v;
        inductors_ = inductors_ || b.kind == Nodal::Kind::Inductor;
        auto one = [&](int row, int other) {
            if (row < 0) return;
            m[row * width + row] += y;
            if (other >= 0) m[row * width + other] -= y;
            if (other == -2) m[row * width + n] += y;
        };
        one(b.p, b.q);
        one(b.q, b.p);
    }
    // The Norton source current is real, so it goes into G's right-hand-side column.
    if (sourceG_ != 0 && in_ >= 0) g_[in_ * width + n] += static_cast<double>(sourceG_);
}

std::complex<double> Model::At(double w) {
    using C = std::complex<double>;
    if (out_ == -1) return 0;
    if (out_ == -2) return 1;
    const int n = n_;
    const std::size_t width = static_cast<std::size_t>(n) + 1, cells = static_cast<std::size_t>(n) * width;
    C* m = md_.data();
    const double* g = g_.data();
    const double* c = c_.data();
    if (!inductors_) {
        // Conductances and capacitances alone: e^(-j theta) Y has a positive
        // definite Hermitian part (G and C both are semi-definite and the
        // engine has seen every node reach the source or ground), and so has
        // every Schur complement. Elimination needs no pivoting then, keeps
        // Y symmetric and works on the upper triangle only.
        for (std::size_t i = 0; i < cells; ++i) m[i] = C(g[i], w * c[i]);
        // The last row needs no elimination. By symmetry, row k's entry at column i stands for
        // column k's entry at row i, and each row is updated only from its diagonal on.
        for (int k = 0; k < n - 1; ++k) {
            const C* top = m + k * width;
            const C inv = Inverse(top[k]);
            for (int i = k + 1; i < n; ++i) {
                const C f = Mul(top[i], inv);
                if (f.real() == 0 && f.imag() == 0) continue;
                C* row = m + i * width;
                for (std::size_t j = static_cast<std::size_t>(i); j < width; ++j) row[j] -= Mul(f, top[j]);
            }
        }
        // After elimination the last row reads m[n-1][n-1] x_out = m[n-1][n], which is why the
        // output was numbered last.
        return Mul(m[(n - 1) * width + n], Inverse(m[(n - 1) * width + (n - 1)]));
    }
    const double* l = l_.data();
    const double iw = 1 / w;
    for (std::size_t i = 0; i < cells; ++i) m[i] = C(g[i], w * c[i] - iw * l[i]);
    // Inductors make the susceptances indefinite: partial pivoting then.
    for (int k = 0; k < n; ++k) {
        int pivot = k;
        double best = Size(m[k * width + k]);
        for (int i = k + 1; i < n; ++i) {
            const double s = Size(m[i * width + k]);
            if (s > best) best = s, pivot = i;
        }
        // A vanishing or NaN pivot gives NaN, which Compute reports as a circuit with no answer.
        if (!(best > 0)) return {NAN, NAN};
        // Columns before k are already eliminated and never read again, so the swap starts at
        // column k.
        if (pivot != k) std::swap_ranges(m + k * width + k, m + (k + 1) * width, m + pivot * width + k);
        const C inv = Inverse(m[k * width + k]);
        for (int i = k + 1; i < n; ++i) {
            const C f = Mul(m[i * width + k], inv);
            if (f.real() == 0 && f.imag() == 0) continue;
            C* row = m + i * width;
            const C* top = m + k * width;
            for (std::size_t j = static_cast<std::size_t>(k) + 1; j < width; ++j) row[j] -= Mul(f, top[j]);
        }
    }
    return Mul(m[(n - 1) * width + n], Inverse(m[(n - 1) * width + (n - 1)]));
}

void Model::At(const double* w, std::size_t count, std::complex<double>* h) {
    // A fixed output or an inductor has no batched path, so each frequency goes through the single
    // At.
    if (out_ < 0 || inductors_) {
        for (std::size_t c = 0; c < count; ++c) h[c] = At(w[c]);
        return;
    }
    // As the one-frequency elimination without pivoting, each cell a row of
    // count frequencies: the inner loops run over the frequencies.
    const int n = n_;
    const std::size_t width = static_cast<std::size_t>(n) + 1, cells = static_cast<std::size_t>(n) * width;
    // Structure of arrays: cell e of frequency c sits at e * count + c. The buffers grow but never
    // shrink.
    if (re_.size() < cells * count) re_.resize(cells * count), im_.resize(cells * count);
    if (fr_.size() < 2 * count) fr_.resize(2 * count), fi_.resize(2 * count);
    double* re = re_.data();
    double* im = im_.data();
    for (std::size_t e = 0; e < cells; ++e) {
        const double g = g_[e], cap = c_[e];
        for (std::size_t c = 0; c < count; ++c) re[e * count + c] = g, im[e * count + c] = w[c] * cap;
    }
    // fr_ and fi_ hold the row multiplier in their first half and the pivot's inverse in their
    // second.
    double* ir = fr_.data() + count;
    double* ii = fi_.data() + count;
    double* fr = fr_.data();
    double* fi = fi_.data();
    for (int k = 0; k < n - 1; ++k) {
        const std::size_t kk = (k * width + k) * count;
        for (std::size_t c = 0; c < count; ++c) {
            const double q = re[kk + c] * re[kk + c] + im[kk + c] * im[kk + c];
            ir[c] = re[kk + c] / q, ii[c] = -im[kk + c] / q;
        }
        for (int i = k + 1; i < n; ++i) {
            const std::size_t ki = (k * width + i) * count;
            for (std::size_t c = 0; c < count; ++c) {
                fr[c] = re[ki + c] * ir[c] - im[ki + c] * ii[c];
                fi[c] = re[ki + c] * ii[c] + im[ki + c] * ir[c];
            }
            for (std::size_t j = static_cast<std::size_t>(i); j < width; ++j) {
                double* rr = re + (i * width + j) * count;
                double* ri = im + (i * width + j) * count;
                const double* tr = re + (k * width + j) * count;
                const double* ti = im + (k * width + j) * count;
                for (std::size_t c = 0; c < count; ++c) {
                    rr[c] -= fr[c] * tr[c] - fi[c] * ti[c];
                    ri[c] -= fr[c] * ti[c] + fi[c] * tr[c];
                }
            }
        }
    }
    // As in the single case, the output is the last right-hand side over the last pivot, for each
    // frequency.
    const std::size_t last = ((n - 1) * width + (n - 1)) * count, rhs = ((n - 1) * width + n) * count;
    for (std::size_t c = 0; c < count; ++c)
        h[c] = Mul(std::complex<double>(re[rhs + c], im[rhs + c]), Inverse(std::complex<double>(re[last + c], im[last + c])));
}

// Returns p dH/dp for each parameter, the change per relative change of its factor. The stamps are
// symmetric and the source only adds to the right-hand side, so the adjoint Y lambda = e_out is
// solved with the same elimination, and dH/dp = -lambda^T (dY/dp) x.
std::vector<std::complex<long double>> Model::Derivatives(long double w, std::complex<long double>& h) {
    using C = std::complex<long double>;
    std::vector<C> d(params_);
    // A fixed output does not move with the parts: every derivative stays zero.
    if (out_ < 0) {
        h = out_ == -2 ? 1 : 0;
        return d;
    }
    // Factors of 1: derivatives at the nominal values.
    const std::vector<long double> ones(params_, 1);
    if (!Solve<long double>(w, ones.data(), true))
        throw Nodal::Unsolvable("the network's system is singular at " + Hertz(static_cast<double>(w / (2 * PiL))) +
                                " Hz");
    // Back substitution of both right-hand sides: the voltages and the adjoint.
    const int n = n_;
    const std::size_t width = static_cast<std::size_t>(n) + 2;
    std::vector<C> x(n), l(n);
    for (int i = n - 1; i >= 0; --i) {
        C sx = ml_[i * width + n], sl = ml_[i * width + n + 1];
        for (int j = i + 1; j < n; ++j) {
            sx -= Mul(ml_[i * width + j], x[j]);
            sl -= Mul(ml_[i * width + j], l[j]);
        }
        const C inv = Inverse(ml_[i * width + i]);
        x[i] = Mul(sx, inv);
        l[i] = Mul(sl, inv);
    }
    // An input held at 1 V gives voltage 1, and with its adjoint of 0 the branch term also carries
    // the derivative of the right-hand side's +y.
    auto voltage = [&](int u) { return u >= 0 ? x[u] : u == -2 ? C(1) : C(0); };
    auto adjoint = [&](int u) { return u >= 0 ? l[u] : C(0); };
    for (const Branch& b : branches_) {
        if (b.param < 0) continue;
        C y;
        switch (b.kind) {
        case Nodal::Kind::Resistor: y = -C(1 / b.value, 0); break;      // p d(1/p)/dp
        case Nodal::Kind::Capacitor: y = C(0, w * b.value); break;       // p d(jwp)/dp
        case Nodal::Kind::Inductor: y = C(0, 1 / (w * b.value)); break;  // p d(1/(jwp))/dp
        }
        // A pot's two legs share one parameter, so both add into the same entry.
        d[b.param] -= Mul(Mul(y, voltage(b.p) - voltage(b.q)), adjoint(b.p) - adjoint(b.q));
    }
    h = x[n - 1];
    return d;
}

std::vector<double> Factors(const Settings& s, std::uint64_t index) {
    // Each run's stream depends only on the seed and the run index, so a run's factors do not
    // depend on which thread draws them.
    std::mt19937_64 g(SplitMix64(s.seed + index));
    std::vector<double> f(s.params.size(), 1.0);
    for (std::size_t i = 0; i < f.size(); ++i) {
        const double t = s.params[i].tolerance;
        // Every part draws, tolerance or not, so that a tolerance changed on
        // one part leaves the others' draws alone.
        const double z = s.distribution == Distribution::Uniform ? 2 * Unit(g) - 1 : TruncatedNormal(g) / 3;
        f[i] = 1 + t * z;
    }
    return f;
}

// Nearest rank: n = 1000 gives rank 49 for 0.05 and 949 for 0.95. The 1e-9 keeps a product that
// rounds just above a whole number from moving up a rank; n = 1 gives 0.
std::size_t PercentileRank(std::size_t n, double p) {
    if (n == 0) return 0;
    const double k = std::ceil(p * static_cast<double>(n) - 1e-9);
    return std::clamp<std::size_t>(k < 1 ? 0 : static_cast<std::size_t>(k) - 1, 0, n - 1);
}

Band Compute(const Nodal::Circuit& c, const std::vector<double>& freqs, const Settings& s) {
    Band band;
    const std::size_t columns = freqs.size();
    band.freq = freqs;
    // The engine's long double transmittance is the nominal curve; the Model serves only the
    // variations.
    Nodal::Engine engine(c);
    Model model(c);
    const std::size_t P = model.Params();
    if (s.params.size() != P) throw std::invalid_argument("one tolerance per part of the circuit");
    std::vector<std::complex<double>> nominal(columns);
    for (std::size_t k = 0; k < columns; ++k) {
        const std::complex<long double> h = engine.Transmittance(2 * PiL * freqs[k]);
        band.nominalDb.push_back(20 * std::log10(std::abs(h)));
        band.nominalDeg.push_back(std::arg(h) * (180 / PiL));
        nominal[k] = {static_cast<double>(h.real()), static_cast<double>(h.imag())};
    }
    // Columns no worker finished, on cancellation, stay NaN.
    for (auto* v : {&band.worstLowDb, &band.worstHighDb, &band.worstLowDeg, &band.worstHighDeg, &band.mcLowDb,
                    &band.mcHighDb, &band.mcLowDeg, &band.mcHighDeg})
        v->assign(columns, NAN);

    // The corners: each part with a tolerance at either end of it.
    std::vector<std::size_t> varying;
    for (std::size_t i = 0; i < P; ++i)
        if (s.params[i].tolerance != 0) varying.push_back(i);
    // All 2^k corners are tried only for k varying parts up to MaxCornerParts; beyond that the
    // search below is used.
    band.allCorners = varying.size() <= static_cast<std::size_t>(MaxCornerParts);
    std::vector<double> corners;
    if (band.allCorners) {
        // Bit j of corner k puts varying[j] at its upper end when set: with varying {0, 2}, k = 2
        // sets part 0 low and part 2 high.
        const std::size_t count = std::size_t{1} << varying.size();
        corners.assign(count * P, 1.0);
        for (std::size_t k = 0; k < count; ++k)
            for (std::size_t j = 0; j < varying.size(); ++j)
                corners[k * P + varying[j]] = 1 + ((k >> j) & 1 ? 1 : -1) * s.params[varying[j]].tolerance;
    }

    const std::size_t runs = static_cast<std::size_t>(std::max(s.runs, 0));
    const int threads = std::max(1, s.threads);
    // The flag only has to be seen sooner or later, so relaxed order is enough.
    auto cancelled = [&s] { return s.cancel && s.cancel->load(std::memory_order_relaxed); };

    // Every draw first, each from its own stream: the split between the
    // workers cannot change them.
    std::vector<double> factors(runs * P);
    {
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&, t] {
                // Runs are dealt out with a stride, each thread writing its own P-wide slices.
                for (std::size_t r = static_cast<std::size_t>(t); r < runs; r += static_cast<std::size_t>(threads)) {
                    const std::vector<double> f = Factors(s, r);
                    std::copy(f.begin(), f.end(), factors.begin() + r * P);
                }
            });
        for (std::thread& t : pool) t.join();
    }

    // The columns in blocks, each block's samples kept whole for its
    // percentiles, some 32 MB a worker at most.
    const std::size_t perBlock = std::clamp<std::size_t>(std::size_t{2000000} / std::max<std::size_t>(runs, 1), 1, 32);
    const std::size_t blocks = (columns + perBlock - 1) / perBlock;
    std::vector<double> omega(columns);
    for (std::size_t k = 0; k < columns; ++k) omega[k] = 2 * Pi * freqs[k];
    // next hands out blocks, and done counts those finished, for progress and cancellation.
    std::atomic<std::size_t> next{0}, done{0};
    std::atomic<bool> failed{false};
    std::atomic<std::size_t> failedColumn{0};
    std::mutex progressLock;
    const std::size_t lowRank = PercentileRank(runs, 0.05), highRank = PercentileRank(runs, 0.95);

    auto work = [&] {
        // Prepare and At write into the model's matrices, so each worker needs its own copy.
        Model m = model;
        // Samples by column, then by run, so a column's runs are contiguous for Select.
        std::vector<double> power(runs * perBlock), angle(runs * perBlock);
        std::vector<std::complex<double>> hs(perBlock);
        Selection selection;
        std::vector<double> score(4 * perBlock), best(4 * perBlock * P);
        std::vector<double> up(P), down(P), lo(perBlock), hi(perBlock), alo(perBlock), ahi(perBlock);
        for (;;) {
            const std::size_t b = next.fetch_add(1);
            if (b >= blocks || cancelled() || failed) return;
            const std::size_t first = b * perBlock, last = std::min(columns, first + perBlock);
            const std::size_t cols = last - first;
            // Four aims per column, each a maximum: the gain up and down, the
            // phase up and down; with the parts' factors that reach each.
            for (std::size_t i = 0; i < cols; ++i) {
                const double p = Power(nominal[first + i]);
                // Every aim starts at the nominal point, so the worst-case band always includes
                // the nominal curve.
                score[i * 4] = p, score[i * 4 + 1] = -p, score[i * 4 + 2] = 0, score[i * 4 + 3] = 0;
                for (int o = 0; o < 4; ++o) std::fill_n(&best[(i * 4 + o) * P], P, 1.0);
            }
            // A non-finite transmittance marks the column as failed and scores -inf, so it is
            // never kept. The phase is that of h relative to the nominal, which starts at 0 at the
            // nominal and so is measured from it.
            auto aims = [&](std::size_t k, std::complex<double> h, double* v) {
                if (!std::isfinite(h.real()) || !std::isfinite(h.imag())) {
                    failedColumn = k;
                    failed = true;
                    v[0] = v[1] = v[2] = v[3] = -HUGE_VAL;
                    return;
                }
                const double p = Power(h), a = PseudoAngle(Mul(h, std::conj(nominal[k])));
                v[0] = p, v[1] = -p, v[2] = a, v[3] = -a;
            };
            // Strictly greater: on a tie the earlier factors stay.
            auto visit = [&](std::size_t k, std::complex<double> h, const double* f) {
                double v[4];
                aims(k, h, v);
                const std::size_t i = k - first;
                for (int o = 0; o < 4; ++o) {
                    if (v[o] <= score[i * 4 + o]) continue;
                    score[i * 4 + o] = v[o];
                    std::copy(f, f + P, &best[(i * 4 + o) * P]);
                }
            };
            if (band.allCorners) {
                for (std::size_t j = 0; j < corners.size(); j += P) {
                    m.Prepare(&corners[j]);
                    m.At(&omega[first], cols, hs.data());
                    for (std::size_t k = first; k < last; ++k) visit(k, hs[k - first], &corners[j]);
                }
            } else {
                for (std::size_t k = first; k < last; ++k) {
                    // The corners the first-order change points to, for the
                    // gain and for the phase, and each part alone at its ends.
                    const double w = omega[k];
                    std::complex<long double> h;
                    const auto d = m.Derivatives(w, h);
                    for (int part = 0; part < 2; ++part) {
                        for (std::size_t i = 0; i < P; ++i) {
                            // r = d ln H / d ln p: its real part drives the gain and its imaginary
                            // part the phase. The sign sends every part the way that raises the
                            // aim in up, and the other way in down.
                            const std::complex<long double> r = d[i] / h;
                            const double t = s.params[i].tolerance, sign = (part ? r.imag() : r.real()) >= 0 ? 1 : -1;
                            up[i] = 1 + sign * t, down[i] = 1 - sign * t;
                        }
                        visit(k, m.Transmittance(w, up.data()), up.data());
                        visit(k, m.Transmittance(w, down.data()), down.data());
                    }
                    std::fill(up.begin(), up.end(), 1.0);
                    for (std::size_t i = 0; i < P; ++i) {
                        for (const double sign : {-1.0, 1.0}) {
                            up[i] = 1 + sign * s.params[i].tolerance;
                            visit(k, m.Transmittance(w, up.data()), up.data());
                        }
                        up[i] = 1;
                    }
                }
            }
            // A part need not push the gain or the phase one way over its
            // whole tolerance: from the best point found, each part in turn
            // is moved to the top of the parabola through its two ends and its
            // middle, when that lies inside and does better. Twice over.
            for (std::size_t i = 0; i < cols && !failed; ++i) {
                const std::size_t k = first + i;
                const double w = omega[k];
                for (int o = 0; o < 4; ++o) {
                    std::copy_n(&best[(i * 4 + o) * P], P, up.data());
                    double v[4];
                    // Each call leaves up[part] at x; the step below puts back either the best x
                    // or the value it had before.
                    auto at = [&](std::size_t part, double x) {
                        up[part] = x;
                        aims(k, m.Transmittance(w, up.data()), v);
                        return v[o];
                    };
                    for (int sweep = 0; sweep < 2; ++sweep) {
                        for (std::size_t part = 0; part < P; ++part) {
                            const double t = s.params[part].tolerance, was = up[part];
                            if (t == 0) continue;
                            const double ends = at(part, 1 - t), middle = at(part, 1), other = at(part, 1 + t);
                            double bestX = 1 - t, bestV = ends;
                            if (middle > bestV) bestX = 1, bestV = middle;
                            if (other > bestV) bestX = 1 + t, bestV = other;
                            // A negative second difference means a concave parabola, whose vertex
                            // is a maximum. With ends 1, middle 2 and other 0, the curve is -3 and
                            // x is 1 - t/6.
                            const double curve = ends - 2 * middle + other;
                            if (curve < 0) {
                                const double x = 1 + t * (ends - other) / (2 * curve);
                                if (x > 1 - t && x < 1 + t) {
                                    const double vx = at(part, x);
                                    if (vx > bestV) bestX = x, bestV = vx;
                                }
                            }
                            // The move is kept only when it beats the best score found so far for
                            // this aim.
                            up[part] = bestV > score[i * 4 + o] ? bestX : was;
                            score[i * 4 + o] = std::max(score[i * 4 + o], bestV);
                        }
                    }
                }
                // The low aims were maximised negated, and are turned back here.
                lo[i] = -score[i * 4 + 1], hi[i] = score[i * 4];
                alo[i] = -score[i * 4 + 3], ahi[i] = score[i * 4 + 2];
            }
            for (std::size_t i = 0; i < cols; ++i) {
                const std::size_t k = first + i;
                band.worstLowDb[k] = Db(lo[i]), band.worstHighDb[k] = Db(hi[i]);
                band.worstLowDeg[k] = static_cast<double>(band.nominalDeg[k]) + DegreesOfPseudo(alo[i]);
                band.worstHighDeg[k] = static_cast<double>(band.nominalDeg[k]) + DegreesOfPseudo(ahi[i]);
            }
            if (runs != 0) {
                for (std::size_t r = 0; r < runs && !failed; ++r) {
                    m.Prepare(&factors[r * P]);
                    m.At(&omega[first], cols, hs.data());
                    for (std::size_t k = first; k < last; ++k) {
                        const std::complex<double> h = hs[k - first];
                        const std::size_t at = (k - first) * runs + r;
                        power[at] = Power(h), angle[at] = PseudoAngle(Mul(h, std::conj(nominal[k])));
                        // A NaN transmittance gives PseudoAngle 0, so only the power is checked.
                        if (!std::isfinite(power[at])) failedColumn = k, failed = true;
                    }
                }
            }
            if (failed) return;
            for (std::size_t k = first; k < last && runs != 0; ++k) {
                double* pw = &power[(k - first) * runs];
                double* an = &angle[(k - first) * runs];
                double p5 = 0, p95 = 0, a5 = 0, a95 = 0;
                // lowRank is never above highRank, as Select requires.
                selection.Select(pw, runs, lowRank, highRank, p5, p95);
                selection.Select(an, runs, lowRank, highRank, a5, a95);
                band.mcLowDb[k] = Db(p5), band.mcHighDb[k] = Db(p95);
                band.mcLowDeg[k] = static_cast<double>(band.nominalDeg[k]) + DegreesOfPseudo(a5);
                band.mcHighDeg[k] = static_cast<double>(band.nominalDeg[k]) + DegreesOfPseudo(a95);
            }
            const std::size_t finished = ++done;
            if (s.progress) {
                // Workers report progress, the calling thread among them; the lock keeps the
                // callback from running on two threads at once.
                const std::lock_guard<std::mutex> lock(progressLock);
                s.progress(static_cast<double>(finished) / static_cast<double>(blocks));
            }
        }
    };
    std::vector<std::thread> pool;
    // The calling thread works as well, so threads = 1 starts no thread.
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    if (failed)
        throw Nodal::Unsolvable("a circuit within the tolerances has no answer at " + Hertz(freqs[failedColumn]) +
                                " Hz");
    // A stop on cancellation leaves some blocks undone; failures have already thrown above.
    band.cancelled = done < blocks;
    return band;
}

std::vector<Sensitivity> Sensitivities(const Nodal::Circuit& c, long double f) {
    const long double w = 2 * PiL * f;
    // The engine's refusals, a singular system among them, before any derivative.
    Nodal::Engine(c).Transmittance(w);
    Model model(c);
    std::complex<long double> h;
    const std::vector<std::complex<long double>> d = model.Derivatives(w, h);
    const std::vector<Param> params = Params(c);
    std::vector<Sensitivity> table;
    for (std::size_t i = 0; i < params.size(); ++i) {
        // A grounded output stays at -inf dB whatever the parts: no change.
        const std::complex<long double> r = h == std::complex<long double>{} ? 0 : d[i] / h;
        // 20/ln 10 times Re r is the change in dB per relative change of the part, and dividing by
        // 100 makes it per percent: with H proportional to the part, about 0.087 dB per percent.
        table.push_back({params[i].name, params[i].value, 20 / std::log(10.0L) * r.real() / 100,
                         r.imag() * (180 / PiL) / 100});
    }
    return table;
}

} // namespace Tolerance
