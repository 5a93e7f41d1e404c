/*
 * Parses a SPICE-style netlist into a Network and writes a simulator deck back from a circuit.
 * Read splits the text into lines, strips comments, splits each line into fields and hands it to
 * one Reader, whose Element, Pot and Directive methods fill the circuit and record the line of
 * each part, pot and first node mention. After the last line, Read requires .input and .output and
 * builds a Nodal::Engine only to check the circuit, turning its Unsolvable into an Unreadable
 * placed on the most telling line. Deck walks the finished circuit the other way, choosing fresh
 * names so that added sources and loads never collide with the parts.
 */
#include "NetlistReader.h"

#include "Netlist.h"
#include "NumberText.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

namespace NetlistReader {

namespace {

// Every refusal goes through here and throws, so callers may treat the line after a failed check
// as unreachable.
[[noreturn]] void Refuse(int line, const std::string& why) { throw Unreadable(line, why); }

char Lower(char ch) { return static_cast<char>(std::tolower(static_cast<unsigned char>(ch))); }

// Folds case byte by byte through Lower, so names, keys, units and directives all compare in lower
// case.
std::string Lowered(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), Lower);
    return out;
}

bool IsNameChar(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; }

// An empty string is no name, so a lone field such as "r" fails nowhere here but "" does.
bool IsName(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), IsNameChar); }

// Splits on blanks and tabs only and never yields an empty field, however many separators run
// together; a line of only blanks gives no fields.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Matching ignores case; "log" and "log10" give the same taper, and anything else, the empty
// string included, gives nothing.
std::optional<Controls::Taper> Law(std::string_view s) {
    const std::string l = Lowered(s);
    if (l == "lin") return Controls::Taper::lin;
    if (l == "log" || l == "log10") return Controls::Taper::log10;
    if (l == "log15") return Controls::Taper::log15;
    if (l == "log20") return Controls::Taper::log20;
    if (l == "revlog") return Controls::Taper::revlog;
    return std::nullopt;
}

// 0 to 10 in tenths, as hundredths of the travel; nothing when it is not one.
std::optional<int> Setting(std::string_view s) {
    // At most three integer digits are read and at most one digit after the point: "2.5" gives 25,
    // "3." gives 30, "10" gives 100, while "0.25", "0010" and "10.5" are refused by the check
    // below.
    std::size_t i = 0;
    int whole = 0, digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && digits < 3)
        whole = whole * 10 + (s[i++] - '0'), ++digits;
    if (digits == 0) return std::nullopt;
    int tenth = 0;
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) tenth = s[i++] - '0';
    }
    if (i != s.size() || whole > 10 || (whole == 10 && tenth != 0)) return std::nullopt;
    return whole * 10 + tenth;
}

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// Holds the parse state for one text; Read feeds it each non-empty, non-comment line in order.
struct Reader {
    Network net;
    // Lower-cased names of every R, C, L and P seen, shared by parts and pots so that no two of
    // either kind share a name.
    std::set<std::string> names;
    // Line of the first .input, .output, .source and .load, so a repeat can name where the first
    // one was.
    std::optional<int> inputLine, outputLine, sourceLine, loadLine;
    std::string inputNode, outputNode;

    // Ground is 0 or gnd in any case and maps to index 0 without touching the node list.
    int Node(int line, std::string_view field) {
        const std::string name = Lowered(field);
        if (!IsName(name)) Refuse(line, "node " + Quoted(field) + ": a node is named with letters, digits and _");
        if (name == "0" || name == "gnd") return 0;
        // A grown node list means the name is new, so only then is the limit checked and the
        // node's first line recorded; nodeLines is resized to keep one entry per node index.
        const std::size_t before = net.circuit.nodes.size();
        const int i = net.circuit.Node(name);
        if (net.circuit.nodes.size() != before) {
            // The limit is tested against the count before the new node, and the refusal throws
            // before the line is stored.
            if (static_cast<int>(before) > MaxNodes) Refuse(line, "more than " + std::to_string(MaxNodes) + " nodes");
            net.nodeLines.resize(net.circuit.nodes.size(), 0);
            net.nodeLines[static_cast<std::size_t>(i)] = line;
        }
        return i;
    }

    // Wraps ReadValue so a bad value becomes a refusal naming the element and the offending text.
    long double Value(int line, std::string_view name, std::string_view field, std::string_view unit) {
        long double v = 0;
        if (!ReadValue(field, unit, v)) Refuse(line, std::string(name) + ": bad value " + Quoted(field));
        return v;
    }

    // The kind is the lower-cased first letter, checked before the name's characters so an unknown
    // element gets the more useful message.
    void Element(int line, const std::vector<std::string_view>& f) {
        const std::string name = Lowered(f[0]);
        const char kind = name[0];
        if (kind != 'r' && kind != 'c' && kind != 'l' && kind != 'p')
            Refuse(line, "unknown element " + Quoted(f[0]) + ": R, C, L and P are read");
        if (!IsName(name)) Refuse(line, "name " + Quoted(f[0]) + ": a name is letters, digits and _");
        // The duplicate test runs before any node is created, so a repeated name adds no nodes.
        if (!names.insert(name).second) Refuse(line, "duplicate name " + Quoted(f[0]));
        // Parts and pots count together against MaxParts, checked before the new one is added.
        if (net.circuit.parts.size() + net.circuit.pots.size() >= static_cast<std::size_t>(MaxParts))
            Refuse(line, "more than " + std::to_string(MaxParts) + " parts");
        if (kind == 'p') return Pot(line, name, f);
        // An R, C or L takes exactly four fields: name, two nodes, value.
        if (f.size() < 3) Refuse(line, name + ": missing node");
        if (f.size() < 4) Refuse(line, name + ": missing value");
        if (f.size() > 4) Refuse(line, name + ": " + Quoted(f[4]) + " after the value");
        const int a = Node(line, f[1]), b = Node(line, f[2]);
        // A part with both ends on one node is refused; for pots only the two ends are held to
        // this, so the wiper may sit on either end.
        if (a == b) Refuse(line, name + ": both ends on one node");
        Nodal::Part p{name, Nodal::Kind::Resistor, a, b, 0};
        if (kind == 'c') p.kind = Nodal::Kind::Capacitor;
        if (kind == 'l') p.kind = Nodal::Kind::Inductor;
        p.value = Value(line, name, f[3], kind == 'r' ? "ohm" : kind == 'c' ? "f" : "h");
        // A capacitor must be above 0, while a resistor or inductor of 0 stands for a short;
        // ReadValue already refuses negative values.
        if (kind == 'c' && !(p.value > 0)) Refuse(line, name + ": bad value " + Quoted(f[3]) + ", not above 0");
        net.circuit.parts.push_back(p);
        net.partLines.push_back(line);
    }

    // Fields 1 to 4 are end a, end b, wiper and total; every field after them must be law= or
    // setting=, each exactly once.
    void Pot(int line, const std::string& name, const std::vector<std::string_view>& f) {
        if (f.size() < 4) Refuse(line, name + ": missing node");
        if (f.size() < 5) Refuse(line, name + ": missing total");
        Nodal::Pot p;
        p.name = name;
        p.a = Node(line, f[1]);
        p.b = Node(line, f[2]);
        p.wiper = Node(line, f[3]);
        if (p.a == p.b) Refuse(line, name + ": both ends on one node");
        p.total = Value(line, name, f[4], "ohm");
        if (!(p.total > 0)) Refuse(line, name + ": bad value " + Quoted(f[4]) + ", not above 0");
        bool law = false, setting = false;
        for (std::size_t i = 5; i < f.size(); ++i) {
            // With no '=', find gives npos and the whole field is the key, while the value is
            // empty, so "law" alone reaches Law("") and is refused as an unknown law.
            const std::string key = Lowered(f[i].substr(0, f[i].find('=')));
            const std::string_view v =
                f[i].find('=') == std::string_view::npos ? std::string_view{} : f[i].substr(f[i].find('=') + 1);
            // A second law= fails this test and falls to the refusal below, which covers both
            // unknown keys and repeats.
            if (key == "law" && !law) {
                const auto t = Law(v);
                if (!t) Refuse(line, name + ": unknown law " + Quoted(v) + ": lin, log, log15, log20 or revlog");
                p.law = *t;
                law = true;
            } else if (key == "setting" && !setting) {
                const auto s = Setting(v);
                if (!s) Refuse(line, name + ": bad setting " + Quoted(v) + ": 0 to 10 in tenths");
                p.setting = *s;
                setting = true;
            } else {
                Refuse(line, name + ": " + Quoted(f[i]) + " is neither law= nor setting=, or comes twice");
            }
        }
        // Both keys are required; the pot is stored only after every check has passed, so a
        // refused pot leaves nothing behind.
        if (!law) Refuse(line, name + ": missing law=");
        if (!setting) Refuse(line, name + ": missing setting=");
        net.circuit.pots.push_back(p);
        net.potLines.push_back(line);
    }

    // False at .end.
    bool Directive(int line, const std::vector<std::string_view>& f) {
        const std::string d = Lowered(f[0]);
        if (d == ".end") return false;
        // Marks a directive as seen on this line, refusing it when it came before.
        auto once = [&](std::optional<int>& seen) {
            if (seen) Refuse(line, d + " given twice, first on line " + std::to_string(*seen));
            seen = line;
        };
        if (d == ".input" || d == ".output") {
            // once runs before the field checks, so even a malformed second .input is reported as
            // given twice.
            once(d == ".input" ? inputLine : outputLine);
            if (f.size() != 2) Refuse(line, d + ": one node, and only one");
            const int n = Node(line, f[1]);
            // Ground cannot be the input or output node; Node maps 0 and gnd to index 0.
            if (n == 0)
                Refuse(line, d == ".input" ? ".input: the source would be shorted: the input is ground"
                                           : ".output: the output is ground");
            (d == ".input" ? net.circuit.input : net.circuit.output) = n;
            return true;
        }
        if (d == ".source") {
            once(sourceLine);
            if (f.size() != 2) Refuse(line, ".source: one resistance, and only one");
            // A source resistance of 0 is accepted and means an ideal source.
            net.circuit.sourceR = Value(line, ".source", f[1], "ohm");
            return true;
        }
        if (d == ".load") {
            once(loadLine);
            if (f.size() < 2) Refuse(line, ".load: r= or c= or both");
            bool r = false, c = false;
            for (std::size_t i = 1; i < f.size(); ++i) {
                // As for pots: min with the field's size turns npos into the whole field, so "r"
                // alone is the key r with an empty value, which Value then refuses.
                const std::string key = Lowered(f[i].substr(0, std::min(f[i].find('='), f[i].size())));
                const std::string_view v =
                    f[i].find('=') == std::string_view::npos ? std::string_view{} : f[i].substr(f[i].find('=') + 1);
                if (key == "r" && !r) {
                    net.circuit.loadR = Value(line, ".load r", v, "ohm");
                    // The load resistance must be above 0; a load capacitance of 0 passes and
                    // means none.
                    if (!(net.circuit.loadR > 0)) Refuse(line, ".load r: bad value " + Quoted(v) + ", not above 0");
                    r = true;
                } else if (key == "c" && !c) {
                    net.circuit.loadC = Value(line, ".load c", v, "f");
                    c = true;
                } else {
                    Refuse(line, ".load: " + Quoted(f[i]) + " is neither r= nor c=, or comes twice");
                }
            }
            return true;
        }
        Refuse(line, "unknown directive " + Quoted(f[0]));
    }

    // Finds the line of a part or pot by its exact name, searching parts first; 0 when no such
    // name exists, which makes the refusal apply to the text as a whole.
    int LineOfPart(const std::string& name) const {
        for (std::size_t i = 0; i < net.circuit.parts.size(); ++i)
            if (net.circuit.parts[i].name == name) return net.partLines[i];
        for (std::size_t i = 0; i < net.circuit.pots.size(); ++i)
            if (net.circuit.pots[i].name == name) return net.potLines[i];
        return 0;
    }
};

} // namespace

Unreadable::Unreadable(int at, const std::string& reason)
    : std::domain_error(at > 0 ? "line " + std::to_string(at) + ": " + reason : reason), line(at), why(reason) {}

// Copies the sign and mantissa into a string, folds the exponent and any scale into one power of
// ten, and leaves the conversion to NumberText::ReadReal; value is written only on success.
bool ReadValue(std::string_view text, std::string_view unit, long double& value) {
    std::size_t i = 0;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    auto digits = [&] {
        std::size_t n = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) number += text[i++], ++n;
        return n;
    };
    // Digits may sit on either side of the point (".5" and "5." both pass), but a bare "." or "+"
    // has no mantissa and is refused.
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        std::size_t n = 0;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++n)
            if (n < 6) exponent = exponent * 10 + (text[i] - '0');
        // An exponent needs one to six digits; the digits are counted to the end but accumulated
        // only up to six, so a longer one is refused, not overflowed.
        if (n == 0 || n > 6) return false;
        if (negative) exponent = -exponent;
    }
    std::string rest = Lowered(text.substr(i));
    // Order matters: "meg" is tried before "m" so mega is not taken for milli, and the first
    // matching prefix wins.
    static constexpr struct {
        const char* prefix;
        int power;
    } scales[] = {{"meg", 6}, {"f", -15}, {"p", -12}, {"n", -9}, {"u", -6}, {"m", -3}, {"k", 3}, {"g", 9}, {"t", 12}};
    for (const auto& s : scales) {
        // Tests whether rest starts with the prefix; a capacitor's "1f" matches femto and leaves
        // nothing, so a lone F is femto.
        if (rest.rfind(s.prefix, 0) == 0) {
            exponent += s.power;
            rest.erase(0, std::string_view(s.prefix).size());
            break;
        }
    }
    // After the scale only the part's own unit may remain: "22nF" leaves "f" for a capacitor and
    // passes, "1farad" leaves "arad" and fails.
    if (!rest.empty() && rest != unit) return false;
    // The scale joins the written exponent: "4.7e3k" becomes "4.7e6".
    const auto v = NumberText::ReadReal(number + "e" + std::to_string(exponent));
    if (!v || *v < 0) return false;
    value = *v;
    return true;
}

Network Read(std::string_view text) {
    // Checked before any line is split, so an oversized text costs no parsing.
    if (text.size() > MaxText) Refuse(0, "the text is over " + std::to_string(MaxText / 1024) + " KiB");
    Reader r;
    int line = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view l = text.substr(start, end - start);
        start = end + 1;
        ++line;
        // The length limit counts the line before its trailing carriage return is removed.
        if (l.size() > MaxLine) Refuse(line, "longer than " + std::to_string(MaxLine) + " characters");
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        // Text from ';' on is cut before the character check, so only the kept part must be
        // printable ASCII or tab.
        l = l.substr(0, l.find(';'));
        for (const char ch : l)
            if ((static_cast<unsigned char>(ch) < 32 && ch != '\t') || static_cast<unsigned char>(ch) >= 127)
                Refuse(line, "a character other than printable ASCII");
        const std::vector<std::string_view> f = Fields(l);
        // A '*' line is skipped only after passing the character check above.
        if (f.empty() || f[0][0] == '*') continue;
        if (f[0][0] == '.') {
            // At .end the loop stops and later lines are not checked at all.
            if (!r.Directive(line, f)) break;
        } else {
            r.Element(line, f);
        }
    }
    // Only .input and .output are required; the source stays ideal and no load is added without
    // their directives.
    if (!r.inputLine) Refuse(0, "no .input line");
    if (!r.outputLine) Refuse(0, "no .output line");
    Nodal::Circuit& c = r.net.circuit;
    try {
        // The engine is built only for its checks and then dropped; the returned network is the
        // reader's own.
        Nodal::Engine check(c);
    } catch (const Nodal::Unsolvable& e) {
        int at = 0;
        // The line is chosen in rising priority: the first mention of the failing node, then the
        // named part's line, then the .input line when the input is the node shorted.
        if (e.node > 0 && static_cast<std::size_t>(e.node) < r.net.nodeLines.size())
            at = r.net.nodeLines[static_cast<std::size_t>(e.node)];
        if (!e.part.empty()) at = r.LineOfPart(e.part);
        if (e.node == c.input && std::string_view(e.what()).find("shorted") != std::string_view::npos)
            at = *r.inputLine;
        Refuse(at, e.what());
    }
    return r.net;
}

namespace {

// A name of base's, or with a number after it, that names nothing yet.
std::string Fresh(const std::string& base, const std::set<std::string>& taken) {
    // Tries base, then base1, base2 and so on, comparing lower-cased: with "src" taken the result
    // is "src1".
    std::string name = base;
    for (int i = 1; taken.count(Lowered(name)); ++i) name = base + std::to_string(i);
    return name;
}

} // namespace

// A sweep needs 0 < p1 < p2 with p2 finite and at least one point per decade.
std::string Deck(const Nodal::Circuit& c, double p1, double p2, int perDecade) {
    if (!(p1 > 0) || !(p2 > p1) || !std::isfinite(p2) || perDecade < 1)
        throw Netlist::Unwritable("a sweep from " + Netlist::Value(p1) + " to " + Netlist::Value(p2) + " Hz");
    // Collects every name already in use, pot leg names included, and every node name, so that
    // Fresh avoids all of them.
    std::set<std::string> names, nodes(c.nodes.begin(), c.nodes.end());
    for (const auto& p : c.parts) names.insert(Lowered(p.name));
    for (const auto& p : c.pots)
        names.insert(Lowered(p.name)), names.insert(Lowered(p.name + "_a")), names.insert(Lowered(p.name + "_b"));
    auto node = [&](int i) { return i == 0 ? std::string("0") : c.nodes[static_cast<std::size_t>(i)]; };
    // The first line of a SPICE deck is its title, so this line is not read as an element.
    std::string text =
        "Network read from a netlist: 1 V AC at node " + node(c.input) + ", output at node " + node(c.output) + "\n";
    text += "* Every digit a double holds in the printed table.\n.options numdgt=17\n";
    auto line = [&](const std::string& name, int a, int b, Nodal::Kind kind, long double v) {
        if (!std::isfinite(v) || v < 0) throw Netlist::Unwritable(name + ": not a value a deck holds");
        // A short is a 0 V source: a simulator would make a 0 ohm resistor a small one.
        if (v == 0 && kind != Nodal::Kind::Capacitor) {
            // The 0 V source is named V plus the part's name, made fresh if that is taken.
            text += Fresh("V" + name, names) + " " + node(a) + " " + node(b) + " DC 0\n";
            return;
        }
        // The letter is forced from the kind, so the name's first character always matches the
        // element the deck declares.
        const char letter = kind == Nodal::Kind::Resistor ? 'R' : kind == Nodal::Kind::Capacitor ? 'C' : 'L';
        std::string n = name;
        n[0] = letter;
        text += n + " " + node(a) + " " + node(b) + " " + Netlist::Value(static_cast<double>(v)) + "\n";
    };
    const std::string in = node(c.input);
    // An ideal source drives the input node directly; otherwise Vin drives a fresh node behind
    // R_SOURCE.
    if (c.sourceR == 0) {
        text += "Vin " + in + " 0 DC 0 AC 1\n";
    } else {
        const std::string src = Fresh("src", nodes);
        text += "Vin " + src + " 0 DC 0 AC 1\n";
        text += Fresh("R_SOURCE", names) + " " + src + " " + in + " " + Netlist::Value(static_cast<double>(c.sourceR)) +
                "\n";
    }
    for (const auto& p : c.parts) {
        std::string name = p.name;
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        line(name, p.a, p.b, p.kind, p.value);
    }
    for (const auto& p : c.pots) {
        const Nodal::PotLegs legs = Nodal::Legs(p);
        text += "* " + p.name + ": the leg from end " + node(p.a) + " to the wiper, then from the wiper to end " +
                node(p.b) + "\n";
        // A leg is left out when the wiper sits on that end, since both its ends would be one
        // node.
        if (p.a != p.wiper) line("R" + p.name + "_A", p.a, p.wiper, Nodal::Kind::Resistor, legs.aToWiper);
        if (p.wiper != p.b) line("R" + p.name + "_B", p.wiper, p.b, Nodal::Kind::Resistor, legs.wiperToB);
    }
    // NoLoad means no resistor and a 0 capacitance means no capacitor, so neither is written then.
    if (c.loadR != ::Network::NoLoad) line(Fresh("R_LOAD", names), c.output, 0, Nodal::Kind::Resistor, c.loadR);
    if (c.loadC != 0) line(Fresh("C_LOAD", names), c.output, 0, Nodal::Kind::Capacitor, c.loadC);
    const std::string out = node(c.output);
    // The output's magnitude and phase are printed before the sweep line, and .end closes the
    // deck.
    text += ".print ac vm(" + out + ") vp(" + out + ")\n";
    text += ".ac dec " + std::to_string(perDecade) + " " + Netlist::Value(p1) + " " + Netlist::Value(p2) + "\n";
    text += ".end\n";
    return text;
}

} // namespace NetlistReader
