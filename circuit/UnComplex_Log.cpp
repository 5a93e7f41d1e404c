#include "UnComplex_Log.h"

#include "Rounding.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace UnComplex_Log {

const complex Z00{};
namespace {
complex sum, prod, quot;
} // namespace

const complex& SUM = sum;
const complex& PROD = prod;
const complex& QUOT = quot;

void t_matr::OutOfRange(int i, int j) {
    throw std::out_of_range("t_matr index (" + std::to_string(i) + ", " + std::to_string(j) + ") outside 1..3");
}

namespace {

// The polar forms go back and forth between the two representations, and
// many a conversion is asked again of a value just converted (a sum's MAG,
// then the product's MAG of the same sum). Both are pure functions of their
// two doubles: the last results are kept and given back for the same bits,
// which skips an arc tangent or a sine and cosine without changing a bit.
template <int N>
class Recent {
public:
    bool Find(double a, double b, double& r1, double& r2) const {
        for (int i = 0; i < filled_; ++i)
            if (std::memcmp(&in_[i][0], &a, sizeof a) == 0 && std::memcmp(&in_[i][1], &b, sizeof b) == 0) {
                r1 = out_[i][0];
                r2 = out_[i][1];
                return true;
            }
        return false;
    }
    void Keep(double a, double b, double r1, double r2) {
        in_[next_][0] = a;
        in_[next_][1] = b;
        out_[next_][0] = r1;
        out_[next_][1] = r2;
        next_ = (next_ + 1) % N;
        if (filled_ < N) ++filled_;
    }

private:
    double in_[N][2] = {};
    double out_[N][2] = {};
    int next_ = 0;
    int filled_ = 0;
};

Recent<16> recentMag;
Recent<16> recentPri;

} // namespace

void MAG(complex& x) {
    if (recentMag.Find(x.ree, x.ima, x.modu, x.arg)) return;
    const long double re = x.ree;
    const long double im = x.ima;
    x.modu = static_cast<double>(std::sqrt(re * re + im * im));
    if (re != 0) {
        long double a = std::atan(im / re);
        if (re < 0) a += PI;
        x.arg = static_cast<double>(a);
    } else {
        // The zero made here points down (-pi/2); only Z00 carries argument 0.
        x.arg = static_cast<double>(im > 0 ? PI / 2 : -PI / 2);
    }
    recentMag.Keep(x.ree, x.ima, x.modu, x.arg);
}

namespace {
// Sine and cosine in one x87 instruction. The library's long double versions
// reduce every argument with a multi-precision pi, which costs most of a
// transmittance evaluation; the arguments here stay within a few turns, where
// the instruction's own reduction is exact to the last bits of a double.
inline void SinCos(long double a, long double& s, long double& c) {
#if defined(__x86_64__) || defined(__i386__)
    if (std::fabs(a) < 1e15L) {
        __asm__("fsincos" : "=t"(c), "=u"(s) : "0"(a));
        return;
    }
#endif
    s = std::sin(a);
    c = std::cos(a);
}
} // namespace

void PRI(complex& x) {
    if (recentPri.Find(x.modu, x.arg, x.ree, x.ima)) return;
    const long double m = x.modu;
    long double s, c;
    SinCos(x.arg, s, c);
    x.ree = static_cast<double>(m * c);
    x.ima = static_cast<double>(m * s);
    recentPri.Keep(x.modu, x.arg, x.ree, x.ima);
}

void ADD(complex x, complex y) {
    sum.ree = static_cast<double>(static_cast<long double>(x.ree) + y.ree);
    sum.ima = static_cast<double>(static_cast<long double>(x.ima) + y.ima);
    MAG(sum);
}

void MUL(complex x, complex y) {
    prod.modu = static_cast<double>(static_cast<long double>(x.modu) * y.modu);
    prod.arg = static_cast<double>(static_cast<long double>(x.arg) + y.arg);
    PRI(prod);
}

void DIVIDE(complex x, complex y) {
    quot.modu = static_cast<double>(static_cast<long double>(x.modu) / y.modu);
    quot.arg = static_cast<double>(static_cast<long double>(x.arg) - y.arg);
    PRI(quot);
}

complex ADDREE_ri(long double a, complex b) {
    b.ree = static_cast<double>(a + b.ree);
    MAG(b);
    return b;
}

complex MULREE_ma(long double a, complex b) {
    // No absolute value: a negative factor leaves a negative modulus, and PRI
    // still yields the right Cartesian product.
    b.modu = static_cast<double>(a * b.modu);
    PRI(b);
    return b;
}

complex MULREE_ri(long double a, complex b) {
    MAG(b);
    b = MULREE_ma(a, b);
    PRI(b);
    return b;
}

complex cx(long double X) {
    complex r;
    r.ree = static_cast<double>(X);
    r.ima = 0;
    MAG(r);
    return r;
}

complex NEG_ma(complex x) {
    long double a = static_cast<long double>(x.arg) + PI;
    if (a >= DEUX_PI) a -= DEUX_PI; // once only
    x.arg = static_cast<double>(a);
    PRI(x);
    return x;
}

complex Sigma_ma(complex x, complex y) {
    PRI(x);
    PRI(y);
    ADD(x, y);
    return sum;
}

complex Produit(complex x, complex y) {
    MAG(x);
    MAG(y);
    MUL(x, y);
    return prod;
}

complex Quotient_ma(complex x, complex y) {
    DIVIDE(x, y);
    PRI(quot);
    return quot;
}

void init_Matrice(t_matr& M) {
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) M(i, j) = Z00;
}

t_matr Mineur_extrait(const t_matr& M, int ligne, int colonne, int dim2) {
    t_matr M1;
    init_Matrice(M1);
    int k = 1;
    for (int i = 1; i <= dim2; ++i) {
        for (int j = 1; j <= dim2; ++j) {
            if (i == ligne || j == colonne) continue;
            if (k % dim2 == 0) ++k;
            M1(k / dim2 + 1, k % dim2) = M(i, j);
            ++k;
        }
    }
    return M1;
}

complex Determinant(const t_matr& M, int dimM) {
    if (dimM == 2) {
        complex t = Produit(M(1, 2), M(2, 1));
        const complex u = NEG_ma(t);
        t = Produit(M(1, 1), M(2, 2));
        return Sigma_ma(t, u);
    }
    complex tmptot = Z00;
    for (int i = 1; i <= dimM; ++i) {
        const complex& first = M(i, 1);
        // Only the stored zero (argument 0) is skipped; a zero made by MAG
        // (argument -pi/2) still goes through the product, which is then zero.
        if (first.modu == 0 && first.arg == 0) continue;
        complex tmp = Determinant(Mineur_extrait(M, i, 1, dimM), dimM - 1);
        if (i % 2 == 0) tmp = NEG_ma(tmp);
        tmptot = Sigma_ma(tmptot, Produit(first, tmp));
    }
    return tmptot;
}

long double log(long double x) {
    // The library's log10 is a few units in the last place off at some exact
    // powers of ten (1000 gives 3 + 2e-19); the axis labels compare these with
    // whole numbers, so a power of ten gets its exponent exactly.
    const long double r = std::log10(x);
    const long double n = Rounding::NearbyInt(r);
    if (std::fabs(r - n) < 1e-15L && n >= -27 && n <= 27) {
        long double p = 1;
        for (int k = 0; k < std::fabs(n); ++k) p *= 10; // exact up to 1e27
        if (n >= 0 ? x == p : x == 1 / p) return n;
    }
    return r;
}

long double dix_puissance(long double x) {
    // Whole exponents give the exact power: the axis maps a decade bound back
    // to itself (log(1000) = 3, 10^3 = 1000, not 999.999...).
    if (x == std::trunc(x) && std::fabs(x) <= 27) {
        long double p = 1;
        for (int k = 0; k < std::fabs(x); ++k) p *= 10;
        return x >= 0 ? p : 1 / p;
    }
    static const long double ln10 = std::log(10.0L);
    return std::exp(x * ln10);
}

} // namespace UnComplex_Log
