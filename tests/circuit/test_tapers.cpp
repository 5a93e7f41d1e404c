// The pot laws: each track against its formula as written down, at the ends,
// mid travel and every setting between; the default laws as they have always
// been computed, to the bit; and the circuit's legs and families following the
// law chosen.
#include "Controls.h"
#include "Family.h"
#include "Network.h"
#include "UserCircuit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using Controls::Taper;

// The laws as the comment in Controls.h writes them, in long double.
long double Written(Taper t, int pc) {
    const long double x = pc / 100.0L;
    const auto segments = [](long double a, long double at) {
        return at < 0.5L ? 2 * a * at : a + 2 * (1 - a) * (at - 0.5L);
    };
    switch (t) {
    case Taper::lin: return x;
    case Taper::log10: return segments(0.10L, x);
    case Taper::log15: return segments(0.15L, x);
    case Taper::log20: return segments(0.20L, x);
    case Taper::revlog: return 1 - segments(0.10L, 1 - x);
    }
    return -1;
}

const char* Name(Taper t) {
    switch (t) {
    case Taper::lin: return "lin";
    case Taper::log10: return "log10";
    case Taper::log15: return "log15";
    case Taper::log20: return "log20";
    case Taper::revlog: return "revlog";
    }
    return "?";
}

constexpr Taper all[] = {Taper::lin, Taper::log10, Taper::log15, Taper::log20, Taper::revlog};

TEST(Tapers, EverySettingFollowsTheWrittenLaw) {
    for (const Taper t : all) {
        for (int pc = 0; pc <= 100; ++pc) {
            SCOPED_TRACE(std::string(Name(t)) + " at " + std::to_string(pc));
            EXPECT_NEAR(Controls::Law(t, pc), Written(t, pc), 1e-17L);
        }
    }
}

// The points that name a law: the ends exactly, and the fraction at mid travel.
TEST(Tapers, EndsAndMidTravel) {
    const struct {
        Taper t;
        long double at25, mid, at75;
    } table[] = {
        {Taper::lin, 0.25L, 0.50L, 0.75L},        {Taper::log10, 0.05L, 0.10L, 0.55L},
        {Taper::log15, 0.075L, 0.15L, 0.575L},    {Taper::log20, 0.10L, 0.20L, 0.60L},
        {Taper::revlog, 0.45L, 0.90L, 0.95L},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(Name(row.t));
        EXPECT_EQ(Controls::Law(row.t, 0), 0);
        EXPECT_EQ(Controls::Law(row.t, 100), 1);
        EXPECT_NEAR(Controls::Law(row.t, 25), row.at25, 1e-18L);
        EXPECT_NEAR(Controls::Law(row.t, 50), row.mid, 1e-18L);
        EXPECT_NEAR(Controls::Law(row.t, 75), row.at75, 1e-18L);
        // A track only rises with the setting.
        for (int pc = 1; pc <= 100; ++pc) EXPECT_GT(Controls::Law(row.t, pc), Controls::Law(row.t, pc - 1)) << pc;
    }
}

// The reverse track is the 10 % track turned end for end.
TEST(Tapers, ReverseIsTheMirror) {
    for (int pc = 0; pc <= 100; ++pc)
        EXPECT_NEAR(Controls::Law(Taper::revlog, pc), 1 - Controls::Law(Taper::log10, 100 - pc), 1e-18L) << pc;
}

// The laws each pot starts with are the ones it has always had: the same legs
// to the last bit, by the arithmetic the network has always been given.
TEST(Tapers, DefaultLawsAreTodaysToTheBit) {
    const UserCircuit::Circuit defaults;
    EXPECT_EQ(defaults.trebleTaper, Taper::lin);
    EXPECT_EQ(defaults.bassTaper, Taper::log10);
    EXPECT_EQ(defaults.midTaper, Taper::log10);
    for (const long double total : {250000.0L, 100000.0L, 1e6L, 4.7e3L, 0.0L, 1.234567e-3L}) {
        for (int pc = 0; pc <= 100; ++pc) {
            SCOPED_TRACE(std::to_string(pc));
            // The two-segment law as it has always been written out.
            const long double log = pc < 50 ? 2.0L * pc / 1000 : (1.8L * pc - 80) / 100;
            EXPECT_EQ(Controls::Law(Taper::log10, pc), log);
            EXPECT_EQ(Controls::BassPot(Taper::log10, pc, total), total * log);
            EXPECT_EQ(Controls::MidLeg(Taper::log10, pc, total), total * log);
            EXPECT_EQ(Controls::BassLeg(Taper::log10, pc, total, 15000), 15000 + total * log);
            const int position = 100 - pc;
            long double ra1 = -1, ra2 = -1;
            Controls::TrebleLegs(Taper::lin, position, total, ra1, ra2);
            EXPECT_EQ(ra2, total - position * total / 100);
            EXPECT_EQ(ra1, total - (total - position * total / 100));
            UserCircuit::Circuit c;
            c.treblePot = c.bassPot = c.midPot = total;
            c.treblePc = c.bassPc = c.midPc = pc;
            const Network::Values v = UserCircuit::ToNetwork(c);
            EXPECT_EQ(v.Ra2, ra2);
            EXPECT_EQ(v.Ra1, ra1);
            EXPECT_EQ(v.R6, c.R26 + total * log);
            EXPECT_EQ(v.R5, total * log);
        }
    }
}

// The law chosen reaches the network and the families: the legs are the law
// of the setting times the total, the treble's lower leg included.
TEST(Tapers, TheNetworkAndTheFamiliesFollowTheLaw) {
    for (const Taper t : all) {
        SCOPED_TRACE(Name(t));
        UserCircuit::Circuit c;
        c.trebleTaper = c.bassTaper = c.midTaper = t;
        c.treblePc = 30, c.bassPc = 70, c.midPc = 45;
        const Network::Values v = UserCircuit::ToNetwork(c);
        EXPECT_NEAR(v.Ra2, 250000 * Written(t, 30), 1e-9L);
        EXPECT_NEAR(v.Ra1 + v.Ra2, 250000, 1e-9L);
        EXPECT_NEAR(v.R6, 15000 + 250000 * Written(t, 70), 1e-9L);
        EXPECT_NEAR(v.R5, 100000 * Written(t, 45), 1e-9L);
        const UserCircuit::PotLegs legs = UserCircuit::Legs(c);
        EXPECT_EQ(legs.ra2, v.Ra2);
        EXPECT_EQ(legs.bass + c.R26, v.R6);
        EXPECT_EQ(legs.mid, v.R5);
        for (int slot = 1; slot <= Family::Curves; ++slot) {
            const int pc = Family::Setting(slot) * 10;
            EXPECT_NEAR(Family::SlotValues(c, v, Family::Pot::bass, slot).R6, 15000 + 250000 * Written(t, pc), 1e-9L);
            EXPECT_NEAR(Family::SlotValues(c, v, Family::Pot::mid, slot).R5, 100000 * Written(t, pc), 1e-9L);
            EXPECT_NEAR(Family::SlotValues(c, v, Family::Pot::treble, slot).Ra2, 250000 * Written(t, pc), 1e-9L);
        }
    }
}

} // namespace
