/*
 * Reads and writes the circuit settings file in the INI layout QSettings uses, and turns its texts
 * into checked circuit values. Load reads a path's bytes with a size cap and, for a pipe, a
 * deadline. Parse checks they are UTF-8, splits lines into sections and key=value pairs, unescapes
 * values as QSettings would, and lays them over the default texts. Check then reads each text by
 * its key's kind into Values and applies the rules between values. Write and QuoteValue go back
 * the other way, and the keys table's order is the field index shared by Texts, Parse's seen flags
 * and Check's pointer tables.
 */
#include "CircuitFile.h"

#include "CircuitRules.h"
#include "Controls.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <iterator>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CircuitFile {

namespace {

// The version has its own section, outside the keys table: Write puts it first, Parse reads it
// apart, and KnownSection admits its name.
constexpr std::string_view VersionSection = "tonestack", VersionKey = "version";

// The schematic's initial boxes, in the notation engineers write.
constexpr std::array<Key, Count> keys = {{
    {"circuit", "R6", Kind::Resistance, "100k", "R6"},
    {"circuit", "R21", Kind::Resistance, "100k", "R21"},
    {"circuit", "C2", Kind::Capacitance, "250p", "C2"},
    {"circuit", "C3", Kind::Capacitance, "100n", "C3"},
    {"circuit", "C4", Kind::Capacitance, "47n", "C4"},
    {"circuit", "treble-pot", Kind::PotTotal, "250k", "AIGUS"},
    {"circuit", "bass-pot", Kind::PotTotal, "250k", "GRAVES"},
    {"circuit", "mid-pot", Kind::PotTotal, "100k", "MEDIUMS"},
    {"circuit", "R26", Kind::Resistance, "15k", "R26"},
    {"circuit", "switch", Kind::Switch, "open", "switch"},
    // The command line's names and defaults: an ideal source, no load, and
    // the laws the pots were always computed with.
    {"circuit", "source-r", Kind::Resistance, "0", "R source"},
    {"circuit", "load-r", Kind::Load, "none", "R charge"},
    {"circuit", "load-c", Kind::LoadCapacitance, "0", "C charge"},
    {"circuit", "treble-taper", Kind::Taper, "lin", "AIGUS"},
    {"circuit", "bass-taper", Kind::Taper, "log10", "GRAVES"},
    {"circuit", "mid-taper", Kind::Taper, "log10", "MEDIUMS"},
    {"settings", "treble", Kind::Setting, "10", "treble"},
    {"settings", "bass", Kind::Setting, "10", "bass"},
    {"settings", "mid", Kind::Setting, "10", "mid"},
    {"range", "from", Kind::Frequency, "10", "from"},
    {"range", "to", Kind::Frequency, "40000", "to"},
}};

// Only space and tab count as blanks; Parse strips a line's trailing '\r' before trimming.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// In the order of Controls::Taper.
constexpr std::string_view taperNames[] = {"lin", "log10", "log15", "log20", "revlog"};

// ASCII-only case folding: "NONE" matches "none", while bytes outside A–Z, multibyte UTF-8
// included, must match exactly; differing sizes fail at once.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Section and key names: plain words, which QSettings writes without escapes.
bool IsName(std::string_view s) {
    // An empty name is refused, so a line like "=10" or a header "[]" is a BadLine.
    if (s.empty()) return false;
    for (const char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

// Only the table's section names and the version section are known; a known section with an
// unknown key is caught later, as UnknownKey.
bool KnownSection(std::string_view s) {
    if (s == VersionSection) return true;
    for (const Key& k : keys)
        if (k.section == s) return true;
    return false;
}

// Well-formed UTF-8 without NUL: overlong forms, surrogates and code points
// past U+10FFFF are refused, as a strict decoder refuses them.
bool IsText(std::string_view s) {
    // Lead bytes 110xxxxx, 1110xxxx and 11110xxx start sequences of two, three and four bytes; any
    // other byte of 0x80 or more is refused.
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b == 0) return false;
        if (b < 0x80) {
            ++i;
            continue;
        }
        int more;
        char32_t cp, least;
        if ((b & 0xe0) == 0xc0) more = 1, cp = b & 0x1f, least = 0x80;
        else if ((b & 0xf0) == 0xe0) more = 2, cp = b & 0x0f, least = 0x800;
        else if ((b & 0xf8) == 0xf0) more = 3, cp = b & 0x07, least = 0x10000;
        else return false;
        // The lead byte itself counts in s.size() - i, so more continuation bytes need strictly
        // more than more bytes left.
        if (s.size() - i <= static_cast<std::size_t>(more)) return false;
        for (int k = 1; k <= more; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3f);
        }
        // least is the smallest code point that length may carry: C0 80 decodes to 0, below 0x80,
        // and is refused as overlong.
        if (cp < least || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += more + 1;
    }
    return true;
}

// Three bytes at most suffice, because Unescape caps codes at 0xffff and refuses surrogates before
// calling here.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xe0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Valid only after IsHex; c | 0x20 folds 'A'..'F' onto 'a'..'f'.
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// The escapes QSettings reads, from raw[i] just after the backslash; false on
// one it does not write and would read otherwise (it drops unknown ones, and
// cuts a code past U+FFFF to 16 bits: neither is a text anybody meant).
bool Unescape(std::string_view raw, std::size_t& i, std::string& out) {
    if (i >= raw.size()) return false; // a line continuation: never written
    const char c = raw[i++];
    switch (c) {
    // Escapes standing for their own character.
    case '\\': case '"': case '\'': case '?': out += c; return true;
    case 'a': out += '\a'; return true;
    case 'b': out += '\b'; return true;
    case 'f': out += '\f'; return true;
    case 'n': out += '\n'; return true;
    case 'r': out += '\r'; return true;
    case 't': out += '\t'; return true;
    case 'v': out += '\v'; return true;
    default: break;
    }
    char32_t cp = 0;
    if (c == 'x') {
        if (i >= raw.size() || !IsHex(raw[i])) return false;
        // Reads as many hex digits as follow, so "\x41B" is the single code 0x41B; QuoteValue
        // escapes a hex digit that follows an escape for this reason.
        while (i < raw.size() && IsHex(raw[i])) {
            cp = cp * 16 + HexValue(raw[i++]);
            // Checked at each digit, so a long run of digits is refused as soon as it passes 16
            // bits, never overflowing cp.
            if (cp > 0xffff) return false;
        }
    } else if (c >= '0' && c <= '7') {
        cp = c - '0';
        // Octal is just as greedy: "\012" is one code, 10, not NUL followed by "12".
        while (i < raw.size() && raw[i] >= '0' && raw[i] <= '7') {
            cp = cp * 8 + (raw[i++] - '0');
            if (cp > 0xffff) return false;
        }
    } else {
        return false;
    }
    // A lone surrogate has no UTF-8 form, so the value is refused.
    if (cp >= 0xd800 && cp <= 0xdfff) return false;
    AppendUtf8(out, cp);
    return true;
}

// The value after '=': wholly quoted or wholly unquoted, then perhaps a
// comment. QSettings also joins quoted and unquoted pieces; nothing writes
// those, and a stray quote is far likelier a mistake.
std::optional<std::string> Value(std::string_view raw) {
    raw = Trim(raw);
    std::string out;
    std::size_t i = 0;
    // Quoted value: escapes are read until the closing quote.
    if (!raw.empty() && raw.front() == '"') {
        i = 1;
        for (;;) {
            if (i >= raw.size()) return std::nullopt; // unterminated
            const char c = raw[i++];
            if (c == '"') break;
            if (c == '\\') {
                if (!Unescape(raw, i, out)) return std::nullopt;
            } else {
                out += c;
            }
        }
        // After the closing quote only blanks or a comment may follow; "\"a\" b" is refused.
        const std::string_view rest = Trim(raw.substr(i));
        if (!rest.empty() && rest.front() != ';') return std::nullopt;
    } else {
        // A ';' outside quotes starts a comment; blanks before it go.
        std::string_view text = raw.substr(0, raw.find(';'));
        text = Trim(text);
        while (i < text.size()) {
            const char c = text[i++];
            // A quote inside an unquoted value is refused rather than joined.
            if (c == '"') return std::nullopt;
            if (c == '\\') {
                if (!Unescape(text, i, out)) return std::nullopt;
            } else {
                out += c;
            }
        }
    }
    // QSettings's typed values begin with '@'; a text that does is written "@@".
    if (!out.empty() && out.front() == '@') {
        // A lone leading '@' would be a typed value to QSettings and is refused; "@@x" gives the
        // text "@x".
        if (out.size() < 2 || out[1] != '@') return std::nullopt;
        out.erase(0, 1);
    }
    return out;
}

// The file's refusals, coarser than the rules: a setting is one thing or not.
Refusal FileRefusal(Kind kind, CircuitRules::Rule rule) {
    using R = CircuitRules::Rule;
    // Each rule maps to one refusal; Range on a Setting becomes NotSetting, like SettingRange and
    // SettingStep.
    switch (rule) {
    case R::Syntax: return Refusal::Syntax;
    case R::Range: return kind == Kind::Setting ? Refusal::NotSetting : Refusal::Range;
    case R::WrongUnit: return Refusal::WrongUnit;
    case R::Negative: return Refusal::Negative;
    case R::NotPositive: return Refusal::NotPositive;
    case R::SettingRange:
    case R::SettingStep: return Refusal::NotSetting;
    case R::BothZero: return Refusal::BothZero;
    case R::ParallelTooLarge: return Refusal::ParallelTooLarge;
    case R::Bounds: return Refusal::Bounds;
    }
    // Reached only for a rule value outside the listed cases.
    return Refusal::Syntax;
}

Problem At(Problem::What what, int line, std::string_view section = {}, std::string_view key = {}) {
    return Problem{what, line, std::string(section), std::string(key)};
}

} // namespace

const std::array<Key, Count>& Keys() { return keys; }

// Kinds not listed (Setting, Frequency, Switch, Taper) carry no unit.
NumberText::Unit UnitOf(Kind kind) {
    switch (kind) {
    case Kind::Resistance:
    case Kind::PotTotal:
    case Kind::Load: return NumberText::Unit::Ohm;
    case Kind::Capacitance:
    case Kind::LoadCapacitance: return NumberText::Unit::Farad;
    default: return NumberText::Unit::None;
    }
}

Texts Defaults() {
    Texts t;
    // Texts are indexed like the keys table, so field f takes its key's default text.
    for (int f = 0; f < Count; ++f) t.text[f] = std::string(keys[f].defaultText);
    return t;
}

Parsed Parse(std::string_view bytes) {
    Parsed p;
    // The size is checked before any scanning, so an oversized file costs no parse.
    if (bytes.size() > MaxBytes) {
        p.problem = At(Problem::TooLarge, 0);
        return p;
    }
    // A byte order mark, as some editors put one.
    if (bytes.substr(0, 3) == "\xef\xbb\xbf") bytes.remove_prefix(3);
    if (!IsText(bytes)) {
        p.problem = At(Problem::NotText, 0);
        return p;
    }
    // Starting from the defaults keeps the default text for every key the file leaves out.
    p.texts = Defaults();
    // One flag per table field, to refuse a key given twice even across a reopened section.
    std::array<bool, Count> seen{};
    std::optional<std::string> version;
    // Empty until the first header: a key before any header matches no table entry and is refused
    // as UnknownKey.
    std::string section;
    int line = 0;
    std::size_t start = 0;
    while (start < bytes.size()) {
        // Lines count from 1, blank and comment lines included, so reports match an editor's
        // numbering.
        ++line;
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view text = bytes.substr(start, end - start);
        // Without a final newline, start passes the end and the loop stops after this line.
        start = end + 1;
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        text = Trim(text);
        // A ';' at the start of a trimmed line makes it a comment.
        if (text.empty() || text.front() == ';') continue;
        if (text.front() == '[') {
            // The first ']' closes the name; only blanks or a comment may follow it.
            const std::size_t close = text.find(']');
            if (close == std::string_view::npos) {
                p.problem = At(Problem::BadLine, line);
                return p;
            }
            const std::string_view name = Trim(text.substr(1, close - 1));
            const std::string_view rest = Trim(text.substr(close + 1));
            if (!IsName(name) || (!rest.empty() && rest.front() != ';')) {
                p.problem = At(Problem::BadLine, line);
                return p;
            }
            if (!KnownSection(name)) {
                p.problem = At(Problem::UnknownSection, line, name);
                return p;
            }
            // A section may be opened again later; its keys still count against seen.
            section = name;
            continue;
        }
        const std::size_t eq = text.find('=');
        // No '=' leaves an empty key, refused just below, so eq + 1 is only taken when eq was
        // found.
        const std::string_view key = eq == std::string_view::npos ? std::string_view() : Trim(text.substr(0, eq));
        if (!IsName(key)) {
            p.problem = At(Problem::BadLine, line);
            return p;
        }
        const std::optional<std::string> value = Value(text.substr(eq + 1));
        if (!value) {
            p.problem = At(Problem::BadLine, line, section, key);
            return p;
        }
        // The version key is kept aside and may appear only once.
        if (section == VersionSection && key == VersionKey) {
            if (version) {
                p.problem = At(Problem::Duplicate, line, section, key);
                return p;
            }
            version = *value;
            continue;
        }
        int field = 0;
        while (field < Count && !(keys[field].section == section && keys[field].name == key)) ++field;
        if (field == Count) {
            p.problem = At(Problem::UnknownKey, line, section, key);
            return p;
        }
        // The second occurrence is reported, at its own line.
        if (seen[field]) {
            p.problem = At(Problem::Duplicate, line, section, key);
            return p;
        }
        seen[field] = true;
        p.texts.text[field] = *value;
    }
    // A file without a version is of the first: only a hand would leave it out.
    const std::optional<int> v = version ? NumberText::ReadInt(*version) : 1;
    // A version text that is no integer, or is below 1, is refused.
    if (!v || *v < 1) {
        p.problem = At(Problem::BadVersion, 0, VersionSection, VersionKey);
        return p;
    }
    // Versions up to Version are accepted as they are; only a newer one is refused.
    if (*v > Version) {
        p.problem = At(Problem::NewerVersion, 0, VersionSection, VersionKey);
        return p;
    }
    // The texts are not yet read as numbers: Check does that.
    return p;
}

std::string QuoteValue(std::string_view text) {
    // QSettings's own escaping of a string, byte for byte: it writes UTF-8 as
    // it is and escapes only controls, quotes and backslashes.
    std::string out;
    // A leading '@' is doubled, matching Value, which strips one.
    if (!text.empty() && text.front() == '@') out += '@';
    bool quotes = false, escapeNextIfHex = false;
    static constexpr char hex[] = "0123456789abcdef";
    const auto hexEscape = [&](unsigned char c) {
        out += "\\x";
        // No leading zero: 0x05 is written "\x5".
        if (c >= 16) out += hex[c >> 4];
        out += hex[c & 15];
    };
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // These force quotes but stay unescaped.
        if (ch == ';' || ch == ',' || ch == '=') quotes = true;
        // After "\0" or a hex escape, a following hex digit is escaped too, so a reader does not
        // absorb it: 0x01 then 'a' becomes "\x1\x61", not "\x1a". The flag stays set, so a run of
        // such digits is escaped throughout.
        if (escapeNextIfHex && IsHex(ch)) {
            hexEscape(c);
            continue;
        }
        escapeNextIfHex = false;
        switch (ch) {
        // IsHex covers every octal digit, so "\0" followed by "7" cannot read back as octal 07.
        case '\0': out += "\\0"; escapeNextIfHex = true; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        case '"': case '\\': out += '\\'; out += ch; break;
        default:
            // Other controls take a hex escape; bytes of 0x7f and above are copied as they are.
            if (c <= 0x1f) {
                hexEscape(c);
                escapeNextIfHex = true;
            } else {
                out += ch;
            }
        }
    }
    // Leading or trailing spaces are quoted, since Value trims an unquoted value.
    if (quotes || (!out.empty() && (out.front() == ' ' || out.back() == ' '))) out = '"' + out + '"';
    return out;
}

// Keys of one section sit together in the table, so each section gets one header, after a blank
// line.
std::string Write(const Texts& texts) {
    std::string out;
    out += '[';
    out += VersionSection;
    out += "]\n";
    out += VersionKey;
    out += '=' + std::to_string(Version) + '\n';
    std::string_view section = VersionSection;
    for (int f = 0; f < Count; ++f) {
        if (keys[f].section != section) {
            section = keys[f].section;
            out += "\n[";
            out += section;
            out += "]\n";
        }
        out += keys[f].name;
        out += '=';
        out += QuoteValue(texts.text[f]);
        out += '\n';
    }
    return out;
}

NumberText::Reading ReadNumber(std::string_view text) {
    // The boxes take blanks around a value; the separator is '.' or ',', as
    // the session that wrote it had it.
    return NumberText::ScanValue(Trim(text), ".");
}

// why, when given, receives the refusal; nothing is written on success.
std::optional<int> ReadSetting(std::string_view text, Refusal* why) {
    const NumberText::Reading r = ReadNumber(text);
    if (const std::optional<CircuitRules::Rule> rule = CircuitRules::Broken(Kind::Setting, r)) {
        if (why) *why = FileRefusal(Kind::Setting, *rule);
        return std::nullopt;
    }
    // The percent-style integer the circuit stores, as SettingText writes it back.
    return CircuitRules::SettingPc(r.value);
}

// Only these two lowercase words are accepted.
std::optional<bool> ReadSwitch(std::string_view text) {
    text = Trim(text);
    if (text == "open") return false;
    if (text == "closed") return true;
    return std::nullopt;
}

// pc in tenths: 75 gives "7.5", 100 gives "10".
std::string SettingText(int pc) {
    std::string s = std::to_string(pc / 10);
    if (pc % 10) s += '.' + std::to_string(pc % 10);
    return s;
}

std::string SwitchText(bool closed) { return closed ? "closed" : "open"; }

// Exact, case-sensitive names; the index is the Taper value.
std::optional<Controls::Taper> ReadTaper(std::string_view text) {
    text = Trim(text);
    for (std::size_t t = 0; t < std::size(taperNames); ++t)
        if (text == taperNames[t]) return static_cast<Controls::Taper>(t);
    return std::nullopt;
}

std::string TaperText(Controls::Taper t) {
    const auto i = static_cast<std::size_t>(t);
    // A value outside the names falls back to the first name.
    return std::string(i < std::size(taperNames) ? taperNames[i] : taperNames[0]);
}

// Empty text means no load; the words compare without case, and the one other fixed spelling
// compares byte for byte.
bool IsNoLoad(std::string_view text) {
    text = Trim(text);
    return text.empty() || text == "\xe2\x88\x9e" || SameLetters(text, "none") || SameLetters(text, "aucune") ||
           SameLetters(text, "aucun");
}

std::string FrequencyText(long double hz) {
    char buf[64];
    // to_chars without a format gives the shortest text that reads back as the same long double;
    // an empty string if the buffer is short.
    const auto r = std::to_chars(buf, buf + sizeof buf, hz);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

Checked Check(const Texts& texts) {
    Checked c;
    Values& v = c.values;
    UserCircuit::Circuit& u = v.circuit;
    // Pointer tables indexed by field, null for fields of other kinds; the switch on keys[f].kind
    // chooses the table, so a field's kind and its entry must agree.
    long double* numbers[Count] = {};
    numbers[R6] = &u.R6, numbers[R21] = &u.R21, numbers[C2] = &u.C2, numbers[C3] = &u.C3, numbers[C4] = &u.C4;
    numbers[TreblePot] = &u.treblePot, numbers[BassPot] = &u.bassPot, numbers[MidPot] = &u.midPot;
    numbers[R26] = &u.R26, numbers[SourceR] = &u.sourceR, numbers[LoadC] = &u.loadC;
    numbers[From] = &v.from, numbers[To] = &v.to;
    int* settings[Count] = {};
    settings[Treble] = &u.treblePc;
    settings[Bass] = &u.bassPc;
    settings[Mid] = &u.midPc;
    Controls::Taper* tapers[Count] = {};
    tapers[TrebleTaper] = &u.trebleTaper;
    tapers[BassTaper] = &u.bassTaper;
    tapers[MidTaper] = &u.midTaper;
    for (int f = 0; f < Count; ++f) {
        const std::string& text = texts.text[f];
        // Records the failing field and returns at once, so the first bad field in table order is
        // the one reported.
        const auto refuse = [&](Refusal why) {
            c.problem = ValueProblem{static_cast<Field>(f), why};
            return c;
        };
        switch (keys[f].kind) {
        case Kind::Switch: {
            const std::optional<bool> closed = ReadSwitch(text);
            if (!closed) return refuse(Refusal::Syntax);
            u.switchClosed = *closed;
            break;
        }
        case Kind::Taper: {
            const std::optional<Controls::Taper> t = ReadTaper(text);
            if (!t) return refuse(Refusal::Syntax);
            *tapers[f] = *t;
            break;
        }
        // The words for no load are the file's notation; any other text is a number.
        case Kind::Load:
            // No load clears loadR; any other text must read as a resistance.
            if (IsNoLoad(text)) {
                u.loadR.reset();
                break;
            }
            [[fallthrough]];
        case Kind::Setting:
        case Kind::Resistance:
        case Kind::PotTotal:
        case Kind::Capacitance:
        case Kind::LoadCapacitance:
        case Kind::Frequency: {
            const NumberText::Reading r = ReadNumber(text);
            if (const auto rule = CircuitRules::Broken(keys[f].kind, r)) return refuse(FileRefusal(keys[f].kind, *rule));
            // The number goes where the kind says: a setting in tenths, a load as an optional
            // resistance, the rest as plain values.
            if (keys[f].kind == Kind::Setting)
                *settings[f] = CircuitRules::SettingPc(r.value);
            else if (keys[f].kind == Kind::Load)
                u.loadR = r.value;
            else
                *numbers[f] = r.value;
            break;
        }
        }
    }
    // Then the rules between values: the pair the closed switch puts in parallel, the range.
    const auto problem = [&c](const std::optional<CircuitRules::Refusal>& r) {
        // With no refusal the values pass unchanged and c has no problem.
        if (r) c.problem = ValueProblem{r->part, FileRefusal(keys[r->part].kind, r->rule)};
        return c;
    };
    // The rules between values run only once every field has read alone; the series check comes
    // before the range.
    if (const auto r = CircuitRules::CheckSeries(u.switchClosed, u.R6, u.R21, texts.text[R21])) return problem(r);
    return problem(CircuitRules::CheckBounds(v.from, v.to, texts.text[From]));
}

Loaded Load(const std::string& path, Pipes pipes, std::size_t limit) {
    Loaded l;
    // Without O_NONBLOCK, opening a named pipe waits for a writer, for ever
    // if none comes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // errno is never reported as 0: EIO stands in.
    if (fd < 0) {
        l.error = errno ? errno : EIO;
        return l;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        l.error = errno ? errno : EIO;
    } else if (S_ISDIR(st.st_mode)) {
        l.error = EISDIR;
    } else {
        // A FIFO is read only when pipes is Pipes::Taken; devices, sockets and refused pipes are
        // marked notRegular.
        l.pipe = S_ISFIFO(st.st_mode);
        l.notRegular = !S_ISREG(st.st_mode) && !(l.pipe && pipes == Pipes::Taken);
    }
    // Nothing is read from a file that failed or is refused, and the descriptor is closed on every
    // return.
    if (l.error || l.notRegular) {
        ::close(fd);
        return l;
    }
    // Only a pipe ever says "not yet"; its writer has until the deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PipeTimeLimitMs);
    // One byte past the limit says "too large" without reading the rest.
    l.bytes.resize(limit + 1);
    std::size_t got = 0;
    // Reads until the buffer is full, the end, an error or the deadline.
    while (got < l.bytes.size()) {
        const ssize_t n = ::read(fd, l.bytes.data() + got, l.bytes.size() - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        // With O_NONBLOCK a pipe with no writer reads 0 too, so it ends like an empty file.
        if (n == 0) break; // the end, or a pipe nobody writes to
        // An interrupted read is retried.
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            l.error = errno ? errno : EIO;
            break;
        }
        using std::chrono::milliseconds;
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        // Only reached after EAGAIN, which only a pipe gives.
        if (left.count() <= 0) {
            l.timedOut = true;
            break;
        }
        pollfd p{fd, POLLIN, 0};
        // The +1 rounds the truncated remainder up: 2.7 ms left waits 3, not 2; an interrupted
        // poll just loops.
        if (::poll(&p, 1, static_cast<int>(left.count()) + 1) < 0 && errno != EINTR) {
            l.error = errno ? errno : EIO;
            break;
        }
    }
    ::close(fd);
    // On timeout or error, the bytes read so far are kept.
    l.bytes.resize(got);
    // bytes then holds limit + 1 bytes: enough to know, never more.
    if (got > limit) l.tooLarge = true;
    return l;
}

} // namespace CircuitFile
