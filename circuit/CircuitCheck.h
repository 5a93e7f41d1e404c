#pragma once
// Whether a network gives the plots numbers they can hold. Values far outside
// what a circuit holds overflow the double fields of the computation, and a
// row of NaN draws an empty plot; the windows and the command-line tool ask
// here first, on the values proposed, and refuse instead.
#include "FastXmit.h"
#include "Network.h"

#include <optional>
#include <span>
#include <vector>

namespace CircuitCheck {

// True when the transmittance of v at freq (Hz) has a gain that is a number
// or -inf (a grounded output is a true answer) and a finite phase.
bool Computable(const Network::Values& v, long double freq);

// The first frequency of columns 0..columns of p1..p2, taken exactly as the
// archiving sweep takes them, where Computable fails; nothing when none does.
// columns below 1 checks column 0, p1, alone. When none fails and points is
// given, it holds the transmittance at every column, as the curve pass draws it.
std::optional<long double> FirstFailureOnSweep(const Network::Values& v, long double p1, long double p2,
                                               int columns, std::vector<FastXmit::Point>* points = nullptr);

// The first of these frequencies where Computable fails, in their order.
std::optional<long double> FirstFailureAt(const Network::Values& v, std::span<const long double> freqs);

// The same three for the network's loaded values.
bool Computable(long double freq);
std::optional<long double> FirstFailureOnSweep(long double p1, long double p2, int columns);
std::optional<long double> FirstFailureAt(std::span<const long double> freqs);

} // namespace CircuitCheck
