#include "Controls.h"

#include "Rounding.h"

#include <cmath>

namespace Controls {

namespace {

// The two segments through the mid-travel fraction aPercent (whole percent),
// each product of whole numbers exact and divided once, the upper one taken
// from the top end so that the ends come out as 0 and 1 exactly.
long double Segments(int aPercent, int pc) {
    if (pc < 50) return static_cast<long double>(2 * aPercent * pc) / 10000;
    return 1 - static_cast<long double>(2 * (100 - aPercent) * (100 - pc)) / 10000;
}

} // namespace

long double LogLaw(int pc) {
    if (pc < 50) return 2.0L * pc / 1000;
    return (1.8L * pc - 80) / 100;
}

long double Law(Taper t, int pc) {
    switch (t) {
    case Taper::lin: return pc / 100.0L;
    case Taper::log10: return LogLaw(pc);
    case Taper::log15: return Segments(15, pc);
    case Taper::log20: return Segments(20, pc);
    case Taper::revlog: return 1 - LogLaw(Max - pc);
    }
    return LogLaw(pc);
}

void TrebleLegs(int position, long double total, long double& ra1, long double& ra2) {
    ra2 = total - position * total / 100;
    ra1 = total - ra2;
}

void TrebleLegs(Taper t, int position, long double total, long double& ra1, long double& ra2) {
    if (t == Taper::lin) return TrebleLegs(position, total, ra1, ra2);
    ra2 = total * Law(t, Max - position);
    ra1 = total - ra2;
}

long double BassPot(int pc, long double total) { return total * LogLaw(pc); }
long double BassPot(Taper t, int pc, long double total) { return total * Law(t, pc); }

long double BassLeg(int pc, long double total, long double r26) {
    const long double pot = BassPot(pc, total);
    return r26 + pot;
}

long double BassLeg(Taper t, int pc, long double total, long double r26) {
    const long double pot = BassPot(t, pc, total);
    return r26 + pot;
}

long double MidLeg(int pc, long double total) { return total * LogLaw(pc); }
long double MidLeg(Taper t, int pc, long double total) { return total * Law(t, pc); }

int StepDisplay(int pc) { return Rounding::Round(pc / 10.0L); }

long double Parallel(long double a, long double b) { return a * b / (a + b); }

} // namespace Controls
