#pragma once
// The network's transmittance in one Cartesian pass, for the sweeps that need
// it at every column of a plot.
//
// CalcXmit goes through the polar form at every step: about a dozen arc
// tangents and two dozen sines and cosines for one frequency. Here the
// numerator and the denominator of the same expanded formulas are formed
// directly in double precision and turned into one modulus and one argument at
// the end, with MAG's rule for the argument of each, so that the result is the
// one CalcXmit leaves, branch included, not merely equal modulo 2 pi.
//
// Alongside runs a bound on the rounding error of CalcXmit's own steps. Where
// it cannot promise agreement within 1e-12 (terms that cancel, values near the
// ends of the double range, or a numerator or denominator so close to the
// negative imaginary axis that rounding alone decides on which side of MAG's
// jump CalcXmit lands), the point is left to CalcXmit itself.
#include "Network.h"

namespace FastXmit {

// RS.modu and RS.arg as CalcXmit leaves them: the argument is not reduced.
struct Point {
    double modu = 0;
    double arg = 0;
};

// A fast point before its argument: D's and N's parts, which the argument
// comes from, and the modulus already taken.
struct Quotient {
    double dr = 0, di = 0, nr = 0, ni = 0;
    double modu = 0;
    bool grounded = false; // a grounded output: N is zero
    // The point, argument included, as Evaluator::Fast gives it.
    Point Finished() const;
};

// The component values taken once, for many frequencies: those given, or the
// network's loaded ones. Values with a source resistance or a load have no
// CalcXmit to agree with: every point is Network::LoadedTransmittance's, Fast
// and Exact alike.
class Evaluator {
public:
    Evaluator();
    explicit Evaluator(const Network::Values& v);

    // The transmittance at w (rad/s) without CalcXmit, or false when only
    // CalcXmit can promise its own result there.
    bool Fast(long double w, Point& out) const;
    // The same, the argument left to be taken from the quotient's parts. A
    // point with a source resistance or a load comes whole, in `whole`.
    bool Fast(long double w, Quotient& out, Point& whole, bool& loaded) const;

    // The transmittance at w; a point Fast declines goes through CalcXmit's
    // own computation, on these values.
    Point operator()(long double w) const;
    // CalcXmit's own computation at w, on these values.
    Point Exact(long double w) const;

private:
    Network::Values values_;
    // The values as CalcXmit rounds them to double on its way, or combines
    // them before it does.
    double a_ = 0;    // R5: real part of A
    double b_ = 0;    // Ra1 + Ra2 + R6: real part of B
    double e_ = 0;    // Ra1: real part of E
    double r1_ = 0;   // R1
    double r6_ = 0;   // R6: real part of H
    double m_ = 0;    // R1 + R5: real part of R1 + A
    double s_ = 0;    // R6 + R5: real part of R6 + A
    double q_ = 0;    // Ra2 + Ra1: real part of Ra2 + E
    double k2_ = 0;   // Ra2 + R6
    double ra2_ = 0;  // Ra2
    double r6r1_ = 0; // R6 R1
    long double c2_ = 0, c3_ = 0, c4_ = 0; // 1 / C2, 1 / C3, 1 / C4
    bool usable_ = false; // every value within the range the bound is worked out for
    bool loaded_ = false; // a source resistance or a load: the loaded solve
};

// MAG's argument of re + j im, in [-pi/2, 3pi/2): a zero real part gives
// +-pi/2 by the sign of the imaginary part, -pi/2 for the zero itself.
double MagArgument(double re, double im);

// MagArgument(dr, di) - MagArgument(nr, ni), which lies in (-2pi, 2pi), from
// a single arc tangent: the argument CalcXmit gives the quotient N / D once
// negated. Neither of D and N may be zero.
double MagArgumentDifference(double dr, double di, double nr, double ni);
// The same from t, that difference up to a whole turn (the argument of D
// conj(N), in [-pi, pi]); of D and N only the signs count, and which parts
// are zero.
double MagArgumentDifference(double t, double dr, double di, double nr, double ni);

// The argument MagArgumentDifference gives q, within RoughError radians,
// without its arc tangent: for a search among many points, the few that can
// matter then taking the exact one. q must not be grounded.
inline constexpr double RoughError = 1e-4;
double RoughArgument(const Quotient& q);

// One frequency: Evaluator()(w).
Point Transmittance(long double w);

// The columns 0, 1, 2, ... of a plot maxX columns wide, in that order: the
// frequency of each and the transmittance there, for the range (kp1, kp2p1)
// and the component values given. Every 32nd column and column maxX
// take xF's own frequency; the columns between are stepped from it by xF's
// constant ratio, a multiplication instead of an exponential, and stay within
// a few parts in 1e18 of xF (1e-16 on ranges at the ends of the doubles, where
// xF's own exponent rounds that much). A point left to CalcXmit, and every
// column when exactFrequencies is asked for, takes xF's frequency itself.
class Columns {
public:
    // The network v on the range whose logarithms are kp1 and kp2p1.
    Columns(const Network::Values& v, long double kp1, long double kp2p1, int maxX, bool exactFrequencies = false);

    // The next column's transmittance; Frequency() is then that column's.
    Point Next();
    // The same, a fast point's argument left to be taken: true with the
    // quotient's parts in `fast`, false with the point whole in `whole`.
    bool Next(Quotient& fast, Point& whole);
    long double Frequency() const { return fr_; }

private:
    Evaluator xmit_;
    long double kp1_, kp2p1_;
    int maxX_;
    bool exact_;
    int next_ = 0;
    long double ratio_;
    long double fr_ = 0;
};

// Whether every column c in 0..maxX of the range p1..p2 comes back from its
// frequency: Round(log(xF(c, maxX) / p1) / log(p2 / p1) maxX) = c, so that a
// curve pass may plot column c without those two logarithms. The exponent of
// xF, kp1 + kp2p1 c / maxX, carries a rounding of a unit or two in the last
// place of |kp1|, which on a range kp2p1 decades wide moves the column by
// about 2e-19 (1 + |kp1|) maxX / kp2p1; this holds it to a few thousandths of
// a column, far from the half that would move it. Only ranges a few parts in
// 1e12 wide or narrower are left out.
bool ColumnsRoundTrip(long double p1, long double p2, int maxX);

} // namespace FastXmit
