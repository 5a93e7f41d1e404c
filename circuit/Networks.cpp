/*
 * Holds the built-in tone networks as one table, built once, and turns an entry into a
 * Nodal::Circuit. Circuit parses the entry's netlist with NetlistReader and then applies a
 * preset's values one at a time through SetValue. SetValue looks for a pot first, matching its
 * name without the leading letter, and then for a part. In both lookups only the caller's name is
 * lowered; the stored names are compared exactly as the reader left them.
 */
#include "Networks.h"

#include "NetlistReader.h"

#include <algorithm>
#include <cctype>

namespace Networks {

namespace {

// The values are those the tone-stack literature commonly publishes for each
// amplifier or pedal; the netlist's own are the first preset's, or a usual
// design where no product is meant.
std::vector<Builtin> Make() {
    // Each preset's part and pot names go through SetValue, so a name this netlist lacks only
    // shows up as Refused when Circuit is called with that preset. The French titles are split
    // into adjacent literals because a hex escape takes every hex digit after it, so "\xa9d" would
    // read as one escape.
    return {
        {"fmv", "Trois potentiom\xc3\xa8tres, m\xc3\xa9" "diums en s\xc3\xa9rie (classique)",
         "* The classic three-knob stack: the bass pot, a variable resistor, in\n"
         "* series above the middle pot, both under the treble pot.\n"
         "R1 in x 56k\n"
         "C1 in top 250p\n"
         "C2 x low 20n\n"
         "C3 x mid 20n\n"
         "Ptreble top low out 250k law=lin setting=5\n"
         "Pbass low mid low 1meg law=log setting=5\n"
         "Pmid mid 0 mid 25k law=lin setting=5\n"
         ".input in\n.output out\n",
         {{"5f6a", "1959 tweed bass amplifier 5F6-A",
           {{"r1", "56k"}, {"c1", "250p"}, {"c2", "20n"}, {"c3", "20n"},
            {"treble", "250k"}, {"bass", "1meg"}, {"mid", "25k"}}},
          {"blackface", "blackface amplifiers (AB763 family)",
           {{"r1", "100k"}, {"c1", "250p"}, {"c2", "100n"}, {"c3", "47n"},
            {"treble", "250k"}, {"bass", "250k"}, {"mid", "10k"}}},
          {"silverface", "1969 silverface twin AA270",
           {{"r1", "100k"}, {"c1", "120p"}, {"c2", "100n"}, {"c3", "47n"},
            {"treble", "250k"}, {"bass", "250k"}, {"mid", "10k"}}},
          {"plexi", "British 100 W head, 1959 lead",
           {{"r1", "33k"}, {"c1", "470p"}, {"c2", "22n"}, {"c3", "22n"},
            {"treble", "250k"}, {"bass", "1meg"}, {"mid", "25k"}}},
          {"2203", "British 100 W master-volume head 2203",
           {{"r1", "33k"}, {"c1", "470p"}, {"c2", "22n"}, {"c3", "22n"},
            {"treble", "220k"}, {"bass", "1meg"}, {"mid", "22k"}}}}},
        {"default", "Trois potentiom\xc3\xa8tres, m\xc3\xa9" "diums en d\xc3\xa9rivation (ce programme)",
         "* This program's network, as its schematic draws it with the switch open.\n"
         "R6 in slope 100k\n"
         "C2 in top 250p\n"
         "C3 slope bass 100n\n"
         "C4 slope mid 47n\n"
         "Ptreble top bass out 250k law=lin setting=10\n"
         "Pbass foot bass foot 250k law=log setting=10\n"
         "R26 foot 0 15k\n"
         "Pmid 0 mid 0 100k law=log setting=10\n"
         ".input in\n.output out\n",
         {}},
        {"topboost", "Deux potentiom\xc3\xa8tres, aigus et graves (top boost)",
         "* Treble and bass over a fixed resistor, as the tone-stack tables model\n"
         "* the top-boost circuit.\n"
         "R1 in x 100k\n"
         "C1 in top 50p\n"
         "C2 x low 22n\n"
         "C3 x mid 22n\n"
         "Ptreble top low out 1meg law=lin setting=5\n"
         "Pbass low mid low 1meg law=log setting=5\n"
         "R3 mid 0 10k\n"
         ".input in\n.output out\n",
         {{"ac30", "British 30 W top-boost combo",
           {{"r1", "100k"}, {"c1", "50p"}, {"c2", "22n"}, {"c3", "22n"},
            {"treble", "1meg"}, {"bass", "1meg"}, {"r3", "10k"}}}}},
        {"fixedmid", "Deux potentiom\xc3\xa8tres, m\xc3\xa9" "diums fixes (petits combos)",
         "* The three-knob stack with a fixed resistor for the middle pot.\n"
         "R1 in x 100k\n"
         "C1 in top 250p\n"
         "C2 x low 100n\n"
         "C3 x mid 47n\n"
         "Ptreble top low out 250k law=lin setting=5\n"
         "Pbass low mid low 250k law=log setting=5\n"
         "R3 mid 0 6.8k\n"
         ".input in\n.output out\n",
         {{"deluxe", "blackface 22 W combo AB763",
           {{"r1", "100k"}, {"c1", "250p"}, {"c2", "100n"}, {"c3", "47n"},
            {"treble", "250k"}, {"bass", "250k"}, {"r3", "6.8k"}}},
          {"princeton", "blackface 12 W combo AA1164",
           {{"r1", "100k"}, {"c1", "250p"}, {"c2", "100n"}, {"c3", "47n"},
            {"treble", "250k"}, {"bass", "250k"}, {"r3", "4.8k"}}}}},
        {"baxandall", "Graves et aigus passifs (Baxandall)",
         "* Passive bass and treble: the bass pot between R1 and R2 with C1 and C2\n"
         "* across its halves, its wiper through R3; the treble pot between C3\n"
         "* and C4, its wiper the output.\n"
         "R1 in a 10k\n"
         "Pbass a b w 100k law=lin setting=5\n"
         "C1 a w 22n\n"
         "C2 w b 220n\n"
         "R2 b 0 1k\n"
         "R3 w out 10k\n"
         "C3 in t 2.2n\n"
         "Ptreble t u out 100k law=lin setting=5\n"
         "C4 u 0 22n\n"
         ".input in\n.output out\n",
         {{"james", "the usual passive design, ratios of 10 to 1",
           {{"r1", "10k"}, {"r2", "1k"}, {"r3", "10k"}, {"c1", "22n"}, {"c2", "220n"},
            {"c3", "2.2n"}, {"c4", "22n"}, {"bass", "100k"}, {"treble", "100k"}}}}},
        {"blend", "Un potentiom\xc3\xa8tre entre passe-bas et passe-haut (fuzz)",
         "* One pot between a low-pass (R1, C1) and a high-pass (C2, R2): at 10\n"
         "* the high-pass alone, at 0 the low-pass.\n"
         "R1 in lp 22k\n"
         "C1 lp 0 10n\n"
         "C2 in hp 4n\n"
         "R2 hp 0 22k\n"
         "Ptone hp lp out 100k law=lin setting=5\n"
         ".input in\n.output out\n",
         {{"muff", "the classic fuzz pedal's tone control",
           {{"r1", "22k"}, {"c1", "10n"}, {"c2", "4n"}, {"r2", "22k"}, {"tone", "100k"}}}}},
        {"tilt", "Bascule graves-aigus (tilt)",
         "* A divider R1 over R2 with C1 from the input and C2 to ground at the\n"
         "* ends of the pot, its wiper the output: flat at 5, the treble up\n"
         "* towards 10 and the bass up towards 0.\n"
         "R1 in out 10k\n"
         "R2 out 0 10k\n"
         "C1 in a 10n\n"
         "Ptilt a b out 100k law=lin setting=5\n"
         "C2 b 0 10n\n"
         ".input in\n.output out\n",
         {}},
    };
}

std::string Lowered(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char keeps bytes above 0x7f, such as UTF-8 ones, from reaching tolower
    // as negative values, which the C library does not allow; tolower follows the current C
    // locale.
    for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

} // namespace

const std::vector<Builtin>& All() {
    // A function-local static is built on the first call, and its initialisation is thread-safe in
    // C++11. It lives until the program ends, so pointers from Find and FindPreset stay valid.
    static const std::vector<Builtin> all = Make();
    return all;
}

const Builtin* Find(std::string_view name) {
    // This is an exact, case-sensitive match, and the first entry with that name wins.
    for (const Builtin& b : All())
        if (name == b.name) return &b;
    return nullptr;
}

const Preset* FindPreset(const Builtin& b, std::string_view name) {
    // Returns a pointer into b.presets, valid while b is.
    for (const Preset& p : b.presets)
        if (name == p.name) return &p;
    return nullptr;
}

// Drops the first character whatever it is, so "Ptreble" gives "treble". An empty name gives an
// empty result, since substr(1) on a size of 0 throws std::out_of_range.
std::string PotName(const Nodal::Pot& p) { return p.name.substr(1); }

Nodal::Pot* FindPot(Nodal::Circuit& c, std::string_view name) {
    // Only the argument is lowered: "Treble" finds a pot stored as "Ptreble", but not one stored
    // as "PTreble".
    for (Nodal::Pot& p : c.pots)
        if (PotName(p) == Lowered(name)) return &p;
    return nullptr;
}

void SetValue(Nodal::Circuit& c, std::string_view name, std::string_view value) {
    // Pots are searched before parts, so a name shared by a pot and a part always sets the pot.
    if (Nodal::Pot* pot = FindPot(c, name)) {
        long double v = 0;
        // !(v > 0) rejects NaN as well as 0 and negative totals.
        if (!NetlistReader::ReadValue(value, "ohm", v) || !(v > 0))
            throw Refused("a pot's total is a resistance above 0");
        pot->total = v;
        return;
    }
    const std::string n = Lowered(name);
    for (Nodal::Part& p : c.parts) {
        if (p.name != n) continue;
        const bool cap = p.kind == Nodal::Kind::Capacitor;
        // The unit follows the part's kind: a resistor reads ohms, a capacitor farads and anything
        // else henries.
        const char* unit = p.kind == Nodal::Kind::Resistor ? "ohm" : cap ? "f" : "h";
        long double v = 0;
        // Only capacitances are bounded here; a resistance or inductance of 0 or below passes
        // through to the Engine's checks.
        if (!NetlistReader::ReadValue(value, unit, v) || (cap && !(v > 0)))
            throw Refused(p.name + " takes " + (cap ? "a capacitance above 0"
                                                : p.kind == Nodal::Kind::Resistor ? "a resistance"
                                                                                  : "an inductance"));
        // Only the first part with that name changes, because of the return.
        p.value = v;
        return;
    }
    // Reached only when neither a pot nor a part has the name.
    throw Refused("the network has no part or pot of that name");
}

Nodal::Circuit Circuit(const Builtin& b, const Preset* preset) {
    // The netlist is parsed again on every call, so each circuit is independent of the table.
    // Anything Read throws passes out unchanged.
    Nodal::Circuit c = NetlistReader::Read(b.netlist).circuit;
    if (preset)
        for (const Value& v : preset->values) SetValue(c, v.part, v.value);
    return c;
}

} // namespace Networks
