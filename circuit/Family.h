#pragma once
// Curve families: one potentiometer over its whole travel, eleven curves in
// slots 1..11 of the plots, the other controls as they stand.
#include "Network.h"
#include "UserCircuit.h"

#include <optional>
#include <string>
#include <vector>

namespace Family {

using Pot = UserCircuit::Pot;

inline constexpr int Curves = 11; // settings 10, 9, .. 0 in slots 1..11

// Setting of slot 1..11: 10 for slot 1 down to 0 for slot 11.
inline int Setting(int slot) { return Curves - slot; }

// Legend label of a setting: "Pot mediums à N", "Pot basses à N", "Pot aigus à N".
std::string Label(Pot p, int setting);

// The pot as the windows name it: "basses", "aigus", "médiums".
std::string PotName(Pot p);

// The slots drawn, the current one last so that it lies on top: slots 1..11
// while a family is shown, else the current slot alone.
std::vector<int> DrawingOrder(bool family, int current);

// The network of slot 1..11 of the family of p: `now` with that pot's leg at
// setting Setting(slot) (thumb position 10 (slot - 1)), mapped from the
// circuit the user gave.
Network::Values SlotValues(const UserCircuit::Circuit& c, const Network::Values& now, Pot p, int slot);

// The first frequency of the sweep p1..p2 over columns at which some slot of
// the family cannot be computed.
std::optional<long double> FirstFailure(const UserCircuit::Circuit& c, const Network::Values& now, Pot p,
                                        long double p1, long double p2, int columns);

} // namespace Family
