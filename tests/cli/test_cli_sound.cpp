// render and impulse on the command line: the files they write read back and
// analysed against the nodal engine, and the sound files they refuse, with
// why and nothing written.
#include "Networks.h"
#include "Nodal.h"
#include "SoundFile.h"
#include "UserCircuit.h"

#include "SpicePoints.h"
#include "CliRun.h"
#include "SystemTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
constexpr double Pi = std::numbers::pi;
// Where impulse puts the impulse, so that the low-pass's ringing before it is kept.
constexpr int Lead = 32;

using CliRun::Outcome;

// One temporary folder shared by every test here. It is made on the first call and holds each file
// the tests write, and it is also the working folder each run of the tool is given.
SystemTools::TempDir& Dir() {
    static SystemTools::TempDir dir("tonestack-cli-sound");
    return dir;
}

// Runs the built tool with these arguments in the shared folder. The tests read its exit status,
// standard output and standard error from the returned Outcome.
Outcome RunCli(const std::vector<std::string>& args) {
    return CliRun::Run(TONESTACK_CLI, args, Dir().path());
}

// The name used in traces, the options that select a network on the command line, and the circuit
// those options should give. The nodal engine solves that circuit for the reference response.
struct Case {
    std::string name;
    std::vector<std::string> args;
    Nodal::Circuit circuit;
};

// Each built-in network selected by its --network name. Then the default network with no options
// at all, which must match a default UserCircuit passed through FromUser.
std::vector<Case> StockNetworks() {
    std::vector<Case> cases;
    for (const Networks::Builtin& b : Networks::All())
        cases.push_back({b.name, {"--network", b.name}, Networks::Circuit(b)});
    cases.push_back({"the default network", {}, Nodal::FromUser(UserCircuit::Circuit{})});
    return cases;
}

// Solves the circuit at angular frequency 2π·hz. The gain error is 20·log10(|got|/|want|) and the
// phase error is arg(got/want), which falls in ±180°. Only the largest absolute value of each is
// kept, so callers start both at 0. For example, got = 2·want gives 6.02 dB and 0°. A new engine
// is built on each call.
void Compare(std::complex<double> got, const Nodal::Circuit& c, double hz, double& worstDb, double& worstDeg) {
    Nodal::Engine engine(c);
    const std::complex<long double> want = engine.Transmittance(2 * std::numbers::pi_v<long double> * hz);
    const double dB = 20 * std::log10(std::abs(got) / static_cast<double>(std::abs(want)));
    const double deg = std::arg(got / std::complex<double>(want)) * 180 / Pi;
    worstDb = std::max(worstDb, std::fabs(dB));
    worstDeg = std::max(worstDeg, std::fabs(deg));
}

// The spectrum of the impulse file, its lead taken out, against the engine
// from 20 Hz to 0.4 of the rate.
TEST(CliSound, ImpulseSpectrumIsTheCircuitsResponse) {
    for (const int rate : {44100, 96000})
        for (const Case& c : StockNetworks()) {
            SCOPED_TRACE(c.name + " at " + std::to_string(rate));
            // Each case overwrites the same file, so what is read back is only this run's output.
            const std::string file = (Dir().path() / "ir.wav").string();
            std::vector<std::string> args = {"impulse", file, "--rate", std::to_string(rate), "--length", "0.5"};
            args.insert(args.end(), c.args.begin(), c.args.end());
            const Outcome r = RunCli(args);
            ASSERT_EQ(r.status, 0) << r.err;
            const SoundFile::Sound s = SoundFile::Read(file);
            ASSERT_EQ(s.rate, rate);
            ASSERT_EQ(s.channels, 1);
            // A length of 0.5 s gives rate/2 frames: 22050 at 44100 Hz and 48000 at 96000 Hz.
            ASSERT_EQ(s.Frames(), static_cast<std::size_t>(rate / 2));
            double worstDb = 0, worstDeg = 0;
            // The frequencies are spaced on a log scale, each 5% above the last, from 20 Hz up to
            // 0.4 of the rate, which is 17640 Hz at 44100.
            for (double hz = 20; hz <= 0.4 * rate; hz *= 1.05) {
                std::complex<double> h = 0;
                // This is a DFT at an arbitrary frequency, with time measured from sample Lead,
                // where the impulse sits. Without that shift the Lead-sample delay would add
                // linear phase. At 1 kHz and 44100 Hz, that is 360·1000·32/44100 ≈ 261°.
                for (std::size_t i = 0; i < s.samples.size(); ++i)
                    h += double(s.samples[i]) * std::polar(1.0, -2 * Pi * hz * (double(i) - Lead) / rate);
                Compare(h, c.circuit, hz, worstDb, worstDeg);
            }
            // Printed for each case so the margins show in the log even when the test passes.
            std::printf("impulse %-22s %6d Hz: |gain| within %.4f dB, |phase| within %.4f deg\n", c.name.c_str(), rate,
                        worstDb, worstDeg);
            // The impulse file must match the engine within 0.1 dB and 1° at every frequency
            // tried.
            EXPECT_LT(worstDb, 0.1);
            EXPECT_LT(worstDeg, 1.0);
        }
}

// A file of tones on the bins of a window, rendered; each tone's ratio out to
// in read once the network's transients have died. --gain-db adds its gain.
TEST(CliSound, RenderedTonesFollowTheCircuit) {
    for (const int rate : {44100, 96000})
        for (const Case& c : StockNetworks()) {
            SCOPED_TRACE(c.name + " at " + std::to_string(rate));
            // The analysis window is n samples long. It is read only after settle frames (half a
            // second, 22050 at 44100 Hz) so the network's transients have died.
            const std::size_t n = 8192, settle = static_cast<std::size_t>(rate) / 2;
            std::vector<std::size_t> bins;
            // There are 30 log-spaced targets from 25 Hz to 0.4 of the rate, each rounded down to
            // a DFT bin k = hz·n/rate and at least 1. A target landing on a bin already taken is
            // dropped. At 44100 Hz, 25 Hz gives bin 4 and the next target, ≈31.3 Hz, gives bin 5.
            for (int i = 0; i < 30; ++i) {
                const double hz = 25 * std::pow(0.4 * rate / 25, i / 29.0);
                const std::size_t k = std::max<std::size_t>(1, static_cast<std::size_t>(hz * n / rate));
                if (bins.empty() || k > bins.back()) bins.push_back(k);
            }
            SoundFile::Sound in;
            in.rate = rate;
            in.channels = 2; // the second channel the first, inverted
            // Interleaved stereo, two samples per frame, zeroed first.
            in.samples.assign(2 * (settle + n), 0.0f);
            for (std::size_t i = 0; i < settle + n; ++i) {
                double v = 0;
                for (std::size_t j = 0; j < bins.size(); ++j)
                    v += std::cos(2 * Pi * double(bins[j] * i) / double(n) + Pi * double(j * j) / double(bins.size()));
                // Dividing by the number of tones keeps every sample within ±1.
                in.samples[2 * i] = static_cast<float>(v / double(bins.size()));
                in.samples[2 * i + 1] = -in.samples[2 * i];
            }
            const std::string inFile = (Dir().path() / "tones.wav").string(),
                              outFile = (Dir().path() / "rendered.wav").string();
            // Written as floating-point WAV, so the values above are what the tool reads.
            SoundFile::WriteFloatWav(inFile, in);
            // The -6 dB gain is undone before comparing, by the factor 10^(6/20) ≈ 1.995.
            std::vector<std::string> args = {"render", inFile, outFile, "--gain-db", "-6"};
            args.insert(args.end(), c.args.begin(), c.args.end());
            const Outcome r = RunCli(args);
            ASSERT_EQ(r.status, 0) << r.err;
            const SoundFile::Sound out = SoundFile::Read(outFile);
            ASSERT_EQ(out.rate, rate);
            ASSERT_EQ(out.channels, 2);
            ASSERT_EQ(out.Frames(), in.Frames());
            double worstDb = 0, worstDeg = 0;
            // For each bin, the DFT of the input's first channel and of both output channels over
            // the settled window.
            for (const std::size_t k : bins) {
                std::complex<double> x = 0, y = 0, y2 = 0;
                for (std::size_t i = 0; i < n; ++i) {
                    const std::complex<double> e = std::polar(1.0, -2 * Pi * double(k * i) / double(n));
                    x += double(in.samples[2 * (settle + i)]) * e;
                    y += double(out.samples[2 * (settle + i)]) * e;
                    y2 += double(out.samples[2 * (settle + i) + 1]) * e;
                }
                // The output's second channel must be the exact negative of its first, within 1e-5
                // of its size. That shows both channels went through the same network separately.
                EXPECT_NEAR(std::abs(y2 + y), 0, 1e-5 * std::abs(y)) << "the channels mixed";
                // The ratio out to in at bin k is compared at its exact frequency k·rate/n, for
                // example 21.53 Hz for bin 4 at 44100.
                Compare(y / x * std::pow(10.0, 6.0 / 20), c.circuit, double(k) * rate / double(n), worstDb, worstDeg);
            }
            std::printf("render  %-22s %6d Hz: |gain| within %.4f dB, |phase| within %.4f deg\n", c.name.c_str(), rate,
                        worstDb, worstDeg);
            EXPECT_LT(worstDb, 0.1);
            EXPECT_LT(worstDeg, 1.0);
        }
}

// Builds a 16-bit PCM WAV in memory whose data chunk declares dataBytes but carries actualData
// filler bytes. This lets the header claim more data than is there. All fields are little-endian.
// The RIFF size is 36 + dataBytes: 4 for "WAVE", 24 for the fmt chunk and 8 for the data chunk's
// header. The byte rate is rate·channels·2 and the block align is channels·2.
std::string PcmWav(int channels, std::uint32_t rate, std::uint32_t dataBytes, std::size_t actualData) {
    std::string s;
    auto u32 = [&s](std::uint32_t v) { for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xff); };
    auto u16 = [&s](std::uint32_t v) { for (int i = 0; i < 2; ++i) s += char((v >> (8 * i)) & 0xff); };
    s += "RIFF";
    u32(36 + dataBytes);
    s += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * channels * 2);
    u16(channels * 2);
    u16(16);
    s += "data";
    u32(dataBytes);
    // Filler bytes; their values only need to fill the chunk.
    for (std::size_t i = 0; i < actualData; ++i) s += char(i * 13);
    return s;
}

// Each bad input refused in one line that says why, exit 2, and no file
// left behind: neither OUT nor a temporary one.
TEST(CliSound, BadSoundFilesAreRefusedAndNothingIsWritten) {
    struct Bad {
        const char* what;
        std::string bytes; // the input's content
        const char* why;
    };
    // The last two declare far more data than they carry: 40000 bytes against 400, and almost 2^31
    // against 64.
    const Bad cases[] = {
        {"not a sound file", "hello, world\n", "not a sound file"},
        {"empty", "", "empty"},
        {"no channel", PcmWav(0, 44100, 400, 400), "not a sound file"},
        {"nine channels", PcmWav(9, 44100, 1800, 1800), "9 channels, at most 8"},
        {"rate too low", PcmWav(1, 4000, 400, 400), "a rate of 4000 Hz"},
        {"rate too high", PcmWav(1, 200000, 400, 400), "a rate of 200000 Hz"},
        {"truncated", PcmWav(2, 44100, 40000, 400), "truncated"},
        {"huge declared length", PcmWav(1, 8000, 0x7ffffff0u, 64), "truncated"},
    };
    // The folder is emptied and remade for each case, so the listing below sees only what this run
    // left.
    const fs::path work = Dir().path() / "bad";
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.what);
        fs::remove_all(work);
        fs::create_directories(work);
        {
            // The stream is closed at the end of this block, before the tool reads the file.
            std::ofstream f(work / "in.wav", std::ios::binary);
            f << b.bytes;
        }
        const Outcome r = RunCli({"render", (work / "in.wav").string(), (work / "out.wav").string()});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(b.why), std::string::npos) << r.err;
        // The refusal is exactly one line on standard error.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(work)) left.push_back(e.path().filename().string());
        // Only the input may remain. There must be no OUT and no temporary file beside it.
        EXPECT_EQ(left, std::vector<std::string>{"in.wav"});
    }
    // An OUT that cannot be written: the folder is not there.
    fs::remove_all(work);
    fs::create_directories(work);
    // Nothing may be created in work, not even the missing folder "none".
    const Outcome r = RunCli({"impulse", (work / "none" / "ir.wav").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot be written"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(work));
}

// Bad command lines exit with 2 and one line naming the reason, and each command's help lists its
// options.
TEST(CliSound, UsageErrors) {
    struct Bad {
        std::vector<std::string> args;
        const char* why;
    };
    // The rate 7999 is one below the lowest accepted, 61 one above the longest, and a gain of nan
    // is refused like an out-of-range one.
    const Bad cases[] = {
        {{"render"}, "missing IN.wav and OUT.wav"},
        {{"render", "--network", "fmv"}, "missing IN.wav and OUT.wav"},
        {{"impulse", "x.wav", "--rate", "7999"}, "from 8000 to 192000"},
        {{"impulse", "x.wav", "--length", "0"}, "above 0"},
        {{"impulse", "x.wav", "--length", "61"}, "at most 60"},
        {{"render", "a.wav", "b.wav", "--gain-db", "nan"}, "from -60 to 60"},
        {{"impulse", "x.wav", "--network", "nosuch"}, "--network"},
    };
    for (const Bad& b : cases) {
        std::vector<std::string> args = b.args;
        const Outcome r = RunCli(args);
        EXPECT_EQ(r.status, 2) << b.args[0];
        EXPECT_NE(r.err.find(b.why), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // The main help names impulse, and each command's help names one of its own options.
    EXPECT_NE(RunCli({"--help"}).out.find("impulse"), std::string::npos);
    EXPECT_NE(RunCli({"render", "--help"}).out.find("--gain-db"), std::string::npos);
    EXPECT_NE(RunCli({"impulse", "--help"}).out.find("--length"), std::string::npos);
}

} // namespace
