#pragma once
// A network typed as a SPICE-style netlist, and the deck a simulator runs
// from it.
//
// One element or directive per line; blanks and tabs separate the fields;
// letters may be of either case (names and nodes are folded to lower case);
// a line starting with * is a comment, and so is the rest of a line after ;.
// There is no title line.
//
//   R<name> <node> <node> <value>        resistor, ohms (0: a short)
//   C<name> <node> <node> <value>        capacitor, farads (above 0)
//   L<name> <node> <node> <value>        inductor, henries (0: a short)
//   P<name> <a> <b> <wiper> <total> law=<law> setting=<s>
//       potentiometer between ends a and b. <law> is lin, log (10 % at mid
//       travel, also log10), log15, log20 or revlog; <s> runs 0 to 10 in
//       tenths (5, 2.5). The leg from the wiper to b takes the law's share
//       of the total: at 10 the wiper is on a, at 0 on b. A variable
//       resistor is a pot with its wiper on one end.
//   .input <node>                        the node the source drives (required)
//   .output <node>                       the node whose voltage is the answer (required)
//   .source <value>                      the source's output resistance (default 0: ideal)
//   .load [r=<value>] [c=<value>]        a load from the output to ground
//   .end                                 the end; what follows is not read
//
// Ground is 0 or gnd. Names and nodes are letters, digits and _. A value is
// a number ([+-]digits[.digits][e[+-]digits]) then an optional scale, as in
// SPICE and of either case: f p n u m k meg g t (m is milli, meg mega); then
// optionally the part's own unit (ohm, f, h), e.g. 100k, 22nF, 1.5H, 4.7e3.
// As in SPICE, a lone F after the number is femto.
#include "Nodal.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace NetlistReader {

// What the reader refuses, and where: line is 1 for the first line, 0 for
// the text as a whole (too long, a required line missing).
struct Unreadable : std::domain_error {
    Unreadable(int line, const std::string& why);
    int line;
    std::string why;
};

// The limits checked before any work: a network past them is refused, not
// solved for minutes.
inline constexpr std::size_t MaxText = 256 * 1024;
inline constexpr std::size_t MaxLine = 1024;
inline constexpr int MaxNodes = 100;
inline constexpr int MaxParts = 400;

struct Network {
    Nodal::Circuit circuit;
    // The line of each part and pot, in the circuit's order, and of the
    // first mention of each node.
    std::vector<int> partLines, potLines, nodeLines;
};

// The network of text, checked by the engine too: a floating node, the
// source shorted. Throws Unreadable.
Network Read(std::string_view text);

// A deck for ngspice and gnucap: 1 V AC at the input (behind R_SOURCE when
// the source has a resistance), the parts under their names, each pot as its
// two legs R<name>_A (end a to the wiper) and R<name>_B, the load as R_LOAD
// and C_LOAD; a part of 0 ohm or 0 H a 0 V source of its name with V in
// front. `.options` first, `.print ac vm() vp()` of the output before the
// `.ac dec` sweep of perDecade points from p1 to p2 (0 < p1 < p2), `.end`.
// Throws Netlist::Unwritable for what a deck cannot hold.
std::string Deck(const Nodal::Circuit& c, double p1, double p2, int perDecade);

// A value as the reader reads it, for the part whose unit is given ("ohm",
// "f", "h"); false when it is none.
bool ReadValue(std::string_view text, std::string_view unit, long double& value);

} // namespace NetlistReader
