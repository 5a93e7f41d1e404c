// The sound file reader on any bytes, through libsndfile's reading from
// memory as the command line's reading of a file does. Besides the
// sanitizers: a refusal gives a reason on one line; a sound read keeps to the
// limits, whole frames of finite samples.
#include "SoundFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SoundFile::Sound s;
    try {
        s = SoundFile::ReadBytes(data, size);
    } catch (const SoundFile::Refused& e) {
        const std::string why = e.what();
        if (why.empty()) Finding("a refusal without a reason");
        if (why.find('\n') != std::string::npos) Finding("a refusal on more than one line");
        return 0;
    }
    if (s.channels < 1 || s.channels > SoundFile::MaxChannels) Finding("a channel count outside the limits");
    if (s.rate < SoundFile::MinRate || s.rate > SoundFile::MaxRate) Finding("a rate outside the limits");
    if (s.samples.size() % s.channels) Finding("samples that make no whole frame");
    if (static_cast<std::int64_t>(s.samples.size()) > SoundFile::MaxSamples) Finding("more samples than the limit");
    if (static_cast<long>(s.Frames()) > SoundFile::MaxSeconds * s.rate) Finding("longer than the limit");
    for (const float v : s.samples)
        if (!std::isfinite(v)) Finding("a sample not finite");
    return 0;
}
