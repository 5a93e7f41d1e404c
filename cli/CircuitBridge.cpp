#include "CircuitBridge.h"

#include "CircuitCheck.h"
#include "NumberFormat.h"

namespace Cli {

namespace {

[[noreturn]] void Overflows(long double freq) {
    throw UsageError("the component values overflow the computation at " + Digits(freq, 12) +
                     " Hz (the gain or the phase is not a finite number, or has no reliable digits left)");
}

} // namespace

void CheckComputable(const Circuit& c, const Range& r) {
    if (const auto f = CircuitCheck::FirstFailureOnSweep(UserCircuit::ToNetwork(c), r.from, r.to, r.columns))
        Overflows(*f);
}

void CheckComputable(const Circuit& c, const std::vector<long double>& freqs) {
    if (const auto f = CircuitCheck::FirstFailureAt(UserCircuit::ToNetwork(c), freqs)) Overflows(*f);
}

} // namespace Cli
