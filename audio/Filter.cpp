#include "Filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Audio {

namespace {

using cd = std::complex<double>;
using cld = std::complex<long double>;
constexpr long double Pi = std::numbers::pi_v<long double>;

// Roots in z grouped for one section: a complex pair, or one or two real roots.
struct Group {
    std::vector<cld> roots;
    cld Representative() const { return roots.front(); }
};

// Complex roots come as a pair, the one above the axis first; the real ones
// alone. Bilinear's roots keep TransferFunction's order, so pairs stay pairs.
std::vector<Group> Grouped(const std::vector<cld>& z) {
    std::vector<Group> g;
    for (std::size_t i = 0; i < z.size(); ++i) {
        if (z[i].imag() != 0 && i + 1 < z.size() && std::abs(z[i + 1] - std::conj(z[i])) <= 1e-9L * std::abs(z[i])) {
            g.push_back({{z[i], std::conj(z[i])}});
            ++i;
        } else {
            g.push_back({{cld(z[i].real(), 0)}});
        }
    }
    return g;
}

// The real ones two by two, the nearest the unit circle together.
std::vector<Group> PairedReals(std::vector<Group> g) {
    std::vector<Group> out, reals;
    for (Group& x : g) (x.roots.size() == 2 ? out : reals).push_back(std::move(x));
    std::sort(reals.begin(), reals.end(), [](const Group& a, const Group& b) {
        return std::abs(a.roots[0]) > std::abs(b.roots[0]);
    });
    for (std::size_t i = 0; i < reals.size(); i += 2) {
        Group r = reals[i];
        if (i + 1 < reals.size()) r.roots.push_back(reals[i + 1].roots[0]);
        out.push_back(r);
    }
    return out;
}

// 1 + c1/z + c2/z^2 with the given roots (at most two, conjugate or real).
void Polynomial(const std::vector<cld>& roots, double& c1, double& c2) {
    c1 = c2 = 0;
    if (roots.size() == 1) {
        c1 = static_cast<double>(-roots[0].real());
    } else if (roots.size() == 2) {
        c1 = static_cast<double>(-(roots[0] + roots[1]).real());
        c2 = static_cast<double>((roots[0] * roots[1]).real());
    }
}

cd SectionsAt(const std::vector<Section>& sections, cd z) {
    const cd zi = 1.0 / z, zi2 = zi * zi;
    cd h = 1;
    for (const Section& s : sections) h *= (s.b0 + s.b1 * zi + s.b2 * zi2) / (1.0 + s.a1 * zi + s.a2 * zi2);
    return h;
}

} // namespace

Design Bilinear(const TransferFunction::Function& f, double rate, double prewarpHz) {
    Design d;
    d.rate = rate;
    if (f.numerator.size() == 1 && f.numerator[0] == 0) return d; // a grounded output: silence
    if (f.zeros.size() > f.poles.size())
        throw Unfilterable("more zeros than poles: the gain grows without end");
    const long double T = 1.0L / rate, w0 = 2 * Pi * prewarpHz;
    const long double K = w0 / std::tan(w0 * T / 2);
    auto mapped = [K](const std::vector<cld>& roots) {
        std::vector<cld> z;
        for (const cld& r : roots) z.push_back((K + r) / (K - r));
        return z;
    };
    for (const cld& p : f.poles)
        if (p.real() > 0) throw Unfilterable("a pole in the right half-plane: the network is not stable");
    std::vector<Group> poles = PairedReals(Grouped(mapped(f.poles)));
    std::vector<cld> zz = mapped(f.zeros);
    // The zeros at infinite s land on z = -1.
    zz.resize(f.poles.size(), cld(-1, 0));
    std::vector<Group> zeros = Grouped(zz);

    // The poles nearest the unit circle first, each with the zeros nearest it:
    // a sharp resonance is damped in its own section by its own notch.
    std::sort(poles.begin(), poles.end(), [](const Group& a, const Group& b) {
        return std::abs(a.roots[0]) > std::abs(b.roots[0]);
    });
    auto nearest = [&zeros](cld p, bool realOnly) {
        std::size_t best = zeros.size();
        for (std::size_t i = 0; i < zeros.size(); ++i) {
            if (realOnly && zeros[i].roots.size() != 1) continue;
            if (best == zeros.size() ||
                std::abs(zeros[i].Representative() - p) < std::abs(zeros[best].Representative() - p))
                best = i;
        }
        return best;
    };
    auto take = [&zeros](std::size_t i, std::vector<cld>& into) {
        into.insert(into.end(), zeros[i].roots.begin(), zeros[i].roots.end());
        zeros.erase(zeros.begin() + static_cast<std::ptrdiff_t>(i));
    };
    for (const Group& pg : poles) {
        std::vector<cld> zs;
        const bool complexPair = pg.roots.size() == 2 && pg.roots[0].imag() != 0;
        if (complexPair || pg.roots.size() == 2) {
            const std::size_t i = nearest(pg.roots[0], false);
            if (i < zeros.size()) take(i, zs);
            if (zs.size() == 1) {
                const std::size_t j = nearest(pg.roots.size() == 2 ? pg.roots[1] : pg.roots[0], true);
                if (j < zeros.size()) take(j, zs);
            }
        } else {
            std::size_t i = nearest(pg.roots[0], true);
            if (i == zeros.size()) i = nearest(pg.roots[0], false);
            if (i < zeros.size()) take(i, zs);
        }
        Section s;
        Polynomial(zs, s.b1, s.b2);
        if (zs.empty()) s.b0 = 1;
        Polynomial(pg.roots, s.a1, s.a2);
        d.sections.push_back(s);
    }
    for (const Group& zg : zeros) { // left over when the groups did not match
        Section s;
        Polynomial(zg.roots, s.b1, s.b2);
        d.sections.push_back(s);
    }
    // Each section at most unity over the band, its numerator scaled: the
    // state then stays at the sound's own level, where a pole near z = 1
    // would otherwise raise it by thousands for a zero of the next section
    // to take away, and a change of design would disturb it by as much.
    for (Section& s : d.sections) {
        double peak = 0;
        for (double hz = 5; hz < rate / 2; hz *= 1.05)
            peak = std::max(peak, std::abs(SectionsAt({s}, std::polar(1.0, 2 * std::numbers::pi * hz / rate))));
        if (peak > 0 && std::isfinite(peak)) s.b0 /= peak, s.b1 /= peak, s.b2 /= peak;
    }

    // The gain where the network's is largest among a few frequencies of the
    // band, so that no notch or roll-off makes the ratio imprecise. The
    // bilinear map is exact between s = jK tan(wT/2) and z = e^jwT.
    cld best = 0;
    double bestSize = -1;
    for (double hz = 20; hz < 0.45 * rate; hz *= 1.5) {
        const long double w = 2 * Pi * hz;
        const cld h = TransferFunction::At(f, cld(0, K * std::tan(w * T / 2)));
        const cd z = std::polar(1.0, static_cast<double>(w * T));
        const cd digital = SectionsAt(d.sections, z);
        if (std::abs(h) > bestSize && std::abs(digital) > 0) {
            bestSize = static_cast<double>(std::abs(h));
            best = h / cld(digital.real(), digital.imag());
        }
    }
    d.gain = static_cast<double>(best.real());
    return d;
}

std::complex<double> Response(const Design& d, double hz) {
    return d.gain * SectionsAt(d.sections, std::polar(1.0, 2 * std::numbers::pi * hz / d.rate));
}

Design ForSound(const TransferFunction::Function& f, double rate) {
    return Bilinear(f, rate * Oversampling, PrewarpHz);
}

Filter::Filter(double rate, int channels) : rate_(rate), channels_(channels) {
    if (!(rate > 0) || channels < 1 || channels > 64) throw std::invalid_argument("a filter needs a rate and 1 to 64 channels");
    // A Kaiser-windowed sinc cut at half the sound's rate, through to 0.4 of it
    // and 100 dB down from 0.6 of it: what the oversampling adds above 0.5
    // folds back above 0.4, out of the band the filter answers for.
    const int n = 2 * ResamplerHalfLength * Oversampling + 1;
    const double centre = (n - 1) / 2.0, fc = 0.5 / Oversampling, beta = 10.06;
    const double norm = std::cyl_bessel_i(0.0, beta);
    taps_.resize(n);
    double sum = 0;
    for (int k = 0; k < n; ++k) {
        const double t = k - centre, x = 2 * fc * t;
        const double sinc = t == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
        const double r = t / centre;
        taps_[k] = 2 * fc * sinc * std::cyl_bessel_i(0.0, beta * std::sqrt(std::max(0.0, 1 - r * r))) / norm;
        sum += taps_[k];
    }
    for (double& t : taps_) t /= sum;
    rampLength_ = std::max(1L, std::lround(RampSeconds * rate * Oversampling));
    rampAt_ = rampLength_;
    historyLength_ = static_cast<std::size_t>(std::ceil(HistorySeconds * rate * Oversampling));
    channel_.resize(channels);
    Reset();
}

void Filter::Reset() {
    const std::size_t n = taps_.size(), m = 2 * ResamplerHalfLength + 1;
    for (Channel& c : channel_) {
        c.in.assign(2 * m, 0);
        c.inAt = 0;
        c.out.assign(2 * n, 0);
        c.outAt = 0;
        c.state.assign(2 * now_.size(), 0);
        c.nextState.assign(2 * to_.size(), 0);
        c.history.assign(historyLength_, 0);
        c.historyAt = 0;
    }
}

namespace {

double Run(const std::vector<Section>& sections, std::vector<double>& state, double v) {
    // Transposed direct form II: two state values per section.
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const Section& s = sections[i];
        double* z = &state[2 * i];
        const double y = s.b0 * v + z[0];
        z[0] = s.b1 * v - s.a1 * y + z[1];
        z[1] = s.b2 * v - s.a2 * y;
        v = y;
    }
    return v;
}

} // namespace

void Filter::Set(const Design& d, bool ramp) {
    if (!ramp) {
        now_ = d.sections;
        nowGain_ = d.gain;
        rampAt_ = rampLength_;
        pending_.reset();
        for (Channel& c : channel_) c.state.assign(2 * now_.size(), 0);
        return;
    }
    // One change at a time: a design given during a crossfade waits for its
    // end, the latest one replacing any that waited.
    if (rampAt_ < rampLength_) {
        pending_ = d;
        return;
    }
    Start(d);
}

void Filter::Start(const Design& d) {
    to_ = d.sections;
    toGain_ = d.gain;
    // The new filter starts as if it had been running all along: the last
    // HistorySeconds of the oversampled sound go through it first, so that
    // what fades in is its steady answer, not its start from silence.
    for (Channel& c : channel_) {
        c.nextState.assign(2 * to_.size(), 0);
        for (std::size_t k = 1; k <= historyLength_; ++k)
            Run(to_, c.nextState, c.history[(c.historyAt + k) % historyLength_]);
    }
    rampAt_ = 0;
}

double Filter::Oversampled(Channel& c, double v) {
    c.historyAt = (c.historyAt + 1) % historyLength_;
    c.history[c.historyAt] = v;
    const double old = nowGain_ * Run(now_, c.state, v);
    if (rampAt_ >= rampLength_) return old;
    const double fresh = toGain_ * Run(to_, c.nextState, v);
    // A raised-cosine fade: no corner in the gains at either end.
    const double t = 0.5 - 0.5 * std::cos(std::numbers::pi * double(rampAt_) / double(rampLength_));
    return old + (fresh - old) * t;
}

void Filter::AdvanceRamp() {
    if (rampAt_ >= rampLength_) return;
    if (++rampAt_ < rampLength_) return;
    now_ = to_;
    nowGain_ = toGain_;
    for (Channel& c : channel_) c.state = c.nextState;
    if (pending_) {
        const Design d = *pending_;
        pending_.reset();
        Start(d);
    }
}

void Filter::Process(float* samples, std::size_t frames) {
    block_.assign(samples, samples + frames * channels_);
    Process(block_.data(), frames);
    for (std::size_t i = 0; i < frames * channels_; ++i) samples[i] = static_cast<float>(block_[i]);
}

void Filter::Process(double* samples, std::size_t frames) {
    const int L = Oversampling;
    const std::size_t m = 2 * ResamplerHalfLength + 1, n = taps_.size();
    std::vector<double>& up = up_;
    up.resize(static_cast<std::size_t>(channels_) * L);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        double* x = samples + frame * channels_;
        // Up: the sound's samples at the oversampled rate, each phase of the
        // low-pass on the sound's last samples.
        for (int c = 0; c < channels_; ++c) {
            Channel& ch = channel_[c];
            ch.inAt = (ch.inAt + 1) % m;
            ch.in[ch.inAt] = ch.in[ch.inAt + m] = x[c];
            const double* newest = &ch.in[ch.inAt + m];
            for (int p = 0; p < L; ++p) {
                double acc = 0;
                for (std::size_t k = p, back = 0; k < n; k += L, ++back) acc += taps_[k] * newest[-static_cast<std::ptrdiff_t>(back)];
                up[c * L + p] = L * acc;
            }
        }
        for (int p = 0; p < L; ++p) {
            for (int c = 0; c < channels_; ++c) {
                Channel& ch = channel_[c];
                const double v = Oversampled(ch, up[c * L + p]);
                ch.outAt = (ch.outAt + 1) % n;
                ch.out[ch.outAt] = ch.out[ch.outAt + n] = v;
                // Down: at each sound sample's own instant, the low-pass again.
                if (p == 0) {
                    const double* newest = &ch.out[ch.outAt + n];
                    double acc = 0;
                    for (std::size_t k = 0; k < n; ++k) acc += taps_[k] * newest[-static_cast<std::ptrdiff_t>(k)];
                    x[c] = acc;
                }
            }
            AdvanceRamp();
        }
    }
}

void Render(const Design& d, double rate, int channels, std::vector<float>& samples) {
    Filter f(rate, channels);
    f.Set(d, false);
    const std::size_t frames = samples.size() / channels, lag = Filter::Latency();
    std::vector<double> work(samples.begin(), samples.end());
    work.resize((frames + lag) * channels, 0.0);
    // In blocks, as a player would.
    constexpr std::size_t Block = 4096;
    for (std::size_t at = 0; at < frames + lag; at += Block)
        f.Process(work.data() + at * channels, std::min(Block, frames + lag - at));
    for (std::size_t i = 0; i < frames * channels; ++i) samples[i] = static_cast<float>(work[i + lag * channels]);
}

} // namespace Audio
