#pragma once
// Networks drawn log-uniformly over realistic values, the pot legs now and
// then at an end stop, for the reference solve. The draws use the raw engine
// output only, so the same seed gives the same circuits with any standard
// library.
#include "DirectSolve.h"
#include "RandomDraws.h"

class NetworkDraws : public RandomDraws {
public:
    using RandomDraws::RandomDraws;

    DirectSolve::Circuit Next() {
        DirectSolve::Circuit c;
        c.R1 = LogUniform(1e3L, 1e6L);
        c.R5 = OneIn(5) ? 0 : LogUniform(1e3L, 1e6L);
        c.R6 = OneIn(10) ? 0 : LogUniform(1e3L, 1e6L);
        c.C2 = LogUniform(1e-12L, 1e-6L);
        c.C3 = LogUniform(1e-12L, 1e-6L);
        c.C4 = LogUniform(1e-12L, 1e-6L);
        c.Ra1 = OneIn(5) ? 0 : LogUniform(1e3L, 1e6L);
        // With the lower leg and the bass leg both shorted the wiper is grounded
        // and the phase means nothing, so that corner is left out.
        c.Ra2 = (OneIn(5) && c.R6 != 0) ? 0 : LogUniform(1e3L, 1e6L);
        return c;
    }
};
