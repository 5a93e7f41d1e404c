/*
 * Turns the first failure CircuitCheck finds on the converted circuit into a UsageError that names
 * the frequency. For a list of frequencies, the text the user typed is quoted when there is one
 * per frequency.
 */
#include "CircuitBridge.h"

#include "CircuitCheck.h"
#include "Echo.h"
#include "NumberFormat.h"

namespace Cli {

namespace {

[[noreturn]] void Overflows(const std::string& freq) {
    throw UsageError("the component values overflow the computation at " + freq +
                     " Hz (the gain or the phase is not a finite number, or has no reliable digits left)");
}

} // namespace

void CheckComputable(const Circuit& c, const Range& r) {
    if (const auto f = CircuitCheck::FirstFailureOnSweep(UserCircuit::ToNetwork(c), r.from, r.to, r.columns))
        Overflows(Digits(*f, 12));
}

void CheckComputable(const Circuit& c, const std::vector<long double>& freqs, const std::vector<std::string>& typed) {
    const auto f = CircuitCheck::FirstFailureAt(UserCircuit::ToNetwork(c), freqs);
    if (!f) return;
    // The typed texts are used only when they line up one to one with freqs; otherwise index i
    // would name the wrong text.
    if (typed.size() == freqs.size())
        for (std::size_t i = 0; i < freqs.size(); ++i)
            if (freqs[i] == *f) Overflows(Echo(typed[i]));
    // Reached when typed is empty or of another length, or when no entry compares equal.
    Overflows(Digits(*f, 12));
}

} // namespace Cli
