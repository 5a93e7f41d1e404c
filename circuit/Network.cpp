#include "Network.h"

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

Results Transmittance(const Values& v, long double w) { return Solve(v, w); }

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
