// The sound files' reader: what it reads back from what the writer wrote,
// and a table of files it refuses, with why.
#include "SoundFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A PCM WAV file's bytes: its header as declared, then data bytes as given.
std::string Wav(int channels, std::uint32_t rate, std::uint32_t dataBytes, std::size_t actualData, int bits = 16) {
    std::string s;
    auto u32 = [&s](std::uint32_t v) { for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xff); };
    auto u16 = [&s](std::uint32_t v) { for (int i = 0; i < 2; ++i) s += char((v >> (8 * i)) & 0xff); };
    s += "RIFF";
    // The RIFF size counts what follows its own field: 4 bytes of "WAVE", 24 of the fmt chunk and
    // 8 of the data chunk's header, hence 36 plus the declared data.
    u32(36 + dataBytes);
    s += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    // Byte rate and block size follow from the header's fields: two 16-bit channels at 44100 Hz
    // give 176400 bytes a second and 4 bytes a frame.
    u32(rate * channels * bits / 8);
    u16(channels * bits / 8);
    u16(bits);
    s += "data";
    // The declared length may differ from the bytes appended, which is how the truncated cases are
    // built: 4000 declared, 400 given.
    u32(dataBytes);
    // Only the number of data bytes matters here, not their values.
    for (std::size_t i = 0; i < actualData; ++i) s += char(i * 7);
    return s;
}

struct Bad {
    const char* what;
    std::string bytes;
    const char* why; // a part of the refusal's text
};

TEST(SoundFile, RefusesWithWhy) {
    // Nine 16-bit channels take 18 bytes a frame, so 1800 bytes are 100 frames. The last case
    // lasts only 43.75 seconds but holds 67,200,000 one-byte samples, so only the sample bound can
    // refuse it.
    const Bad cases[] = {
        {"empty", "", "empty"},
        {"text", "frequency,gain\n100,0\n", "not a sound file"},
        {"no channel", Wav(0, 44100, 400, 400), "not a sound file"},
        {"nine channels", Wav(9, 44100, 18 * 100, 18 * 100), "9 channels, at most 8"},
        {"rate too low", Wav(1, 4000, 400, 400), "4000 Hz"},
        {"rate too high", Wav(1, 384000, 400, 400), "384000 Hz"},
        {"data cut short", Wav(2, 44100, 4 * 1000, 4 * 100), "truncated"},
        {"huge declared length", Wav(1, 8000, 0x7ffffff0u, 64), "truncated"},
        {"header alone", Wav(1, 44100, 0, 0).substr(0, 30), "not a sound file"},
        // All there, one frame over ten minutes: 4.8 MB of 8-bit samples.
        {"longer than ten minutes", Wav(1, 8000, 600 * 8000 + 1, 600 * 8000 + 1, 8), "longer than 10 minutes"},
        {"more samples than the bound", Wav(8, 192000, 8 * 8400000, 8 * 8400000, 8), "more than 67108864 samples"},
    };
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.what);
        try {
            SoundFile::ReadBytes(b.bytes.data(), b.bytes.size());
            // Returning at all counts as a failure; only a Refused exception passes.
            ADD_FAILURE() << "read";
        } catch (const SoundFile::Refused& e) {
            EXPECT_NE(std::string(e.what()).find(b.why), std::string::npos) << e.what();
            // The refusal's text must be a single line.
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
        }
    }
}

TEST(SoundFile, ReadsBackWhatItWrote) {
    // The process id keeps concurrent runs from sharing a directory.
    const fs::path dir = fs::temp_directory_path() / ("tonestack-sound-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    SoundFile::Sound s;
    s.rate = 48000;
    s.channels = 3;
    // Three channels of 1000 frames; the samples must come back exactly equal.
    for (int i = 0; i < 3 * 1000; ++i) s.samples.push_back(float(i % 97) / 97.0f - 0.5f);
    SoundFile::WriteFloatWav((dir / "a.wav").string(), s);
    const SoundFile::Sound r = SoundFile::Read((dir / "a.wav").string());
    EXPECT_EQ(r.rate, 48000);
    EXPECT_EQ(r.channels, 3);
    EXPECT_EQ(r.samples, s.samples);
    // A refusal leaves nothing, not even the temporary file.
    s.rate = 4000;
    EXPECT_THROW(SoundFile::WriteFloatWav((dir / "b.wav").string(), s), SoundFile::Refused);
    // A missing directory is refused whatever the rate.
    EXPECT_THROW(SoundFile::WriteFloatWav((dir / "none" / "c.wav").string(), s), SoundFile::Refused);
    s.rate = 48000;
    EXPECT_THROW(SoundFile::WriteFloatWav((dir / "none" / "c.wav").string(), s), SoundFile::Refused);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    // Only the one good file may remain after the three refusals.
    EXPECT_EQ(left, std::vector<std::string>{"a.wav"});
    fs::remove_all(dir);
}

} // namespace
