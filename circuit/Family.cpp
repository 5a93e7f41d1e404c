/*
 * Builds the eleven curves of one pot's family: setting 10 in slot 1 down to 0 in slot 11. Each
 * slot's network comes from a copy of the user's circuit with only that pot's setting replaced,
 * mapped through UserCircuit::ToNetwork. DrawingOrder and FirstFailure both walk the slots 1..11
 * in order.
 */
#include "Family.h"

#include "CircuitCheck.h"

namespace Family {

std::string Label(Pot p, int setting) {
    const char* name = p == Pot::bass ? "Pot basses à " : p == Pot::treble ? "Pot aigus à " : "Pot mediums à ";
    return name + std::to_string(setting);
}

std::string PotName(Pot p) { return p == Pot::bass ? "basses" : p == Pot::treble ? "aigus" : "médiums"; }

std::vector<int> DrawingOrder(bool family, int current) {
    if (!family) return {current};
    std::vector<int> order;
    for (int slot = 1; slot <= Curves; ++slot)
        if (slot != current) order.push_back(slot);
    // With current 4 the order is 1, 2, 3, 5..11, 4. A current outside 1..11 leaves all eleven
    // slots in plain order.
    if (current >= 1 && current <= Curves) order.push_back(current);
    return order;
}

Network::Values SlotValues(const UserCircuit::Circuit& c, const Network::Values& now, Pot p, int slot) {
    UserCircuit::Circuit at = c;
    // Slot 1 gives 10 * 10 = 100 hundredths and slot 11 gives 0.
    UserCircuit::Setting(at, p) = Setting(slot) * 10; // hundredths of the travel
    return UserCircuit::ToNetwork(at, UserCircuit::PartOf(p), now);
}

std::optional<long double> FirstFailure(const UserCircuit::Circuit& c, const Network::Values& now, Pot p,
                                        long double p1, long double p2, int columns) {
    // The first slot that fails returns its frequency; later slots are not checked.
    for (int slot = 1; slot <= Curves; ++slot)
        if (const auto bad = CircuitCheck::FirstFailureOnSweep(SlotValues(c, now, p, slot), p1, p2, columns))
            return bad;
    return std::nullopt;
}

} // namespace Family
