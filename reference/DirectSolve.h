#pragma once
// A second, deliberately plain analysis of the tone stack: modified nodal
// analysis with physical capacitor impedances 1/(jwC), a 1 V source, and
// Gaussian elimination in complex<long double>. It shares no code and no
// convention with CalcXmit, so the two can check each other.
//
// A resistor of exactly 0 ohm is stamped as a 0 V source (one extra branch
// current) instead of an infinite conductance, so pot legs at their ends are
// solved exactly, without a fudge resistance.
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace DirectSolve {

// Component values in ohms and farads, named as the network's variables.
struct Circuit {
    long double R1 = 0, R5 = 0, R6 = 0;
    long double C2 = 0, C3 = 0, C4 = 0;
    long double Ra1 = 0, Ra2 = 0;
};

// Full precision, so a failing circuit can be typed back in.
inline std::ostream& operator<<(std::ostream& os, const Circuit& c) {
    const auto old = os.precision(21);
    os << "R1=" << c.R1 << " R5=" << c.R5 << " R6=" << c.R6 << " C2=" << c.C2 << " C3=" << c.C3 << " C4=" << c.C4
       << " Ra1=" << c.Ra1 << " Ra2=" << c.Ra2;
    os.precision(old);
    return os;
}

// The nodes; Mid is the junction of C4 and R5 inside the mid branch; Source is
// the driving stage's own voltage, behind its output resistance.
enum Node : int { Ground = 0, Input, Slope, Top, Wiper, Bass, Mid, Source, NodeCount };

namespace detail {

using cld = std::complex<long double>;

// Seven node voltages, the source current and up to six zero-ohm branches.
inline constexpr int MaxUnknowns = (NodeCount - 1) + 1 + 6;

class Mna {
public:
    // The nodes 1..nodes take part; those after them are not stamped.
    explicit Mna(int nodes) : n_(nodes) {}

    // A resistor: a conductance, or a 0 V branch when it is a short.
    void resistor(int a, int b, long double r) {
        if (!(r >= 0)) throw std::invalid_argument("negative or undefined resistance");
        if (r == 0)
            voltageSource(a, b, 0);
        else
            admittance(a, b, 1 / r);
    }

    void admittance(int a, int b, cld y) {
        if (a != Ground) m_[row(a)][row(a)] += y;
        if (b != Ground) m_[row(b)][row(b)] += y;
        if (a != Ground && b != Ground) {
            m_[row(a)][row(b)] -= y;
            m_[row(b)][row(a)] -= y;
        }
    }

    // V(a) - V(b) = v, with the branch current as a new unknown.
    void voltageSource(int a, int b, long double v) {
        const int k = n_++;
        if (n_ > MaxUnknowns) throw std::logic_error("too many branches");
        if (a != Ground) {
            m_[row(a)][k] += 1;
            m_[k][row(a)] += 1;
        }
        if (b != Ground) {
            m_[row(b)][k] -= 1;
            m_[k][row(b)] -= 1;
        }
        rhs_[k] = v;
    }

    // Gaussian elimination with partial pivoting; returns the voltage of node.
    // The pivot is chosen by |re| + |im|, as good a guide as the modulus and
    // without a hypot per candidate.
    cld solve(int node) {
        const int n = n_;
        const auto size = [](const cld& z) { return std::fabs(z.real()) + std::fabs(z.imag()); };
        for (int c = 0; c < n; ++c) {
            int p = c;
            for (int r = c + 1; r < n; ++r)
                if (size(m_[r][c]) > size(m_[p][c])) p = r;
            if (size(m_[p][c]) == 0) throw std::domain_error("singular network");
            std::swap(m_[p], m_[c]);
            std::swap(rhs_[p], rhs_[c]);
            for (int r = c + 1; r < n; ++r) {
                const cld f = m_[r][c] / m_[c][c];
                if (f == cld(0)) continue;
                for (int k = c; k < n; ++k) m_[r][k] -= f * m_[c][k];
                rhs_[r] -= f * rhs_[c];
            }
        }
        std::array<cld, MaxUnknowns> x{};
        for (int r = n - 1; r >= 0; --r) {
            cld s = rhs_[r];
            for (int k = r + 1; k < n; ++k) s -= m_[r][k] * x[k];
            x[r] = s / m_[r][r];
        }
        return x[row(node)];
    }

private:
    static int row(int node) { return node - 1; }

    std::array<std::array<cld, MaxUnknowns>, MaxUnknowns> m_{};
    std::array<cld, MaxUnknowns> rhs_{};
    int n_;
};

// The network's parts, from the input node to the wiper, at jw.
inline void Network(Mna& mna, const Circuit& c, cld jw) {
    mna.resistor(Input, Slope, c.R1);
    mna.admittance(Input, Top, jw * c.C2);
    mna.resistor(Top, Wiper, c.Ra1);
    mna.resistor(Wiper, Bass, c.Ra2);
    mna.admittance(Slope, Bass, jw * c.C3);
    mna.admittance(Slope, Mid, jw * c.C4);
    mna.resistor(Mid, Ground, c.R5);
    mna.resistor(Bass, Ground, c.R6);
}

} // namespace detail

// The wiper voltage for 1 V at the input, at angular frequency w (rad/s), in
// the physical convention. Every non-negative resistance is allowed; the
// capacitances need w*C > 0 wherever a node would otherwise float.
inline std::complex<long double> WiperVoltage(const Circuit& c, long double w) {
    using detail::cld;
    const cld jw(0, w);
    detail::Mna mna(Source - 1);
    mna.voltageSource(Input, Ground, 1);
    detail::Network(mna, c, jw);
    return mna.solve(Wiper);
}

// The stage around the network: the source's output resistance (0: ideal),
// and a load resistance (infinite: none) in parallel with a capacitance.
struct Surroundings {
    long double Rs = 0;
    long double RL = std::numeric_limits<long double>::infinity();
    long double CL = 0;
};

// The wiper voltage for 1 V behind Rs, with the load on the wiper.
inline std::complex<long double> LoadedWiperVoltage(const Circuit& c, const Surroundings& s, long double w) {
    using detail::cld;
    const cld jw(0, w);
    detail::Mna mna(Source);
    mna.voltageSource(Source, Ground, 1);
    mna.resistor(Source, Input, s.Rs);
    detail::Network(mna, c, jw);
    mna.admittance(Wiper, Ground, 1 / s.RL + jw * s.CL);
    return mna.solve(Wiper);
}

} // namespace DirectSolve
