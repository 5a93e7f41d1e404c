#pragma once
// Complex numbers kept in both Cartesian and polar form, the 3x3 matrices of the
// network and their determinants, and the decimal logarithms of the axes.
//
// Every operation trusts one form of its operands (suffix _ri: ree/ima, _ma:
// modu/arg) and leaves both forms of its result consistent. Intermediate values
// are carried in long double; the fields are stored as double.

namespace UnComplex_Log {

struct complex {
    double ree = 0;
    double ima = 0;
    double modu = 0;
    double arg = 0;
};

// The 80-bit constants of the computation.
inline constexpr long double PI = 3.141592653589793238462643383279502884L;
inline constexpr long double DEUX_PI = 2.0L * PI;

// Degrees per radian, for the phase rows and the readout.
inline constexpr long double DegreesPerRadian = 180 / PI;
// The phase scale and its origin switch units with a round 57 degrees to the
// radian, not 180/pi: the fitted scales and the conversions between units are
// built on it, and a confirmed degree scale must come back the same in radians.
inline constexpr int ScaleDegreesPerRadian = 57;

// 3x3 matrix, rows and columns 1..3, indices checked.
class t_matr {
public:
    complex& operator()(int i, int j) { return m[Index(i, j)]; }
    const complex& operator()(int i, int j) const { return m[Index(i, j)]; }

private:
    static int Index(int i, int j) {
        if (i < 1 || i > 3 || j < 1 || j > 3) OutOfRange(i, j);
        return (i - 1) * 3 + (j - 1);
    }
    [[noreturn]] static void OutOfRange(int i, int j);
    complex m[9];
};

extern const complex Z00; // the stored zero: argument 0, not -pi/2
// Result cells, read only: ADD, MUL and DIVIDE write them.
extern const complex& SUM;  // result cell of ADD
extern const complex& PROD; // result cell of MUL
extern const complex& QUOT; // result cell of DIVIDE

void MAG(complex& x); // polar form from ree/ima; arg in [-pi/2, 3pi/2)
void PRI(complex& x); // Cartesian form from modu/arg

void ADD(complex x, complex y);
void MUL(complex x, complex y);
void DIVIDE(complex x, complex y);

complex ADDREE_ri(long double a, complex b);
complex MULREE_ma(long double a, complex b);
complex MULREE_ri(long double a, complex b);
complex cx(long double X);
complex NEG_ma(complex x);
complex Sigma_ma(complex x, complex y);
complex Produit(complex x, complex y);
complex Quotient_ma(complex x, complex y);

void init_Matrice(t_matr& M);
t_matr Mineur_extrait(const t_matr& M, int ligne, int colonne, int dim2);
complex Determinant(const t_matr& M, int dimM);

long double log(long double x);           // decimal logarithm
long double dix_puissance(long double x); // 10^x as e^(x ln 10)

} // namespace UnComplex_Log
