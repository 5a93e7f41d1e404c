#pragma once
// Options of the command-line tool: parsing and checking, nothing printed.
#include "Family.h"
#include "UserCircuit.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Cli {

// A refused option: the message names the option and the value.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Circuit = UserCircuit::Circuit;

// The lowest plot height: the frame's labels take the bottom 36 rows and the
// phase fit spreads its span over the height less 60, so below this the scales
// come out negative or the curve has no room.
inline constexpr int MinPlotHeight = 100;

struct Range {
    long double from = 10, to = 40000;
    int columns = 800;
};

struct ResponseOptions {
    Circuit circuit;
    Range range;
    std::vector<long double> freqs; // --freq: evaluate these instead of the sweep
    bool csv = false;
    bool summary = false;
    int height = 488;
};

struct PlotOptions {
    Circuit circuit;
    Range range;
    std::string outDir;
    int width = 800, height = 488;
    std::string theme = "gris";
    bool radians = false;
    bool svg = false; // --format svg, else PNG
};

struct NetlistOptions {
    Circuit circuit;
    Range range;
};

// One pot from setting 10 down to 0, the rest of the circuit as given.
struct FamilyOptions {
    Circuit circuit;
    Range range;
    Family::Pot pot = Family::Pot::mid;
};

// The setting of p in c, in hundredths of the travel.
inline int& PotSetting(Circuit& c, Family::Pot p) { return UserCircuit::Setting(c, p); }

struct PrintOptions {
    PlotOptions picture; // what is drawn; its outDir is not used
    std::string pdf;
    bool letter = false;   // --page Letter, else A4
    bool combined = false; // the combined window, after a merge
};

// A number in plain or exponent notation, or with an SI suffix (250p, 47n, 1M;
// micro as u, µ or μ), 0 or within the doubles' range.
std::optional<long double> ParseValue(const std::string& text);

// Text given by the user as it may be shown inside a one-line message: control
// characters escaped, and cut after `shown` characters with "...".
std::string Echo(const std::string& text, std::size_t shown = 40);

// Each parser throws UsageError on the first bad option; `help` is set by --help.
ResponseOptions ParseResponse(const std::vector<std::string>& args, bool& help);
PlotOptions ParsePlot(const std::vector<std::string>& args, bool& help);
PrintOptions ParsePrint(const std::vector<std::string>& args, bool& help);
NetlistOptions ParseNetlist(const std::vector<std::string>& args, bool& help);
// Also checks that the circuit is computable at each of the pot's 11 settings.
FamilyOptions ParseFamily(const std::vector<std::string>& args, bool& help);

// Throws UsageError naming the first frequency where the circuit's gain or
// phase is not a number the output can hold: over the sweep of r (columns
// 0..r.columns, as the plots take them), or at each of freqs.
void CheckComputable(const Circuit& c, const Range& r);
void CheckComputable(const Circuit& c, const std::vector<long double>& freqs);

std::string ResponseHelp();
std::string PlotHelp();
std::string PrintHelp();
std::string NetlistHelp();
std::string FamilyHelp();
std::string MainHelp();

} // namespace Cli
