#include "TransferFunction.h"

#include <Eigen/Eigenvalues>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace TransferFunction {

namespace {

using cld = std::complex<long double>;
using Coefficients = std::vector<long double>;

constexpr long double Pi = std::numbers::pi_v<long double>;

// Below this fraction of the largest coefficient (on the balanced circle) a
// coefficient is the rounding of one that is 0: kept, it would be a root some
// 1e13 times away from the others, which no network of parts has.
constexpr long double NegligibleCoefficient = 1e-13L;

// The determinant of the n x n matrix whose rows are those of m (width
// wide), column `replaced` taken from column n when it is 0 or more: by
// elimination with partial pivoting; a column with no pivot makes it 0.
cld Determinant(std::vector<cld> m, int n, std::size_t width, int replaced) {
    if (replaced >= 0)
        for (int i = 0; i < n; ++i) m[i * width + replaced] = m[i * width + n];
    cld det = 1;
    for (int k = 0; k < n; ++k) {
        int pivot = k;
        for (int i = k + 1; i < n; ++i)
            if (std::abs(m[i * width + k]) > std::abs(m[pivot * width + k])) pivot = i;
        if (m[pivot * width + k] == cld{}) return 0;
        if (pivot != k) {
            for (int j = k; j < n; ++j) std::swap(m[k * width + j], m[pivot * width + j]);
            det = -det;
        }
        const cld d = m[k * width + k];
        det *= d;
        for (int i = k + 1; i < n; ++i) {
            const cld f = m[i * width + k] / d;
            if (f == cld{}) continue;
            for (int j = k + 1; j < n; ++j) m[i * width + j] -= f * m[k * width + j];
        }
    }
    return det;
}

// The coefficients, in z = s/w0, of the polynomial of degree at most `degree`
// that p is, from its values on the circle |s| = w0: twice as many points as
// coefficients, the upper half of the transform left as the rounding it is.
Coefficients Interpolated(const std::function<cld(cld)>& p, int degree, long double w0) {
    const int m = 2 * (degree + 1);
    std::vector<cld> values(m);
    for (int k = 0; k < m; ++k) values[k] = p(w0 * std::polar(1.0L, 2 * Pi * k / m));
    Coefficients a(degree + 1);
    for (int j = 0; j <= degree; ++j) {
        cld sum = 0;
        // The angle reduced modulo the turn, so that it stays exact.
        for (int k = 0; k < m; ++k) sum += values[k] * std::polar(1.0L, -2 * Pi * ((j * k) % m) / m);
        a[j] = sum.real() / m;
    }
    return a;
}

// The coefficients at rounding level set to 0, the zeros on top dropped.
void Trim(Coefficients& a) {
    long double largest = 0;
    for (long double x : a) largest = std::max(largest, std::fabs(x));
    for (long double& x : a)
        if (std::fabs(x) <= NegligibleCoefficient * largest) x = 0;
    while (!a.empty() && a.back() == 0) a.pop_back();
}

cld Horner(const Coefficients& a, cld z) {
    cld v = 0;
    for (std::size_t i = a.size(); i-- > 0;) v = v * z + a[i];
    return v;
}
cld HornerDerivative(const Coefficients& a, cld z) {
    cld v = 0;
    for (std::size_t i = a.size(); i-- > 1;) v = v * z + a[i] * static_cast<long double>(i);
    return v;
}

// Newton's steps while they bring p(r) closer to 0.
cld Polished(const Coefficients& a, cld r) {
    long double size = std::abs(Horner(a, r));
    for (int step = 0; step < 8 && size > 0; ++step) {
        const cld d = HornerDerivative(a, r);
        if (d == cld{}) break;
        const cld next = r - Horner(a, r) / d;
        const long double nextSize = std::abs(Horner(a, next));
        if (!(nextSize < size)) break;
        r = next, size = nextSize;
    }
    return r;
}

// The roots of the polynomial a (trimmed, in z): 0 for each vanishing low
// coefficient, the rest the eigenvalues of the companion matrix. A real
// matrix gives its complex eigenvalues in exact conjugate pairs; the one above
// the axis is polished and its partner made its conjugate, so they stay pairs.
std::vector<cld> Roots(const Coefficients& a) {
    std::vector<cld> roots;
    std::size_t low = 0;
    while (low < a.size() && a[low] == 0) ++low, roots.push_back(0);
    if (a.size() < low + 2) return roots;
    const int m = static_cast<int>(a.size() - 1 - low);
    using Matrix = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;
    Matrix companion = Matrix::Zero(m, m);
    for (int j = 0; j < m; ++j) companion(0, j) = -a[a.size() - 2 - j] / a.back();
    for (int i = 1; i < m; ++i) companion(i, i - 1) = 1;
    Eigen::EigenSolver<Matrix> solver(companion, false);
    if (solver.info() != Eigen::Success) throw Nodal::Unsolvable("the transfer function's roots did not converge");
    for (int i = 0; i < m; ++i) {
        const cld r = solver.eigenvalues()[i];
        if (r.imag() < 0) continue;
        if (r.imag() == 0) {
            roots.push_back({Polished(a, r).real(), 0});
            continue;
        }
        cld p = Polished(a, r);
        if (p.imag() <= 0) p = r; // a pair does not become two real roots by polishing
        roots.push_back(p);
        roots.push_back(std::conj(p));
    }
    return roots;
}

// By size, then a pair's upper root first.
void Sort(std::vector<cld>& roots) {
    std::stable_sort(roots.begin(), roots.end(), [](cld x, cld y) {
        const long double ax = std::abs(x), ay = std::abs(y);
        if (ax != ay) return ax < ay;
        return x.imag() > y.imag();
    });
}

// The two polynomials of e, in z = s/w0, trimmed.
struct Pair {
    Coefficients numerator, denominator;
};
Pair OnCircle(const Nodal::Engine& e, long double w0) {
    const int n = e.Unknowns(), inductors = e.Inductors();
    const int degree = e.Capacitors() + inductors;
    const std::size_t width = static_cast<std::size_t>(n) + 1;
    auto times = [inductors](cld s, cld v) {
        for (int i = 0; i < inductors; ++i) v *= s;
        return v;
    };
    Pair p;
    p.denominator = Interpolated([&](cld s) { return times(s, Determinant(e.System(s), n, width, -1)); }, degree, w0);
    p.numerator = Interpolated([&](cld s) { return times(s, Determinant(e.System(s), n, width, n - 1)); }, degree, w0);
    Trim(p.denominator);
    Trim(p.numerator);
    if (p.denominator.empty()) throw Nodal::Unsolvable("the network's system is singular at every frequency");
    return p;
}

// Where the poles sit, in the mean: the circle where the denominator's lowest
// and highest coefficients weigh the same.
long double Balanced(const Coefficients& d, long double w0) {
    std::size_t low = 0;
    while (d[low] == 0) ++low;
    const std::size_t high = d.size() - 1;
    if (high == low) return w0;
    return w0 * std::pow(std::fabs(d[low] / d[high]), 1.0L / static_cast<long double>(high - low));
}

} // namespace

Function Of(const Nodal::Circuit& c) {
    Nodal::Engine e(c);
    Function f;
    f.denominator = {1};
    if (e.OutputUnknown() == -1) {
        f.numerator = {0};
        return f;
    }
    if (e.OutputUnknown() == -2) {
        f.numerator = {1};
        return f;
    }
    // A first circle at 1 kHz finds where the poles are, a second one there.
    long double w0 = 2 * Pi * 1000;
    w0 = Balanced(OnCircle(e, w0).denominator, w0);
    Pair p = OnCircle(e, w0);
    std::vector<cld> zeros = Roots(p.numerator), poles = Roots(p.denominator);
    for (cld& z : zeros) z *= w0;
    for (cld& z : poles) z *= w0;
    // From z = s/w0 to s, the denominator made monic.
    const long double lead = p.denominator.back() / std::pow(w0, static_cast<long double>(p.denominator.size() - 1));
    auto inS = [&](const Coefficients& a) {
        Coefficients s(a.size());
        long double power = 1;
        for (std::size_t j = 0; j < a.size(); ++j, power *= w0) s[j] = a[j] / power / lead;
        return s;
    };
    f.numerator = p.numerator.empty() ? Coefficients{0} : inS(p.numerator);
    f.denominator = inS(p.denominator);
    f.denominator.back() = 1;

    // Each zero cancels the nearest pole still free, when close enough.
    std::vector<bool> used(poles.size(), false);
    for (const cld& z : zeros) {
        std::size_t best = poles.size();
        for (std::size_t i = 0; i < poles.size(); ++i)
            if (!used[i] && (best == poles.size() || std::abs(poles[i] - z) < std::abs(poles[best] - z))) best = i;
        if (best < poles.size() &&
            std::abs(poles[best] - z) <= CancelTolerance * std::max(std::abs(poles[best]), std::abs(z))) {
            used[best] = true;
            ++f.cancelled;
            continue;
        }
        f.zeros.push_back(z);
    }
    for (std::size_t i = 0; i < poles.size(); ++i)
        if (!used[i]) f.poles.push_back(poles[i]);
    Sort(f.zeros);
    Sort(f.poles);
    return f;
}

std::complex<long double> At(const Function& f, std::complex<long double> s) {
    return Horner(f.numerator, s) / Horner(f.denominator, s);
}

long double GroupDelay(const Function& f, long double w) {
    long double t = 0;
    auto term = [w](cld r) { return r.real() / (r.real() * r.real() + (w - r.imag()) * (w - r.imag())); };
    for (cld z : f.zeros) t += term(z);
    for (cld p : f.poles) t -= term(p);
    return t;
}

long double SolvedGroupDelay(const Nodal::Engine& e, long double w) {
    if (e.OutputUnknown() == -2) return 0;
    if (e.OutputUnknown() == -1) throw Nodal::Unsolvable("the output is grounded: no phase");
    const int n = e.Unknowns();
    const std::size_t width = static_cast<std::size_t>(n) + 1;
    const cld s(0, w);
    const std::vector<cld> system = e.System(s);
    std::vector<cld> m = system;
    const std::vector<cld> dm = e.System(s, true);
    // LU with partial pivoting, the row swaps kept for the second right-hand side.
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    for (int k = 0; k < n; ++k) {
        int pivot = k;
        for (int i = k + 1; i < n; ++i)
            if (std::abs(m[i * width + k]) > std::abs(m[pivot * width + k])) pivot = i;
        if (m[pivot * width + k] == cld{}) throw Nodal::Unsolvable("the network's system is singular");
        if (pivot != k) {
            for (std::size_t j = 0; j < width; ++j) std::swap(m[k * width + j], m[pivot * width + j]);
            std::swap(order[k], order[pivot]);
        }
        for (int i = k + 1; i < n; ++i) {
            const cld f = m[i * width + k] / m[k * width + k];
            m[i * width + k] = f;
            for (int j = k + 1; j < n; ++j) m[i * width + j] -= f * m[k * width + j];
        }
    }
    auto solve = [&](std::vector<cld> rhs) { // rhs in the original row order
        std::vector<cld> y(n);
        for (int i = 0; i < n; ++i) {
            y[i] = rhs[order[i]];
            for (int j = 0; j < i; ++j) y[i] -= m[i * width + j] * y[j];
        }
        for (int i = n; i-- > 0;) {
            for (int j = i + 1; j < n; ++j) y[i] -= m[i * width + j] * y[j];
            y[i] /= m[i * width + i];
        }
        return y;
    };
    std::vector<cld> b(n);
    for (int i = 0; i < n; ++i) b[i] = system[i * width + n];
    const std::vector<cld> x = solve(b);
    std::vector<cld> rhs(n);
    for (int i = 0; i < n; ++i) {
        rhs[i] = dm[i * width + n];
        for (int j = 0; j < n; ++j) rhs[i] -= dm[i * width + j] * x[j];
    }
    const std::vector<cld> dx = solve(rhs);
    const cld h = x[n - 1];
    if (h == cld{}) throw Nodal::Unsolvable("the output is 0 at this frequency: no phase");
    // dH/dw = j dH/ds, so -Im(dH/dw / H) = -Re(dH/ds / H).
    return -(dx[n - 1] / h).real();
}

Figures FiguresOf(const Function& f) {
    if (f.numerator.size() == 1 && f.numerator[0] == 0)
        throw Nodal::Unsolvable("the output is grounded: no gain in dB");
    auto gain = [&f](long double hz) { return 20 * std::log10(std::abs(At(f, cld(0, 2 * Pi * hz)))); };
    const long double span = std::log(BandTo / BandFrom);
    auto hzAt = [&](long double x) { return BandFrom * std::exp(span * x / (BandPoints - 1)); };
    std::vector<long double> g(BandPoints);
    for (int i = 0; i < BandPoints; ++i) g[i] = gain(hzAt(i));

    // A golden-section search between grid points i-1 and i+1 for the extreme.
    auto extreme = [&](int i, bool highest) {
        long double lo = std::max(i - 1, 0), hi = std::min(i + 1, BandPoints - 1);
        const long double r = (std::sqrt(5.0L) - 1) / 2;
        auto better = [&](long double x, long double y) {
            return highest ? gain(hzAt(x)) > gain(hzAt(y)) : gain(hzAt(x)) < gain(hzAt(y));
        };
        for (int step = 0; step < 200 && hi - lo > 1e-12L; ++step) {
            const long double x1 = hi - r * (hi - lo), x2 = lo + r * (hi - lo);
            if (better(x1, x2))
                hi = x2;
            else
                lo = x1;
        }
        return hzAt((lo + hi) / 2);
    };

    Figures out;
    const int top = static_cast<int>(std::max_element(g.begin(), g.end()) - g.begin());
    out.maxHz = top == 0 || top == BandPoints - 1 ? hzAt(top) : extreme(top, true);
    out.maxDb = std::max(gain(out.maxHz), g[top]);

    const long double level = out.maxDb - 3;
    for (int i = 0; i + 1 < BandPoints; ++i) {
        if ((g[i] - level) * (g[i + 1] - level) >= 0) continue;
        long double lo = i, hi = i + 1;
        const bool rising = g[i] < level;
        for (int step = 0; step < 200 && hi - lo > 1e-13L; ++step) {
            const long double mid = (lo + hi) / 2;
            ((gain(hzAt(mid)) < level) == rising ? lo : hi) = mid;
        }
        out.cornersHz.push_back(hzAt((lo + hi) / 2));
    }

    // Rounding on a flat stretch is no notch: the grid's neighbours must both
    // stand clearly above.
    int deepest = -1;
    for (int i = 1; i + 1 < BandPoints; ++i)
        if (g[i] < g[i - 1] - 1e-12L && g[i] < g[i + 1] - 1e-12L && (deepest < 0 || g[i] < g[deepest])) deepest = i;
    if (deepest >= 0) {
        const long double hz = std::isfinite(g[deepest]) ? extreme(deepest, false) : hzAt(deepest);
        out.notch = Notch{hz, out.maxDb - std::min(gain(hz), g[deepest])};
    }

    // The slope in dB per decade is 20 Re(s H'(s)/H(s)) at s = jw.
    auto slope = [&f](long double hz) {
        const cld s(0, 2 * Pi * hz);
        const cld r = HornerDerivative(f.numerator, s) / Horner(f.numerator, s) -
                      HornerDerivative(f.denominator, s) / Horner(f.denominator, s);
        return std::fabs(20 * (s * r).real());
    };
    long double flattest = HUGE_VALL;
    for (int i = 0; i < BandPoints; ++i) {
        if (!(g[i] >= level)) continue;
        const long double sl = slope(hzAt(i));
        if (sl < flattest) flattest = sl, out.flattestHz = hzAt(i), out.insertionLossDb = -g[i];
    }
    return out;
}

} // namespace TransferFunction
