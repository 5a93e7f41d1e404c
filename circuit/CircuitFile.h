#pragma once
// Circuit files (.tonestack): the schematic's boxes as the user typed them,
// the switch, the pots' laws, the three settings and the frequency range, in a small INI file
// that Qt's QSettings (IniFormat) reads and writes alike, and that the
// command-line tool reads without Qt. Every key is a row of one table: a part
// added to the circuit is a row there, and a file without a row's key (one
// written before the row, or by hand with only what differs) means the row's
// default.
//
//   [tonestack]
//   version=1
//
//   [circuit]
//   R6=100k
//   C2="0,1u"        ; a value with , ; = or blanks at its ends is quoted
//   ...
//
// Reading is one pass over at most MaxBytes, no recursion; anything outside
// the subset written here (and what a user editing the file plausibly adds:
// comments, blanks, CRLF) is refused with the line, never guessed at.
#include "Controls.h"
#include "NumberText.h"
#include "UserCircuit.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace CircuitFile {

inline constexpr std::size_t MaxBytes = 64 * 1024;
inline constexpr int Version = 1;
inline constexpr char Suffix[] = ".tonestack";

// What a key's value is, and so how it is checked.
enum class Kind {
    Resistance,  // a box: 0 or more ohms
    PotTotal,    // a box: a pot's total, 0 or more ohms
    Capacitance, // a box: above 0 farads
    Switch,      // open or closed
    Setting,     // a knob 0..10 in tenths
    Frequency,   // hertz, above 0
    Load,        // a box: a load resistance above 0 ohm, or no resistor
    LoadCapacitance, // a box: 0 or more farads, 0 being none
    Taper,       // a pot's law: lin, log10, log15, log20 or revlog
};

// In the order the file is written: the source, the load and the laws are
// parts of the circuit, written after the switch.
enum Field : int {
    R6, R21, C2, C3, C4, TreblePot, BassPot, MidPot, R26, Switch,
    SourceR, LoadR, LoadC, TrebleTaper, BassTaper, MidTaper,
    Treble, Bass, Mid, From, To, Count
};

struct Key {
    std::string_view section, name;
    Kind kind;
    // The value a file without this key means: a fresh program's. A file
    // written by hand gives only what differs, and one written before the
    // source, the load and the laws had keys has an ideal source, no load and
    // the pots' laws of old.
    std::string_view defaultText;
    // The name the schematic's messages give the box ("R6", "AIGUS",
    // "R source"); for a law, the pot's.
    std::string_view box;
};

const std::array<Key, Count>& Keys();

// The unit a value of this kind may be written with; Unit::None for those
// that take none (a frequency, a setting, a switch, a law).
NumberText::Unit UnitOf(Kind kind);

// The file's texts, by field, as written (after the file's own quoting).
struct Texts {
    std::array<std::string, Count> text;
    bool operator==(const Texts&) const = default;
};
Texts Defaults();

// Why bytes are not a circuit file.
struct Problem {
    enum What {
        TooLarge,       // more than MaxBytes
        NotText,        // not UTF-8, or a NUL byte
        BadLine,        // a line that is neither a section, a key = value, a comment nor blank
        BadVersion,     // a version that is not a whole number
        NewerVersion,   // written by a later version of the program
        UnknownSection, // a section not in the table
        UnknownKey,     // a key not in the table
        Duplicate,      // a key given twice
    } what;
    int line = 0; // 1-based, 0 when the problem has no line
    std::string section, key;
};

struct Parsed {
    std::optional<Problem> problem;
    Texts texts; // when no problem
};

// The INI text: sections, "key=value" lines, ';' comments. A value is read as
// QSettings reads a string: blanks around it dropped, "..." quoted parts with
// backslash escapes, a ';' outside quotes starting a comment. An unquoted
// ',' is kept in the text (QSettings would make a list of it: a value typed
// "0,1u" by hand means the box's text).
Parsed Parse(std::string_view bytes);

// The file of these texts, as QSettings would write it (it reads it back
// unchanged; it sorts the keys when it writes itself).
std::string Write(const Texts& texts);

// One value as the file holds it after '=': quoted and escaped where QSettings
// needs it. Exposed for the tests of both directions.
std::string QuoteValue(std::string_view text);

// Why a value is refused.
enum class Refusal {
    None,
    Syntax,          // not a number (or not open/closed, not a setting, not a law)
    Range,           // a number outside the doubles
    Negative,        // a resistance or pot total below 0
    NotPositive,     // a capacitance, a frequency or a load resistance of 0 or less
    NotSetting,      // a number, but not 0..10 in steps of 0.1
    WrongUnit,       // a unit of another kind than the key's: 47kΩ for a capacitance
    BothZero,        // R6 and R21 both 0 with the switch closed
    ParallelTooLarge,// R6 and R21 too large to be put in parallel
    Bounds,          // the lower bound not below the upper one
};

struct ValueProblem {
    Field field;
    Refusal why;
};

struct Values {
    UserCircuit::Circuit circuit;
    long double from = 10, to = 40000;
};

struct Checked {
    std::optional<ValueProblem> problem;
    Values values; // when no problem
};

// Every value of the texts, in the table's order, then the switch's pair and
// the range. Numbers as the boxes take them, with '.' or ',' as the decimal
// separator and blanks around.
Checked Check(const Texts& texts);

// One number in the file's notation.
NumberText::Reading ReadNumber(std::string_view text);
// A knob setting, in hundredths of the travel: "4.5" is 45.
std::optional<int> ReadSetting(std::string_view text, Refusal* why = nullptr);
std::optional<bool> ReadSwitch(std::string_view text);
// A pot's law by the name the command line gives it.
std::optional<Controls::Taper> ReadTaper(std::string_view text);
// Whether a load resistance text means no resistor: empty, "none", "∞",
// "aucune" or "aucun" (the words the schematic's box and the command line
// take), blanks around and letters of either case.
bool IsNoLoad(std::string_view text);

// The texts the file writes for values it did not get as typed.
std::string SettingText(int pc);
std::string SwitchText(bool closed);
std::string TaperText(Controls::Taper t); // "lin", "log10", ...
std::string FrequencyText(long double hz); // the shortest text that reads back the same

// How long a pipe may take to come to its end. A shell's <(...) writes a
// circuit file in far less; a pipe that a writer holds open without writing
// is given up after it.
inline constexpr int PipeTimeLimitMs = 5000;

// Whether a named pipe (or /dev/stdin on one) is read. The windows take
// regular files only: a pipe would freeze them, and what was typed in them
// with it. The command line may read a shell's <(...).
enum class Pipes { Refused, Taken };

// A file's bytes, at most limit + 1 of them read: a larger file (or an
// endless pipe) is tooLarge without being read whole. The file is opened
// without waiting and read only when it is a regular file, or a pipe where
// pipes are taken: a device, a socket or a pipe elsewhere is not read at
// all. A pipe with no writer ends at once, empty.
struct Loaded {
    std::string bytes;
    bool tooLarge = false;
    int error = 0;           // errno of a file that cannot be opened or read (EISDIR for a folder)
    bool notRegular = false; // neither a regular file nor a pipe taken: not read
    bool pipe = false;       // read from a pipe
    bool timedOut = false;   // a pipe that did not end within PipeTimeLimitMs
};
Loaded Load(const std::string& path, Pipes pipes = Pipes::Refused, std::size_t limit = MaxBytes);

} // namespace CircuitFile
