#pragma once
// A network's transfer function as a digital filter.
//
// The bilinear transform maps the analog frequency axis onto the digital one
// with a warp that grows towards half the rate: at 0.4 of the rate a curve's
// features would land tens of percent away from where the network puts them.
// The warp is made exact at 1 kHz, in the middle of what a tone stack shapes
// (its notches and slopes), and the filter runs at Oversampling times the
// sound's rate, where the warp left at 0.4 of the sound's rate, 3 %, falls on
// the top of the band, which the networks leave nearly flat: 4 keeps every
// built-in network within 0.01 dB and 0.3 degree of the engine there, 2 goes
// past a degree. The sound is brought up to that rate and back by a
// linear-phase low-pass whose delay, a whole number of the sound's samples,
// is taken out again when rendering.
//
// The transfer function is taken from its poles and zeros, each mapped on
// its own, and grouped into second-order sections, so that no polynomial of
// high degree is ever expanded in z, where its roots near z = 1 would be lost
// to rounding.
#include "TransferFunction.h"

#include <complex>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <vector>

namespace Audio {

// One second-order section, b0 + b1/z + b2/z^2 over 1 + a1/z + a2/z^2.
struct Section {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// The sections in cascade, times gain, at rate (Hz).
struct Design {
    std::vector<Section> sections;
    double gain = 0;
    double rate = 0;
};

// What Bilinear cannot turn into a filter: more zeros than poles (a gain
// growing without end), or a pole in the right half-plane.
struct Unfilterable : std::domain_error {
    using std::domain_error::domain_error;
};

// The filter of f at rate, the warp made exact at prewarpHz (below rate / 2).
Design Bilinear(const TransferFunction::Function& f, double rate, double prewarpHz);

// The response of d at hz.
std::complex<double> Response(const Design& d, double hz);

// How many times the sound's rate the filter runs at, and the half-length of
// the resampling low-pass, in samples of the sound.
inline constexpr int Oversampling = 4;
inline constexpr int ResamplerHalfLength = 16;

// The design for a sound at rate: at the oversampled rate, the warp exact at
// PrewarpHz.
inline constexpr double PrewarpHz = 1000;
Design ForSound(const TransferFunction::Function& f, double rate);

// A running filter on interleaved blocks of sound. Its design can change
// while it runs without a click: the new design runs beside the old one,
// its state first brought to where it would be had it been running (the last
// HistorySeconds of the sound through it), and the output fades from the old
// to the new over RampSeconds. Interpolating the coefficients themselves
// would keep the sections stable but not their gain: half-way between two
// sections, a pole near z = 1 meets a numerator not yet scaled down for it,
// and the sound jumps by tens of dB for a few milliseconds.
class Filter {
public:
    inline static constexpr double RampSeconds = 0.010;
    inline static constexpr double HistorySeconds = 0.100;

    // Throws std::invalid_argument for channels outside 1..64 or a rate not
    // above 0. The design is the silence until Set is called.
    Filter(double rate, int channels);

    // The new design, made by ForSound at this filter's rate; with ramp false
    // it is taken at once (the first design of a sound). A design given while
    // a fade runs waits for its end; only the latest one waits.
    void Set(const Design& d, bool ramp = true);

    // Filters frames frames of interleaved samples in place.
    void Process(float* samples, std::size_t frames);
    void Process(double* samples, std::size_t frames);

    // The delay of the resampling, in samples of the sound: an impulse comes
    // out centred this late.
    static int Latency() { return 2 * ResamplerHalfLength; }

    // Back to silence, the design kept.
    void Reset();

    double Rate() const { return rate_; }
    int Channels() const { return channels_; }

private:
    struct Channel;
    double Oversampled(Channel& c, double v); // one oversampled sample through the sections
    void Start(const Design& d);
    void AdvanceRamp();

    double rate_;
    int channels_;
    std::vector<double> taps_; // the resampling low-pass at the oversampled rate
    std::vector<Section> to_, now_;
    double toGain_ = 0, nowGain_ = 0;
    std::optional<Design> pending_;
    std::size_t historyLength_ = 1;
    long rampLength_ = 1, rampAt_ = 0; // in oversampled samples
    struct Channel {
        std::vector<double> in;     // the sound's last samples, twice over for a contiguous window
        std::size_t inAt = 0;
        std::vector<double> out;    // the oversampled output's last samples, likewise
        std::size_t outAt = 0;
        std::vector<double> state;  // two per section
        std::vector<double> nextState; // the new design's, while fading
        std::vector<double> history; // the last oversampled samples into the sections
        std::size_t historyAt = 0;
    };
    std::vector<Channel> channel_;
    // Kept between blocks, so that a player's blocks allocate nothing once
    // the first has set their size.
    std::vector<double> block_, up_;
};

// The whole of a sound through the filter of d (made by ForSound at rate),
// its latency taken out: out[i] answers in[i].
void Render(const Design& d, double rate, int channels, std::vector<float>& samples);

} // namespace Audio
