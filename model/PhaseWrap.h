#pragma once
// The phase plot's rule for a wrap of the argument: a point whose row lies
// more than Jump rows off the row drawn Back columns before it is taken for a
// wrap and drawn a full turn lower, never higher. The curve pass draws by it
// and the fit to every curve predicts by it, so both must read it here.
#include "UnComplex_Log.h"

#include <cmath>

namespace PhaseWrap {

inline constexpr int Back = 10;
inline constexpr long double Jump = 50;

// Puts into rows[column] the row of `phase`, as given or a turn lower by the
// rule, and lowers `phase` with it; says whether it lowered. `rows` holds the
// rows already drawn at the earlier columns of the same curve; `row` gives a
// phase's row at the plot's scale.
template <class Rows, class Row>
bool Draw(Rows& rows, int column, long double& phase, const Row& row) {
    rows[column] = row(phase);
    if (column <= Back || !(std::fabs(static_cast<long double>(rows[column - Back]) - rows[column]) > Jump))
        return false;
    phase -= UnComplex_Log::DEUX_PI;
    rows[column] = row(phase);
    return true;
}

} // namespace PhaseWrap
