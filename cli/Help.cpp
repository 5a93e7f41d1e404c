/*
 * Builds the usage text of every tonestack-cli command as one string per command. Option blocks
 * that several commands share are kept once as literals and joined into each command's text in the
 * order of its sections. These are the default circuit's options, the other-network options, the
 * range, the pictures over the magnitude plot, and the paragraphs on the transfer function and the
 * sound filter. Each builder starts from std::string so that + can join literals; the two texts
 * with no shared block return one literal. Nothing here parses options: each default and limit
 * stated is plain text.
 */
#include "Help.h"

namespace Cli {

namespace {
// Shared by every command that takes the default circuit, and sets the layout of all blocks. An
// option and its argument come first, and the description starts in a fixed column. A continuation
// line is indented with blanks to that column. An option too long for the column, like the
// --treble S, --bass S, --mid S line, has its description on the next line. It ends in a newline,
// so a joining "\n" leaves one blank line before the next block.
const char* const circuitHelp =
    "Circuit (values in ohms and farads: 250000, 2.5e-10, or as engineers write them:\n"
    "  250k, 4k7, 2M2, 1meg, 250p, 4n7, 100nF, 0.1u, 1\xc2\xb5, 47k\xce\xa9, 100R; prefixes f p n u \xc2\xb5 m k M G,\n"
    "  M mega and m milli, units F, \xce\xa9, ohm or R):\n"
    "  --R6 VALUE           series resistor (default 100k)\n"
    "  --R21 VALUE          resistor put in parallel with R6 by the switch (default 100k)\n"
    "  --switch open|closed R21 switch (default open)\n"
    "  --C2 VALUE           treble capacitor (default 250p)\n"
    "  --C3 VALUE           bass capacitor (default 100n)\n"
    "  --C4 VALUE           middle capacitor (default 47n)\n"
    "  --treble-pot VALUE   treble pot total (default 250k)\n"
    "  --bass-pot VALUE     bass pot total (default 250k)\n"
    "  --mid-pot VALUE      middle pot total (default 100k)\n"
    "  --R26 VALUE          resistor below the bass pot (default 15k)\n"
    "  --treble S, --bass S, --mid S\n"
    "                       knob settings 0..10 in steps of 0.1 (default 10: thumb at the top)\n"
    "  --treble-taper LAW, --bass-taper LAW, --mid-taper LAW\n"
    "                       the pot's law: lin, log10, log15, log20 (two-segment logarithmic,\n"
    "                       10, 15 or 20 % of the total at mid travel) or revlog (log10 turned\n"
    "                       end for end, 90 % at mid travel); default lin, log10, log10\n"
    "  --source-r VALUE     output resistance of the stage driving the input (default 0: ideal)\n"
    "  --load-r VALUE|none  load resistance on the output, above 0; none or \xe2\x88\x9e for no load\n"
    "                       (default none)\n"
    "  --load-c VALUE       load capacitance on the output, in parallel (default 0: none)\n"
    "  --circuit FILE       a circuit file (.tonestack) for all of the above and --from, --to;\n"
    "                       read first wherever it stands, the other options override it\n";
// Shared by plot and print only. It opens with its own newline, so after the picture options it
// starts after a blank line. It ends with a single newline, leaving each builder to add the blank
// line before --help or Output. The bash example doubles the backslash so that the help shows a
// backslash followed by n, the two characters the option keeps as typed.
const char* const overHelp =
    "\nOver the magnitude plot (as the legend menu puts them; not on the phase plot):\n"
    "  --equation-picture FILE    the equation picture: bmp, ico, png, jpg, gif, svg, emf or wmf\n"
    "                       (metafiles take their size at 96 dpi)\n"
    "  --equation-picture-at X,Y  its top-left corner in whole pixels of the client area,\n"
    "                       X from 0 to W-1, Y from 0 to H-1 (default 52,28, where the window puts it)\n"
    "  --schematic-picture FILE   the schematic picture, read the same way\n"
    "  --schematic-picture-at X,Y its top-left corner (default 56,4)\n"
    "  --title-block TEXT   the title block with this text, as the title block editor's OK shows it\n"
    "                       with its settings left alone (157 x 35 pixels at 440,200). TEXT is\n"
    "                       taken as written, no escapes read: a backslash and n stay two\n"
    "                       characters, a line break is a real one ($'Ampli\\nTone stack' in bash).\n"
    "                       At most 4000 characters; tabs allowed, other control characters refused\n";
// Options for a network other than the default circuit. Joined after circuitHelp with a "\n"
// between, it follows the options it says are then refused. The plot, print and circuit texts
// leave it out, so their usage lists no --network.
const char* const networkHelp =
    "Another network (the default circuit's options above then refused, but for --source-r,\n"
    "  --load-r and --load-c, which drive and load it):\n"
    "  --network NAME|FILE  a built-in network (tonestack-cli networks lists them) or a netlist\n"
    "                       file (R, C, L and P lines, .input, .output, .source, .load; a regular\n"
    "                       file or a pipe); its phase is the physical one, in (-pi, pi]\n"
    "  --preset NAME        the stock values of an amplifier or pedal for a built-in network\n"
    "  --set POT=SETTING    a pot of the network at a setting 0..10 in steps of 0.1 (repeatable)\n"
    "  --part NAME=VALUE    a part's value, or a pot's total under the pot's name, as a netlist\n"
    "                       writes it: 47k, 22n, 1meg (repeatable; after --preset)\n";
// Its defaults, 10 and 40000 Hz, are those of Range's initializers in CircuitOptions.h, whose 800
// columns is the default the --columns lines give. The block ends without a blank line, so a
// builder can append --columns and --freq under the same Range heading.
const char* const rangeHelp =
    "Range:\n"
    "  --from HZ            lower bound (default 10)\n"
    "  --to HZ              upper bound (default 40000)\n";
} // namespace

// Sections run heading, circuit, network, range with --columns and --freq, then Output. The
// --summary text documents magnitude_min_db as gain_max_db - 12 when the gains span more than 30
// dB: gains from +5 to -40 dB span 45 dB and give -7 dB. It also states 57 degrees to the radian
// for phase_mid_deg, not 180/pi, which is about 57.30.
std::string ResponseHelp() {
    return std::string("Usage: tonestack-cli response [options]\n"
                       "Evaluates the tone stack's transmittance over a logarithmic sweep or at given frequencies.\n\n") +
           circuitHelp + "\n" + networkHelp + "\n" + rangeHelp +
           "  --columns N          plot columns: rows for columns 0..N (default 800, at most 1440)\n"
           "  --freq F1,F2,...     evaluate at these frequencies instead of the sweep\n\n"
           "Output:\n"
           "  --format table|csv   aligned columns (default) or CSV with\n"
           "                       column,frequency_hz,gain_db,phase_rad (17 significant digits)\n"
           "  --summary            add the sweep's extremes and, for --height, the scales and origins\n"
           "                       of both plots in degree mode, one NAME,VALUE per line (CSV) or\n"
           "                       NAME VALUE (table): gain_max_db, gain_min_db (the sweep's),\n"
           "                       magnitude_min_db (the lowest gain the plot keeps: gain_max_db - 12\n"
           "                       when the gains span more than 30 dB), magnitude_mid_db (the gain at\n"
           "                       the plot's middle row), phase_max_rad, phase_min_rad, phase_mid_deg\n"
           "                       (at 57 degrees to the radian, as the phase plot), height,\n"
           "                       magnitude_gr_uniteY (rows per dB), magnitude_yorig (the row of 0 dB),\n"
           "                       phase_gr_uniteY (rows per degree), phase_yorig (the row of 0 degrees)\n"
           "  --height H           plot height in pixels for --summary, 100..100000 (default 488)\n"
           "  --reference FILE     a circuit file (.tonestack) evaluated beside the circuit at the same\n"
           "                       frequencies, its range left aside: each row adds ref_gain_db,\n"
           "                       ref_phase_rad, diff_gain_db and diff_phase_rad (the circuit's less\n"
           "                       the reference's)\n"
           "  --measured FILE      a measured response beside each row: measured_gain_db (linear in\n"
           "                       log f between the measured points, empty or - outside the measured\n"
           "                       band) and diff_measured_db (measured less computed). FILE holds lines\n"
           "                       of frequency (Hz), gain (dB) and an optional phase (degrees),\n"
           "                       separated by ';', ',', or blanks and tabs (a decimal comma where ','\n"
           "                       is not the separator), comments starting with * # or \", one header\n"
           "                       line, frequencies rising; or this command's or the program's own CSV.\n"
           "                       At most 4 MiB and 100000 points, gains within +-400 dB\n"
           "  --align FREQ|lsq     with --measured, shift the measured gains so that they equal the\n"
           "                       computed gain at FREQ Hz (within the measured band), or by the mean\n"
           "                       difference over the rows in the measured band (least squares);\n"
           "                       --summary then gives the shift as measured_offset_db. Default: none\n"
           "  --group-delay        add group_delay_ms, the group delay -dphi/dw in milliseconds, from the\n"
           "                       derivative of the nodal solve (empty where the output is 0)\n"
           "  --help               this text\n";
}

// Plot takes no --network, so it joins circuitHelp and rangeHelp only, then the picture options
// and overHelp. The literal after overHelp opens with "\n", giving a blank line before --help,
// since overHelp ends with a single newline. Its heights go from 100 to 4000, while response's
// --height for --summary allows up to 100000.
std::string PlotHelp() {
    return std::string("Usage: tonestack-cli plot --out DIR [options]\n"
                       "Writes DIR/magnitude.png and DIR/phase.png (or .svg), the two plots as the program\n"
                       "shows them right after confirming the range.\n\n") +
           circuitHelp + "\n" + rangeHelp +
           "\nPicture:\n"
           "  --out DIR            folder to write into (created if missing)\n"
           "  --format png|svg     picture format (default png)\n"
           "  --width W            plot width in pixels, 100..1440 (default 800)\n"
           "  --height H           plot height in pixels, 100..4000 (default 488)\n"
           "  --theme gris|blanc|noir  colour theme (default gris)\n"
           "  --unit deg|rad       unit of the phase plot (default deg)\n"
           "  --reference FILE     a circuit file (.tonestack) drawn as the reference curve, dashed\n"
           "                       under the circuit's in both plots (its range left aside)\n"
           "  --fit                fit both plots' scales and origins to every curve drawn, the\n"
           "                       reference's included, over their whole span and above the status bar\n" +
           overHelp + "\n  --help               this text\n";
}

// The same blocks as plot, in the same order, with --combined added. After overHelp, a "\n" and an
// Output heading carry --pdf and --page, so --help falls under Output here, while in plot it
// stands alone.
std::string PrintHelp() {
    return std::string("Usage: tonestack-cli print --pdf FILE [options]\n"
                       "Prints the magnitude window, as the program prints it, on one page of a PDF file:\n"
                       "the window's whole picture inside the page's margins, as wide as they allow\n"
                       "(as high, for a picture taller than the room), its proportions kept.\n\n") +
           circuitHelp + "\n" + rangeHelp +
           "\nPicture:\n"
           "  --width W            plot width in pixels, 100..1440 (default 800)\n"
           "  --height H           plot height in pixels, 100..4000 (default 488)\n"
           "  --theme gris|blanc|noir  colour theme (default gris)\n"
           "  --unit deg|rad       unit of the phase plot (default deg)\n"
           "  --combined           print the combined window instead: both plots merged at\n"
           "                       680 x 360, their scales fitted at --width x --height\n"
           "  --reference FILE     a circuit file (.tonestack) drawn as the reference curve, dashed\n"
           "                       under the circuit's in both plots (its range left aside)\n"
           "  --fit                fit both plots' scales and origins to every curve drawn, the\n"
           "                       reference's included, over their whole span and above the status bar\n" +
           overHelp + "\n"
           "Output:\n"
           "  --pdf FILE           the PDF file to write (replaced if it exists; written whole or not at all)\n"
           "  --page A4|Letter     paper size (default A4)\n"
           "  --help               this text\n";
}

// Joins all three shared blocks like response, but its --columns line sets points per decade
// rather than rows. The part names it lists, such as RAIGUS1, RAIGUS2, RGRAVES and RMEDIUMS, are
// text only here; nothing in this file checks them against the netlist writer.
std::string NetlistHelp() {
    return std::string("Usage: tonestack-cli netlist [options]\n"
                       "Prints the circuit as a plain SPICE netlist ('ngspice -b FILE' runs it): a 1 V AC\n"
                       "source at node in, the output at node out (the treble pot's wiper), the parts under the\n"
                       "schematic's names (R6, R21 when the switch is closed, the treble pot's two legs RAIGUS1\n"
                       "and RAIGUS2, RGRAVES and R26, RMEDIUMS, C2, C3, C4), and one AC sweep by decades over\n"
                       "the range, with at least as many points per decade as the columns, printing the gain in\n"
                       "dB (vdb) and the phase (vp). A resistance of 0 is written as a 0 V source.\n\n") +
           circuitHelp + "\n" + networkHelp + "\n" + rangeHelp +
           "  --columns N          sweep columns: the points per decade follow them (default 800, at most 1440)\n"
           "  --columns-exact      one AC analysis per column 0..N at the plot's own frequencies instead,\n"
           "                       in ngspice's control language; each prints the frequency (Hz), the gain\n"
           "                       as a ratio (vm) and the phase in radians (vp)\n"
           "  --help               this text\n";
}

// The CSV header it shows pairs a gain and a phase per setting from 10 down to 0. Its 11 settings
// give 22 value columns after column and frequency_hz, 24 in all. The Family section comes before
// the shared blocks because --pot is required, and it says which setting option --pot makes
// refused.
std::string FamilyHelp() {
    return std::string("Usage: tonestack-cli family --pot mid|bass|treble [options]\n"
                       "Prints the curve family of one pot as CSV: the pot at settings 10, 9, .. 0, the rest of\n"
                       "the circuit as the options give. One row per column 0..N, or per frequency of --freq\n"
                       "with the column left empty:\n"
                       "  column,frequency_hz,gain_db_10,phase_rad_10,...,gain_db_0,phase_rad_0\n"
                       "(17 significant digits; each curve is what 'response --format csv' gives at that setting).\n\n"
                       "Family:\n"
                       "  --pot mid|bass|treble  the pot that takes the 11 settings (required); its own\n"
                       "                       setting option (--mid, --bass or --treble) is then refused;\n"
                       "                       with --network, --pot POT names one of that network's pots\n"
                       "                       and --set POT=... is refused\n\n") +
           circuitHelp + "\n" + networkHelp + "\n" + rangeHelp +
           "  --columns N          sweep columns: rows for columns 0..N (default 800, at most 1440)\n"
           "  --freq F1,F2,...     evaluate at these frequencies instead of the sweep\n\n"
           "Output:\n"
           "  --format csv         the only format, as response takes it\n"
           "  --help               this text\n";
}

// Joins circuitHelp and rangeHelp only, with --help appended under the Range heading, so its usage
// lists no network options. Its example redirects standard output into a file. The check it
// describes runs over 800 columns, the columns default of Range.
std::string CircuitHelp() {
    return std::string("Usage: tonestack-cli circuit [options]\n"
                       "Prints the circuit of the options as a circuit file (.tonestack), the file the\n"
                       "program's \"Ouvrir un circuit\" opens and 'tonestack FILE.tonestack' starts with:\n"
                       "  tonestack-cli circuit --R6 220k > a.tonestack\n"
                       "Values are written as typed; those not given are the defaults, or those of --circuit.\n"
                       "The circuit is checked over the default 800 columns of the range first.\n\n") +
           circuitHelp + "\n" + rangeHelp + "  --help               this text\n";
}

// No shared block: a single literal, turned into std::string on return. NAME is positional, so its
// usage line has no option before it.
std::string NetworksHelp() {
    return "Usage: tonestack-cli networks [NAME]\n"
           "Lists the built-in networks, one per line: the name --network takes, the pots with their\n"
           "law and default setting, the presets --preset takes and the name the windows show.\n"
           "With NAME, prints that network as a netlist, then each preset's values as a comment.\n\n"
           "  --help               this text\n";
}

namespace {
// Shared by poles and coefficients, placed straight after the usage line and ending in a blank
// line. Both texts describe how the coefficients and roots are computed from this one paragraph.
const char* const transferHelp =
    "The transfer function H(s) = N(s)/D(s), s in rad/s, of the circuit at its settings, its\n"
    "source and load included. Its coefficients come from the nodal system's determinants\n"
    "evaluated on a circle of the complex plane and interpolated; the roots are the eigenvalues\n"
    "of the companion matrices, polished by Newton's method.\n\n";
}

// Joins circuitHelp and networkHelp but not rangeHelp, because the band for the extremes, corners
// and notch is the fixed 10 Hz to 100 kHz given in the text. The q it documents is |s| / 2|Re s|:
// for a pair at -100 ± 1000j rad/s, |s| is about 1005 and q about 5.02. flattest_hz is chosen
// among 4001 log-spaced frequencies.
std::string PolesHelp() {
    return std::string("Usage: tonestack-cli poles [options]\n") + transferHelp +
           "Prints the poles, then the zeros, one per line: kind (pole or zero), real_rad_s and\n"
           "imag_rad_s (the root in rad/s), frequency_hz (its size over 2 pi) and q (|s| / 2|Re s| for\n"
           "a complex pair, - for a real root). A pole and a zero within 1e-8 of each other, relative\n"
           "to their size, cancel and are left out; cancelled_pairs counts them. Then, over the band\n"
           "from 10 Hz to 100 kHz: gain_max_db and gain_max_hz, the band's highest gain;\n"
           "corner_3db_hz, each frequency where the gain crosses 3 dB below it; notch_hz and\n"
           "notch_depth_db (below the highest gain), the deepest interior minimum, when there is one;\n"
           "flattest_hz, of 4001 frequencies evenly spaced in log within 3 dB of the highest gain the\n"
           "one where |dG/dlog f| is least, and insertion_loss_db, the loss there (-G). A grounded\n"
           "output prints no root and output grounded.\n\n" +
           circuitHelp + "\n" + networkHelp +
           "\nOutput:\n"
           "  --format table|csv   aligned columns (default) or CSV, 17 significant digits\n"
           "  --help               this text\n";
}

// Also leaves out the range block, like poles. D is normalised to a leading coefficient of 1, so
// H(s) = 2/(3s + 6) reads as power 0: numerator 0.666..., denominator 2; power 1: numerator 0,
// denominator 1. Common factors stay in; the grounded output and the output on an ideal source's
// input read 0 over 1 and 1 over 1.
std::string CoefficientsHelp() {
    return std::string("Usage: tonestack-cli coefficients [options]\n") + transferHelp +
           "Prints one line per power of s from 0: power, numerator, denominator, the coefficients\n"
           "of N and D with D's leading coefficient 1, common factors left in (poles lists what\n"
           "cancels). A grounded output is 0 over 1, an output on the input of an ideal source 1\n"
           "over 1.\n\n" +
           circuitHelp + "\n" + networkHelp +
           "\nOutput:\n"
           "  --format table|csv   aligned columns (default) or CSV, 17 significant digits\n"
           "  --help               this text\n";
}

namespace {
// Shared by render and impulse, placed before circuitHelp and ending in a blank line. At a 48000
// Hz rate, the stated limit of 0.4 of the rate keeps the gain within 0.1 dB and the phase within 1
// degree up to 19200 Hz. The response then falls to nothing at 24000 Hz, half the rate.
const char* const soundHelp =
    "The filter is the transfer function through the bilinear transform, exact at 1 kHz, in\n"
    "second-order sections, run at 4 times the sound's rate between two linear-phase low-pass\n"
    "filters: up to 0.4 of the rate its gain is within 0.1 dB and its phase within 1 degree of\n"
    "the circuit's (the physical phase, as --network gives it); above, it falls to nothing at half\n"
    "the rate. The file written is WAV of 32-bit floats, over 0 dBFS if the sound is, written\n"
    "to a temporary file renamed at the end: on an error nothing is written.\n\n";
}

// Its limits on IN and on --gain-db are text only. There is no range block, since the sound is
// filtered whole rather than swept.
std::string RenderHelp() {
    return std::string("Usage: tonestack-cli render IN OUT [options]\n"
                       "Filters the sound file IN (WAV, AIFF, FLAC, Ogg and the others libsndfile reads: up to\n"
                       "8 channels, 8000 to 192000 Hz, 10 minutes, 1 GiB) through the circuit and writes OUT at\n"
                       "the same rate and channels, each sample answering the same instant of IN.\n") +
           soundHelp + circuitHelp + "\n" + networkHelp +
           "\nOutput:\n"
           "  --gain-db G          a gain added to the circuit's, -60 to 60 (default 0)\n"
           "  --help               this text\n";
}

// With the impulse at sample 32, the file's spectrum is the circuit's response delayed by 32
// samples. At the default 48000 Hz that is 32/48000 s, about 0.67 ms, a linear phase of -2 pi f
// times that delay. --rate and --length share the Output section; the default 1 s at 48000 Hz is
// 48000 samples.
std::string ImpulseHelp() {
    return std::string("Usage: tonestack-cli impulse OUT [options]\n"
                       "Writes the circuit's filter's answer to a unit impulse into the mono file OUT. The impulse\n"
                       "is at sample 32, not 0, so that the low-pass filters' ringing before it is kept: the\n"
                       "spectrum of the file is the circuit's response with a delay of 32 samples.\n") +
           soundHelp + circuitHelp + "\n" + networkHelp +
           "\nOutput:\n"
           "  --rate HZ            the sample rate, 8000 to 192000 (default 48000)\n"
           "  --length SECONDS     above 0, at most 60 (default 1)\n"
           "  --help               this text\n";
}

// The header lists eleven CSV columns: frequency_hz, then five in dB and five in degrees. Up to 12
// parts, every corner is tried, 2^12 = 4096 circuits at most; beyond that only the
// sensitivity-chosen corners and each part's own ends. With the default 1000 runs, nearest-rank
// percentiles take the 50th and 950th sorted values.
std::string ToleranceHelp() {
    return std::string("Usage: tonestack-cli tolerance [options]\n"
                       "Prints, as CSV, what the parts' tolerances do to the response over a logarithmic sweep\n"
                       "or at given frequencies, one row per frequency:\n"
                       "  frequency_hz,nominal_db,worst_low_db,worst_high_db,mc_p5_db,mc_p95_db,\n"
                       "  nominal_deg,worst_low_deg,worst_high_deg,mc_p5_deg,mc_p95_deg\n"
                       "(17 significant digits). The parts that vary are the resistors, capacitors, inductors\n"
                       "and the pots' totals; the pots' settings, the source and the load do not. The worst\n"
                       "case is the extremes over every part at either end of its tolerance (all the corners\n"
                       "for up to 12 parts; beyond, at each frequency, the two corners the gain's and the\n"
                       "phase's sensitivities point to and each part alone at its ends). The Monte Carlo band\n"
                       "is the 5th and 95th percentiles (nearest rank) of --runs circuits drawn at random.\n"
                       "The phase is the physical one, as --network gives it; a phase band is the nominal\n"
                       "phase plus the deviations, each in (-180, 180].\n\n"
                       "Tolerances:\n"
                       "  --runs N             circuits drawn, 1..1000000 (default 1000)\n"
                       "  --seed S             the draws' seed, 0..18446744073709551615 (default 1): a seed gives\n"
                       "                       the same bands on every machine\n"
                       "  --distribution uniform|normal\n"
                       "                       each part evenly over its tolerance (default), or normally with\n"
                       "                       the tolerance at 3 sigma, a draw beyond it drawn again\n"
                       "  --tol PART=PCT       a part's tolerance in percent, 0 to 50 (repeatable); by default\n"
                       "                       5 for resistors, 10 for capacitors and inductors, 20 for pots.\n"
                       "                       The default circuit's parts are R6, R21 (switch closed), C2, C3,\n"
                       "                       C4, R26 and the pots AIGUS, GRAVES and MEDIUMS; a network's are\n"
                       "                       its netlist's names, its pots by name (treble)\n\n") +
           circuitHelp + "\n" + networkHelp + "\n" + rangeHelp +
           "  --columns N          plot columns: rows for columns 0..N (default 800, at most 1440)\n"
           "  --freq F1,F2,...     evaluate at these frequencies instead of the sweep\n"
           "  --help               this text\n";
}

// --freq, which is required, is listed first, then --format, under no heading. circuitHelp and
// networkHelp follow, and --help lands at the end of the network block. A part whose +1 % lifts
// the gain from -10.00 to -9.95 dB has a db_per_pct of 0.05.
std::string SensitivityHelp() {
    return std::string("Usage: tonestack-cli sensitivity --freq F [options]\n"
                       "Prints each part's sensitivity at F Hz: the change of the gain in dB and of the phase\n"
                       "in degrees per +1 % of the part's value (a pot's: of its total), from the derivative\n"
                       "of the nodal solve. One row per part:\n"
                       "  part,value,db_per_pct,deg_per_pct\n\n"
                       "  --freq F             the frequency in Hz (required)\n"
                       "  --format table|csv   aligned columns (default) or CSV (17 significant digits)\n\n") +
           circuitHelp + "\n" + networkHelp + "  --help               this text\n";
}

// With three freed parts, taking the two series values below and the two above each gives 4^3 = 64
// combinations; four parts would give 256. --weight-phase 10 makes a 1 degree error weigh as much
// as a 1 dB one. The CSV headers listed here are the ones PrintFit writes.
std::string FitHelp() {
    return std::string(
               "Usage: tonestack-cli fit --target FILE --free PARTS [options]\n"
               "Fits the freed parts' values so that the circuit's gain follows the target's, by least\n"
               "squares on the gain in dB (and the phase when weighed) at the target's frequencies in the\n"
               "band, each value through its logarithm; then snaps them to an E-series: each to its\n"
               "nearest value, then, for up to three freed parts, every combination of the two series\n"
               "values below and the two above each is tried and the best kept. A freed setting is fitted\n"
               "from 0 to 10, then rounded to the tenth and the other parts fitted again around it.\n"
               "Against a measurement the level is free (a measurement's level is arbitrary); against a\n"
               "circuit file it is not. When every part of an unloaded network is freed, the first\n"
               "resistor freed is held at its value: scaling every R up and every C down leaves the curve\n"
               "as it is. Prints one row per freed part:\n"
               "  part  start  fitted  snapped\n"
               "then the RMS gain difference in dB over the band at the start, fitted and snapped.\n\n"
               "  --target FILE        the curve to fit to: a circuit file (.tonestack, computed over its\n"
               "                       range, 100 points a decade) or a measured response (frequency, gain\n"
               "                       in dB, optional phase in degrees, as --measured reads it)\n"
               "  --free PARTS         the parts to fit, separated by commas: resistors, capacitors,\n"
               "                       inductors, a pot's name for its total, POT.setting for its setting\n"
               "  --series E6|E12|E24|E96|none\n"
               "                       the series the values are snapped to (default E24)\n"
               "  --band F1,F2         the frequencies in Hz fitted, within the target's (default all)\n"
               "  --weight-phase W     the phase's weight, 0 to 1000: W x 1 degree weighs as 0.1 dB\n"
               "                       (default 0: the gain alone)\n"
               "  --format table|csv   aligned columns (default) or CSV (17 significant digits):\n"
               "                       part,start,fitted,snapped,held, a blank line, then\n"
               "                       rms_db_start,rms_db_fitted,rms_db_snapped,offset_db,points\n\n") +
           circuitHelp + "\n" + networkHelp + "  --help               this text\n";
}

// A single literal with one line per command. Names longer than the column, coefficients and
// sensitivity, are followed by two spaces instead of reaching it. The 14 commands listed match,
// one for one, the 14 command builders above.
std::string MainHelp() {
    return "Usage: tonestack-cli COMMAND [options]\n\n"
           "Commands:\n"
           "  response   print the transmittance (gain in dB, phase in radians)\n"
           "  family     print the curves of one pot at settings 10 down to 0, as CSV\n"
           "  netlist    print the circuit as a SPICE netlist for ngspice\n"
           "  networks   list the built-in networks, or print one as a netlist with its presets\n"
           "  poles      print the transfer function's poles and zeros, and its corners and notch\n"
           "  coefficients  print the coefficients of the transfer function's two polynomials\n"
           "  tolerance  print the worst-case and Monte Carlo bands of the parts' tolerances, as CSV\n"
           "  sensitivity  print each part's effect on the gain and phase at one frequency\n"
           "  fit        fit some parts' values to a measured or computed curve, snapped to an E-series\n"
           "  render     filter a sound file through the circuit into a float WAV file\n"
           "  impulse    write the circuit's impulse response as a float WAV file\n"
           "  plot       write the magnitude and phase plots as PNG or SVG pictures\n"
           "  print      print the magnitude window (or the combined window) into a PDF file\n"
           "  circuit    print the circuit as a circuit file (.tonestack)\n\n"
           "tonestack-cli COMMAND --help lists the options of a command;\n"
           "tonestack-cli --version prints the version.\n";
}

} // namespace Cli
