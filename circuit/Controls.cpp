#include "Controls.h"

#include "Rounding.h"

#include <cmath>

namespace Controls {

long double LogLaw(int pc) {
    if (pc < 50) return 2.0L * pc / 1000;
    return (1.8L * pc - 80) / 100;
}

void TrebleLegs(int position, long double total, long double& ra1, long double& ra2) {
    ra2 = total - position * total / 100;
    ra1 = total - ra2;
}

long double BassPot(int pc, long double total) { return total * LogLaw(pc); }

long double BassLeg(int pc, long double total, long double r26) {
    const long double pot = BassPot(pc, total);
    return r26 + pot;
}

long double MidLeg(int pc, long double total) { return total * LogLaw(pc); }

int StepDisplay(int pc) { return Rounding::Round(pc / 10.0L); }

long double Parallel(long double a, long double b) { return a * b / (a + b); }

} // namespace Controls
