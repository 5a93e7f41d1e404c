#pragma once
// poles and coefficients: the circuit's transfer function as the command
// line prints it.
#include "Options.h"

#include <ostream>

namespace Cli {

// The poles and zeros, one per line (its real and imaginary parts in rad/s,
// its frequency |s|/2pi in Hz, the Q of a complex pair), then the figures of
// the gain over the audio band. Throws UsageError for a circuit with no answer.
void PrintPoles(const TransferOptions& o, std::ostream& out);

// The coefficients of N(s) and D(s), by ascending power of s.
void PrintCoefficients(const TransferOptions& o, std::ostream& out);

} // namespace Cli
