#pragma once
// A frequency response measured on a real amplifier, read from a text file, and
// set beside the computed curve. Three kinds of file, told apart by their lines:
//
//   columns   a room-measurement program's text export (`freq  SPL  phase`),
//             .frd, or CSV: on each data line 2 or 3 numbers, frequency in Hz,
//             gain in dB, optional phase in degrees. The separator is found on
//             the first data line: ';' if it has one; else ',' if the line
//             splits on ',' into numbers; else runs of blanks and tabs. Every
//             later data line must split the same way into as many numbers.
//             Where ',' is not the separator a number may have a decimal
//             comma. Lines starting with '*', '#' or '"' are comments, blank
//             lines are skipped, and one line of names (a header) may stand
//             before the first data line.
//   exported  this program's own CSV: the windows' values ("frequence_hz,..."),
//             or the command line's response ("column,frequency_hz,..."). The
//             frequency is its column, the gain the first gain_db column, the
//             phase the first phase_rad column, turned into degrees; the other
//             columns are counted, not read. In the command line's, a blank
//             line after the rows ends the table: its summary follows.
//             A line of names is a header only before any data; it must hold
//             a letter. A line starting with '"' is a comment, so a fully
//             quoted CSV header is skipped as one.
//
// Every number is read as NumberText reads it (no blanks inside, no "nan" or
// "inf", no thousands separator) and held as the double nearest the decimal
// text, so a file this program wrote with 17 digits gives back its doubles.
// Frequencies must rise strictly from line to line: a repeated or out-of-order
// frequency is refused, not merged, since which of two readings is right is not
// ours to guess. The phase is kept as given, wrapped or not.
//
// Everything is checked before anything is returned: a file is read whole or
// refused with the line and the reason.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Measured {

inline constexpr std::size_t MaxBytes = 4 * 1024 * 1024;
inline constexpr std::size_t MaxLine = 4096;
inline constexpr std::size_t MaxPoints = 100000;
// Beyond this no measurement means anything: it is a column of something else.
inline constexpr double MaxGainDb = 400;

// What the reader refuses: line is 1 for the first line, 0 for the file as a
// whole (too large, empty, too few points).
struct Unreadable : std::domain_error {
    Unreadable(int line, const std::string& why);
    int line;
    std::string why;
};

struct Curve {
    std::vector<double> freq;  // Hz, strictly increasing
    std::vector<double> gain;  // dB
    std::vector<double> phase; // degrees, as given; empty when the file has none
    // How the file was read: ',' ';' or ' ' (blanks and tabs), and whether it
    // is this program's own export.
    char separator = ' ';
    bool exported = false;
};

// Throws Unreadable. At least two points.
Curve Read(std::string_view text);

// The measured gain at f, linear in log f between the two points around it;
// at a measured frequency, that point's gain exactly. Outside the measured band
// (below the first frequency or above the last) there is nothing.
std::optional<double> GainAt(const Curve& c, double f);

// The level that, added to the measured gains, makes the measured gain at f
// equal curveGain; nothing when f lies outside the measured band.
std::optional<double> OffsetAt(const Curve& c, double f, double curveGain);

// The level that, added to the measured gains, minimises the sum of squared
// differences to the curve (gains curveGain at freqs) over the frequencies the
// measurement covers: the mean of curve less measurement there. Points where
// the curve's gain is not finite take no part. Nothing when no point is left.
std::optional<double> OffsetLeastSquares(const Curve& c, const std::vector<double>& freqs,
                                         const std::vector<double>& curveGain);

// At each of freqs: the measured gain shifted by offset, and that less the
// curve's gain. Nothing outside the measured band, and no difference where the
// curve's gain is not finite.
struct Compared {
    std::vector<std::optional<double>> measured, difference;
};
Compared Compare(const Curve& c, double offset, const std::vector<double>& freqs,
                 const std::vector<double>& curveGain);

} // namespace Measured
