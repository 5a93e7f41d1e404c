#pragma once
// The transfer function of a nodal circuit at its settings, H(s) = N(s)/D(s),
// its poles and zeros, its group delay and the figures read off its gain.
//
// The polynomials come from the nodal system itself. By the matrix-tree
// theorem the determinant of Y(s) and the numerator Cramer's rule gives for
// the output are sums of products of the parts' admittances, each part at
// most once: times s to the number of inductors they are polynomials in s of
// degree at most the number of reactive parts. Both are evaluated on a circle
// of radius w0 in the complex plane, in long double, and the inverse DFT of
// those values gives their coefficients exactly but for rounding; w0 is then
// moved to the geometric mean of the poles' sizes and the work done again,
// so that no coefficient is lost under the others' rounding. The roots are
// the eigenvalues of the companion matrices, polished by Newton's method on
// the polynomials.
#include "Nodal.h"

#include <complex>
#include <optional>
#include <vector>

namespace TransferFunction {

using Root = std::complex<long double>;

struct Function {
    // Coefficients in ascending powers of s (s in rad/s), as the nodal system
    // gives them, common factors left in; the denominator's leading
    // coefficient is 1. A grounded output is 0/1, an output on an ideally
    // driven input 1/1.
    std::vector<long double> numerator, denominator;
    // The roots of the two, less the pairs that cancel (within
    // CancelTolerance of each other): what the response sees. Complex roots
    // come in conjugate pairs, the one with the positive imaginary part first.
    std::vector<Root> zeros, poles;
    // How many pole/zero pairs cancelled.
    int cancelled = 0;
};

// A pole and a zero closer than this, relative to the pole's size, are one
// factor of both polynomials.
inline constexpr long double CancelTolerance = 1e-8L;

// Throws Nodal::Unsolvable as the engine does for a network without an answer.
Function Of(const Nodal::Circuit& c);

// N(s)/D(s).
std::complex<long double> At(const Function& f, std::complex<long double> s);

// The group delay -dphi/dw in seconds at w (rad/s), from the poles and zeros:
// each root r = a + jb adds -a/(a^2 + (w-b)^2) as a pole, a/(...) as a zero.
long double GroupDelay(const Function& f, long double w);

// The same from the derivative of the nodal solve: Y x = b, then
// Y dx = db - dY x at s = jw, and -Im(dH/dw / H). Throws Nodal::Unsolvable
// where the system is singular or the output is 0.
long double SolvedGroupDelay(const Nodal::Engine& e, long double w);

// The band the figures are read over, in Hz.
inline constexpr long double BandFrom = 10, BandTo = 100000;

struct Notch {
    long double hz = 0;
    long double depthDb = 0; // how far below the band's maximum
};

// The figures of the gain over the band, read on a grid of BandPoints
// log-spaced frequencies and refined between them.
struct Figures {
    long double maxHz = 0, maxDb = 0; // the band's maximum gain
    // Where the gain crosses 3 dB below the band's maximum, rising in frequency.
    std::vector<long double> cornersHz;
    // The deepest interior minimum of the gain, if it has one.
    std::optional<Notch> notch;
    // Of the grid's frequencies whose gain is within 3 dB of the maximum, the
    // one where the slope |dG/dlog f| is smallest, and the loss there (-G).
    long double flattestHz = 0, insertionLossDb = 0;
};
inline constexpr int BandPoints = 4001;

// Throws Nodal::Unsolvable for a grounded output, which has no gain in dB.
Figures FiguresOf(const Function& f);

} // namespace TransferFunction
