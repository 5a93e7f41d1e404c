#pragma once
// Curve families: one potentiometer over its whole travel, eleven curves in
// slots 1..11 of the store, the other controls as they stand.
#include "Network.h"

#include <optional>
#include <string>
#include <vector>

namespace Family {

enum class Pot { mid, bass, treble };

inline constexpr int Curves = 11; // settings 10, 9, .. 0 in slots 1..11

// The family drawn while Sweep::multic is true.
extern Pot pot;

// The bass and middle pots' totals and the bass leg's fixed resistor as last
// applied to the network (at first the values of the circuit with all pots at
// 10): a family rebuilds its pot's leg from them at each setting. The treble
// total is Network::Ra.
extern long double Rb, Rm, R26;

// Setting of slot 1..11: 10 for slot 1 down to 0 for slot 11.
inline int Setting(int slot) { return Curves - slot; }

// Legend label of a setting: "Pot mediums à N", "Pot basses à N", "Pot aigus à N".
std::string Label(Pot p, int setting);

// Labels cmt[1..11] of that family.
void SetLabels(Pot p);

// Number of slots drawn: 11 while a family is shown, else 1.
int DrawnCurves();

// The slots drawn, the current one (Sweep::IdC) last so that it lies on top:
// slots 1..11 while a family is shown, else the current slot alone.
std::vector<int> DrawingOrder();

// The network's component variables, put back after a family's slots.
class NetworkKept {
public:
    NetworkKept() = default;
    ~NetworkKept() { kept_.Restore(); }
    NetworkKept(const NetworkKept&) = delete;
    NetworkKept& operator=(const NetworkKept&) = delete;

private:
    const Network::Values kept_ = Network::Values::Now();
};

// Writes the network's legs for slot 1..11 of the family of p: that pot at
// setting Setting(slot) (thumb position 10 (slot - 1)), from the totals above.
void ApplySlot(Pot p, int slot);

// The first frequency of the sweep p1..p2 over columns at which some slot of the
// family cannot be computed; the network is left as it was.
std::optional<long double> FirstFailure(Pot p, long double p1, long double p2, int columns);

// Totals back to their start values.
void Reset();

} // namespace Family
