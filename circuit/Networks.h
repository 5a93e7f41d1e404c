#pragma once
// The classic tone-control networks the program knows by name, each a
// netlist that NetlistReader builds, with its pots and the stock values of
// the amplifiers and pedals it is found in.
//
// A pot is named in its netlist by P and its name (Ptreble): the command line
// and the presets call it by its name alone (treble), and a value given for
// that name is the pot's total. Parts keep their netlist names (r1, c2).
#include "Nodal.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Networks {

// A part's or a pot's value, as a netlist writes it (100k, 22n).
struct Value {
    const char* part;
    const char* value;
};

// The stock values of one amplifier or pedal; the parts it does not name
// keep the netlist's.
struct Preset {
    const char* name;   // as the command line takes it
    const char* origin; // what it is, in English, for the listing
    std::vector<Value> values;
};

struct Builtin {
    const char* name;    // as the command line takes it
    const char* title;   // as the windows show it
    const char* netlist; // NetlistReader's syntax
    std::vector<Preset> presets;
};

const std::vector<Builtin>& All();
// Nothing when no built-in is called name.
const Builtin* Find(std::string_view name);
const Preset* FindPreset(const Builtin& b, std::string_view name);

// The pot's name without the netlist's P.
std::string PotName(const Nodal::Pot& p);
// The pot of c called name (as PotName gives it), or nothing.
Nodal::Pot* FindPot(Nodal::Circuit& c, std::string_view name);

// What SetValue refuses.
struct Refused : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// Sets the part of c called name (a pot's name: its total) to value, read as
// the netlist reader reads it. Throws Refused for a part c does not have or a
// value that part cannot take; the network as a whole is checked by the
// engine.
void SetValue(Nodal::Circuit& c, std::string_view name, std::string_view value);

// The network of b, with preset's values when one is given.
Nodal::Circuit Circuit(const Builtin& b, const Preset* preset = nullptr);

} // namespace Networks
