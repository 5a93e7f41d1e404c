#include "Family.h"

#include "CircuitCheck.h"
#include "Controls.h"
#include "Network.h"
#include "Sweep.h"

namespace Family {

Pot pot = Pot::mid;
namespace {
constexpr long double StartRb = 250000, StartRm = 100000, StartR26 = 15000;
}

long double Rb = StartRb, Rm = StartRm, R26 = StartR26;

std::string Label(Pot p, int setting) {
    const char* name = p == Pot::bass ? "Pot basses à " : p == Pot::treble ? "Pot aigus à " : "Pot mediums à ";
    return name + std::to_string(setting);
}

void SetLabels(Pot p) {
    for (int i = 1; i <= Curves; ++i) Sweep::cmt[i] = Label(p, Setting(i));
}

int DrawnCurves() { return Sweep::multic ? Curves : 1; }

std::vector<int> DrawingOrder() {
    if (!Sweep::multic) return {Sweep::IdC};
    std::vector<int> order;
    for (int slot = 1; slot <= Curves; ++slot)
        if (slot != Sweep::IdC) order.push_back(slot);
    if (Sweep::IdC >= 1 && Sweep::IdC <= Curves) order.push_back(Sweep::IdC);
    return order;
}

void ApplySlot(Pot p, int slot) {
    const int setting = Setting(slot);
    const int pc = setting * 10; // hundredths of the travel
    switch (p) {
    case Pot::treble: Controls::TrebleLegs(Controls::Max - pc, Network::Ra, Network::Ra1, Network::Ra2); break;
    case Pot::bass: Network::R6 = Controls::BassLeg(pc, Rb, R26); break;
    case Pot::mid: Network::R5 = Controls::MidLeg(pc, Rm); break;
    }
}

std::optional<long double> FirstFailure(Pot p, long double p1, long double p2, int columns) {
    const NetworkKept kept;
    for (int slot = 1; slot <= Curves; ++slot) {
        ApplySlot(p, slot);
        if (const auto bad = CircuitCheck::FirstFailureOnSweep(p1, p2, columns)) return bad;
    }
    return std::nullopt;
}

void Reset() {
    pot = Pot::mid;
    Rb = StartRb;
    Rm = StartRm;
    R26 = StartR26;
}

} // namespace Family
