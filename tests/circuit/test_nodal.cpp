// The nodal engine held to CalcXmit on the default network, refusing what has
// no answer, and solving a frequency without allocating.
#include "Controls.h"
#include "Network.h"
#include "Nodal.h"
#include "UnComplex_Log.h"
#include "UserCircuit.h"

#include "RandomDraws.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <new>
#include <string>
#include <vector>

// Every allocation of the test program, counted, so that a solve can be
// shown to make none.
namespace {
std::atomic<long> allocations{0};
}
// Out of line: inlined, gcc pairs the free with the new expression it sees
// and warns of a mismatch that is not there.
[[gnu::noinline]] void* operator new(std::size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using UnComplex_Log::DEUX_PI;
using UserCircuit::Circuit;
using cld = std::complex<long double>;
constexpr long double Pi = UnComplex_Log::PI;

// Circuits as the schematic gives them, with a law for each pot, settings
// now and then at an end, and a source and a load now and then.
class Draws : public RandomDraws {
public:
    using RandomDraws::RandomDraws;

    int Setting() { return OneIn(4) ? (OneIn(2) ? 0 : 100) : static_cast<int>(Raw() % 101); }
    Controls::Taper Law() { return static_cast<Controls::Taper>(Raw() % 5); }

    Circuit Next() {
        Circuit c;
        c.R6 = LogUniform(10e3L, 1e6L);
        c.R21 = LogUniform(10e3L, 1e6L);
        c.switchClosed = OneIn(2);
        c.C2 = LogUniform(47e-12L, 1e-8L);
        c.C3 = LogUniform(1e-9L, 1e-6L);
        c.C4 = LogUniform(1e-9L, 1e-6L);
        c.treblePot = LogUniform(10e3L, 1e6L);
        c.bassPot = LogUniform(10e3L, 2e6L);
        c.midPot = LogUniform(1e3L, 1e6L);
        c.R26 = OneIn(4) ? 0 : LogUniform(1e3L, 50e3L);
        c.treblePc = Setting();
        c.bassPc = Setting();
        c.midPc = Setting();
        c.trebleTaper = Law();
        c.bassTaper = Law();
        c.midTaper = Law();
        if (OneIn(2)) c.sourceR = LogUniform(10, 100e3L);
        if (OneIn(2)) c.loadR = LogUniform(10e3L, 10e6L);
        if (OneIn(2)) c.loadC = LogUniform(10e-12L, 10e-9L);
        return c;
    }
};

std::string Describe(const Circuit& c) {
    std::ostringstream os;
    os << std::setprecision(21) << "R6 " << c.R6 << (c.switchClosed ? " closed R21 " : " open R21 ") << c.R21 << " C2 "
       << c.C2 << " C3 " << c.C3 << " C4 " << c.C4 << " treble " << c.treblePot << " at " << c.treblePc << " law "
       << static_cast<int>(c.trebleTaper) << " bass " << c.bassPot << " at " << c.bassPc << " law "
       << static_cast<int>(c.bassTaper) << " R26 " << c.R26 << " mid " << c.midPot << " at " << c.midPc << " law "
       << static_cast<int>(c.midTaper) << " source " << c.sourceR << " load " << (c.loadR ? *c.loadR : -1.0L) << " || "
       << c.loadC;
    return os.str();
}

class NodalAgainstCalcXmit : public testing::TestWithParam<std::uint64_t> {
protected:
    void SetUp() override { Network::Reset(); }
    void TearDown() override { Network::Reset(); }
};

// The engine, from the user's circuit with its pots as pots and from the
// network's values with the legs as resistors, must give CalcXmit's modulus
// within 1e-12 relative and its argument within 1e-12 rad, modulo 2 pi.
TEST_P(NodalAgainstCalcXmit, AgreesOnRandomCircuitsAndFrequencies) {
    Draws draws(GetParam());
    constexpr long double tol = 1e-12L;
    long double worstModu = 0, worstArg = 0;
    int failures = 0;
    for (int i = 0; i < 200 && failures < 10; ++i) {
        const Circuit u = draws.Next();
        const Network::Values v = UserCircuit::ToNetwork(u);
        Network::Load(v);
        Nodal::Engine fromUser(Nodal::FromUser(u));
        Nodal::Engine fromValues(Nodal::FromValues(v));
        for (int k = 0; k < 12; ++k) {
            const long double f = draws.LogUniform(1, 100000);
            const long double w = DEUX_PI * f;
            Network::CalcXmit(w);
            const long double modu = Network::RS.modu, arg = Network::RS.arg;
            for (Nodal::Engine* e : {&fromUser, &fromValues}) {
                const cld z = e->Transmittance(w);
                const char* route = e == &fromUser ? "from the user's circuit" : "from the values";
                if (modu == 0) {
                    // A grounded wiper: no phase to compare.
                    EXPECT_EQ(std::abs(z), 0) << route << ", circuit " << i << ": " << Describe(u);
                    continue;
                }
                const long double dm = std::fabs(std::abs(z) / modu - 1);
                const long double da = std::fabs(std::remainder(std::arg(z) - arg, 2 * Pi));
                worstModu = std::max(worstModu, dm);
                worstArg = std::max(worstArg, da);
                if (dm > tol || da > tol) {
                    ++failures;
                    ADD_FAILURE() << route << ", circuit " << i << ": " << Describe(u)
                                  << "\nf = " << std::setprecision(21) << f << " Hz: CalcXmit " << modu << " " << arg
                                  << ", engine " << std::abs(z) << " " << std::arg(z) << "\nrelative modulus " << dm
                                  << ", argument " << da;
                }
            }
        }
    }
    std::cout << "seed " << GetParam() << ": largest relative modulus difference " << static_cast<double>(worstModu)
              << ", largest argument difference " << static_cast<double>(worstArg) << " rad\n";
}

INSTANTIATE_TEST_SUITE_P(Seeds, NodalAgainstCalcXmit,
                         testing::Values(0x40DA1ull, 0xC0FFEEull, 0x7E57'0001ull, 0x5EED'2026ull, 42ull));

// ---------------------------------------------------------------------------
// Refusals

// A network typed part by part: "R a b value" and the like, nodes by name.
struct Typed {
    std::vector<std::string> lines;
    std::string in = "in", out = "out";
    long double rs = 0;
};

Nodal::Circuit Build(const Typed& t) {
    Nodal::Circuit c;
    auto node = [&](const std::string& n) { return n == "0" ? 0 : c.Node(n); };
    for (const std::string& l : t.lines) {
        std::istringstream in(l);
        std::string kind, a, b, w;
        long double v = 0;
        in >> kind >> a >> b;
        if (kind == "P") {
            in >> w >> v;
            int setting = 0;
            in >> setting;
            c.pots.push_back(
                {"P" + std::to_string(c.pots.size()), node(a), node(b), node(w), v, Controls::Taper::lin, setting});
            continue;
        }
        in >> v;
        const Nodal::Kind k = kind == "R"   ? Nodal::Kind::Resistor
                              : kind == "C" ? Nodal::Kind::Capacitor
                                            : Nodal::Kind::Inductor;
        c.parts.push_back({kind + std::to_string(c.parts.size()), k, node(a), node(b), v});
    }
    c.input = node(t.in);
    c.output = node(t.out);
    c.sourceR = t.rs;
    return c;
}

TEST(NodalRefusal, NetworksWithNoAnswerAreRefusedWithTheirReason) {
    const struct {
        const char* name;
        Typed net;
        const char* reason;
    } cases[] = {
        {"a node on one terminal", {{"R in out 1e3", "C out 0 1e-9", "R out x 1e3"}}, "node x is floating: a single"},
        {"an island",
         {{"R in out 1e3", "C out 0 1e-9", "R x y 1e3", "C x y 1e-9"}},
         "node x is floating: connected neither"},
        {"input joined to ground", {{"R in 0 0", "R in out 1e3", "C out 0 1e-9"}}, "the source is shorted"},
        {"input joined to ground by a pot at an end",
         {{"P in 0 in 1e4 0", "R in out 1e3", "C out 0 1e-9"}},
         "the source is shorted"},
        {"input is ground", {{"R a out 1e3", "C out 0 1e-9"}, "0", "out"}, "the input is ground"},
        {"input drives nothing",
         {{"R a out 1e3", "C out 0 1e-9", "R a 0 1"}, "in", "out"},
         "the input, drives nothing"},
        {"a node in no part", {{"R in out 1e3", "C out 0 1e-9"}, "in", "x"}, "node x is connected to nothing"},
        {"a negative resistance", {{"R in out -1e3", "C out 0 1e-9"}}, "not a value a part has"},
        {"a negative capacitance", {{"R in out 1e3", "C out 0 -1e-9"}}, "not a value a part has"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        try {
            Nodal::Engine e(Build(k.net));
            ADD_FAILURE() << "solved, " << e.Unknowns() << " unknowns";
        } catch (const Nodal::Unsolvable& x) {
            EXPECT_NE(std::string(x.what()).find(k.reason), std::string::npos)
                << "refused with: " << x.what() << "\nexpected: " << k.reason;
        }
    }
}

// A parallel tank alone at its node: at resonance its admittance is 0 and so
// is the node's whole row. Away from resonance the node is grounded through
// the tank and the output, there, is 0.
// The resonance of 1 H with 1 F falls on w = 1 exactly, where the two
// admittances cancel to 0; that of 1 H with 1 uF, taken as a plot takes it
// (2 pi times a frequency in Hz), leaves a residue of some 1e-19 of either,
// which is rounding, not an admittance.
TEST(NodalRefusal, SingularSystemAtResonanceIsRefused) {
    const struct {
        const char* tank;
        long double w;
    } cases[] = {{"C out 0 1", 1}, {"C out 0 1e-6", DEUX_PI * 159.15494309189533577L}};
    for (const auto& k : cases) {
        for (const long double rs : {0.0L, 50.0L}) {
            SCOPED_TRACE(testing::Message() << k.tank << (rs == 0 ? ", ideal source" : ", source with a resistance"));
            Typed t{{"R in a 1e3", "C a 0 1e-6", "L out 0 1", k.tank, "R a b 1e3", "C b 0 1e-6"}, "in", "out", rs};
            Nodal::Engine e(Build(t));
            EXPECT_EQ(std::abs(e.Transmittance(k.w * 2)), 0);
            try {
                const cld z = e.Transmittance(k.w);
                ADD_FAILURE() << "solved: " << z;
            } catch (const Nodal::Unsolvable& x) {
                EXPECT_NE(std::string(x.what()).find("singular"), std::string::npos) << x.what();
            }
        }
    }
}

// The same tank behind a resistor is no singularity: at resonance it is an
// open circuit and the output follows the input. (Its far end reaches
// ground through a part of 0 ohm, merged away.)
TEST(NodalRefusal, TankAtResonanceBehindAResistorIsSolved) {
    Typed t{{"R in a 1e3", "L a x 1", "C a x 1", "R x 0 0"}, "in", "a"};
    Nodal::Engine e(Build(t));
    const cld open = e.Transmittance(1);
    EXPECT_NEAR(static_cast<double>(open.real()), 1, 1e-15);
    EXPECT_NEAR(static_cast<double>(open.imag()), 0, 1e-15);
    EXPECT_LT(std::abs(e.Transmittance(3)), 1);
}

// Parts of 0 ohm merge their nodes: the system loses an unknown for each,
// and the answer is the limit of small resistances there.
TEST(Nodal, ShortsMergeNodesAndAreTheLimitOfSmallResistances) {
    Circuit u;
    u.treblePc = 100; // Ra1 of 0: top and out one node
    u.midPc = 0;      // the middle pot 0: mid on ground
    Nodal::Engine shorted(Nodal::FromUser(u));
    Circuit open = u;
    open.treblePc = 50, open.midPc = 50;
    EXPECT_EQ(Nodal::Engine(Nodal::FromUser(open)).Unknowns() - shorted.Unknowns(), 2);

    const long double w = DEUX_PI * 700;
    const cld exact = shorted.Transmittance(w);
    Network::Values v = UserCircuit::ToNetwork(u);
    ASSERT_EQ(v.Ra1, 0);
    ASSERT_EQ(v.R5, 0);
    long double previous = HUGE_VALL;
    for (const long double r : {1.0L, 1e-2L, 1e-4L}) {
        v.Ra1 = v.R5 = r;
        const long double gap = std::abs(Nodal::Engine(Nodal::FromValues(v)).Transmittance(w) - exact);
        EXPECT_LT(gap, previous / 50) << r << " ohm";
        EXPECT_GT(gap, 0) << r << " ohm";
        previous = gap;
    }
}

// The sweep's whole point: a solve per column and not one allocation.
TEST(Nodal, SolvingAFrequencyAllocatesNothing) {
    Circuit u;
    u.sourceR = 1000;
    u.loadC = 1e-10L;
    u.loadR = 1e6L;
    Nodal::Engine e(Nodal::FromUser(u));
    long double sum = 0;
    const long before = allocations.load();
    for (int c = 0; c <= 1440; ++c) sum += std::abs(e.Transmittance(DEUX_PI * 10 * std::pow(4000.0L, c / 1440.0L)));
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_GT(sum, 0);
}

} // namespace
