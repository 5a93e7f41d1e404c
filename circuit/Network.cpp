#include "Network.h"

#include "FastXmit.h"

#include <cmath>
#include <limits>

namespace {

// Outside the namespace, so that the description's names of the parts stand
// for the values given here, not for the loaded ones.
Network::Results Solve(const Network::Values& v, long double w) {
    using namespace UnComplex_Log;
    const long double R1 = v.R1, R5 = v.R5, R6 = v.R6, C2 = v.C2, C3 = v.C3, C4 = v.C4, Ra1 = v.Ra1, Ra2 = v.Ra2;
    complex A, B, D, E, H, RS;
    t_matr M;
    init_Matrice(M);

    complex ZC2, ZC3, ZC4;
    ZC2.ima = static_cast<double>(1 / (w * C2));
    MAG(ZC2);
    ZC3.ima = static_cast<double>(1 / (w * C3));
    MAG(ZC3);
    ZC4.ima = static_cast<double>(1 / (w * C4));
    MAG(ZC4);

    A = ADDREE_ri(R5, ZC4);
    B = ADDREE_ri((Ra1 + Ra2) + R6, ZC2);
    E = ADDREE_ri(Ra1, ZC2);
    H = ADDREE_ri(R6, ZC3);

    M(1, 1) = ADDREE_ri(R1, A);
    M(1, 2) = Z00;
    M(1, 3) = NEG_ma(A);
    M(2, 1) = Z00;
    M(2, 2) = B;
    M(2, 3) = cx(R6);
    M(3, 1) = cx(R1);
    M(3, 2) = cx(R6);
    M(3, 3) = H;

    D = Determinant(M, 3);

    // Numerator by Cramer's rule, in expanded form:
    // N = (Ra2 + R6).D2 + R6.D3, D2 = (R1 + A).ZC3 + R1.(R6 + A), D3 = A.(Ra2 + E) - R1.R6
    complex ZT1 = Produit(M(1, 1), ZC3);
    complex ZT2 = ADDREE_ri(R6, A);
    ZT2 = MULREE_ma(R1, ZT2);
    ZT1 = Sigma_ma(ZT1, ZT2);
    ZT2 = MULREE_ri(Ra2 + R6, ZT1);
    ZT1 = ADDREE_ri(Ra2, E);
    ZT1 = Produit(A, ZT1);
    ZT1 = ADDREE_ri((-R6) * R1, ZT1);
    ZT1 = MULREE_ri(R6, ZT1);
    ZT1 = Sigma_ma(ZT1, ZT2);

    RS = Quotient_ma(ZT1, D);
    RS.arg = -RS.arg; // back from the conjugate convention; ree/ima are left as they are
    return {A, B, D, E, H, RS};
}

// Complex long double without the library's checks for infinities on every
// product: the values here are finite or the result is refused anyway.
struct Cx {
    long double re = 0, im = 0;
};
inline Cx operator+(Cx a, Cx b) { return {a.re + b.re, a.im + b.im}; }
inline Cx operator-(Cx a, Cx b) { return {a.re - b.re, a.im - b.im}; }
inline Cx operator*(Cx a, Cx b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
inline Cx operator*(long double a, Cx b) { return {a * b.re, a * b.im}; }
inline Cx operator+(long double a, Cx b) { return {a + b.re, b.im}; }
inline Cx operator+(Cx a, long double b) { return {a.re + b, a.im}; }

// The sign of x, and whether it is zero: all that MAG's quarters ask of a
// part, and it never overflows a double.
double Sign(long double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

// MAG's argument of z, in [-pi/2, 3pi/2), whatever its size.
double MagArgument(Cx z) {
    constexpr long double HalfPi = UnComplex_Log::PI / 2;
    if (z.re == 0) return static_cast<double>(z.im > 0 ? HalfPi : -HalfPi);
    const long double a = std::atan2(z.im, z.re);
    return static_cast<double>(z.re < 0 && a < 0 ? a + UnComplex_Log::DEUX_PI : a);
}

// A bound on the size of every sum and product a formula forms: the same
// formula over the parts' magnitudes, a difference counted as a sum. The
// rounding error of the formula is at most a few units of the last place of
// this, however small the result itself comes out.
struct Size {
    long double v = 0;
};
inline Size Magnitude(long double x) { return {std::fabs(x)}; }
inline Size Magnitude(Cx z) { return {std::fabs(z.re) + std::fabs(z.im)}; }
inline Size operator+(Size a, Size b) { return {a.v + b.v}; }
inline Size operator-(Size a, Size b) { return {a.v + b.v}; }
inline Size operator*(Size a, Size b) { return {a.v * b.v}; }

// The determinant D of the loaded system and the Cramer numerator N of the
// output voltage before its division by 1 + K Y, for complex numbers (S the
// real parts, T the complex ones) or for their sizes (both Size).
template <class T>
struct LoadedTerms {
    T D, N;
};

template <class S, class T>
LoadedTerms<T> LoadedDeterminants(S Rs, S R1, S R6, S K, T A, T E, T H, T Y, S one) {
    const T ky = one + K * Y, r6y = one + R6 * Y;
    const T m11 = (Rs + R1) + A, m13 = T{} - A;
    const S m12 = Rs, m23 = R6, r1 = one;
    const T m21 = Rs * ky, m22 = K + ky * (Rs + E);
    const T m31 = R1 + Rs * r6y, m32 = Rs * r6y + R6 + R6 * (Y * E), m33 = H;
    const T r2 = ky, r3 = r6y;

    const T c1 = m22 * m33 - m23 * m32; // minors along the first row
    const T c2 = m21 * m33 - m23 * m31;
    const T c3 = m21 * m32 - m22 * m31;
    const T D = m11 * c1 - m12 * c2 + m13 * c3;
    const T s1 = m21 * r3 - r2 * m31;
    const T D2 = m11 * (r2 * m33 - m23 * r3) - r1 * c2 + m13 * s1;
    const T D3 = m11 * (m22 * r3 - r2 * m32) - m12 * s1 + r1 * c3;
    // V = (K x2 + R6 x3) / (1 + K Y), and its Cramer numerator over D:
    // CalcXmit's N = K D2 + R6 D3 when Y is 0.
    return {D, K * D2 + R6 * D3};
}

// Each result of the formula is within this many units of long double's last
// place of its size: a complex product or sum costs at most two, and no
// value goes through more than about twenty of them.
constexpr long double RoundingUnits = 64 * std::numeric_limits<long double>::epsilon() / 2;
// The relative error the loaded solve promises on the modulus and on the
// angle; past it the gain is rounding noise (a load of 1e100 F makes
// neighbouring columns jump by thousands of dB) and the point is refused,
// as an overflow is. It is 1e-5 dB and 1e-6 rad: far below any digit the
// plots, the readout or a fit can tell.
constexpr long double PromisedRelativeError = 1e-6L;

// How far the computed value may be from the true one, relative to it; a
// true zero (nothing summed) is exact. |re| + |im| is within a factor of
// root 2 of the modulus, which the bound takes, and costs no square root.
long double RelativeError(Cx z, Size size) {
    if (size.v == 0) return 0;
    const long double m = std::fabs(z.re) + std::fabs(z.im);
    return m > 0 ? 1.5L * RoundingUnits * size.v / m : HUGE_VALL;
}

Network::LoadedResult SolveLoaded(const Network::Values& v, long double w) {
    // Unknowns x1 (through R1), x2 (through C2 and Ra1), x3 (through C3) and
    // the output voltage V, for 1 V behind Rs; the load draws Y V at the
    // wiper. Four equations:
    //   Rs (x1 + x2) + (R1 + A) x1 - A x3 = 1              R1, the mid branch
    //   Rs (x1 + x2) + E x2 + V = 1                        C2, Ra1, the output
    //   K x2 + R6 x3 - (1 + K Y) V = 0                     Ra2 and the bass leg
    //   Rs (x1 + x2) + R1 x1 + R6 x2 + H x3 - R6 Y V = 1   R1, C3, the bass leg
    // with A = R5 + ZC4, E = Ra1 + ZC2, H = R6 + ZC3, K = Ra2 + R6. The second
    // row has V alone with a coefficient of 1: adding multiples of it to the
    // third and fourth rows leaves a 3x3 system in x1, x2, x3 with the same
    // determinant, CalcXmit's matrix when Rs and Y are 0.
    const long double Rs = v.Rs, R1 = v.R1, R5 = v.R5, R6 = v.R6, Ra1 = v.Ra1, Ra2 = v.Ra2;
    const Cx A{R5, 1 / (w * v.C4)};
    const Cx E{Ra1, 1 / (w * v.C2)};
    const Cx H{R6, 1 / (w * v.C3)};
    const long double K = Ra2 + R6;
    // The load's admittance, conjugated as the capacitors' impedances are.
    const Cx Y{1 / v.RL, -(w * v.CL)};
    const Cx ky = 1 + K * Y;

    const LoadedTerms<Cx> terms = LoadedDeterminants<long double, Cx>(Rs, R1, R6, K, A, E, H, Y, 1);
    const Cx D = terms.D;
    Cx N = terms.N;
    const LoadedTerms<Size> sizes =
        LoadedDeterminants<Size, Size>(Magnitude(Rs), Magnitude(R1), Magnitude(R6), Magnitude(K), Magnitude(A),
                                 Magnitude(E), Magnitude(H), Magnitude(Y), Size{1});
    // N over D divides in two further roundings; 1 + K Y is exact to a unit.
    const long double error = RelativeError(D, sizes.D) + RelativeError(N, sizes.N);
    const bool precise = error <= PromisedRelativeError;
    if (Y.re != 0 || Y.im != 0) {
        const long double q = ky.re * ky.re + ky.im * ky.im;
        N = {(N.re * ky.re + N.im * ky.im) / q, (N.im * ky.re - N.re * ky.im) / q};
    }

    Network::LoadedResult out;
    const long double dd = D.re * D.re + D.im * D.im, nn = N.re * N.re + N.im * N.im;
    // V = N / D; its argument is that of D conj(N) negated, up to a turn.
    const long double vr = (N.re * D.re + N.im * D.im) / dd, vi = (N.im * D.re - N.re * D.im) / dd;
    const long double modu = std::sqrt(vr * vr + vi * vi);
    out.modu = static_cast<double>(modu);
    // A gain the doubles cannot hold, or a 0 that is only their underflow,
    // is no answer: the check refuses it.
    if (!std::isfinite(modu) || (nn != 0 && !(out.modu > 0)) || dd == 0 || !precise) out.modu = std::nan("");
    const double dr = Sign(D.re), di = Sign(D.im);
    // A grounded output: N is 0, to which MAG gives -pi/2, as in CalcXmit.
    out.arg = nn == 0 ? MagArgument(D) + static_cast<double>(UnComplex_Log::PI / 2)
                      : FastXmit::MagArgumentDifference(std::atan2(static_cast<double>(-vi), static_cast<double>(vr)),
                                                        dr, di, Sign(N.re), Sign(N.im));
    return out;
}

} // namespace

namespace Network {

using namespace UnComplex_Log;

namespace {
Values loaded;
Results left;
} // namespace

const long double &R1 = loaded.R1, &R5 = loaded.R5, &R6 = loaded.R6, &C2 = loaded.C2, &C3 = loaded.C3,
                  &C4 = loaded.C4, &Ra1 = loaded.Ra1, &Ra2 = loaded.Ra2;
const complex &A = left.A, &B = left.B, &D = left.D, &E = left.E, &H = left.H, &RS = left.RS;

Results Transmittance(const Values& v, long double w) {
    if (!v.Loaded()) return Solve(v, w);
    Results r;
    const LoadedResult t = LoadedTransmittance(v, w);
    r.RS.modu = t.modu;
    r.RS.arg = t.arg;
    return r;
}

LoadedResult LoadedTransmittance(const Values& v, long double w) { return SolveLoaded(v, w); }

void CalcXmit(long double w) { left = Transmittance(loaded, w); }

Values Now() { return loaded; }
void Load(const Values& v) { loaded = v; }

void LeaveResult(double modu, double arg) {
    left.RS.modu = modu;
    left.RS.arg = arg;
}

Values Defaults() { return {100000, 100000, 265000, 2.5e-10L, 1e-7L, 4.7e-8L, 0, 250000}; }
void SetDefaults() { Load(Defaults()); }

void Reset() {
    loaded = {};
    left = {};
}

} // namespace Network
