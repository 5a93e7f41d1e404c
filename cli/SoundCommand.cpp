/*
 * Turns the circuit's transfer function into an Audio::Design at the sound's rate and runs it over
 * samples: render filters a file it reads, and impulse filters a buffer whose first sample is 1.
 * Refusals from the engine (Unsolvable, Unfilterable) and from the sound file reader and writer
 * become UsageError, prefixed with --network, the circuit, or the echoed path.
 */
#include "SoundCommand.h"

#include "Filter.h"
#include "SoundFile.h"
#include "TransferFunction.h"

#include <cmath>
#include <string>

namespace Cli {

namespace {

Audio::Design DesignFor(const TransferOptions& o, double rate) {
    try {
        return Audio::ForSound(TransferFunction::Of(o.Analysed()), rate);
    } catch (const Nodal::Unsolvable& e) {
        throw UsageError(std::string(o.network ? "--network: " : "the circuit: ") + e.what());
    } catch (const Audio::Unfilterable& e) {
        throw UsageError(std::string(o.network ? "--network: " : "the circuit: ") + e.what());
    }
}

} // namespace

void RunRender(const RenderOptions& o) {
    SoundFile::Sound s;
    try {
        s = SoundFile::Read(o.in);
    } catch (const SoundFile::Refused& e) {
        throw UsageError(Echo(o.in) + ": " + e.what());
    }
    Audio::Design d = DesignFor(o.transfer, s.rate);
    // A gain in dB becomes a linear factor 10^(dB/20): -6 dB multiplies the design's gain by about
    // 0.501, and 0 dB leaves it as it is.
    d.gain *= std::pow(10.0, o.gainDb / 20);
    Audio::Render(d, s.rate, s.channels, s.samples);
    try {
        SoundFile::WriteFloatWav(o.out, s);
    } catch (const SoundFile::Refused& e) {
        throw UsageError(Echo(o.out) + ": " + e.what());
    }
}

void RunImpulse(const ImpulseOptions& o) {
    SoundFile::Sound s;
    s.rate = o.rate;
    s.channels = 1;
    const std::size_t frames = static_cast<std::size_t>(std::llround(o.seconds * o.rate));
    // At least one frame, so that x[0] below exists even when seconds times rate rounds to 0.
    s.samples.assign(std::max<std::size_t>(frames, 1), 0.0f);
    Audio::Filter f(o.rate, 1);
    f.Set(DesignFor(o.transfer, o.rate), false);
    std::vector<double> x(s.samples.size(), 0.0);
    x[0] = 1;
    f.Process(x.data(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i) s.samples[i] = static_cast<float>(x[i]);
    try {
        SoundFile::WriteFloatWav(o.out, s);
    } catch (const SoundFile::Refused& e) {
        throw UsageError(Echo(o.out) + ": " + e.what());
    }
}

} // namespace Cli
