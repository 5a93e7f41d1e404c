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

NetworkKept::NetworkKept()
    : r1_(Network::R1), r5_(Network::R5), r6_(Network::R6), c2_(Network::C2), c3_(Network::C3), c4_(Network::C4),
      ra1_(Network::Ra1), ra2_(Network::Ra2) {}

NetworkKept::~NetworkKept() {
    Network::R1 = r1_;
    Network::R5 = r5_;
    Network::R6 = r6_;
    Network::C2 = c2_;
    Network::C3 = c3_;
    Network::C4 = c4_;
    Network::Ra1 = ra1_;
    Network::Ra2 = ra2_;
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
