#pragma once
// What the parts' tolerances do to a network's response: the worst case over
// the parts' extremes, a Monte Carlo band, and each part's sensitivity.
//
// The parts that vary are the network's resistors, capacitors and inductors
// and its pots' totals (both legs of a pot move together, its setting does
// not); the driving stage and the load are the circuit's surroundings and
// stay as they are. A part of 0 stays 0, so the network's shape, its merged
// nodes, is the same for every draw and is worked out once.
//
// The nominal curve and the sensitivities are computed in long double; the
// corners and the Monte Carlo draws, some fifteen million solves for a band
// of 10 000 circuits over 1441 columns, in double, which holds the gains to
// far better than the width of any band.
#include "Nodal.h"

#include <atomic>
#include <complex>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Tolerance {

// Default tolerances, as fractions of the value.
inline constexpr double ResistorTolerance = 0.05, CapacitorTolerance = 0.10, InductorTolerance = 0.10,
                        PotTolerance = 0.20;
// Above this many parts with a tolerance the corners are not all visited
// (2^12 = 4096 circuits per column); see Compute.
inline constexpr int MaxCornerParts = 12;
inline constexpr int MaxRuns = 1000000;

enum class Distribution {
    Uniform, // evenly over value x (1 - t .. 1 + t)
    Normal,  // t is 3 sigma; draws beyond t are drawn again
};

// A part that varies: a part of the circuit or a pot's total.
struct Param {
    std::string name; // the part's name; a netlist's pot without its P (treble)
    bool pot = false;
    Nodal::Kind kind = Nodal::Kind::Resistor; // a pot's total is a resistance
    long double value = 0;                    // the nominal value or total
    double tolerance = 0;                     // a fraction: 0.05 for 5 %
};

// The circuit's parts, in its order (parts, then pots), with the default tolerances.
std::vector<Param> Params(const Nodal::Circuit& c);
// Sets the tolerance of the part called name (case aside) to fraction; false
// when there is none.
bool SetTolerance(std::vector<Param>& params, std::string_view name, double fraction);

// The circuit with every part's value multiplied by its factor (one per Param).
Nodal::Circuit Scaled(const Nodal::Circuit& c, const std::vector<long double>& factors);

// The network solved for any factors of its parts: built once, it allocates
// nothing per solve. Throws Nodal::Unsolvable where Nodal::Engine does.
class Model {
public:
    explicit Model(const Nodal::Circuit& c);
    std::size_t Params() const { return params_; }

    // Vout / Vsource at w (rad/s) with each part at factor x its value, in
    // double. Not finite where the system is singular.
    std::complex<double> Transmittance(double w, const double* factors);
    // The same in two steps, for many frequencies of one draw: the parts'
    // admittances once, then each frequency.
    void Prepare(const double* factors);
    std::complex<double> At(double w);
    // At each of count frequencies at once: the elimination of a network
    // without inductors takes the same steps at every frequency, done for
    // all of them side by side.
    void At(const double* w, std::size_t count, std::complex<double>* h);

    // p dH/dp for each part p at w, by the adjoint of the nodal solve: with
    // Y x = b and Y^T l = e_out, dH = -l^T dY x, Y being symmetric. Also sets
    // h to H. Throws Nodal::Unsolvable where the system is singular.
    std::vector<std::complex<long double>> Derivatives(long double w, std::complex<long double>& h);

    // One two-terminal admittance once the pots are split and the zeros
    // merged: its part (-1 for the source's and the load's), its kind, its
    // unknowns (-1 ground, -2 the input held at 1 V) and its nominal value.
    struct Branch {
        int param;
        Nodal::Kind kind;
        int p, q;
        long double value;
    };

private:
    template <class T> bool Solve(T w, const T* factors, bool adjoint);

    std::size_t params_ = 0;
    int n_ = 0;
    int out_ = -1; // as in Nodal::Engine: -1 grounded, -2 the driven input
    int in_ = -1;
    long double sourceG_ = 0; // the Norton source's conductance, 0 for an ideal source
    std::vector<Branch> branches_;
    // Prepare's matrices, n x (n + 1) with the right-hand side: the
    // conductances, the capacitances and the inverse inductances.
    std::vector<double> g_, c_, l_;
    bool inductors_ = false;
    std::vector<std::complex<double>> md_;
    std::vector<double> re_, im_, fr_, fi_; // At's columns side by side
    std::vector<std::complex<long double>> ml_;
    std::vector<int> perm_;
};

// The response at each column: the nominal curve and its two bands, gains in
// dB and phases in degrees. A band's phases are the nominal phase plus the
// deviations, each deviation taken in (-180, 180].
struct Band {
    std::vector<double> freq;
    std::vector<long double> nominalDb, nominalDeg;
    std::vector<double> worstLowDb, worstHighDb, worstLowDeg, worstHighDeg;
    std::vector<double> mcLowDb, mcHighDb, mcLowDeg, mcHighDeg; // 5th and 95th percentiles
    bool allCorners = true; // every corner visited, not the sensitivities' corners
    bool cancelled = false; // stopped by the cancel flag: the bands are incomplete
};

struct Settings {
    std::vector<Param> params;
    int runs = 1000;
    std::uint64_t seed = 1;
    Distribution distribution = Distribution::Uniform;
    int threads = 2;
    // Called from the workers, one call at a time, with the fraction done (0..1).
    std::function<void(double)> progress;
    // Set from any thread to stop at the next block of columns.
    const std::atomic<bool>* cancel = nullptr;
};

// The factors of Monte Carlo sample index: each from its own stream, a
// std::mt19937_64 seeded with a splitmix64 of seed + index, through this
// file's own distributions, so that a seed gives the same draws on every
// platform and whatever the number of threads.
std::vector<double> Factors(const Settings& s, std::uint64_t index);

// The p-th percentile (0..1) of n sorted samples by nearest rank: the index
// of the smallest sample with at least p n samples at or below it.
std::size_t PercentileRank(std::size_t n, double p);

// The circuit's bands at freqs (Hz), the columns shared among s.threads
// workers. The worst case starts from every corner (each part with a
// tolerance at either end of it) for up to MaxCornerParts parts; beyond, at
// each frequency, from the two corners the gain's sensitivities point to,
// the phase's two, and each part alone at its ends. From the best point
// found for each extreme, each part in turn then goes to the top of the
// parabola through its ends and its middle when that lies inside and does
// better, twice over: a part need not push the response one way over its
// whole tolerance. The Monte Carlo band is the 5th and 95th percentiles of
// s.runs draws (Factors). Throws Nodal::Unsolvable when the nominal network
// or a drawn circuit has no answer at some frequency.
Band Compute(const Nodal::Circuit& c, const std::vector<double>& freqs, const Settings& s);

// The change of the gain in dB and of the phase in degrees per +1 % of each
// part, at f Hz: p dG/dp / 100, from the derivatives.
struct Sensitivity {
    std::string name;
    long double value;
    long double dbPerPercent, degPerPercent;
};
std::vector<Sensitivity> Sensitivities(const Nodal::Circuit& c, long double f);

} // namespace Tolerance
