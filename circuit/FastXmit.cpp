#include "FastXmit.h"

#include "Network.h"
#include "Sweep.h"
#include "UnComplex_Log.h"

#include <algorithm>
#include <cmath>

namespace FastXmit {

namespace {

constexpr double HalfPi = static_cast<double>(UnComplex_Log::PI / 2);
constexpr double TwoPi = static_cast<double>(UnComplex_Log::DEUX_PI);

// The bound on CalcXmit's rounding counts in units of K U times the size
// |re| + |im| of what each of its steps produces: a step reads one form of its
// operands, stores a modulus and an argument as doubles and goes back to the
// other form. Over three million random evaluations (tone stacks, pots at
// their ends, cancelling terms, values from 1e-6 to 1e12 ohms) CalcXmit's
// actual error never passed 1.06 of these units at K = 1, and this file's own
// double arithmetic stays under half of one; K = 4 keeps room for worse.
constexpr double U = 0x1p-53;
constexpr double K = 4;
// Agreement promised on each of numerator and denominator; the two add up in
// the modulus and in the argument of the quotient, and stay under 1e-12.
constexpr double Tolerance = 4e-13;
constexpr double Limit = Tolerance / (K * U);
// A real part closer to zero than four bounds, with the imaginary part below
// the axis, could fall on either side of MAG's jump in CalcXmit.
constexpr double Jump = 4 * K * U;

// Component values and reactances in this range keep every product of the
// formulas (three factors at most), its bound and its square clear of overflow
// and underflow, in double here as in CalcXmit's fields; cancellation below it
// is what the bound is for.
constexpr long double Small = 1e-40L, Large = 1e40L;

bool InRange(long double v) { return v >= Small && v <= Large; }
bool ZeroOrInRange(long double v) { return v == 0 || InRange(v); }

// The middle of the quarter of [-pi/2, 3pi/2) in which MAG puts the argument:
// within pi/4 of it.
double Quarter(double re, double im) {
    constexpr double q = static_cast<double>(UnComplex_Log::PI / 4);
    if (re > 0) return im >= 0 ? q : -q;
    if (re < 0) return im > 0 ? 3 * q : 5 * q;
    return im > 0 ? 3 * q : -q;
}

} // namespace

Evaluator::Evaluator() : Evaluator(Network::Now()) {}

Evaluator::Evaluator(const Network::Values& v) : values_(v), loaded_(v.Loaded()) {
    const long double R1 = v.R1, R5 = v.R5, R6 = v.R6, Ra1 = v.Ra1, Ra2 = v.Ra2;
    const long double C2 = v.C2, C3 = v.C3, C4 = v.C4;
    a_ = static_cast<double>(R5);
    b_ = static_cast<double>((Ra1 + Ra2) + R6);
    e_ = static_cast<double>(Ra1);
    r1_ = static_cast<double>(R1);
    r6_ = static_cast<double>(R6);
    m_ = static_cast<double>(R1 + static_cast<long double>(a_));
    s_ = static_cast<double>(R6 + static_cast<long double>(a_));
    q_ = static_cast<double>(Ra2 + static_cast<long double>(e_));
    k2_ = static_cast<double>(Ra2 + R6);
    ra2_ = static_cast<double>(Ra2);
    r6r1_ = static_cast<double>(R6 * R1);
    c2_ = 1 / C2;
    c3_ = 1 / C3;
    c4_ = 1 / C4;
    // The bound assumes resistances of 0 or more; anything else is CalcXmit's.
    usable_ = ZeroOrInRange(R1) && ZeroOrInRange(R5) && ZeroOrInRange(R6) && ZeroOrInRange(Ra1) &&
              ZeroOrInRange(Ra2);
}

bool Evaluator::Fast(long double w, Point& out) const {
    Quotient q;
    bool loaded = false;
    if (!Fast(w, q, out, loaded)) return false;
    if (!loaded) out = q.Finished();
    return true;
}

Point Quotient::Finished() const {
    // The quotient's argument is that of N less that of D, and the last step
    // of CalcXmit negates it.
    return {modu, grounded ? MagArgument(dr, di) + HalfPi : MagArgumentDifference(dr, di, nr, ni)};
}

bool Evaluator::Fast(long double w, Quotient& out, Point& whole, bool& loaded) const {
    loaded = loaded_;
    if (loaded_) {
        const Network::LoadedResult t = Network::LoadedTransmittance(values_, w);
        whole = {t.modu, t.arg};
        return true;
    }
    if (!usable_) return false;
    // The reactances as CalcXmit stores them: +j/(wC), the conjugate of the
    // physical impedance, so every argument below is CalcXmit's. One
    // division for the three, times the capacitors' inverses, in the extended
    // type: rounded to double they are CalcXmit's to a unit in the last place
    // at most, well inside the bound below, and a column costs two
    // divisions less.
    const long double inverse = 1 / w;
    const double x2 = static_cast<double>(inverse * c2_);
    const double x3 = static_cast<double>(inverse * c3_);
    const double x4 = static_cast<double>(inverse * c4_);
    if (!(InRange(x2) && InRange(x3) && InRange(x4))) return false; // also w <= 0 or not a number

    // D = (R1 + A)(B H - R6^2) + R1 A B, with A = R5 + j x4, B = Ra1 + Ra2 + R6 + j x2, H = R6 + j x3.
    const double tr = b_ * r6_ - x2 * x3 - r6_ * r6_, ti = b_ * x3 + x2 * r6_;
    const double abr = a_ * b_ - x4 * x2, abi = a_ * x2 + x4 * b_;
    const double dr = m_ * tr - x4 * ti + r1_ * abr, di = m_ * ti + x4 * tr + r1_ * abi;
    // N = (Ra2 + R6) D2 + R6 D3, D2 = (R1 + A) ZC3 + R1 (R6 + A), D3 = A (Ra2 + E) - R6 R1, E = Ra1 + j x2.
    const double d2r = r1_ * s_ - x4 * x3, d2i = m_ * x3 + r1_ * x4;
    const double d3r = a_ * q_ - x4 * x2 - r6r1_, d3i = a_ * x2 + x4 * q_;
    const double nr = k2_ * d2r + r6_ * d3r, ni = k2_ * d2i + r6_ * d3i;

    // CalcXmit's error, step by step, in units of K U: one unit of the size of
    // each value it forms, plus what its operands bring. Determinant's two
    // 2x2 minors are B H - R6^2 and, through NEG_ma twice, A B.
    const double la = a_ + x4, lb = b_ + x2, lh = r6_ + x3, lm = m_ + x4, ls = s_ + x4, lq = q_ + x2;
    const double lt = std::fabs(tr) + std::fabs(ti);
    const double et = 4 * lb * lh + 5 * r6_ * r6_;
    const double ed = lm * (5 * lt + et) + 11 * r1_ * la * lb + std::fabs(dr) + std::fabs(di);
    const double ed2 = 4 * lm * x3 + 4 * r1_ * ls;
    const double ed3 = 6 * la * lq + r6r1_;
    const double en = k2_ * (ed2 + 4 * (std::fabs(d2r) + std::fabs(d2i))) +
                      r6_ * (ed3 + 4 * (std::fabs(d3r) + std::fabs(d3i))) + std::fabs(nr) + std::fabs(ni);

    const double nd = dr * dr + di * di;
    if (!(ed * ed <= Limit * Limit * nd)) return false;
    if (std::fabs(dr) <= Jump * ed && di < 0) return false;
    // A grounded output: both coefficients of N are zero, and CalcXmit's N is
    // a zero whose MAG gives the argument -pi/2.
    const bool grounded = k2_ == 0 && r6_ == 0;
    const double nn = nr * nr + ni * ni;
    if (!grounded) {
        if (!(en * en <= Limit * Limit * nn)) return false;
        if (std::fabs(nr) <= Jump * en && ni < 0) return false;
    }
    out = {dr, di, nr, ni, grounded ? 0 : std::sqrt(nn / nd), grounded};
    return true;
}

double MagArgument(double re, double im) {
    if (re == 0) return im > 0 ? HalfPi : -HalfPi;
    const double a = std::atan2(im, re);
    return re < 0 && a < 0 ? a + TwoPi : a;
}

double MagArgumentDifference(double dr, double di, double nr, double ni) {
    // The arc tangent of D conj(N) gives the difference up to a whole turn;
    // the quarters of D and N give it within pi/2, which picks the turn.
    return MagArgumentDifference(std::atan2(di * nr - dr * ni, dr * nr + di * ni), dr, di, nr, ni);
}

double RoughArgument(const Quotient& q) {
    // The arc tangent of D conj(N) by a polynomial on the octant (within 1e-5
    // on [0, 1]), the turn picked as MagArgumentDifference picks it: that
    // choice is half a turn from any boundary, far beyond the polynomial's
    // error.
    const double y = q.di * q.nr - q.dr * q.ni, x = q.dr * q.nr + q.di * q.ni;
    const double ax = std::fabs(x), ay = std::fabs(y);
    const double lo = std::min(ax, ay), hi = std::max(ax, ay);
    const double a = hi == 0 ? 0 : lo / hi, a2 = a * a;
    double t = a * (0.9998660 + a2 * (-0.3302995 + a2 * (0.1801410 + a2 * (-0.0851330 + a2 * 0.0208351))));
    if (ay > ax) t = HalfPi - t;
    if (x < 0) t = static_cast<double>(UnComplex_Log::PI) - t;
    if (y < 0) t = -t;
    return MagArgumentDifference(t, q.dr, q.di, q.nr, q.ni);
}

double MagArgumentDifference(double t, double dr, double di, double nr, double ni) {
    const double off = Quarter(dr, di) - Quarter(nr, ni) - t;
    return off > UnComplex_Log::PI ? t + TwoPi : off < -UnComplex_Log::PI ? t - TwoPi : t;
}

Point Evaluator::operator()(long double w) const {
    Point p;
    if (Fast(w, p)) return p;
    return Exact(w);
}

Point Evaluator::Exact(long double w) const {
    const UnComplex_Log::complex rs = Network::Transmittance(values_, w).RS;
    return {rs.modu, rs.arg};
}

Point Transmittance(long double w) { return Evaluator()(w); }

Columns::Columns(const Network::Values& v, long double kp1, long double kp2p1, int maxX, bool exactFrequencies)
    : xmit_(v), kp1_(kp1), kp2p1_(kp2p1), maxX_(maxX), exact_(exactFrequencies),
      ratio_(UnComplex_Log::dix_puissance(kp2p1 / maxX)) {}

Point Columns::Next() {
    Quotient q;
    Point p;
    return Next(q, p) ? q.Finished() : p;
}

bool Columns::Next(Quotient& fast, Point& whole) {
    const int c = next_++;
    // The steps start again from xF every 32 columns, so their roundings
    // cannot add up to more than a few units in the last place.
    constexpr int Restart = 32;
    fr_ = exact_ || c % Restart == 0 || c == maxX_ ? Sweep::xF(c, maxX_, kp1_, kp2p1_) : fr_ * ratio_;
    bool loaded = false;
    if (xmit_.Fast(UnComplex_Log::DEUX_PI * fr_, fast, whole, loaded)) return !loaded;
    // CalcXmit has the last word at xF's own frequency.
    fr_ = Sweep::xF(c, maxX_, kp1_, kp2p1_);
    whole = xmit_.Exact(UnComplex_Log::DEUX_PI * fr_);
    return false;
}

bool ColumnsRoundTrip(long double p1, long double p2, int maxX) {
    if (!(p1 > 0 && p2 > p1 && std::isfinite(p2) && maxX >= 1)) return false;
    const long double kp1 = UnComplex_Log::log(p1), kp2p1 = UnComplex_Log::log(p2 / p1);
    return kp2p1 >= 1e-16L * (1 + std::fabs(kp1) + kp2p1) * maxX;
}

} // namespace FastXmit
