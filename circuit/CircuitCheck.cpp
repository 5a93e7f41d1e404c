#include "CircuitCheck.h"

#include "FastXmit.h"
#include "Network.h"
#include "Sweep.h"
#include "UnComplex_Log.h"

#include <cmath>

namespace CircuitCheck {

namespace {

// A check must not move what a window is showing: the confirmed range and the
// last results stay.
class Saved {
public:
    Saved()
        : a_(Network::A), b_(Network::B), d_(Network::D), e_(Network::E), h_(Network::H), rs_(Network::RS) {}
    ~Saved() {
        Network::A = a_;
        Network::B = b_;
        Network::D = d_;
        Network::E = e_;
        Network::H = h_;
        Network::RS = rs_;
    }
    Saved(const Saved&) = delete;
    Saved& operator=(const Saved&) = delete;

private:
    const Sweep::RangeKept range_;
    UnComplex_Log::complex a_, b_, d_, e_, h_, rs_;
};

} // namespace

bool Computable(long double freq) {
    if (!std::isfinite(freq)) return false;
    Network::CalcXmit(UnComplex_Log::DEUX_PI * freq);
    const long double gain = 20 * UnComplex_Log::log(Network::RS.modu);
    return !std::isnan(gain) && gain != HUGE_VALL && std::isfinite(Network::RS.arg);
}

std::optional<long double> FirstFailureOnSweep(long double p1, long double p2, int columns) {
    const Saved saved;
    Sweep::p1 = p1;
    Sweep::p2 = p2;
    Sweep::RecomputeRange();
    const int last = columns < 1 ? 0 : columns;
    // The fast transmittance hands CalcXmit every point near the ends of the
    // doubles, where a failure can only be, and agrees with it elsewhere to
    // far better than finite or not: the same columns fail.
    FastXmit::Columns sweep(last < 1 ? 1 : last, true);
    for (int c = 0; c <= last; ++c) {
        const FastXmit::Point z = sweep.Next();
        const long double f = sweep.Frequency();
        if (!std::isfinite(f)) return f;
        const long double gain = 20 * UnComplex_Log::log(z.modu);
        if (std::isnan(gain) || gain == HUGE_VALL || !std::isfinite(z.arg)) return f;
    }
    return std::nullopt;
}

std::optional<long double> FirstFailureAt(std::span<const long double> freqs) {
    const Saved saved;
    for (long double f : freqs)
        if (!Computable(f)) return f;
    return std::nullopt;
}

} // namespace CircuitCheck
