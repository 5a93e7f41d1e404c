// The measured-response reader on any bytes. Besides the sanitizers: a
// refusal names a line of the text (or 0, the whole text) and a reason; a
// curve read holds at least two points within the limits, frequencies above 0
// and rising, finite gains within the bound, a phase for every point or none,
// and the interpolation keeps to the band and to the gains around it.
#include "Measured.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

void Check(std::string_view text) {
    Measured::Curve c;
    try {
        c = Measured::Read(text);
    } catch (const Measured::Unreadable& e) {
        const long lines = std::count(text.begin(), text.end(), '\n') + 1;
        if (e.line < 0 || e.line > lines) Finding("a refusal on a line the text does not have");
        if (e.why.empty()) Finding("a refusal without a reason");
        return;
    }
    const std::size_t n = c.freq.size();
    if (n < 2 || n > Measured::MaxPoints) Finding("a point count outside the limits");
    if (c.gain.size() != n || (!c.phase.empty() && c.phase.size() != n)) Finding("columns of different lengths");
    for (std::size_t i = 0; i < n; ++i) {
        if (!(c.freq[i] > 0) || !std::isfinite(c.freq[i])) Finding("a frequency not above 0 or not finite");
        if (i && !(c.freq[i] > c.freq[i - 1])) Finding("frequencies not rising");
        if (!(std::fabs(c.gain[i]) <= Measured::MaxGainDb)) Finding("a gain past the bound");
        if (!c.phase.empty() && !std::isfinite(c.phase[i])) Finding("a phase not finite");
    }
    if (Measured::GainAt(c, c.freq.front() * 0.5) || Measured::GainAt(c, c.freq.back() * 2))
        Finding("a gain outside the band");
    for (std::size_t i = 0; i + 1 < n && i < 64; ++i) {
        const double f = std::sqrt(c.freq[i]) * std::sqrt(c.freq[i + 1]);
        const std::optional<double> g = Measured::GainAt(c, f);
        if (!g) Finding("no gain inside the band");
        const double lo = std::min(c.gain[i], c.gain[i + 1]), hi = std::max(c.gain[i], c.gain[i + 1]);
        if (!(*g >= lo - 1e-9 * (1 + std::fabs(lo)) && *g <= hi + 1e-9 * (1 + std::fabs(hi))))
            Finding("an interpolated gain outside the two around it");
    }
    const std::optional<double> lsq = Measured::OffsetLeastSquares(c, c.freq, c.gain);
    if (!lsq || *lsq != 0) Finding("a curve not aligned with itself");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Check(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
