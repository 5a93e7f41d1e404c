// The parts' tolerances: the sensitivities against central differences of the
// nodal engine, the worst case around every Monte Carlo draw, the draws'
// streams, the percentiles, and a low-pass whose extremes are known.
#include "NetlistReader.h"
#include "Networks.h"
#include "Nodal.h"
#include "Tolerance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

namespace {

// Pi to long double precision, used to turn hertz into angular frequency for the engine and
// radians into degrees.
constexpr long double PiL = 3.141592653589793238462643383279502884L;

// Builds a fresh engine for each call, so the two scaled copies in the difference test are
// evaluated independently; a zero transmittance gives -inf dB.
long double GainDb(const Nodal::Circuit& c, long double f) {
    return 20 * std::log10(std::abs(Nodal::Engine(c).Transmittance(2 * PiL * f)));
}
// std::arg returns a value in (-pi, pi], so callers must wrap any difference of two phases
// themselves, because nearby phases can straddle the cut.
long double PhaseDeg(const Nodal::Circuit& c, long double f) {
    return std::arg(Nodal::Engine(c).Transmittance(2 * PiL * f)) * 180 / PiL;
}

// Spaces count frequencies by equal ratios, with both ends included. For count 3 over 10..40000,
// the middle one is 10 * 4000^0.5, about 632.5. count must be at least 2, since count 1 divides
// zero by zero.
std::vector<double> LogFreqs(int count, double from = 10, double to = 40000) {
    std::vector<double> f;
    for (int i = 0; i < count; ++i) f.push_back(from * std::pow(to / from, i / (count - 1.0)));
    return f;
}

// A network of each kind: every built-in at its first preset, the program's
// own from the user's circuit, one with inductors, and a ladder with more
// parts than the corners are visited for.
struct Named {
    std::string name;
    // Each copy made in NetworksAtSettings changes its own pots and load and leaves the base
    // network alone.
    Nodal::Circuit circuit;
};

// Two paths run from in to out, each through its own inductor, so the L parts get sensitivities
// and bands as well.
const char* const Inductive = "R1 in a 1k\nL1 a out 100m\nC1 out 0 100n\nR2 out 0 10k\nL2 in b 10m\nR3 b out 47k\n"
                              ".input in\n.output out\n";
// Low-pass and high-pass sections in turn: the parts pull the gain both ways.
const char* const Ladder = "R1 in a 10k\nC1 a 0 10n\nR2 a b 22k\nC2 b 0 4.7n\nC3 b c 10n\nR3 c 0 100k\n"
                           "C4 c d 2.2n\nR4 d 0 47k\nR5 d e 10k\nC5 e 0 1n\nC6 e f 22n\nR6 f 0 220k\n"
                           "R7 f out 4.7k\nC7 out 0 1n\n.input in\n.output out\n";

std::vector<Named> Networks() {
    std::vector<Named> all;
    for (const Networks::Builtin& b : Networks::All())
        all.push_back({b.name, Networks::Circuit(b, b.presets.empty() ? nullptr : &b.presets[0])});
    all.push_back({"user", Nodal::FromUser(UserCircuit::Circuit{})});
    all.push_back({"inductive", NetlistReader::Read(Inductive).circuit});
    all.push_back({"ladder", NetlistReader::Read(Ladder).circuit});
    return all;
}

// A network at a few settings of its pots, and behind a source and into a load.
std::vector<Named> NetworksAtSettings() {
    std::vector<Named> all;
    for (const Named& n : Networks()) {
        // Every pot of a network is moved to the same setting at once. The break below means a
        // network without pots appears only once, at setting 0.
        for (int setting : {0, 30, 50, 100}) {
            Named m = n;
            for (Nodal::Pot& p : m.circuit.pots) p.setting = setting;
            m.name += " at " + std::to_string(setting);
            // Only the copy at 30 also gets a 38 k source and a 1 M, 220 pF load, so source and
            // load are covered without doubling every case.
            if (setting == 30) m.circuit.sourceR = 38000, m.circuit.loadR = 1e6L, m.circuit.loadC = 220e-12L;
            all.push_back(m);
            if (n.circuit.pots.empty()) break;
        }
    }
    return all;
}

// A grounded output's -inf is as near -inf as can be.
bool Near(long double a, long double b, long double relative, long double absolute) {
    // Equal values, two equal infinities included, pass here. Without this, -inf minus -inf would
    // give NaN and fail the bound below.
    if (a == b) return true;
    // The relative part scales with the larger magnitude, and the absolute part covers values near
    // zero: 1e-6 relative on 10 dB allows 1e-5 dB.
    return std::fabs(a - b) <= relative * std::max(std::fabs(a), std::fabs(b)) + absolute;
}

TEST(Tolerance, SensitivitiesAgreeWithCentralDifferences) {
    // Each part is scaled by 1 + h and then by 1 - h, one part at a time. The central difference
    // therefore divides by 2h, the width of that relative step.
    constexpr long double h = 1e-5L;
    int checked = 0;
    for (const Named& n : NetworksAtSettings()) {
        const std::vector<Tolerance::Param> params = Tolerance::Params(n.circuit);
        for (long double f : {31.0L, 700.0L, 5000.0L, 18000.0L}) {
            const std::vector<Tolerance::Sensitivity> table = Tolerance::Sensitivities(n.circuit, f);
            ASSERT_EQ(table.size(), params.size()) << n.name;
            for (std::size_t i = 0; i < params.size(); ++i) {
                // Every factor starts at 1, so only part i moves.
                std::vector<long double> up(params.size(), 1), down(params.size(), 1);
                up[i] = 1 + h, down[i] = 1 - h;
                const Nodal::Circuit a = Tolerance::Scaled(n.circuit, up), b = Tolerance::Scaled(n.circuit, down);
                // Per +1 %: the change per unit of relative change, over 100.
                // A grounded output (-inf dB either side) has no change.
                const long double ga = GainDb(a, f), gb = GainDb(b, f);
                // Worked example: ga - gb = 2e-7 dB with h = 1e-5 gives 2e-7 / 2e-5 / 100 = 1e-4
                // dB per percent.
                const long double db = ga == gb ? 0 : (ga - gb) / (2 * h) / 100;
                long double turn = PhaseDeg(a, f) - PhaseDeg(b, f);
                // Brings the difference back within 180 degrees, so a phase crossing ±180 between
                // the two scalings does not show as a 360 degree jump.
                turn -= 360 * std::round(turn / 360);
                const long double deg = turn / (2 * h) / 100;
                EXPECT_EQ(table[i].name, params[i].name);
                EXPECT_TRUE(Near(table[i].dbPerPercent, db, 1e-6L, 1e-12L))
                    << n.name << " " << params[i].name << " at " << f << " Hz: " << table[i].dbPerPercent << " dB vs "
                    << db;
                EXPECT_TRUE(Near(table[i].degPerPercent, deg, 1e-6L, 1e-12L))
                    << n.name << " " << params[i].name << " at " << f << " Hz: " << table[i].degPerPercent
                    << " deg vs " << deg;
                ++checked;
            }
        }
    }
    // Guards against the loops checking too few cases, for instance if Params came back empty for
    // most networks.
    EXPECT_GT(checked, 500);
}

// The phase's deviation from the nominal, in (-180, 180].
double Deviation(double deg, double nominal) {
    double d = deg - nominal;
    // For example, 355 becomes -5 and -190 becomes 170.
    d -= 360 * std::round(d / 360);
    return d;
}

struct BandCase {
    Tolerance::Distribution distribution;
    int runs;
};

TEST(Tolerance, WorstCaseHoldsEveryMonteCarloDraw) {
    const std::vector<double> freqs = LogFreqs(41);
    for (const Named& n : NetworksAtSettings()) {
        for (const BandCase& bc : {BandCase{Tolerance::Distribution::Uniform, 2500},
                                   BandCase{Tolerance::Distribution::Normal, 301}}) {
            Tolerance::Settings s;
            s.params = Tolerance::Params(n.circuit);
            s.runs = bc.runs;
            s.seed = 7;
            s.distribution = bc.distribution;
            const Tolerance::Band band = Tolerance::Compute(n.circuit, freqs, s);
            // The flag is tied to each network's parameter count, so networks with few parts and
            // the large ladder are both checked.
            EXPECT_EQ(band.allCorners, s.params.size() <= Tolerance::MaxCornerParts) << n.name;
            Tolerance::Model model(n.circuit);
            std::vector<std::vector<double>> gains(freqs.size()), phases(freqs.size());
            for (int r = 0; r < s.runs; ++r) {
                // The run index r gives the same factors Compute used for run r. Replaying the
                // draws therefore relies on Factors depending only on the settings and the index.
                const std::vector<double> f = Tolerance::Factors(s, static_cast<std::uint64_t>(r));
                for (std::size_t k = 0; k < freqs.size(); ++k) {
                    // Model takes one factor per parameter, in the order Params returned them.
                    const std::complex<double> h = model.Transmittance(2 * PiL * freqs[k], f.data());
                    gains[k].push_back(20 * std::log10(std::abs(h)));
                    // Phases are kept as deviations from the nominal, and the band limits are
                    // shifted by the nominal below, so a draw that wraps past ±180 still compares
                    // correctly.
                    phases[k].push_back(Deviation(std::arg(h) * 180 / PiL, band.nominalDeg[k]));
                }
            }
            for (std::size_t k = 0; k < freqs.size(); ++k) {
                const double nominal = static_cast<double>(band.nominalDeg[k]);
                for (int r = 0; r < s.runs; ++r) {
                    // A draw at -inf is skipped, phase check included, only when the band's low
                    // edge is -inf too. std::arg of zero is 0, which need not lie inside the band.
                    if (gains[k][r] == -HUGE_VAL && band.worstLowDb[k] == -HUGE_VAL) continue;
                    ASSERT_GE(gains[k][r], band.worstLowDb[k] - 1e-9) << n.name << " draw " << r << " at " << freqs[k];
                    ASSERT_LE(gains[k][r], band.worstHighDb[k] + 1e-9) << n.name << " draw " << r << " at " << freqs[k];
                    ASSERT_GE(phases[k][r], band.worstLowDeg[k] - nominal - 1e-7) << n.name << " at " << freqs[k];
                    ASSERT_LE(phases[k][r], band.worstHighDeg[k] - nominal + 1e-7) << n.name << " at " << freqs[k];
                }
                // The nominal response must lie inside its own worst-case band.
                EXPECT_LE(band.worstLowDb[k], band.nominalDb[k] + 1e-12) << n.name;
                EXPECT_GE(band.worstHighDb[k], band.nominalDb[k] - 1e-12) << n.name;
                // The percentiles are the draws' own, by nearest rank.
                std::sort(gains[k].begin(), gains[k].end());
                std::sort(phases[k].begin(), phases[k].end());
                // Ranks index the sorted draws from zero. For 2500 runs at 5 %, the rank is 124.
                const std::size_t lo = Tolerance::PercentileRank(gains[k].size(), 0.05),
                                  hi = Tolerance::PercentileRank(gains[k].size(), 0.95);
                // A zero relative tolerance keeps -inf equal only to -inf while still allowing
                // 1e-9 dB of rounding.
                EXPECT_TRUE(Near(band.mcLowDb[k], gains[k][lo], 0, 1e-9)) << n.name << " at " << freqs[k];
                EXPECT_TRUE(Near(band.mcHighDb[k], gains[k][hi], 0, 1e-9)) << n.name << " at " << freqs[k];
                // The band's phase percentiles are absolute degrees, so subtracting the nominal
                // puts them on the deviation scale of the sorted draws.
                EXPECT_NEAR(band.mcLowDeg[k] - nominal, phases[k][lo], 1e-7) << n.name << " at " << freqs[k];
                EXPECT_NEAR(band.mcHighDeg[k] - nominal, phases[k][hi], 1e-7) << n.name << " at " << freqs[k];
            }
        }
    }
}

bool SameBand(const Tolerance::Band& a, const Tolerance::Band& b) {
    // Exact equality on all eight band vectors, so any change in draw order or summation between
    // thread counts shows up.
    return a.worstLowDb == b.worstLowDb && a.worstHighDb == b.worstHighDb && a.worstLowDeg == b.worstLowDeg &&
           a.worstHighDeg == b.worstHighDeg && a.mcLowDb == b.mcLowDb && a.mcHighDb == b.mcHighDb &&
           a.mcLowDeg == b.mcLowDeg && a.mcHighDeg == b.mcHighDeg;
}

TEST(Tolerance, ASeedGivesTheSameBandWhateverTheThreads) {
    const Nodal::Circuit c = Nodal::FromUser(UserCircuit::Circuit{});
    const std::vector<double> freqs = LogFreqs(97);
    for (Tolerance::Distribution d : {Tolerance::Distribution::Uniform, Tolerance::Distribution::Normal}) {
        Tolerance::Settings s;
        s.params = Tolerance::Params(c);
        s.runs = 2000;
        s.seed = 12345;
        s.distribution = d;
        s.threads = 1;
        const Tolerance::Band one = Tolerance::Compute(c, freqs, s);
        // Running again with one thread first checks repeatability on its own. Three threads then
        // split 2000 runs unevenly.
        EXPECT_TRUE(SameBand(one, Tolerance::Compute(c, freqs, s)));
        for (int threads : {2, 3}) {
            s.threads = threads;
            EXPECT_TRUE(SameBand(one, Tolerance::Compute(c, freqs, s))) << threads << " threads";
        }
        s.seed = 12346;
        // A different seed must change the band; otherwise the seed would be ignored.
        EXPECT_FALSE(SameBand(one, Tolerance::Compute(c, freqs, s))) << "another seed, the same band";
    }
}

// The draws come from std::mt19937_64, fully specified by the standard,
// seeded with a splitmix64 of seed + index, and the top 53 bits of each
// output: what this test derives on its own must come out.
TEST(Tolerance, DrawsFollowTheirDocumentedStream) {
    const Nodal::Circuit c = Nodal::FromUser(UserCircuit::Circuit{});
    Tolerance::Settings s;
    s.params = Tolerance::Params(c);
    s.seed = 99;
    for (std::uint64_t index : {0ULL, 1ULL, 4096ULL}) {
        // Rebuilds the per-draw generator seed independently from seed + index. Index 4096 checks
        // a draw far from the start.
        std::uint64_t x = s.seed + index + 0x9e3779b97f4a7c15ULL;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        std::mt19937_64 g(x ^ (x >> 31));
        const std::vector<double> f = Tolerance::Factors(s, index);
        ASSERT_EQ(f.size(), s.params.size());
        for (std::size_t i = 0; i < f.size(); ++i) {
            // The top 53 bits scaled by 2^-53 give u in [0, 1), so each factor lies in [1 - t, 1 +
            // t).
            const double u = static_cast<double>(g() >> 11) * 0x1.0p-53;
            // This is the uniform formula, and distribution has not been set yet, so the check
            // relies on the Settings default producing it.
            EXPECT_EQ(f[i], 1 + s.params[i].tolerance * (2 * u - 1)) << index << " " << i;
        }
    }
    // The normal draws stay within the tolerance and spread as t / 3.
    s.distribution = Tolerance::Distribution::Normal;
    double sum = 0, squares = 0;
    const int runs = 20000;
    for (int r = 0; r < runs; ++r) {
        const std::vector<double> f = Tolerance::Factors(s, static_cast<std::uint64_t>(r));
        // The 1e-15 relative slack allows for rounding at the edge where the normal draw is cut
        // off.
        for (std::size_t i = 0; i < f.size(); ++i) ASSERT_LE(std::fabs(f[i] - 1), s.params[i].tolerance * (1 + 1e-15));
        // Only the first parameter's spread is measured, in units of its tolerance, so z = ±1 is
        // the cut-off edge.
        const double z = (f[0] - 1) / s.params[0].tolerance;
        sum += z, squares += z * z;
    }
    EXPECT_NEAR(sum / runs, 0, 0.01);
    // A normal truncated at 3 sigma has 0.9733 sigma.
    EXPECT_NEAR(std::sqrt(squares / runs), 0.9733 / 3, 0.01);
}

TEST(Tolerance, PercentileRanks) {
    struct Case {
        std::size_t n;
        double p;
        std::size_t rank;
    };
    // Each expected rank is ceil(n * p) - 1: 20 at 0.95 gives 19 - 1 = 18, 101 at 0.05 gives 6 - 1
    // = 5, and a single draw gives 0 for both.
    for (const Case& c : {Case{1, 0.05, 0}, Case{1, 0.95, 0}, Case{20, 0.05, 0}, Case{20, 0.95, 18},
                          Case{100, 0.05, 4}, Case{100, 0.95, 94}, Case{10000, 0.05, 499}, Case{10000, 0.95, 9499},
                          Case{101, 0.05, 5}, Case{101, 0.95, 95}})
        EXPECT_EQ(Tolerance::PercentileRank(c.n, c.p), c.rank) << c.n << " " << c.p;
}

// R then C to ground: the gain falls and the phase lags as RC grows, so the
// worst case is at both parts low and both high, whatever the frequency.
TEST(Tolerance, LowPassCornersAreKnown) {
    Nodal::Circuit c = NetlistReader::Read("R1 in out 1k\nC1 out 0 100n\n.input in\n.output out\n").circuit;
    const std::vector<double> freqs = LogFreqs(25);
    Tolerance::Settings s;
    s.params = Tolerance::Params(c);
    // "r1" finds the part named R1, so names match without regard to case. An unknown name returns
    // false and changes nothing.
    ASSERT_TRUE(Tolerance::SetTolerance(s.params, "r1", 0.10));
    ASSERT_TRUE(Tolerance::SetTolerance(s.params, "C1", 0.05));
    EXPECT_FALSE(Tolerance::SetTolerance(s.params, "r2", 0.10));
    s.runs = 500;
    const Tolerance::Band band = Tolerance::Compute(c, freqs, s);
    // RC = 1e-4 s, which puts the corner at 1/(2 pi RC), about 1591.55 Hz, the middle frequency of
    // the sensitivity loop below.
    const double rc = 1e3 * 100e-9;
    for (std::size_t k = 0; k < freqs.size(); ++k) {
        const double w = 2 * static_cast<double>(PiL) * freqs[k];
        // |H|^2 = 1 / (1 + (wRC)^2), so the gain is -10 log10(1 + (wRC)^2), which is -3.01 dB at
        // the corner.
        auto gain = [w](double t) { return -10 * std::log10(1 + w * t * w * t); };
        auto phase = [w](double t) { return -std::atan(w * t) * 180 / static_cast<double>(PiL); };
        // R at -10 % and C at -5 % scale RC by 0.855, and both high scale it by 1.155. The
        // smallest RC gives the highest gain and the least lag.
        const double small = rc * 0.90 * 0.95, large = rc * 1.10 * 1.05;
        EXPECT_NEAR(band.worstHighDb[k], gain(small), 1e-9) << freqs[k];
        EXPECT_NEAR(band.worstLowDb[k], gain(large), 1e-9) << freqs[k];
        EXPECT_NEAR(band.worstHighDeg[k], phase(small), 1e-7) << freqs[k];
        EXPECT_NEAR(band.worstLowDeg[k], phase(large), 1e-7) << freqs[k];
        EXPECT_NEAR(static_cast<double>(band.nominalDb[k]), gain(rc), 1e-12) << freqs[k];
        // The 5 % and 95 % percentiles of 500 random draws must lie strictly inside the exact
        // corners.
        EXPECT_GT(band.mcLowDb[k], band.worstLowDb[k]) << freqs[k];
        EXPECT_LT(band.mcHighDb[k], band.worstHighDb[k]) << freqs[k];
    }
    // d(gain)/d ln R = d(gain)/d ln C = -20/ln 10 (wRC)^2 / (1 + (wRC)^2).
    for (long double f : {100.0L, 1591.55L, 20000.0L}) {
        // x is wRC. At 1591.55 Hz, x is about 1, so db is about -8.686 * 0.5 / 100 = -0.0434 per
        // percent and deg is about -0.5 * 57.3 / 100 = -0.286.
        const long double x = 2 * PiL * f * 1e3L * 100e-9L;
        const long double db = -20 / std::log(10.0L) * x * x / (1 + x * x) / 100;
        const long double deg = -x / (1 + x * x) * 180 / PiL / 100;
        // R1 and C1 share one expectation because the response depends only on the product RC.
        for (const Tolerance::Sensitivity& t : Tolerance::Sensitivities(c, f)) {
            EXPECT_NEAR(static_cast<double>(t.dbPerPercent), static_cast<double>(db), 1e-15) << t.name << " " << f;
            EXPECT_NEAR(static_cast<double>(t.degPerPercent), static_cast<double>(deg), 1e-13) << t.name << " " << f;
        }
    }
}

TEST(Tolerance, ProgressAndCancel) {
    const Nodal::Circuit c = Nodal::FromUser(UserCircuit::Circuit{});
    const std::vector<double> freqs = LogFreqs(200);
    Tolerance::Settings s;
    s.params = Tolerance::Params(c);
    s.runs = 100;
    std::vector<double> seen;
    // Records every fraction reported; the checks below need them never to fall and to end at
    // exactly 1.
    s.progress = [&seen](double done) { seen.push_back(done); };
    const Tolerance::Band whole = Tolerance::Compute(c, freqs, s);
    EXPECT_FALSE(whole.cancelled);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 1.0);
    // An uncancelled run leaves no low percentile unset or infinite for this network.
    for (double v : whole.mcLowDb) EXPECT_TRUE(std::isfinite(v));

    // Cancelled from the progress callback, once a block is done.
    std::atomic<bool> cancel{false};
    s.cancel = &cancel;
    // Cancel is raised at the first progress report. The check then expects at least one NaN in
    // mcLowDb, marking results left uncomputed.
    s.progress = [&cancel](double) { cancel = true; };
    const Tolerance::Band cut = Tolerance::Compute(c, freqs, s);
    EXPECT_TRUE(cut.cancelled);
    EXPECT_TRUE(std::any_of(cut.mcLowDb.begin(), cut.mcLowDb.end(), [](double v) { return std::isnan(v); }));
}

} // namespace
