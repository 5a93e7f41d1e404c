#include "CircuitBridge.h"

#include "CircuitCheck.h"
#include "Controls.h"
#include "Network.h"
#include "NumberFormat.h"

namespace Cli {

void ApplyCircuit(const Circuit& c) {
    using namespace Network;
    R1 = c.switchClosed ? Controls::Parallel(c.R6, c.R21) : c.R6;
    C2 = c.C2;
    C3 = c.C3;
    C4 = c.C4;
    Ra = c.treblePot;
    Controls::TrebleLegs(Controls::Max - c.treblePc, Ra, Ra1, Ra2);
    Rb = c.bassPot;
    R6 = Controls::BassLeg(c.bassPc, Rb, c.R26);
    Rm = c.midPot;
    R5 = Controls::MidLeg(c.midPc, Rm);
}

namespace {

[[noreturn]] void Overflows(long double freq) {
    throw UsageError("the component values overflow the computation at " + Digits(freq, 12) +
                     " Hz (the gain or the phase is not a finite number)");
}

} // namespace

void CheckComputable(const Circuit& c, const Range& r) {
    ApplyCircuit(c);
    if (const auto f = CircuitCheck::FirstFailureOnSweep(r.from, r.to, r.columns)) Overflows(*f);
}

void CheckComputable(const Circuit& c, const std::vector<long double>& freqs) {
    ApplyCircuit(c);
    if (const auto f = CircuitCheck::FirstFailureAt(freqs)) Overflows(*f);
}

} // namespace Cli
