#pragma once
// Options of the command-line tool: parsing and checking, nothing printed.
// Also brings in what the parsers use and callers share: the number reader,
// the echo of given text, the bridge to the network and the help texts.
#include "CircuitBridge.h"
#include "CircuitFile.h"
#include "CircuitOptions.h"
#include "Echo.h"
#include "Family.h"
#include "Fit.h"
#include "Help.h"
#include "Measured.h"
#include "Nodal.h"
#include "NumberText.h"
#include "UsageError.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Cli {

// The lowest plot height: the frame's labels take the bottom 36 rows and the
// phase fit spreads its span over the height less 60, so below this the scales
// come out negative or the curve has no room.
inline constexpr int MinPlotHeight = 100;

struct ResponseOptions {
    Circuit circuit;
    Range range;
    std::vector<long double> freqs; // --freq: evaluate these instead of the sweep
    std::vector<std::string> freqTexts; // each of freqs as typed, for the messages
    bool csv = false;
    bool summary = false;
    int height = 488;
    // --reference: a circuit file whose circuit is evaluated beside, its
    // range left aside; the rows then add its gain, phase and the differences.
    std::optional<Circuit> reference;
    // --network: the network computed in place of the default circuit, its
    // preset, settings and parts applied.
    std::optional<Nodal::Circuit> network;
    // --measured: a measured response set beside each row, shifted by
    // --align's level (at a frequency, or by least squares; none: as measured).
    std::optional<Measured::Curve> measured;
    std::optional<long double> alignAt;
    bool alignLeastSquares = false;
    // --group-delay: each row adds -dphi/dw in milliseconds.
    bool groupDelay = false;
};

// poles and coefficients: the default circuit of the options, or --network's.
struct TransferOptions {
    Circuit circuit;
    Range range; // a circuit file's, unused
    std::optional<Nodal::Circuit> network;
    bool csv = false;
    // The circuit analysed: the network, or the default circuit as a nodal one.
    Nodal::Circuit Analysed() const { return network ? *network : Nodal::FromUser(circuit); }
};

// A pixel of the magnitude window's client area, from its top-left corner.
struct Place {
    int x = 0, y = 0;
};

// A picture laid over the magnitude plot, as the legend menu loads it.
struct PictureOption {
    std::string file;        // empty: none
    std::optional<Place> at; // its top-left corner; nothing: where the window puts it
    std::string atText;      // the place as given, for the messages
};

// The title block's text, in characters. A block shows a few lines; a longer
// text is a mistake (a file given in place of a title), and its layout only
// costs time.
inline constexpr std::size_t MaxTitleBlock = 4000;

struct PlotOptions {
    Circuit circuit;
    Range range;
    std::string outDir;
    int width = 800, height = 488;
    std::string theme = "gris";
    bool radians = false;
    bool svg = false; // --format svg, else PNG
    PictureOption equation, schematic;
    // UTF-8, taken as written; shown as the title block editor's OK shows it.
    std::optional<std::string> titleBlock;
    // --reference: a circuit file's circuit drawn as the reference curve.
    std::optional<Circuit> reference;
    // --fit: both plots fitted to every curve drawn, as "Ajuster les échelles".
    bool fit = false;
};

struct NetlistOptions {
    Circuit circuit;
    Range range;
    bool columnsExact = false; // one ngspice analysis per column, not one sweep by decades
    std::optional<Nodal::Circuit> network; // --network
};

// One pot from setting 10 down to 0, the rest of the circuit as given.
struct FamilyOptions {
    Circuit circuit;
    Range range;
    std::vector<long double> freqs; // --freq: evaluate these instead of the sweep
    std::vector<std::string> freqTexts; // each of freqs as typed, for the messages
    Family::Pot pot = Family::Pot::mid; // --pot, which must be given
    // --network, and the index of --pot's pot among its pots.
    std::optional<Nodal::Circuit> network;
    std::size_t networkPot = 0;
};

// The setting of p in c, in hundredths of the travel.
inline int& PotSetting(Circuit& c, Family::Pot p) { return UserCircuit::Setting(c, p); }

struct PrintOptions {
    PlotOptions picture; // what is drawn; its outDir is not used
    std::string pdf;
    bool letter = false;   // --page Letter, else A4
    bool combined = false; // the combined window, after a merge
};

// `circuit`: the circuit file of the options, the texts as they were typed.
struct CircuitOptions {
    Circuit circuit;
    Range range;
    CircuitFile::Texts texts;
};

// The parts' tolerances over the sweep or at --freq's frequencies: the
// default circuit, or the network of --network.
struct ToleranceOptions {
    Circuit circuit;
    Range range;
    std::vector<long double> freqs;
    std::vector<std::string> freqTexts;
    std::optional<Nodal::Circuit> network;
    int runs = 1000;
    unsigned long long seed = 1;
    bool normal = false; // --distribution normal, else uniform
    // --tol PART=PCT as given, in order; a later one for the same part wins.
    std::vector<std::pair<std::string, double>> tolerances; // the part's name, a fraction
    std::vector<std::string> tolTexts;                      // each --tol as typed, for the messages
};

// Each part's sensitivity at --freq's one frequency.
struct SensitivityOptions {
    Circuit circuit;
    std::optional<Nodal::Circuit> network;
    long double freq = 0;
    bool csv = false;
};

// Freed values fitted to --target's curve: the default circuit, or the
// network of --network.
struct FitOptions {
    Circuit circuit;
    std::optional<Nodal::Circuit> network;
    Fit::Target target;
    Fit::Settings settings; // the band is the target's whole range unless --band narrows it
    bool csv = false;
};

// render: a sound file through the circuit's filter, into another.
struct RenderOptions {
    TransferOptions transfer; // the circuit, or --network's
    std::string in, out;
    double gainDb = 0; // --gain-db, added to the circuit's own
};

// impulse: the filter's impulse response at a rate, as a sound file.
struct ImpulseOptions {
    TransferOptions transfer;
    std::string out;
    int rate = 48000;
    double seconds = 1; // --length
};
inline constexpr double MaxImpulseSeconds = 60;
inline constexpr double MaxGainDb = 60;

// Each parser throws UsageError on the first bad option; `help` is set by --help.
ResponseOptions ParseResponse(const std::vector<std::string>& args, bool& help);
PlotOptions ParsePlot(const std::vector<std::string>& args, bool& help);
PrintOptions ParsePrint(const std::vector<std::string>& args, bool& help);
NetlistOptions ParseNetlist(const std::vector<std::string>& args, bool& help);
// Also checks that the circuit has an answer at some frequency.
TransferOptions ParseTransfer(const std::vector<std::string>& args, bool& help);
// Also checks that the circuit is computable at each of the pot's 11 settings.
// --pot has no default: which knob turns is the whole question.
FamilyOptions ParseFamily(const std::vector<std::string>& args, bool& help);
// Checks the circuit over the default plot, as the program will open it.
CircuitOptions ParseCircuit(const std::vector<std::string>& args, bool& help);
// Checks every --tol's part against the circuit's parts.
ToleranceOptions ParseTolerance(const std::vector<std::string>& args, bool& help);
SensitivityOptions ParseSensitivity(const std::vector<std::string>& args, bool& help);
// Reads the target, and checks each freed name against the circuit and the
// band against the target's frequencies.
FitOptions ParseFit(const std::vector<std::string>& args, bool& help);
// The files come first: render IN OUT [options], impulse OUT [options].
RenderOptions ParseRender(const std::vector<std::string>& args, bool& help);
ImpulseOptions ParseImpulse(const std::vector<std::string>& args, bool& help);

} // namespace Cli
