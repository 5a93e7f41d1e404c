#pragma once
// render and impulse: the circuit's filter applied to sound.
#include "Options.h"

namespace Cli {

// Reads o.in, filters it and writes o.out as a float WAV file at the same
// rate and channels. Throws UsageError for a file refused or a circuit with
// no filter; nothing is written then.
void RunRender(const RenderOptions& o);

// Writes the filter's answer to a unit impulse at o.rate, o.seconds long,
// the impulse at sample Audio::Filter::Latency() so that the band-limiting's
// ringing before it is kept.
void RunImpulse(const ImpulseOptions& o);

} // namespace Cli
