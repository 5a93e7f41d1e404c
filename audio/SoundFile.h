#pragma once
// Sound files read and written with libsndfile, within limits checked before
// any work: a file that is not a sound, or one that would take more memory
// or time than a tone stack's rendering is worth, is refused with the reason.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace SoundFile {

inline constexpr int MaxChannels = 8;
inline constexpr int MinRate = 8000, MaxRate = 192000;
inline constexpr long MaxSeconds = 600;
// Samples of all channels together: 256 MiB as floats, whatever the file's own format.
inline constexpr std::int64_t MaxSamples = 64LL * 1024 * 1024;
// The file itself, read whole into memory before libsndfile sees it.
inline constexpr std::int64_t MaxBytes = 1024LL * 1024 * 1024;

struct Sound {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved, frames x channels
    std::size_t Frames() const { return channels ? samples.size() / channels : 0; }
};

// Why a file is not read or written, in one English line.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws Refused: not a sound file, truncated, no channel or more than
// MaxChannels, a rate outside MinRate..MaxRate, a declared length over
// MaxSeconds or MaxSamples, a file over MaxBytes.
Sound Read(const std::string& path);
// The same on bytes in memory (a file's whole content).
Sound ReadBytes(const void* data, std::size_t size);

// Writes sound as a 32-bit float WAV file, to a temporary file beside path
// renamed over it at the end: on a refusal nothing is written. Throws Refused
// for a sound outside the limits above or a file that cannot be written.
void WriteFloatWav(const std::string& path, const Sound& sound);

} // namespace SoundFile
