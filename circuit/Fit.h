#pragma once
// Fitting some of a network's values to a target response: a measured curve
// or another network's, gains in dB and optionally phases in degrees.
//
// The freed values are found by Levenberg-Marquardt least squares on
//   weightGain (G_model - G_target) at each target frequency in the band,
//   weightPhase (phase_model - phase_target) / PhaseScale, the difference
//     taken in (-180, 180], when the target has a phase and weightPhase > 0.
// A part's value is fitted through its logarithm, which keeps it positive and
// gives every part the same scale; a pot's setting (0..10 of the travel)
// through a logistic, which keeps it within 0..10 with a slope everywhere.
//
// A measurement's level is arbitrary: against a measured target the model is
// allowed a level offset, eliminated in closed form at every step (the mean of
// the gain differences over the band) rather than carried as one more unknown,
// which would be the same minimum with a worse-conditioned Jacobian. A target
// computed by the engine has no offset: its level is part of the answer.
//
// Multiplying every resistance and inductance by k and dividing every
// capacitance by k leaves an unloaded network's curve unchanged, so when every
// part of such a network is freed the fit would drift along that line; the
// first freed resistor (a pot's total counts) is then held at its start value.
//
// Once fitted: each freed setting goes to the nearest tenth (a whole pc) and
// the remaining values are fitted again with the settings held; then, with an
// E-series chosen, each value goes to its nearest series value, and for up to
// MaxSearchedParts freed values every combination of the two series values
// below and the two above each of them is tried, the best one kept; beyond,
// the nearest values stay.
#include "Measured.h"
#include "Nodal.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Fit {

// The degrees of phase that weigh as much as 1 dB of gain at weightPhase 1.
inline constexpr double PhaseScale = 10;
inline constexpr int MaxSearchedParts = 3;

enum class Series { none, E6, E12, E24, E96 };

// The series' values in one decade, from 1 to below 10.
const std::vector<double>& Decade(Series s);
// The series value nearest v in log (v itself for Series::none).
long double Nearest(long double v, Series s);
// The series value step places above v's nearest (below when negative).
long double Step(long double v, Series s, int step);

struct Target {
    std::vector<double> freq;     // Hz, rising
    std::vector<double> gainDb;
    std::vector<double> phaseDeg; // empty when there is none
    bool measured = false;        // a measurement: its level is free
};

// The response of c at freqs, computed by the engine. Throws Nodal::Unsolvable.
Target Computed(const Nodal::Circuit& c, const std::vector<double>& freqs);
Target FromMeasured(const Measured::Curve& m);

// What a fit is refused for.
struct Refused : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

struct Settings {
    // The freed values: a part's name or a pot's (its total), or a pot's name
    // and ".setting" for its setting; case aside.
    std::vector<std::string> free;
    double from = 0, to = 1e300; // the band, Hz
    double weightGain = 1, weightPhase = 0;
    Series series = Series::E24;
};

struct Freed {
    std::string name;      // as the circuit names it; a setting ends in ".setting"
    bool setting = false;  // a pot's setting, 0..10
    long double start = 0, fitted = 0, snapped = 0;
    bool held = false;     // held at its start against the impedance level's drift
};

// fitted is the first fit's answer, every freed value continuous; snapped
// is the answer once the settings are rounded, the values fitted again and
// snapped to the series (with Series::none, fitted again only).
struct Result {
    std::vector<Freed> parts;
    // The RMS of the gain differences (dB) over the band, the offset taken
    // off against a measured target: at the start, fitted, snapped.
    double rmsStart = 0, rmsFitted = 0, rmsSnapped = 0;
    // The level added to the model against a measured target, for the snapped values.
    double offsetDb = 0;
    int points = 0; // the target's frequencies in the band
};

// Throws Refused for a free name c does not have, nothing freed, a band with
// fewer points of the target than values to fit; Nodal::Unsolvable where the
// starting circuit has no answer.
Result Run(const Nodal::Circuit& c, const Target& t, const Settings& s);

// c with the values of r: the fitted ones, or the snapped ones.
Nodal::Circuit Applied(const Nodal::Circuit& c, const Result& r, bool snapped);

// The sum of the squared residuals the fit minimises, for c as it is; and
// the RMS of the gain differences alone. Infinite where c has no answer.
double Cost(const Nodal::Circuit& c, const Target& t, const Settings& s);
double RmsDb(const Nodal::Circuit& c, const Target& t, const Settings& s);

} // namespace Fit
