/*
 * Turns each command's argument list into its options struct, refusing anything wrong with a
 * UsageError before any output is written. Each Parse function fills a map from option name to a
 * handler that writes into the struct it returns. Walk splits the arguments into name and value
 * and hands them to those handlers. WalkWithCircuit walks twice so that the --circuit file is
 * loaded first and every other option overrides it. Once the walk is done come the checks between
 * values: the network, the circuit's series rule, the range's bounds, and whether every frequency
 * can be computed.
 */
#include "Options.h"

#include "SoundFile.h"

#include "CircuitFile.h"
#include "CircuitRules.h"
#include "NumberFormat.h"
#include "NumberText.h"

#include "Controls.h"
#include "NetlistReader.h"
#include "Networks.h"
#include "Tolerance.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

namespace Cli {

namespace {

// One option as the walk splits it; the name keeps its dashes so that refusals quote it back as
// typed.
struct Arg {
    std::string name;  // "--R6"
    std::string value; // as given
};

// Builds "name: 'value' why" with each side passed through Echo and throws it; being [[noreturn]],
// it can end a value-returning path without a return.
[[noreturn]] void Refuse(const Arg& a, const std::string& why) {
    throw UsageError(Echo(a.name) + ": '" + Echo(a.value) + "' " + why);
}

// What a value of `wanted` is called, and the units it takes: "a capacitance
// takes F or no unit".
std::string UnitsTaken(NumberText::Unit wanted, const char* what) {
    // The article is fixed at "a", which reads right before every name QuantityOf and UnitName
    // give (capacitance, load resistance, setting, frequency, resistance).
    const std::string a = std::string("a ") + what + " takes ";
    switch (wanted) {
    case NumberText::Unit::Ohm: return a + "\xce\xa9, ohm, R or no unit";
    case NumberText::Unit::Farad: return a + "F or no unit";
    // Unit::None leaves the switch and gets "no unit" below, as would any value the switch does
    // not list.
    case NumberText::Unit::None: break;
    }
    return a + "no unit";
}

// Only two words: any unit but Farad, None included, is called a resistance.
std::string UnitName(NumberText::Unit u) { return u == NumberText::Unit::Farad ? "capacitance" : "resistance"; }

// What a circuit file's value of this kind is, as the options' messages call it.
const char* QuantityOf(CircuitFile::Kind kind) {
    // Both capacitance kinds read "capacitance"; the default takes Resistance and every kind not
    // listed.
    switch (kind) {
    case CircuitFile::Kind::Capacitance:
    case CircuitFile::Kind::LoadCapacitance: return "capacitance";
    case CircuitFile::Kind::Load: return "load resistance";
    case CircuitFile::Kind::Setting: return "setting";
    case CircuitFile::Kind::Frequency: return "frequency";
    default: return "resistance";
    }
}

// Why a value of this kind breaks the rule, after the option and the value.
std::string Why(CircuitFile::Kind kind, CircuitRules::Rule rule, NumberText::Unit given) {
    using R = CircuitRules::Rule;
    const std::string quantity = QuantityOf(kind);
    switch (rule) {
    case R::Syntax: return "is not a number (plain, exponent or with an SI suffix, '.' or ',' as the decimal separator)";
    case R::Range: return "is out of range (0, or a size from 2.2e-308 to 1.8e308)";
    case R::WrongUnit:
        // Example: a capacitance given with an ohm unit reads "has a unit of resistance; a
        // capacitance takes F or no unit".
        return "has a unit of " + UnitName(given) + "; " + UnitsTaken(CircuitFile::UnitOf(kind), quantity.c_str());
    case R::Negative: return "must be a " + quantity + " of 0 or more";
    case R::NotPositive:
        // Only a load may be left open, so only its message adds "or none".
        return "must be a " + quantity + " above 0" + (kind == CircuitFile::Kind::Load ? ", or none" : "");
    case R::SettingRange: return "must be a setting from 0 to 10";
    case R::SettingStep: return "must be a setting in steps of 0.1";
    case R::BothZero:
    case R::ParallelTooLarge:
    // These rules compare two values, so one value's check never yields them; they and any
    // unlisted rule fall to "is refused".
    case R::Bounds: break; // rules between values: see CheckCircuit and CheckRange
    }
    return "is refused";
}

// A value of this kind, '.' or ',' as the decimal separator and nothing around it.
long double Number(const Arg& a, CircuitFile::Kind kind) {
    // ScanValue reads the number and any unit; Broken decides whether this kind refuses that
    // reading, and its rule is worded by Why.
    const NumberText::Reading r = NumberText::ScanValue(a.value, ".");
    if (const std::optional<CircuitRules::Rule> rule = CircuitRules::Broken(kind, r))
        Refuse(a, Why(kind, *rule, r.unit));
    return r.value;
}

long double Capacitance(const Arg& a) { return Number(a, CircuitFile::Kind::Capacitance); }
long double Resistance(const Arg& a) { return Number(a, CircuitFile::Kind::Resistance); }
// The text is passed apart from the Arg so that one piece of a list (--freq, --band) can be read
// while a refusal still names the option.
long double Frequency(const Arg& a, const std::string& text) {
    return Number(Arg{a.name, text}, CircuitFile::Kind::Frequency);
}

// A knob setting 0..10 in tenths, as hundredths of the travel.
int Setting(const Arg& a) { return CircuitRules::SettingPc(Number(a, CircuitFile::Kind::Setting)); }

// ReadInt gives nothing for text that is not a whole number; lo and hi are both allowed, so
// Integer(a, 1, 1440) takes "1440" and refuses "0".
int Integer(const Arg& a, int lo, int hi) {
    const std::optional<int> v = NumberText::ReadInt(a.value);
    if (!v || *v < lo || *v > hi)
        Refuse(a, "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return *v;
}

// A pot's law: lin, log10, log15, log20 or revlog, the names circuit files use.
Controls::Taper TaperOf(const Arg& a) {
    const std::optional<Controls::Taper> t = CircuitFile::ReadTaper(a.value);
    // The round trip through TaperText takes only the exact name a circuit file writes; a spelling
    // ReadTaper also accepts but writes differently is refused.
    if (!t || CircuitFile::TaperText(*t) != a.value) Refuse(a, "must be lin, log10, log15, log20 or revlog");
    return *t;
}

using Handler = std::function<void(const Arg&)>;

// Each handler holds a reference to c, so c must outlive the map's use; a later option overwrites
// an earlier one for the same field.
void AddCircuit(std::map<std::string, Handler>& h, Circuit& c) {
    h["--R6"] = [&c](const Arg& a) { c.R6 = Resistance(a); };
    h["--R21"] = [&c](const Arg& a) { c.R21 = Resistance(a); };
    h["--R26"] = [&c](const Arg& a) { c.R26 = Resistance(a); };
    h["--C2"] = [&c](const Arg& a) { c.C2 = Capacitance(a); };
    h["--C3"] = [&c](const Arg& a) { c.C3 = Capacitance(a); };
    h["--C4"] = [&c](const Arg& a) { c.C4 = Capacitance(a); };
    h["--treble-pot"] = [&c](const Arg& a) { c.treblePot = Resistance(a); };
    h["--bass-pot"] = [&c](const Arg& a) { c.bassPot = Resistance(a); };
    h["--mid-pot"] = [&c](const Arg& a) { c.midPot = Resistance(a); };
    h["--treble"] = [&c](const Arg& a) { c.treblePc = Setting(a); };
    h["--bass"] = [&c](const Arg& a) { c.bassPc = Setting(a); };
    h["--mid"] = [&c](const Arg& a) { c.midPc = Setting(a); };
    h["--treble-taper"] = [&c](const Arg& a) { c.trebleTaper = TaperOf(a); };
    h["--bass-taper"] = [&c](const Arg& a) { c.bassTaper = TaperOf(a); };
    h["--mid-taper"] = [&c](const Arg& a) { c.midTaper = TaperOf(a); };
    h["--source-r"] = [&c](const Arg& a) { c.sourceR = Resistance(a); };
    // A load of 0 ohm would short the output; "none" leaves it open, and so
    // does "\xe2\x88\x9e", the infinite resistance the schematic's box shows: the
    // words of a circuit file. Not its empty text nor blanks around: on a
    // command line those are a variable the shell found unset or a slip,
    // refused as for every value.
    h["--load-r"] = [&c](const Arg& a) {
        // Empty text and text with blanks skip the no-load words and fall to Number, which refuses
        // them like any malformed value.
        if (!a.value.empty() && a.value.find_first_of(" \t") == std::string::npos && CircuitFile::IsNoLoad(a.value)) {
            // An empty loadR is the open output.
            c.loadR.reset();
            return;
        }
        // As Kind::Load, a 0 gets the NotPositive message that adds "or none".
        c.loadR = Number(a, CircuitFile::Kind::Load);
    };
    h["--load-c"] = [&c](const Arg& a) { c.loadC = Number(a, CircuitFile::Kind::LoadCapacitance); };
    h["--switch"] = [&c](const Arg& a) {
        // Matched exactly: "Open" or "CLOSED" is refused.
        if (a.value == "open")
            c.switchClosed = false;
        else if (a.value == "closed")
            c.switchClosed = true;
        else
            Refuse(a, "must be open or closed");
    };
}

void AddRange(std::map<std::string, Handler>& h, Range& r) {
    h["--from"] = [&r](const Arg& a) {
        r.from = Frequency(a, a.value);
        // The text as typed is kept so that CheckRange can quote the bound back.
        r.fromText = a.value;
    };
    h["--to"] = [&r](const Arg& a) {
        r.to = Frequency(a, a.value);
        r.toText = a.value;
    };
    // The column count is a whole number from 1 to 1440.
    h["--columns"] = [&r](const Arg& a) { r.columns = Integer(a, 1, 1440); };
}

// Walks the arguments: "--name value" or "--name=value"; flags take no value.
void Walk(const std::vector<std::string>& args, std::map<std::string, Handler>& handlers,
          const std::map<std::string, std::function<void()>>& flags, bool& help) {
    // Reset on entry, so the second walk of WalkWithCircuit starts without the first's answer.
    help = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Only arguments starting "--" split, at the first '=': "--set=bass=5" gives name "--set"
        // and value "bass=5"; "-h=1" stays one name.
        if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // The walk stops here without looking further: "--help --bogus" asks for help, while
        // "--bogus --help" is refused first.
        if (name == "--help" || name == "-h") {
            help = true;
            return;
        }
        // A flag written with "=value" is not taken as the flag; it falls to the handlers, where
        // it is an unknown option unless one shares its name.
        if (auto f = flags.find(name); f != flags.end() && !value) {
            f->second();
            continue;
        }
        auto h = handlers.find(name);
        if (h == handlers.end()) throw UsageError(Echo(name) + ": unknown option (see --help)");
        if (!value) {
            if (i + 1 >= args.size()) throw UsageError(Echo(name) + ": missing value");
            // The next argument is the value whatever it looks like: "--R6 --R21" gives R6 the
            // text "--R21", which the handler then refuses.
            value = args[++i];
        }
        h->second(Arg{name, *value});
    }
}

// Why a circuit file is not one, in one line.
std::string FileProblem(const CircuitFile::Problem& p) {
    using P = CircuitFile::Problem;
    // A line of 0 marks a problem with the whole file, which then gets no "line N: " prefix.
    const std::string where = p.line ? "line " + std::to_string(p.line) + ": " : std::string();
    const std::string key = "[" + Echo(p.section) + "] " + Echo(p.key);
    switch (p.what) {
    // The size is in whole KiB, rounded down by the integer division.
    case P::TooLarge: return "larger than " + std::to_string(CircuitFile::MaxBytes / 1024) + " KiB: not a circuit file";
    case P::NotText: return "not UTF-8 text: not a circuit file";
    case P::BadLine: return where + "neither a [section], a key=value, a ; comment nor blank";
    case P::BadVersion: return key + " is not a whole number from 1";
    case P::NewerVersion:
        return key + " is later than " + std::to_string(CircuitFile::Version) + ": written by a newer tonestack";
    case P::UnknownSection: return where + "unknown section [" + Echo(p.section) + "]";
    case P::UnknownKey: return where + "unknown key " + key;
    case P::Duplicate: return where + key + " given twice";
    }
    // Reached only by a problem value the switch does not list.
    return "not a circuit file";
}

std::string ValueProblem(const CircuitFile::Texts& texts, const CircuitFile::ValueProblem& p) {
    using R = CircuitFile::Refusal;
    // p.field indexes both the key table and texts.text, so the two must share the field
    // numbering.
    const CircuitFile::Key& k = CircuitFile::Keys()[p.field];
    const std::string key = "[" + std::string(k.section) + "] " + std::string(k.name);
    const std::string value = "'" + Echo(texts.text[p.field]) + "' ";
    switch (p.why) {
    case R::None: break;
    case R::Syntax:
        if (k.kind == CircuitFile::Kind::Switch) return key + ": " + value + "must be open or closed";
        if (k.kind == CircuitFile::Kind::Taper) return key + ": " + value + "must be lin, log10, log15, log20 or revlog";
        if (k.kind == CircuitFile::Kind::Load)
            return key + ": " + value + "is neither a number (plain, exponent or with an SI suffix) nor none";
        return key + ": " + value + "is not a number (plain, exponent or with an SI suffix)";
    case R::Range: return key + ": " + value + "is out of range (0, or a size from 2.2e-308 to 1.8e308)";
    case R::Negative: return key + ": " + value + "must be 0 or more";
    case R::NotPositive:
        if (k.kind == CircuitFile::Kind::Load) return key + ": " + value + "must be above 0, or none";
        return key + ": " + value + "must be above 0";
    case R::NotSetting: return key + ": " + value + "must be a setting from 0 to 10 in steps of 0.1";
    case R::WrongUnit: {
        // The problem carries only the refusal, so the text is read again to learn which unit was
        // written.
        const NumberText::Unit given = CircuitFile::ReadNumber(texts.text[p.field]).unit;
        return key + ": " + value + "has a unit of " + UnitName(given) + "; " +
               UnitsTaken(CircuitFile::UnitOf(k.kind), QuantityOf(k.kind));
    }
    // The rules between values name their keys in the message itself rather than the single key
    // above.
    case R::BothZero: return "[circuit] switch: 'closed' puts R6 and R21 in parallel, and both are 0";
    case R::ParallelTooLarge: return "[circuit] R6 and R21 are too large to be put in parallel";
    // Both bounds are quoted as the file writes them.
    case R::Bounds: return "[range] from: " + value + "must be below to '" + Echo(texts.text[CircuitFile::To]) + "'";
    }
    return key + ": " + value + "is refused";
}

// The circuit file of --circuit: its circuit and range, and its texts as written.
void LoadCircuitFile(const Arg& a, Circuit& c, Range& r, CircuitFile::Texts* texts) {
    // An empty name is refused before anything is opened.
    if (a.value.empty()) Refuse(a, "must name a circuit file");
    // A pipe is taken: a shell's <(...) gives one.
    const CircuitFile::Loaded loaded = CircuitFile::Load(a.value, CircuitFile::Pipes::Taken);
    const std::string file = Echo(a.name) + ": '" + Echo(a.value) + "': ";
    // error is an errno value, worded by strerror.
    if (loaded.error) throw UsageError(file + std::strerror(loaded.error));
    if (loaded.notRegular) throw UsageError(file + "neither a regular file nor a pipe: not a circuit file");
    if (loaded.timedOut)
        throw UsageError(file + "the pipe did not end within " + std::to_string(CircuitFile::PipeTimeLimitMs / 1000) +
                         " s: not a circuit file");
    // An empty pipe is refused here; an empty regular file goes on to Parse.
    if (loaded.pipe && loaded.bytes.empty())
        throw UsageError(file + "the pipe ended empty (nothing writes to it): not a circuit file");
    const CircuitFile::Parsed parsed = CircuitFile::Parse(loaded.bytes);
    if (parsed.problem) throw UsageError(file + FileProblem(*parsed.problem));
    const CircuitFile::Checked checked = CircuitFile::Check(parsed.texts);
    if (checked.problem) throw UsageError(file + ValueProblem(parsed.texts, *checked.problem));
    // The circuit is replaced whole, the range only in its bounds and their texts: the column
    // count keeps what it had.
    c = checked.values.circuit;
    r.from = checked.values.from;
    r.to = checked.values.to;
    r.fromText = parsed.texts.text[CircuitFile::From];
    r.toText = parsed.texts.text[CircuitFile::To];
    // Callers that need only the values pass nullptr.
    if (texts) *texts = parsed.texts;
}

// The circuit of a circuit file given as the reference; its range is not the plot's.
void AddReference(std::map<std::string, Handler>& h, std::optional<Circuit>& reference) {
    h["--reference"] = [&reference](const Arg& a) {
        Circuit c;
        // The reference file's own range is read and dropped: the plot's range is the command's.
        Range unused;
        LoadCircuitFile(a, c, unused, nullptr);
        reference = c;
    };
}

// The reference must be computable where the circuit is.
template <class Where> void CheckReference(const std::optional<Circuit>& reference, const Where& where) {
    // Without --reference there is nothing to check.
    if (!reference) return;
    try {
        CheckComputable(*reference, where);
    } catch (const UsageError& e) {
        // The prefix tells the reader that the reference, not the circuit, cannot be computed.
        throw UsageError(std::string("--reference: ") + e.what());
    }
}

// A measured response, read as circuit files are (a regular file or a pipe
// that ends in time) up to the reader's own size.
Measured::Curve LoadMeasuredFile(const Arg& a) {
    if (a.value.empty()) Refuse(a, "must name a file of measured frequency, gain and phase");
    // The reader's own size limit is passed, not the circuit file's, and a size overrun comes back
    // as tooLarge.
    const CircuitFile::Loaded loaded = CircuitFile::Load(a.value, CircuitFile::Pipes::Taken, Measured::MaxBytes);
    const std::string file = Echo(a.name) + ": '" + Echo(a.value) + "': ";
    if (loaded.error) throw UsageError(file + std::strerror(loaded.error));
    if (loaded.notRegular) throw UsageError(file + "neither a regular file nor a pipe: not a measurement");
    if (loaded.timedOut)
        throw UsageError(file + "the pipe did not end within " +
                         std::to_string(CircuitFile::PipeTimeLimitMs / 1000) + " s: not a measurement");
    if (loaded.tooLarge)
        throw UsageError(file + "larger than " + std::to_string(Measured::MaxBytes / 1024 / 1024) +
                         " MiB: not a measurement");
    try {
        // The reader's refusal is turned into a usage error naming the option and the file.
        return Measured::Read(loaded.bytes);
    } catch (const Measured::Unreadable& e) {
        throw UsageError(file + e.what());
    }
}

// Walk, the circuit file of --circuit read first wherever it stands on the
// line: every other option overrides what it gives, before it or after.
void WalkWithCircuit(const std::vector<std::string>& args, std::map<std::string, Handler>& handlers,
                     const std::map<std::string, std::function<void()>>& flags, bool& help, Circuit& c, Range& r,
                     CircuitFile::Texts* texts = nullptr) {
    // First pass: every handler and flag is replaced by one that does nothing, so only --circuit
    // acts, while unknown options and missing values are already refused.
    std::map<std::string, Handler> first;
    for (const auto& [name, h] : handlers) first[name] = [](const Arg&) {};
    std::map<std::string, std::function<void()>> firstFlags;
    for (const auto& [name, f] : flags) firstFlags[name] = [] {};
    // Set by the first --circuit so that a second is refused rather than silently replacing it.
    bool given = false;
    first["--circuit"] = [&](const Arg& a) {
        if (given) throw UsageError(Echo(a.name) + ": given twice; one circuit file at most");
        given = true;
        // The file writes c and r directly; the second pass then overwrites them field by field.
        LoadCircuitFile(a, c, r, texts);
    };
    Walk(args, first, firstFlags, help);
    if (help) return;
    // In the second pass --circuit does nothing, so the file is read once and every other option,
    // before it or after, overrides what it gave.
    handlers["--circuit"] = [](const Arg&) {};
    Walk(args, handlers, flags, help);
}

// The rules between values; a circuit file's own were checked with it.
void CheckCircuit(const Circuit& c) {
    // Only R6, R21 and the switch are checked here; a circuit file's values went through its own
    // check.
    const std::optional<CircuitRules::Refusal> r = CircuitRules::CheckSeries(c.switchClosed, c.R6, c.R21, {});
    if (!r) return;
    // Any refusal other than BothZero is worded as the pair being too large.
    if (r->rule == CircuitRules::Rule::BothZero)
        throw UsageError("--switch: 'closed' puts R6 and R21 in parallel, and both are 0");
    throw UsageError("--switch: 'closed' puts R6 and R21 in parallel, and they are too large for it");
}

void CheckRange(const Range& r) {
    // A bound from a circuit file is quoted as the file writes it.
    if (CircuitRules::CheckBounds(r.from, r.to, r.fromText))
        throw UsageError("--from: '" + Echo(r.fromText) + "' must be below --to '" + Echo(r.toText) + "'");
}

// The sweep (--from, --to, --columns) or --freq's frequencies, one or the
// other: rangeGiven says whether any of the sweep's options was given.
void AddSweepOrFrequencies(std::map<std::string, Handler>& h, Range& r, std::vector<long double>& freqs,
                           std::vector<std::string>& freqTexts, bool& rangeGiven) {
    // AddRange's handlers are wrapped so that giving any of them marks the sweep as given.
    AddRange(h, r);
    for (const char* n : {"--from", "--to", "--columns"}) {
        // inner is a copy of the handler taken before h[n] is replaced, so the wrapper calls the
        // old one and not itself.
        h[n] = [inner = h[n], &rangeGiven](const Arg& a) {
            inner(a);
            rangeGiven = true;
        };
    }
    h["--freq"] = [&freqs, &freqTexts](const Arg& a) {
        // A later --freq replaces the whole list of an earlier one.
        freqs.clear();
        freqTexts.clear();
        // Split at each comma: "100,1k" gives the texts "100" and "1k"; an empty piece, as in
        // "100,,1k" or a trailing comma, is refused by Frequency.
        std::size_t start = 0;
        for (;;) {
            std::size_t comma = a.value.find(',', start);
            // With no comma left, comma - start is taken from npos and substr keeps the rest of
            // the text.
            freqTexts.push_back(a.value.substr(start, comma - start));
            freqs.push_back(Frequency(a, freqTexts.back()));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    };
}

// Checked after the walk, so the two are refused together whatever their order.
void CheckSweepOrFrequencies(const std::vector<long double>& freqs, bool rangeGiven) {
    if (!freqs.empty() && rangeGiven)
        throw UsageError("--freq: give either --freq or a sweep (--from, --to, --columns), not both");
}


// --network and its companions as given, applied once the walk is done.
struct NetworkArgs {
    // The network options are kept as given and applied after the walk, because the preset, parts
    // and settings must be applied in a fixed order whatever order they were typed in.
    std::optional<Arg> network, preset;
    std::vector<Arg> sets, parts;
    // Names of the default circuit's options as given, one entry per use; ResolveNetwork lets only
    // source and load options stand beside --network.
    std::vector<std::string> circuitGiven; // the default circuit's options given
    bool circuitFile = false;
};

// Adds --network, --preset, --set and --part, and marks the options already
// in h, the default circuit's, as given when they are.
void AddNetwork(std::map<std::string, Handler>& h, NetworkArgs& n) {
    // Every handler already in h is wrapped to record its name, so AddNetwork must come right
    // after AddCircuit and before a command's own options, or those would be refused beside
    // --network.
    for (auto& [name, handler] : h) {
        handler = [inner = handler, &n](const Arg& a) {
            inner(a);
            n.circuitGiven.push_back(a.name);
        };
    }
    h["--network"] = [&n](const Arg& a) {
        // One network and one preset at most; --set and --part gather every use.
        if (n.network) throw UsageError(Echo(a.name) + ": given twice; one network at most");
        if (a.value.empty()) Refuse(a, "must name a network (see tonestack-cli networks) or a netlist file");
        n.network = a;
    };
    h["--preset"] = [&n](const Arg& a) {
        if (n.preset) throw UsageError(Echo(a.name) + ": given twice; one preset at most");
        n.preset = a;
    };
    h["--set"] = [&n](const Arg& a) { n.sets.push_back(a); };
    h["--part"] = [&n](const Arg& a) { n.parts.push_back(a); };
}

// Whether --circuit stands among args.
bool CircuitFileGiven(const std::vector<std::string>& args) {
    // Looks at the raw arguments, since --circuit is added after AddNetwork's wrapping and so
    // never enters circuitGiven.
    for (const std::string& a : args)
        if (a == "--circuit" || a.rfind("--circuit=", 0) == 0) return true;
    return false;
}

// A netlist file, read as circuit files are: a regular file or a pipe that
// ends in time, at most the circuit file's size.
Nodal::Circuit LoadNetlistFile(const Arg& a) {
    // No size is passed, so the circuit file's limit applies, as the message below states.
    const CircuitFile::Loaded loaded = CircuitFile::Load(a.value, CircuitFile::Pipes::Taken);
    const std::string file = Echo(a.name) + ": '" + Echo(a.value) + "': ";
    // The name matched no built-in network before reaching here, so a missing file is worded as
    // neither.
    if (loaded.error == ENOENT)
        throw UsageError(file + "no built-in network of that name (see tonestack-cli networks) and no such file");
    if (loaded.error) throw UsageError(file + std::strerror(loaded.error));
    if (loaded.notRegular) throw UsageError(file + "neither a regular file nor a pipe: not a netlist");
    if (loaded.timedOut)
        throw UsageError(file + "the pipe did not end within " +
                         std::to_string(CircuitFile::PipeTimeLimitMs / 1000) + " s: not a netlist");
    if (loaded.tooLarge)
        throw UsageError(file + "larger than " + std::to_string(CircuitFile::MaxBytes / 1024) +
                         " KiB: not a netlist");
    if (loaded.pipe && loaded.bytes.empty())
        throw UsageError(file + "the pipe ended empty (nothing writes to it): not a netlist");
    try {
        return NetlistReader::Read(loaded.bytes).circuit;
    } catch (const NetlistReader::Unreadable& e) {
        // Printable ASCII only, as the reader takes nothing else, and a line at most.
        throw UsageError(file + e.what());
    }
}

// NAME=VALUE, both sides non-empty.
std::pair<std::string, std::string> Assignment(const Arg& a, const char* what) {
    // Splits at the first '=': "bass=5" gives ("bass", "5") and "a=b=c" gives ("a", "b=c"); "=5"
    // and "bass=" are refused.
    const std::size_t eq = a.value.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == a.value.size())
        Refuse(a, std::string("must be ") + what);
    return {a.value.substr(0, eq), a.value.substr(eq + 1)};
}

std::string PotList(const Nodal::Circuit& c) {
    std::string s;
    // The pots' names joined by ", ", for the messages that list what may be named.
    for (const Nodal::Pot& p : c.pots) s += (s.empty() ? "" : ", ") + Networks::PotName(p);
    return s;
}

// The network of n, or nothing without --network; c is the default circuit
// whose source and load options, when given, drive and load the network too.
std::optional<Nodal::Circuit> ResolveNetwork(const NetworkArgs& n, const Circuit& c) {
    if (!n.network) {
        // Without --network, a preset, setting or part is refused; the first of each list is
        // enough to name the option.
        for (const std::optional<Arg>& a : {n.preset, n.sets.empty() ? std::nullopt : std::optional(n.sets[0]),
                                            n.parts.empty() ? std::nullopt : std::optional(n.parts[0])})
            if (a) throw UsageError(Echo(a->name) + ": given without --network");
        return std::nullopt;
    }
    // The flag is set by the caller before this call from the raw arguments.
    if (n.circuitFile) throw UsageError("--circuit: a circuit file is the default network's; not with --network");
    bool source = false, load = false;
    // Only the source and load options carry over to a network; any other default-circuit option
    // is refused with a pointer to --set and --part.
    for (const std::string& given : n.circuitGiven) {
        if (given == "--source-r") {
            source = true;
        } else if (given == "--load-r" || given == "--load-c") {
            load = true;
        } else {
            throw UsageError(given + ": an option of the default network; with --network, --set POT=SETTING and "
                                     "--part NAME=VALUE");
        }
    }
    const Arg& net = *n.network;
    const Networks::Builtin* builtin = Networks::Find(net.value);
    // A built-in name is looked up first, so a file of the same name is reached only by a path no
    // built-in matches.
    Nodal::Circuit circuit = builtin ? Networks::Circuit(*builtin) : LoadNetlistFile(net);
    if (n.preset) {
        // Only a built-in network has presets.
        if (!builtin) Refuse(*n.preset, "names no preset: a netlist file has none");
        const Networks::Preset* p = Networks::FindPreset(*builtin, n.preset->value);
        if (!p) {
            std::string names;
            for (const Networks::Preset& q : builtin->presets)
                names += (names.empty() ? "" : ", ") + std::string(q.name);
            Refuse(*n.preset, "is no preset of " + std::string(builtin->name) +
                                  (names.empty() ? " (it has none)" : " (" + names + ")"));
        }
        // The preset's circuit replaces the plain one before parts and settings are applied.
        circuit = Networks::Circuit(*builtin, p);
    }
    // Parts are applied after the preset and before the settings, so --part overrides a preset's
    // value whatever order they were typed in.
    for (const Arg& a : n.parts) {
        const auto [name, value] = Assignment(a, "NAME=VALUE, a part or pot of the network and its value");
        try {
            Networks::SetValue(circuit, name, value);
        } catch (const Networks::Refused& e) {
            throw UsageError(Echo(a.name) + ": '" + Echo(a.value) + "': " + e.what());
        }
    }
    for (const Arg& a : n.sets) {
        const auto [name, value] = Assignment(a, "POT=SETTING, a pot of the network and a setting from 0 to 10");
        Nodal::Pot* pot = Networks::FindPot(circuit, name);
        if (!pot) Refuse(a, "names no pot of the network (" + PotList(circuit) + ")");
        // The name "--set POT" makes a refused setting name the pot it was meant for.
        pot->setting = Setting(Arg{a.name + " " + Networks::PotName(*pot), value});
    }
    if (source) circuit.sourceR = c.sourceR;
    if (load) {
        // An open load in the default circuit becomes the network's NoLoad.
        circuit.loadR = c.loadR.value_or(Network::NoLoad);
        circuit.loadC = c.loadC;
    }
    try {
        // The engine is built only to see whether it throws; the circuit can then be computed.
        Nodal::Engine check(circuit);
    } catch (const Nodal::Unsolvable& e) {
        throw UsageError("--network: '" + Echo(net.value) + "': " + e.what());
    }
    return circuit;
}

// The network the arguments give, or nothing, once the default circuit is
// known good: a network is refused beside a circuit file, which is the
// default network's.
std::optional<Nodal::Circuit> CheckedNetwork(NetworkArgs& net, const std::vector<std::string>& args,
                                             const Circuit& c) {
    net.circuitFile = CircuitFileGiven(args);
    // The network is resolved before the default circuit's series check, so its refusals come
    // first.
    std::optional<Nodal::Circuit> network = ResolveNetwork(net, c);
    CheckCircuit(c);
    return network;
}

void AddTableOrCsv(std::map<std::string, Handler>& h, bool& csv) {
    // "table" or "csv" exactly.
    h["--format"] = [&csv](const Arg& a) {
        if (a.value == "csv")
            csv = true;
        else if (a.value == "table")
            csv = false;
        else
            Refuse(a, "must be table or csv");
    };
}
} // namespace

ResponseOptions ParseResponse(const std::vector<std::string>& args, bool& help) {
    ResponseOptions o;
    bool rangeGiven = false;
    std::map<std::string, Handler> h;
    AddCircuit(h, o.circuit);
    NetworkArgs net;
    AddNetwork(h, net);
    AddSweepOrFrequencies(h, o.range, o.freqs, o.freqTexts, rangeGiven);
    AddTableOrCsv(h, o.csv);
    // The height is a whole number from MinPlotHeight up to 100000.
    h["--height"] = [&o](const Arg& a) { o.height = Integer(a, MinPlotHeight, 100000); };
    AddReference(h, o.reference);
    h["--measured"] = [&o](const Arg& a) { o.measured = LoadMeasuredFile(a); };
    std::optional<Arg> align;
    // "lsq" or a frequency; each --align resets the other choice, so the last one given wins.
    h["--align"] = [&o, &align](const Arg& a) {
        align = a;
        o.alignLeastSquares = a.value == "lsq";
        o.alignAt.reset();
        if (o.alignLeastSquares) return;
        try {
            // Frequency's own refusal is replaced by one naming both choices.
            o.alignAt = Frequency(a, a.value);
        } catch (const UsageError&) {
            Refuse(a, "must be lsq or a frequency in Hz above 0");
        }
    };
    WalkWithCircuit(args, h,
                    {{"--summary", [&o] { o.summary = true; }}, {"--group-delay", [&o] { o.groupDelay = true; }}},
                    help, o.circuit, o.range);
    if (help) return o;
    // Checked after the walk so that --measured may come after --align.
    if (align && !o.measured) throw UsageError("--align: given without --measured");
    // A measured gain that GainAt cannot give at the frequency is worded as outside the band,
    // which is quoted from the first and last measured frequency.
    if (o.alignAt && !Measured::GainAt(*o.measured, static_cast<double>(*o.alignAt)))
        throw UsageError("--align: '" + Echo(align->value) + "' is outside the measured band, " +
                         Digits(o.measured->freq.front()) + " to " + Digits(o.measured->freq.back()) + " Hz");
    // The order of checks decides which of several problems is reported.
    o.network = CheckedNetwork(net, args, o.circuit);
    CheckRange(o.range);
    CheckSweepOrFrequencies(o.freqs, rangeGiven);
    // The summary describes the sweep, so it is refused beside a list of frequencies.
    if (!o.freqs.empty() && o.summary)
        throw UsageError("--summary: the summary describes the sweep, not the frequencies of --freq");
    if (o.network && o.summary)
        throw UsageError("--summary: the summary is the default network's plot; not with --network");
    // A network is checked as it is computed, before anything is written.
    if (!o.network && o.freqs.empty())
        CheckComputable(o.circuit, o.range);
    else if (!o.network)
        CheckComputable(o.circuit, o.freqs, o.freqTexts);
    // The reference is checked over the same points as the circuit.
    if (o.freqs.empty())
        CheckReference(o.reference, o.range);
    else
        CheckReference(o.reference, o.freqs);
    return o;
}

namespace {

// "X,Y": two whole numbers, read as --width and --height are.
Place ReadPlace(const Arg& a) {
    // "10,20" gives (10, 20); text without a comma leaves both empty and is refused.
    const std::size_t comma = a.value.find(',');
    std::optional<int> x, y;
    if (comma != std::string::npos) {
        x = NumberText::ReadInt(std::string_view(a.value).substr(0, comma));
        y = NumberText::ReadInt(std::string_view(a.value).substr(comma + 1));
    }
    if (!x || !y) Refuse(a, "must be X,Y: two whole numbers, the picture's top-left corner in pixels");
    return {*x, *y};
}

void AddOverlayPicture(std::map<std::string, Handler>& h, const std::string& name, PictureOption& p) {
    // The file is kept as named; it is not opened here.
    h[name] = [&p](const Arg& a) {
        if (a.value.empty()) Refuse(a, "must name a picture file");
        p.file = a.value;
    };
    h[name + "-at"] = [&p](const Arg& a) {
        p.at = ReadPlace(a);
        // The text is kept so that a position outside the window is quoted as typed.
        p.atText = a.value;
    };
}

// The text as the editor would take it: no control character but the line
// breaks and tabs a block is written with. No escapes are read: what the
// shell passes is the text.
std::string TitleBlockText(const Arg& a) {
    // CodePoints gives nothing for bytes that are not UTF-8.
    const std::optional<std::u32string> text = CodePoints(a.value);
    if (!text) Refuse(a, "is not UTF-8 text");
    // The limit counts characters, not bytes.
    if (text->size() > MaxTitleBlock)
        throw UsageError(Echo(a.name) + ": " + std::to_string(text->size()) + " characters, at most " +
                         std::to_string(MaxTitleBlock));
    for (const char32_t c : *text) {
        // Line breaks and tabs pass; any other control character refuses the whole text.
        if (c == '\n' || c == '\t' || !IsControl(c)) continue;
        // Named on its own: the echo of the text may stop before it.
        std::string one;
        // The character is written back as UTF-8: 0x85 gives 0xc0 | (0x85 >> 6) = 0xc2 and 0x80 |
        // (0x85 & 0x3f) = 0x85.
        if (c < 0x80)
            one = std::string(1, static_cast<char>(c));
        else // C1, two bytes in UTF-8
            one = {static_cast<char>(0xc0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3f))};
        throw UsageError(Echo(a.name) + ": holds the control character " + Echo(one) +
                         "; only line breaks and tabs may be written in a title block");
    }
    return a.value;
}

// What the plot and print commands draw: the circuit, the range, the size,
// the theme, the phase unit, and the pictures and title block over the
// magnitude plot.
void AddPicture(std::map<std::string, Handler>& h, PlotOptions& o) {
    AddCircuit(h, o.circuit);
    AddRange(h, o.range);
    // With --columns gone it is an unknown option for plot and print.
    h.erase("--columns"); // the width sets the columns
    // The width is a whole number from 100 to 1440 pixels.
    h["--width"] = [&o](const Arg& a) { o.width = Integer(a, 100, 1440); };
    h["--height"] = [&o](const Arg& a) { o.height = Integer(a, MinPlotHeight, 4000); };
    h["--theme"] = [&o](const Arg& a) {
        // Only these three theme names are taken, exactly as written.
        if (a.value != "gris" && a.value != "blanc" && a.value != "noir") Refuse(a, "must be gris, blanc or noir");
        o.theme = a.value;
    };
    h["--unit"] = [&o](const Arg& a) {
        if (a.value == "deg")
            o.radians = false;
        else if (a.value == "rad")
            o.radians = true;
        else
            Refuse(a, "must be deg or rad");
    };
    AddOverlayPicture(h, "--equation-picture", o.equation);
    AddOverlayPicture(h, "--schematic-picture", o.schematic);
    h["--title-block"] = [&o](const Arg& a) { o.titleBlock = TitleBlockText(a); };
    AddReference(h, o.reference);
}

void CheckOverlayPicture(const std::string& name, const PictureOption& p, int width, int height) {
    // A picture without a position is not checked here.
    if (!p.at) return;
    if (p.file.empty()) throw UsageError(name + "-at: given without " + name);
    // Bounds are zero-based: in a window 800 pixels wide, X runs from 0 to 799.
    if (p.at->x < 0 || p.at->x >= width || p.at->y < 0 || p.at->y >= height)
        throw UsageError(name + "-at: '" + Echo(p.atText) + "' is outside the window's " +
                         std::to_string(width) + " x " + std::to_string(height) + " pixels: X from 0 to " +
                         std::to_string(width - 1) + ", Y from 0 to " + std::to_string(height - 1));
}

// Runs after the walk; the series rule and the range's bounds come before the pictures and the
// computations.
void CheckPicture(const PlotOptions& o) {
    CheckCircuit(o.circuit);
    CheckRange(o.range);
    CheckOverlayPicture("--equation-picture", o.equation, o.width, o.height);
    CheckOverlayPicture("--schematic-picture", o.schematic, o.width, o.height);
    // The plots sweep one column per pixel of the width, before any picture is made.
    Range swept = o.range;
    // One column per pixel: the width given, not the range's column count, is checked.
    swept.columns = o.width;
    CheckComputable(o.circuit, swept);
    CheckReference(o.reference, swept);
}

} // namespace

PlotOptions ParsePlot(const std::vector<std::string>& args, bool& help) {
    PlotOptions o;
    std::map<std::string, Handler> h;
    AddPicture(h, o);
    h["--out"] = [&o](const Arg& a) {
        if (a.value.empty()) Refuse(a, "must name a folder");
        o.outDir = a.value;
    };
    h["--format"] = [&o](const Arg& a) {
        if (a.value == "png")
            o.svg = false;
        else if (a.value == "svg")
            o.svg = true;
        else
            Refuse(a, "must be png or svg");
    };
    // --fit is a flag with no value.
    WalkWithCircuit(args, h, {{"--fit", [&o] { o.fit = true; }}}, help, o.circuit, o.range);
    if (help) return o;
    // Checked after the help return, so --help needs no --out.
    if (o.outDir.empty()) throw UsageError("--out: missing (the folder for the magnitude and phase pictures)");
    CheckPicture(o);
    return o;
}

PrintOptions ParsePrint(const std::vector<std::string>& args, bool& help) {
    PrintOptions o;
    std::map<std::string, Handler> h;
    AddPicture(h, o.picture);
    h["--pdf"] = [&o](const Arg& a) {
        if (a.value.empty()) Refuse(a, "must name a file");
        o.pdf = a.value;
    };
    h["--page"] = [&o](const Arg& a) {
        if (a.value == "A4")
            o.letter = false;
        else if (a.value == "Letter")
            o.letter = true;
        else
            Refuse(a, "must be A4 or Letter");
    };
    // --combined and --fit are flags; --fit sets the picture's option.
    WalkWithCircuit(args, h, {{"--combined", [&o] { o.combined = true; }}, {"--fit", [&o] { o.picture.fit = true; }}}, help, o.picture.circuit, o.picture.range);
    if (help) return o;
    // Checked after the help return, so --help needs no --pdf.
    if (o.pdf.empty()) throw UsageError("--pdf: missing (the PDF file to print into)");
    CheckPicture(o.picture);
    return o;
}

NetlistOptions ParseNetlist(const std::vector<std::string>& args, bool& help) {
    NetlistOptions o;
    std::map<std::string, Handler> h;
    AddCircuit(h, o.circuit);
    NetworkArgs net;
    AddNetwork(h, net);
    AddRange(h, o.range);
    WalkWithCircuit(args, h, {{"--columns-exact", [&o] { o.columnsExact = true; }}}, help, o.circuit, o.range);
    if (help) return o;
    o.network = CheckedNetwork(net, args, o.circuit);
    CheckRange(o.range);
    // With --network nothing else is checked here and --columns-exact is refused.
    if (o.network) {
        if (o.columnsExact)
            throw UsageError(
                "--columns-exact: the default network's deck only; with --network, one sweep by decades");
        return o;
    }
    // The default circuit is checked over the range its deck sweeps.
    CheckComputable(o.circuit, o.range);
    return o;
}

TransferOptions ParseTransfer(const std::vector<std::string>& args, bool& help) {
    TransferOptions o;
    std::map<std::string, Handler> h;
    AddCircuit(h, o.circuit);
    NetworkArgs net;
    AddNetwork(h, net);
    AddTableOrCsv(h, o.csv);
    // No range options are added, but a circuit file still writes its range into o.range.
    WalkWithCircuit(args, h, {}, help, o.circuit, o.range);
    if (help) return o;
    o.network = CheckedNetwork(net, args, o.circuit);
    if (!o.network) {
        try {
            // Building the engine for the default circuit refuses, before anything is written, a
            // circuit that cannot be solved.
            Nodal::Engine check(o.Analysed());
        } catch (const Nodal::Unsolvable& e) {
            throw UsageError(std::string("the circuit: ") + e.what());
        }
    }
    return o;
}

namespace {

// Ties a pot of the family to the name --pot takes and to the option that sets it.
struct PotName {
    Family::Pot pot;
    const char* name;    // as --pot takes it
    const char* setting; // the option of its setting
};
// mid, bass, treble: the order in which --pot's names are matched.
constexpr PotName potNames[] = {
    {Family::Pot::mid, "mid", "--mid"}, {Family::Pot::bass, "bass", "--bass"}, {Family::Pot::treble, "treble", "--treble"}};

// A pot not in the table gets the first entry, mid.
const PotName& NameOf(Family::Pot p) {
    for (const PotName& n : potNames)
        if (n.pot == p) return n;
    return potNames[0];
}

} // namespace

FamilyOptions ParseFamily(const std::vector<std::string>& args, bool& help) {
    FamilyOptions o;
    bool rangeGiven = false, potGiven = false;
    std::map<std::string, Handler> h;
    AddCircuit(h, o.circuit);
    NetworkArgs net;
    AddNetwork(h, net);
    // With --network, --pot names one of its pots, known once it is read.
    bool withNetwork = false;
    // Looked for ahead of the walk, since --network may stand after --pot and decides how --pot is
    // read.
    for (const std::string& a : args)
        withNetwork = withNetwork || a == "--network" || a.rfind("--network=", 0) == 0;
    std::optional<Arg> networkPot;
    AddSweepOrFrequencies(h, o.range, o.freqs, o.freqTexts, rangeGiven);
    // The family is CSV only; the option is taken so that a script can ask
    // both commands for the same format.
    h["--format"] = [](const Arg& a) {
        if (a.value != "csv") Refuse(a, "must be csv: a family is printed as CSV only");
    };
    std::vector<std::string> settingsGiven;
    for (const PotName& n : potNames) {
        // These setting handlers are wrapped after AddNetwork, so each use is recorded both here
        // and in the network's list.
        h[n.setting] = [inner = h[n.setting], &settingsGiven](const Arg& a) {
            inner(a);
            settingsGiven.push_back(a.name);
        };
    }
    h["--pot"] = [&o, &potGiven, withNetwork, &networkPot](const Arg& a) {
        if (withNetwork) {
            // With a network the pot's name is kept and looked up once the network is built.
            networkPot = a;
            potGiven = true;
            return;
        }
        for (const PotName& n : potNames) {
            if (a.value == n.name) {
                o.pot = n.pot;
                potGiven = true;
                return;
            }
        }
        Refuse(a, "must be mid, bass or treble");
    };
    WalkWithCircuit(args, h, {}, help, o.circuit, o.range);
    if (help) return o;
    net.circuitFile = CircuitFileGiven(args);
    // Called directly rather than through CheckedNetwork, so the default circuit's series check
    // runs only on the path without a network.
    o.network = ResolveNetwork(net, o.circuit);
    if (o.network) {
        if (!potGiven)
            throw UsageError("--pot: missing; the pot the family turns is one of " + PotList(*o.network));
        // networkPot is set whenever potGiven is in network mode, so it holds a value here.
        Nodal::Pot* pot = Networks::FindPot(*o.network, networkPot->value);
        if (!pot) Refuse(*networkPot, "names no pot of the network (" + PotList(*o.network) + ")");
        // The pot's index in the network's list, from its place in the vector.
        o.networkPot = static_cast<std::size_t>(pot - o.network->pots.data());
        // Pots are compared, not names, so any spelling FindPot accepts for the family's pot is
        // refused.
        for (const Arg& a : net.sets)
            if (Networks::FindPot(*o.network, Assignment(a, "POT=SETTING").first) == pot)
                Refuse(a, "sets the pot the family takes from 10 down to 0; leave it out");
        CheckRange(o.range);
        CheckSweepOrFrequencies(o.freqs, rangeGiven);
        return o;
    }
    if (!potGiven)
        throw UsageError("--pot: missing; the pot the family turns is one of mid, bass and treble");
    const PotName& family = NameOf(o.pot);
    // The family turns that knob itself: a setting given for it would be
    // silently ignored, which is never what was meant.
    for (const std::string& given : settingsGiven)
        if (given == family.setting)
            throw UsageError(given + ": the family of --pot " + family.name +
                             " takes that pot from 10 down to 0; leave it out");
    // The default circuit's checks run only after the pot and the settings are settled.
    CheckCircuit(o.circuit);
    CheckRange(o.range);
    CheckSweepOrFrequencies(o.freqs, rangeGiven);
    // Every curve is checked before any is printed: a refusal half-way
    // through the table would leave a file that looks whole.
    for (int setting = Family::Curves - 1; setting >= 0; --setting) {
        Circuit c = o.circuit;
        PotSetting(c, o.pot) = setting * 10;
        try {
            if (o.freqs.empty())
                CheckComputable(c, o.range);
            else
                CheckComputable(c, o.freqs, o.freqTexts);
        } catch (const UsageError& e) {
            // The message names the setting at which the circuit cannot be computed.
            throw UsageError(std::string("--pot ") + family.name + " at " + std::to_string(setting) + ": " + e.what());
        }
    }
    return o;
}

CircuitOptions ParseCircuit(const std::vector<std::string>& args, bool& help) {
    CircuitOptions o;
    // Fields no option sets keep the default texts when the file is written.
    o.texts = CircuitFile::Defaults();
    std::map<std::string, Handler> h;
    AddCircuit(h, o.circuit);
    AddRange(h, o.range);
    // With --columns gone it is an unknown option here.
    h.erase("--columns"); // the plot's width is the window's, not the circuit's
    // Each option's text goes into the file as it was typed.
    const std::pair<const char*, CircuitFile::Field> fields[] = {
        {"--R6", CircuitFile::R6}, {"--R21", CircuitFile::R21}, {"--C2", CircuitFile::C2},
        {"--C3", CircuitFile::C3}, {"--C4", CircuitFile::C4}, {"--treble-pot", CircuitFile::TreblePot},
        {"--bass-pot", CircuitFile::BassPot}, {"--mid-pot", CircuitFile::MidPot}, {"--R26", CircuitFile::R26},
        {"--switch", CircuitFile::Switch}, {"--treble", CircuitFile::Treble}, {"--bass", CircuitFile::Bass},
        {"--mid", CircuitFile::Mid}, {"--from", CircuitFile::From}, {"--to", CircuitFile::To},
        {"--source-r", CircuitFile::SourceR}, {"--load-r", CircuitFile::LoadR}, {"--load-c", CircuitFile::LoadC},
        {"--treble-taper", CircuitFile::TrebleTaper}, {"--bass-taper", CircuitFile::BassTaper},
        {"--mid-taper", CircuitFile::MidTaper}};
    for (const auto& [name, field] : fields) {
        // h.at requires every listed name to be in h, which AddCircuit and AddRange provide; the
        // wrapper runs the check first, then keeps the text as typed.
        h[name] = [inner = h.at(name), &o, field = field](const Arg& a) {
            inner(a);
            o.texts.text[field] = a.value;
        };
    }
    // The texts are passed so that a circuit file's texts fill o.texts first, then each option
    // typed overwrites its own.
    WalkWithCircuit(args, h, {}, help, o.circuit, o.range, &o.texts);
    if (help) return o;
    CheckCircuit(o.circuit);
    CheckRange(o.range);
    // What the program opens is checked over the plot it opens with.
    CheckComputable(o.circuit, o.range);
    return o;
}

namespace {

// The parts --tol may name: those of the network, or of the default circuit
// under the schematic's names.
Nodal::Circuit TolerancedCircuit(const std::optional<Nodal::Circuit>& network, const Circuit& c) {
    // With a network its parts are the ones named; otherwise the default circuit is turned into a
    // network under the schematic's names.
    return network ? *network : Nodal::FromUser(c);
}

std::string PartList(const std::vector<Tolerance::Param>& params) {
    std::string s;
    // The parts' names joined by ", ", for the refusal that lists them.
    for (const Tolerance::Param& p : params) s += (s.empty() ? "" : ", ") + p.name;
    return s;
}

// A percentage from 0 to 50, a % sign after it or not: beyond half its
// value a part is no longer the part it was, and at 100 % a resistor drawn
// at 0 would change the network's shape.
double Percent(const Arg& a, const std::string& text) {
    std::string t = text;
    // One trailing % sign is dropped: "5%" reads as 5; "%" alone leaves empty text and is refused.
    if (!t.empty() && t.back() == '%') t.pop_back();
    double v = 0;
    // from_chars reads no sign '+' and no blanks, and the whole text must be used.
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // The negated test also refuses a NaN that from_chars can read from "nan"; 0 and 50 are both
    // allowed.
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || !(v >= 0 && v <= 50))
        Refuse(a, "must be PART=PCT, a part of the circuit and a tolerance from 0 to 50 %");
    // Returned as a fraction: 5 % gives 0.05.
    return v / 100;
}

} // namespace

ToleranceOptions ParseTolerance(const std::vector<std::string>& args, bool& help) {
    ToleranceOptions o;
    bool rangeGiven = false;
    std::map<std::string, Handler> h;
    AddCircuit(h, o.circuit);
    NetworkArgs net;
    AddNetwork(h, net);
    AddSweepOrFrequencies(h, o.range, o.freqs, o.freqTexts, rangeGiven);
    // The run count is a whole number from 1 to Tolerance::MaxRuns.
    h["--runs"] = [&o](const Arg& a) { o.runs = Integer(a, 1, Tolerance::MaxRuns); };
    h["--seed"] = [&o](const Arg& a) {
        unsigned long long v = 0;
        // Read as an unsigned 64-bit number: from_chars takes no minus sign for an unsigned type
        // and reports a value past the top as out of range.
        const auto r = std::from_chars(a.value.data(), a.value.data() + a.value.size(), v);
        if (a.value.empty() || r.ec != std::errc() || r.ptr != a.value.data() + a.value.size())
            Refuse(a, "must be a whole number from 0 to 18446744073709551615");
        o.seed = v;
    };
    h["--distribution"] = [&o](const Arg& a) {
        // "uniform" or "normal" exactly.
        if (a.value == "uniform")
            o.normal = false;
        else if (a.value == "normal")
            o.normal = true;
        else
            Refuse(a, "must be uniform or normal");
    };
    std::vector<Arg> tols;
    // Only the form and the percentage are checked during the walk; the part's name is checked
    // once the network, which may come later on the line, is known.
    h["--tol"] = [&tols](const Arg& a) {
        const auto [name, value] = Assignment(a, "PART=PCT, a part of the circuit and a tolerance from 0 to 50 %");
        Percent(a, value);
        tols.push_back(a);
    };
    WalkWithCircuit(args, h, {}, help, o.circuit, o.range);
    if (help) return o;
    o.network = CheckedNetwork(net, args, o.circuit);
    CheckRange(o.range);
    CheckSweepOrFrequencies(o.freqs, rangeGiven);
    // The circuit whose parts --tol may name, from the network or the default circuit.
    std::vector<Tolerance::Param> params = Tolerance::Params(TolerancedCircuit(o.network, o.circuit));
    for (const Arg& a : tols) {
        const auto [name, value] = Assignment(a, "PART=PCT");
        const double fraction = Percent(a, value);
        // A name no part has is refused with the list of names that would do.
        if (!Tolerance::SetTolerance(params, name, fraction))
            Refuse(a, "names no part of the circuit (" + PartList(params) + ")");
        o.tolerances.emplace_back(name, fraction);
        o.tolTexts.push_back(a.value);
    }
    // A network is checked as it is computed; the default circuit is checked here over its sweep
    // or its frequencies.
    if (!o.network) {
        if (o.freqs.empty())
            CheckComputable(o.circuit, o.range);
        else
            CheckComputable(o.circuit, o.freqs, o.freqTexts);
    }
    return o;
}

SensitivityOptions ParseSensitivity(const std::vector<std::string>& args, bool& help) {
    SensitivityOptions o;
    Range unused;
    // Records whether --freq was given; o.freq alone cannot tell an unset value from a typed one.
    bool freqGiven = false;
    std::map<std::string, Handler> h;
    AddCircuit(h, o.circuit);
    NetworkArgs net;
    AddNetwork(h, net);
    h["--freq"] = [&o, &freqGiven](const Arg& a) {
        o.freq = Frequency(a, a.value);
        freqGiven = true;
    };
    AddTableOrCsv(h, o.csv);
    // The range filled from a circuit file is not used by this command.
    WalkWithCircuit(args, h, {}, help, o.circuit, unused);
    if (help) return o;
    o.network = CheckedNetwork(net, args, o.circuit);
    // Checked after the help return, so --help needs no --freq.
    if (!freqGiven) throw UsageError("--freq: missing (the frequency in Hz the sensitivities are taken at)");
    // The default circuit is checked at the one frequency, with no texts for the messages.
    if (!o.network) CheckComputable(o.circuit, std::vector<long double>{o.freq}, std::vector<std::string>{});
    return o;
}

namespace {

std::string Lowered(std::string s) {
    // Each byte is widened through unsigned char before tolower, whose argument must be
    // representable as unsigned char or EOF.
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// Each freed name against the circuit, as Fit names them: a part, a pot's
// total under the pot's name, or the pot's name and .setting.
void CheckFreed(const Arg& a, const Nodal::Circuit& c, const std::vector<std::string>& names) {
    // Each part is known by its name, and a pot also by its name with ".setting".
    const std::vector<Tolerance::Param> params = Tolerance::Params(c);
    std::vector<std::string> known;
    for (const Tolerance::Param& p : params) {
        known.push_back(p.name);
        if (p.pot) known.push_back(p.name + ".setting");
    }
    std::string list;
    for (const std::string& k : known) list += (list.empty() ? "" : ", ") + k;
    for (const std::string& name : names) {
        bool found = false;
        // Names match without regard to case: "c2" matches "C2".
        for (const std::string& k : known) found = found || Lowered(k) == Lowered(name);
        if (!found) Refuse(a, "names '" + Echo(name) + "', no part of the circuit (" + list + ")");
    }
}

// A circuit file's target is computed at this many points per decade of its range.
constexpr int TargetPointsPerDecade = 100;

bool EndsWith(const std::string& s, const std::string& tail) {
    // Only the tail of s is lowered, so tail must already be lowercase.
    return s.size() >= tail.size() && Lowered(s.substr(s.size() - tail.size())) == tail;
}

} // namespace

FitOptions ParseFit(const std::vector<std::string>& args, bool& help) {
    FitOptions o;
    Range unused;
    std::map<std::string, Handler> h;
    AddCircuit(h, o.circuit);
    NetworkArgs net;
    AddNetwork(h, net);
    // These four are kept as given and read after the walk, once the network that names the free
    // parts and the target are known.
    std::optional<Arg> target, free, band, weight;
    h["--target"] = [&target](const Arg& a) { target = a; };
    h["--free"] = [&free](const Arg& a) { free = a; };
    h["--band"] = [&band](const Arg& a) { band = a; };
    h["--weight-phase"] = [&weight](const Arg& a) { weight = a; };
    h["--series"] = [&o](const Arg& a) {
        // Matched after lowering, so "E12" and "e12" both pick E12.
        const std::pair<const char*, Fit::Series> names[] = {{"e6", Fit::Series::E6},   {"e12", Fit::Series::E12},
                                                              {"e24", Fit::Series::E24}, {"e96", Fit::Series::E96},
                                                              {"none", Fit::Series::none}};
        for (const auto& [name, series] : names)
            if (Lowered(a.value) == name) {
                o.settings.series = series;
                return;
            }
        Refuse(a, "must be E6, E12, E24, E96 or none");
    };
    AddTableOrCsv(h, o.csv);
    WalkWithCircuit(args, h, {}, help, o.circuit, unused);
    if (help) return o;
    o.network = CheckedNetwork(net, args, o.circuit);
    if (!target) throw UsageError("--target: missing (a measured response or a circuit file to fit to)");
    if (!free) throw UsageError("--free: missing (the parts to fit, by name: C2,C3,R6)");

    std::vector<std::string> names;
    // Split at commas: "C2,,R6" and a trailing comma give an empty name and are refused.
    for (std::size_t start = 0;;) {
        const std::size_t comma = free->value.find(',', start);
        const std::string name = free->value.substr(start, comma - start);
        if (name.empty()) Refuse(*free, "must be a list of parts separated by commas, none empty");
        names.push_back(name);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // The free names are checked against the network, or the default circuit under the schematic's
    // names.
    const Nodal::Circuit c = o.network ? *o.network : Nodal::FromUser(o.circuit);
    CheckFreed(*free, c, names);
    o.settings.free = names;

    // A name ending ".tonestack", in any case, is read as a circuit file; any other as a measured
    // response.
    if (EndsWith(target->value, ".tonestack")) {
        Circuit t;
        Range r;
        LoadCircuitFile(*target, t, r, nullptr);
        // Points per decade over the file's range: 20 Hz to 20 kHz is 3 decades, ceil(300) + 1 =
        // 301 points, at least 2.
        const long double decades = std::log10(r.to / r.from);
        const int points = std::max(2, static_cast<int>(std::ceil(decades * TargetPointsPerDecade)) + 1);
        std::vector<double> freqs;
        for (int i = 0; i < points; ++i)
            freqs.push_back(static_cast<double>(r.from * std::pow(r.to / r.from, i / (points - 1.0L))));
        try {
            o.target = Fit::Computed(Nodal::FromUser(t), freqs);
        } catch (const Nodal::Unsolvable& e) {
            throw UsageError("--target: " + std::string(e.what()));
        }
    } else {
        o.target = Fit::FromMeasured(LoadMeasuredFile(*target));
    }
    // By default the fit covers the target's whole band, from its first frequency to its last.
    const double lo = o.target.freq.front(), hi = o.target.freq.back();
    o.settings.from = lo;
    o.settings.to = hi;
    if (band) {
        const std::size_t comma = band->value.find(',');
        if (comma == std::string::npos) Refuse(*band, "must be F1,F2, the band's bounds in Hz");
        // The text after the comma is read whole, so "100,1k,2k" gives "1k,2k" to Frequency, which
        // then refuses it.
        o.settings.from = static_cast<double>(Frequency(*band, band->value.substr(0, comma)));
        o.settings.to = static_cast<double>(Frequency(*band, band->value.substr(comma + 1)));
        if (!(o.settings.from < o.settings.to)) Refuse(*band, "must be F1,F2 with F1 below F2");
        // A hair of slack: a bound typed as the file writes it may read back a bit off.
        if (o.settings.from < lo * (1 - 1e-9) || o.settings.to > hi * (1 + 1e-9))
            Refuse(*band, "lies outside the target's " + Digits(lo, 6) + " to " + Digits(hi, 6) + " Hz");
    }
    if (weight) {
        double w = 0;
        const auto r = std::from_chars(weight->value.data(), weight->value.data() + weight->value.size(), w);
        // A plain decimal from 0 to 1000; the negated test also refuses a NaN.
        if (weight->value.empty() || r.ec != std::errc() || r.ptr != weight->value.data() + weight->value.size() ||
            !(w >= 0 && w <= 1000))
            Refuse(*weight, "must be a number from 0 to 1000");
        // A weight of 0 is taken even when the target has no phase.
        if (w > 0 && o.target.phaseDeg.empty()) Refuse(*weight, "asks for the phase, and the target has none");
        o.settings.weightPhase = w;
    }
    return o;
}

} // namespace Cli

namespace Cli {

namespace {

// A plain decimal number from lo to hi.
double Real(const Arg& a, double lo, double hi, const char* what) {
    double v = 0;
    const auto r = std::from_chars(a.value.data(), a.value.data() + a.value.size(), v);
    // The whole text must be read; from_chars takes no '+' and no blanks, and the negated test
    // refuses NaN.
    if (a.value.empty() || r.ec != std::errc() || r.ptr != a.value.data() + a.value.size() || !(v >= lo && v <= hi))
        Refuse(a, what);
    return v;
}

// The sound files named before the options: as many as the command takes,
// none of them an option.
std::vector<std::string> Files(const std::vector<std::string>& args, std::size_t count, const char* names,
                               std::vector<std::string>& rest) {
    std::vector<std::string> files;
    std::size_t i = 0;
    // Takes at most count arguments before the options; --help stops early so that help needs no
    // files.
    for (; i < args.size() && files.size() < count; ++i) {
        if (args[i] == "--help" || args[i] == "-h") break;
        // An empty argument or one starting with '-' where a file should stand is refused.
        if (args[i].empty() || args[i][0] == '-')
            throw UsageError(std::string("missing ") + names + " before the options (see --help)");
        files.push_back(args[i]);
    }
    // The options left after the files go on to the walk.
    rest.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    return files;
}

// The circuit's and the network's options, and the command's own (extra),
// added after AddNetwork so that they are not taken for the default circuit's.
void ParseSoundCircuit(const std::vector<std::string>& args, const std::map<std::string, Handler>& extra, bool& help,
                       TransferOptions& o) {
    std::map<std::string, Handler> h;
    AddCircuit(h, o.circuit);
    NetworkArgs net;
    AddNetwork(h, net);
    // The command's own options are added after AddNetwork's wrapping, so they do not count as
    // default-circuit options beside --network.
    for (const auto& [name, handler] : extra) h[name] = handler;
    WalkWithCircuit(args, h, {}, help, o.circuit, o.range);
    if (help) return;
    // A network is checked as it is computed; only the default circuit is built here to see that
    // it can be solved.
    o.network = CheckedNetwork(net, args, o.circuit);
    if (!o.network) {
        try {
            Nodal::Engine check(o.Analysed());
        } catch (const Nodal::Unsolvable& e) {
            throw UsageError(std::string("the circuit: ") + e.what());
        }
    }
}

} // namespace

RenderOptions ParseRender(const std::vector<std::string>& args, bool& help) {
    RenderOptions o;
    std::vector<std::string> rest;
    // Two files, input then output, before any option.
    const std::vector<std::string> files = Files(args, 2, "IN.wav and OUT.wav", rest);
    std::map<std::string, Handler> h;
    h["--gain-db"] = [&o](const Arg& a) {
        // A plain decimal gain from -MaxGainDb to MaxGainDb.
        o.gainDb = Real(a, -MaxGainDb, MaxGainDb, "must be a gain in dB from -60 to 60");
    };
    ParseSoundCircuit(rest, h, help, o.transfer);
    if (help) return o;
    // Checked after the help return, so --help needs neither file.
    if (files.size() < 2) throw UsageError("missing IN.wav and OUT.wav before the options (see --help)");
    o.in = files[0];
    o.out = files[1];
    return o;
}

ImpulseOptions ParseImpulse(const std::vector<std::string>& args, bool& help) {
    ImpulseOptions o;
    std::vector<std::string> rest;
    const std::vector<std::string> files = Files(args, 1, "OUT.wav", rest);
    std::map<std::string, Handler> h;
    // The sample rate is a whole number from SoundFile::MinRate to SoundFile::MaxRate.
    h["--rate"] = [&o](const Arg& a) { o.rate = Integer(a, SoundFile::MinRate, SoundFile::MaxRate); };
    h["--length"] = [&o](const Arg& a) {
        o.seconds = Real(a, 0, MaxImpulseSeconds, "must be a length in seconds above 0, at most 60");
        // Real allows 0, so 0 is refused here by the stricter test.
        if (!(o.seconds > 0)) Refuse(a, "must be a length in seconds above 0, at most 60");
    };
    ParseSoundCircuit(rest, h, help, o.transfer);
    if (help) return o;
    // Checked after the help return, so --help needs no output file.
    if (files.empty()) throw UsageError("missing OUT.wav before the options (see --help)");
    o.out = files[0];
    return o;
}

} // namespace Cli
