/*
 * Checks the UnComplex_Log complex type, whose values carry a Cartesian pair (ree, ima) and a
 * polar pair (modu, arg) that MAG (Cartesian to polar) and PRI (polar to Cartesian) bring into
 * step. The tests fix MAG's argument branch and show which form each operation reads. ADD, MUL and
 * DIVIDE leave their results in the global cells SUM, PROD and QUOT. Determinant skips a
 * first-column row only for the stored zero Z00, not for a zero made by MAG. The tests also cover
 * how minors are packed, index checks, and the decimal logarithm and powers of ten.
 */
#include "UnComplex_Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace UnComplex_Log;

namespace {

// Builds a value from its Cartesian form and lets MAG derive modulus and argument, so the polar
// fields are what the library itself would compute.
complex RI(double re, double im) {
    complex z;
    z.ree = re;
    z.ima = im;
    MAG(z);
    return z;
}

// The polar counterpart: PRI fills ree and ima from m and a, so tests can set arguments outside
// MAG's branch, such as 7pi/2.
complex MA(double m, double a) {
    complex z;
    z.modu = m;
    z.arg = a;
    PRI(z);
    return z;
}

constexpr double pi = 3.14159265358979323846;

// The margin is scaled by 1 + |modu| so large moduli get a proportional allowance; fabs matters
// because MULREE_ma can leave a negative modulus.
void ExpectConsistent(const complex& z) {
    EXPECT_NEAR(z.ree, z.modu * std::cos(z.arg), 1e-12 * (1 + std::fabs(z.modu)));
    EXPECT_NEAR(z.ima, z.modu * std::sin(z.arg), 1e-12 * (1 + std::fabs(z.modu)));
}

} // namespace

TEST(Mag, BranchRules) {
    struct Case {
        double re, im, modu, arg;
    } cases[] = {
        {0, 0, 0, -pi / 2}, // the zero made by MAG points down
        {0, 2, 2, pi / 2},       {0, -2, 2, -pi / 2},      {-1, 0, 1, pi},
        {-1, -1, std::sqrt(2.0), 5 * pi / 4}, // not -3pi/4
        {-1, 1, std::sqrt(2.0), 3 * pi / 4},  {1, -1, std::sqrt(2.0), -pi / 4},
        {3, 4, 5, std::atan(4.0 / 3.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "MAG(" << c.re << ", " << c.im << ")");
        complex z = RI(c.re, c.im);
        EXPECT_DOUBLE_EQ(z.modu, c.modu);
        EXPECT_DOUBLE_EQ(z.arg, c.arg);
        // The third quadrant comes out as 5pi/4, not atan2's -3pi/4, and the negative imaginary
        // axis comes out at -pi/2.
        EXPECT_GE(z.arg, -pi / 2);
        EXPECT_LT(z.arg, 3 * pi / 2);
    }
}

TEST(Cx, RealNumbers) {
    // A real number gets arg 0 when positive, and pi with modulus |x| when negative (3 for -3).
    // When zero, it gets the same downward -pi/2 as MAG.
    complex m3 = cx(-3);
    EXPECT_EQ(m3.ree, -3);
    EXPECT_EQ(m3.ima, 0);
    EXPECT_EQ(m3.modu, 3);
    EXPECT_DOUBLE_EQ(m3.arg, pi);
    EXPECT_DOUBLE_EQ(cx(0).arg, -pi / 2);
    EXPECT_EQ(cx(0).modu, 0);
    EXPECT_EQ(cx(7).arg, 0);
}

// The stored zero is the one entry Determinant skips in the first column: its
// row's minor is never computed, so even a minor that would not be a number
// leaves the determinant alone. A zero made by MAG has argument -pi/2 and goes
// through the product instead.
TEST(Z00, InTheFirstColumnItsRowIsSkipped) {
    const double inf = HUGE_VAL;
    struct Case {
        const char* name;
        complex zero;
        bool finite;
    } cases[] = {{"Z00", Z00, true}, {"cx(0)", cx(0), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        t_matr M;
        init_Matrice(M);
        M(1, 1) = cx(2);
        M(2, 1) = c.zero;
        M(3, 1) = c.zero;
        M(2, 2) = cx(3);
        M(3, 3) = cx(5);
        M(1, 2) = RI(inf, 0); // only in the minors of rows 2 and 3
        const complex d = Determinant(M, 3);
        // With Z00, rows 2 and 3 are skipped, leaving 2 times [[3,0],[0,5]] = 30. With cx(0), each
        // of those rows multiplies 0 by a minor holding the infinite entry, so the result is not
        // finite.
        EXPECT_EQ(std::isfinite(d.modu) && std::isfinite(d.arg), c.finite);
        if (c.finite) {
            EXPECT_NEAR(d.ree, 30, 1e-12);
            EXPECT_NEAR(d.ima, 0, 1e-12);
        }
    }
}

TEST(NegMa, ReducesOnceOnly) {
    struct Case {
        double in, out;
    } cases[] = {{3 * pi / 2, pi / 2}, {7 * pi / 2, 5 * pi / 2}, {0, pi}, {pi / 2, 3 * pi / 2}, {-pi / 2, pi / 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "NEG_ma of arg " << c.in);
        // NEG_ma shifts the argument by pi once: 3pi/2 falls to pi/2 and pi/2 rises to 3pi/2, but
        // 7pi/2 only reaches 5pi/2. The modulus stays positive.
        complex n = NEG_ma(MA(2, c.in));
        EXPECT_NEAR(n.arg, c.out, 1e-15);
        EXPECT_EQ(n.modu, 2);
        ExpectConsistent(n);
    }
}

TEST(Operations, ReadOnlyTheirForm) {
    // Stale Cartesian fields must be ignored by the _ma operations and vice versa.
    complex x = MA(2, pi / 3);
    // The Cartesian fields now contradict the polar ones, so a correct sum shows Sigma_ma worked
    // from modu and arg alone.
    x.ree = 1000;
    x.ima = -1000;
    complex y = MA(3, pi / 6);
    complex s = Sigma_ma(x, y);
    EXPECT_NEAR(s.ree, 2 * std::cos(pi / 3) + 3 * std::cos(pi / 6), 1e-14);
    EXPECT_NEAR(s.ima, 2 * std::sin(pi / 3) + 3 * std::sin(pi / 6), 1e-14);
    ExpectConsistent(s);

    complex a = RI(1, 1);
    // Here the polar fields are stale instead: Produit works from ree and ima, giving (1+j)(2j)
    // modulus 2 sqrt2 and argument pi/4 + pi/2 = 3pi/4.
    a.modu = 99;
    a.arg = 2;
    complex p = Produit(a, RI(0, 2));
    EXPECT_NEAR(p.modu, 2 * std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(p.arg, 3 * pi / 4, 1e-15);
    ExpectConsistent(p);

    // Moduli divide and arguments subtract: 6/2 = 3 and 3 - 1 = 2.
    complex q = Quotient_ma(MA(6, 3), MA(2, 1));
    EXPECT_DOUBLE_EQ(q.modu, 3);
    EXPECT_DOUBLE_EQ(q.arg, 2);
    ExpectConsistent(q);
}

TEST(Operations, ProduitOfTwoImaginariesKeepsTheUnreducedArgument) {
    // Both factors have argument pi/2, so the product lands at pi, where ree is -6 and ima is left
    // with rounding only.
    complex p = Produit(RI(0, 2), RI(0, 3));
    EXPECT_DOUBLE_EQ(p.modu, 6);
    EXPECT_DOUBLE_EQ(p.arg, pi);
    EXPECT_DOUBLE_EQ(p.ree, -6);
    EXPECT_NEAR(p.ima, 0, 1e-14);
    // MUL adds arguments without reduction.
    complex q = Produit(RI(-1, -1), RI(-1, -1));
    // 5pi/4 + 5pi/4 = 5pi/2, beyond the top of MAG's branch.
    EXPECT_DOUBLE_EQ(q.arg, 5 * pi / 2);
}

TEST(Operations, MixedRealOperands) {
    complex b = RI(3, 4);
    // Only the real part changes: 2 + (3 + 4j) = 5 + 4j, and the polar form is refreshed to
    // sqrt(41).
    complex s = ADDREE_ri(2, b);
    EXPECT_EQ(s.ree, 5);
    EXPECT_EQ(s.ima, 4);
    EXPECT_DOUBLE_EQ(s.modu, std::sqrt(41.0));

    // A negative factor leaves a negative modulus; the Cartesian form is still the product.
    complex m = MULREE_ma(-2, b);
    EXPECT_DOUBLE_EQ(m.modu, -10);
    EXPECT_NEAR(m.ree, -6, 1e-14);
    EXPECT_NEAR(m.ima, -8, 1e-14);

    complex stale = b;
    stale.modu = 0;
    // MULREE_ri reads the Cartesian form, so the zeroed modulus is rebuilt: 2(3 + 4j) = 6 + 8j,
    // modulus 10.
    complex r = MULREE_ri(2, stale);
    EXPECT_NEAR(r.ree, 6, 1e-14);
    EXPECT_NEAR(r.ima, 8, 1e-14);
    EXPECT_DOUBLE_EQ(r.modu, 10);
}

TEST(ResultCells, HoldTheLastResult) {
    // Each call writes its result to a shared global read back right after. MUL gives 2*3 = 6 at
    // argument 1 + 2 = 3; DIVIDE gives 2/4 = 0.5 at argument 1 - 3 = -2.
    ADD(RI(1, 2), RI(3, 4));
    EXPECT_EQ(SUM.ree, 4);
    EXPECT_EQ(SUM.ima, 6);
    MUL(MA(2, 1), MA(3, 2));
    EXPECT_DOUBLE_EQ(PROD.modu, 6);
    EXPECT_DOUBLE_EQ(PROD.arg, 3);
    DIVIDE(MA(2, 1), MA(4, 3));
    EXPECT_DOUBLE_EQ(QUOT.modu, 0.5);
    EXPECT_DOUBLE_EQ(QUOT.arg, -2);
}

TEST(Matrix, MinorPacksTheRemainingEntries) {
    t_matr M;
    // Every entry of the 3x3 is written, each as 10*row + col, so a packed entry shows where it
    // came from.
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) M(i, j) = cx(10 * i + j);
    struct Case {
        int row, col;
        double expect[2][2];
    } cases[] = {
        {2, 1, {{12, 13}, {32, 33}}},
        {1, 1, {{22, 23}, {32, 33}}},
        {3, 1, {{12, 13}, {22, 23}}},
        {2, 2, {{11, 13}, {31, 33}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "without row " << c.row << ", column " << c.col);
        t_matr m = Mineur_extrait(M, c.row, c.col, 3);
        for (int i = 1; i <= 2; ++i)
            for (int j = 1; j <= 2; ++j) EXPECT_EQ(m(i, j).ree, c.expect[i - 1][j - 1]);
        // The freed last row and column come back with modulus 0 and arg 0, unlike cx(0), whose
        // arg is -pi/2.
        for (int k = 1; k <= 3; ++k) {
            EXPECT_EQ(m(3, k).modu, 0);
            EXPECT_EQ(m(3, k).arg, 0);
            EXPECT_EQ(m(k, 3).arg, 0);
        }
    }
}

TEST(Matrix, Determinants) {
    t_matr M;
    init_Matrice(M);
    M(1, 1) = cx(1);
    M(1, 2) = cx(2);
    M(2, 1) = cx(3);
    M(2, 2) = cx(4);
    // 1*4 - 2*3 = -2, and the modulus comes out as +2, with the sign held by the argument.
    complex d = Determinant(M, 2);
    EXPECT_NEAR(d.ree, -2, 1e-14);
    EXPECT_NEAR(d.ima, 0, 1e-14);
    EXPECT_NEAR(d.modu, 2, 1e-14);

    t_matr I;
    init_Matrice(I);
    for (int k = 1; k <= 3; ++k) I(k, k) = cx(1);
    complex one = Determinant(I, 3);
    EXPECT_NEAR(one.ree, 1, 1e-15);
    EXPECT_NEAR(one.ima, 0, 1e-15);

    // A full complex 3x3 against the rule of Sarrus.
    const double re[3][3] = {{1, -2, 0.5}, {3, 1, 2}, {-1, 4, 2}};
    const double im[3][3] = {{2, 0, 1}, {-1, 3, 0}, {0.5, -2, 1}};
    t_matr C;
    std::complex<double> c[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            C(i + 1, j + 1) = RI(re[i][j], im[i][j]);
            c[i][j] = {re[i][j], im[i][j]};
        }
    std::complex<double> sarrus = c[0][0] * c[1][1] * c[2][2] + c[0][1] * c[1][2] * c[2][0] +
                                  c[0][2] * c[1][0] * c[2][1] - c[0][2] * c[1][1] * c[2][0] -
                                  c[0][0] * c[1][2] * c[2][1] - c[0][1] * c[1][0] * c[2][2];
    complex det = Determinant(C, 3);
    EXPECT_NEAR(det.ree, sarrus.real(), 1e-12);
    EXPECT_NEAR(det.ima, sarrus.imag(), 1e-12);
}

TEST(Matrix, ZeroByValueInFirstColumnIsNotSkipped) {
    // A first-column entry that is zero with argument -pi/2 goes through the
    // product; the determinant is the same, only the path differs.
    t_matr M;
    init_Matrice(M);
    M(1, 1) = cx(2);
    M(2, 1) = cx(0);
    M(2, 2) = cx(3);
    M(3, 3) = cx(5);
    M(1, 2) = cx(7);
    // Row 2's minor [[7,0],[0,5]] = 35 is computed and multiplied by zero, so the result is still
    // 2*3*5 = 30.
    complex d = Determinant(M, 3);
    EXPECT_NEAR(d.ree, 30, 1e-12);
    EXPECT_NEAR(d.ima, 0, 1e-12);
}

TEST(Matrix, IndicesAreChecked) {
    t_matr M;
    // Indices run from 1 to 3; 0 and 4 throw out_of_range.
    EXPECT_THROW(M(0, 1), std::out_of_range);
    EXPECT_THROW(M(1, 4), std::out_of_range);
}

TEST(DecimalLog, Values) {
    for (int n = -6; n <= 12; ++n) {
        long double p = 1;
        for (int k = 0; k < std::abs(n); ++k) p *= 10;
        // For n from -6 to 12, both must match powers built by repeated multiplication exactly,
        // negative powers as 1/p.
        EXPECT_EQ(UnComplex_Log::log(n >= 0 ? p : 1 / p), n) << "10^" << n;
        EXPECT_EQ(dix_puissance(n), n >= 0 ? p : 1 / p) << "10^" << n;
    }
    EXPECT_NEAR(static_cast<double>(dix_puissance(-1)), 0.1, 1e-17);
    EXPECT_NEAR(static_cast<double>(dix_puissance(3)), 1000, 1e-12);
    // log10(4000) = 3 + log10(4), about 3.60206, a value off the integer grid.
    EXPECT_NEAR(static_cast<double>(UnComplex_Log::log(4000)), 3.6020599913279625, 1e-15);
}
