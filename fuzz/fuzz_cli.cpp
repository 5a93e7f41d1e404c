// The command line's parsers and the response and family printers on argument
// lists made from any bytes: the first byte picks response, plot, family or
// netlist (modulo 4, in that order), the rest is split at NUL bytes into
// arguments, as argv arrives. A refusal must be one line without control
// characters; an accepted response or family must print no NaN and no infinity
// but the -inf gain of a grounded output.
#include "Options.h"
#include "Response.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Finding(const char* what, std::string_view detail) {
    std::fprintf(stderr, "finding: %s: %.*s\n", what, static_cast<int>(std::min<std::size_t>(detail.size(), 300)),
                 detail.data());
    std::abort();
}

void CheckMessage(std::string_view m) {
    if (m.empty()) Finding("an empty message", m);
    for (const char c : m)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) Finding("a control character in a message", m);
    // The longest echo is 40 characters and "..." plus the option's name, also echoed.
    if (m.size() > 400) Finding("a message too long for one line", m);
}

void CheckResponse(const std::string& out) {
    if (out.find("nan") != std::string::npos) Finding("nan printed", out);
    for (std::size_t at = out.find("inf"); at != std::string::npos; at = out.find("inf", at + 1))
        if (at == 0 || out[at - 1] != '-') Finding("an infinity other than a -inf gain", out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int command = data[0] % 4;
    std::vector<std::string> args;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!rest.empty()) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t nul = rest.find('\0', start);
            args.emplace_back(rest.substr(start, nul - start));
            if (nul == std::string_view::npos) break;
            start = nul + 1;
        }
    }
    bool help = false;
    try {
        if (command == 1) {
            const Cli::PlotOptions o = Cli::ParsePlot(args, help);
            if (help) return 0;
            if (o.width < 100 || o.width > 1440 || o.height < Cli::MinPlotHeight || o.height > 4000 ||
                !(o.range.from > 0 && o.range.from < o.range.to))
                Finding("plot options outside their bounds", rest);
        } else if (command == 2) {
            const Cli::FamilyOptions o = Cli::ParseFamily(args, help);
            if (help) return 0;
            std::ostringstream out;
            Cli::PrintFamily(o, out);
            CheckResponse(out.str());
        } else if (command == 3) {
            // The netlist's text is circuit/'s and checked by its own test; here
            // only what the parser lets through.
            const Cli::NetlistOptions o = Cli::ParseNetlist(args, help);
            if (help) return 0;
            if (o.range.columns < 1 || o.range.columns > 1440 || !(o.range.from > 0 && o.range.from < o.range.to))
                Finding("netlist options outside their bounds", rest);
        } else {
            const Cli::ResponseOptions o = Cli::ParseResponse(args, help);
            if (help) return 0;
            std::ostringstream out;
            Cli::PrintResponse(o, out);
            CheckResponse(out.str());
        }
    } catch (const Cli::UsageError& e) {
        CheckMessage(e.what());
    }
    return 0;
}
