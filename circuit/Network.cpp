#include "Network.h"

namespace Network {

using namespace UnComplex_Log;

long double R1, R5, R6, C2, C3, C4, Ra1, Ra2;
long double Ra, Rb, Rm;
complex A, B, D, E, H, RS;

void CalcXmit(long double w) {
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
}

Values Values::Now() {
    namespace N = Network;
    return {N::R1, N::R5, N::R6, N::C2, N::C3, N::C4, N::Ra1, N::Ra2, N::Ra, N::Rb, N::Rm};
}

void Values::Restore() const {
    Network::R1 = R1;
    Network::R5 = R5;
    Network::R6 = R6;
    Network::C2 = C2;
    Network::C3 = C3;
    Network::C4 = C4;
    Network::Ra1 = Ra1;
    Network::Ra2 = Ra2;
    Network::Ra = Ra;
    Network::Rb = Rb;
    Network::Rm = Rm;
}

void SetDefaults() {
    R1 = 100000;
    R5 = 100000;
    R6 = 265000;
    C2 = 2.5e-10L;
    C3 = 1e-7L;
    C4 = 4.7e-8L;
    Ra1 = 0;
    Ra2 = 250000;
    Ra = 250000;
}

void Reset() {
    R1 = R5 = R6 = C2 = C3 = C4 = Ra1 = Ra2 = 0;
    Ra = Rb = Rm = 0;
    A = B = D = E = H = RS = complex{};
}

} // namespace Network
