#include "CircuitCheck.h"

#include "FastXmit.h"
#include "Sweep.h"
#include "UnComplex_Log.h"

#include <cmath>

namespace CircuitCheck {

namespace {
// The gain 20 log(modu) is a number or -inf exactly when the modulus is
// neither NaN, nor negative, nor +inf: no logarithm needed to tell.
bool Holds(long double modu, long double arg) { return modu >= 0 && modu < HUGE_VALL && std::isfinite(arg); }
} // namespace

bool Computable(const Network::Values& v, long double freq) {
    if (!std::isfinite(freq)) return false;
    const UnComplex_Log::complex rs = Network::Transmittance(v, UnComplex_Log::DEUX_PI * freq).RS;
    return Holds(rs.modu, rs.arg);
}

std::optional<long double> FirstFailureOnSweep(const Network::Values& v, long double p1, long double p2,
                                               int columns, std::vector<FastXmit::Point>* points) {
    const long double kp1 = UnComplex_Log::log(p1), kp2p1 = UnComplex_Log::log(p2 / p1);
    const int last = columns < 1 ? 0 : columns;
    const int maxX = last < 1 ? 1 : last;
    if (points) points->resize(last + 1);
    // The fast transmittance hands CalcXmit every point near the ends of the
    // doubles, where a failure can only be, and agrees with it elsewhere to
    // far better than finite or not: the same columns fail. Its stepped
    // frequencies are a few parts in 1e18 from xF's; the one reported is xF's.
    FastXmit::Columns sweep(v, kp1, kp2p1, maxX);
    for (int c = 0; c <= last; ++c) {
        const FastXmit::Point z = sweep.Next();
        if (!std::isfinite(sweep.Frequency()) || !Holds(z.modu, z.arg))
            return Sweep::xF(c, maxX, kp1, kp2p1);
        if (points) (*points)[c] = z;
    }
    return std::nullopt;
}

std::optional<long double> FirstFailureAt(const Network::Values& v, std::span<const long double> freqs) {
    for (long double f : freqs)
        if (!Computable(v, f)) return f;
    return std::nullopt;
}

bool Computable(long double freq) { return Computable(Network::Now(), freq); }

std::optional<long double> FirstFailureOnSweep(long double p1, long double p2, int columns) {
    return FirstFailureOnSweep(Network::Now(), p1, p2, columns);
}

std::optional<long double> FirstFailureAt(std::span<const long double> freqs) {
    return FirstFailureAt(Network::Now(), freqs);
}

} // namespace CircuitCheck
