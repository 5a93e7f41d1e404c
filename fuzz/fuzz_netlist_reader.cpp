// The netlist reader on any bytes. Besides the sanitizers: a refusal names a
// line of the text (or 0, the whole text); a network read has every terminal
// on one of its nodes, within the limits, an engine that builds on it and
// answers at any frequency with a finite value or the singularity refusal,
// and a deck the simulators could be given.
#include "NetlistReader.h"
#include "Nodal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

void Check(std::string_view text) {
    NetlistReader::Network n;
    try {
        n = NetlistReader::Read(text);
    } catch (const NetlistReader::Unreadable& e) {
        const long lines = std::count(text.begin(), text.end(), '\n') + 1;
        if (e.line < 0 || e.line > lines) Finding("a refusal on a line the text does not have");
        if (e.why.empty()) Finding("a refusal without a reason");
        return;
    }
    const Nodal::Circuit& c = n.circuit;
    const int nodes = static_cast<int>(c.nodes.size());
    if (nodes - 1 > NetlistReader::MaxNodes) Finding("more nodes than the limit");
    if (c.parts.size() + c.pots.size() > static_cast<std::size_t>(NetlistReader::MaxParts))
        Finding("more parts than the limit");
    auto on = [&](int i) { return i >= 0 && i < nodes; };
    for (const Nodal::Part& p : c.parts)
        if (!on(p.a) || !on(p.b) || p.a == p.b) Finding("a part off the nodes");
    for (const Nodal::Pot& p : c.pots)
        if (!on(p.a) || !on(p.b) || !on(p.wiper) || p.setting < 0 || p.setting > 100) Finding("a pot off the nodes");
    if (!on(c.input) || !on(c.output) || c.input == 0 || c.output == 0) Finding("an input or output off the nodes");
    try {
        Nodal::Engine engine(c);
        for (const long double w : {1.0L, 6283.0L, 1.0e6L}) {
            try {
                const auto z = engine.Transmittance(w);
                if (!std::isfinite(z.real()) || !std::isfinite(z.imag())) Finding("an answer not finite");
            } catch (const Nodal::Unsolvable&) {
                // singular at that frequency: an answer in itself
            }
        }
    } catch (const Nodal::Unsolvable&) {
        Finding("a network read that the engine refuses");
    }
    const std::string deck = NetlistReader::Deck(c, 10, 1000, 2);
    if (deck.find(".end\n") == std::string::npos) Finding("a deck without its end");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Check(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
