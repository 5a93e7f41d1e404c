// The circuit file's reader on any bytes. Besides the sanitizers: a file it
// takes is written back by its writer into a file it reads as the same texts,
// and a file whose values it takes holds no value outside the doubles.
#include "CircuitFile.h"
#include "NumberText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const CircuitFile::Parsed parsed = CircuitFile::Parse(bytes);
    if (parsed.problem) {
        if (parsed.problem->line < 0) Finding("a negative line");
        return 0;
    }
    if (size > CircuitFile::MaxBytes) Finding("a file over the limit taken");
    const CircuitFile::Parsed again = CircuitFile::Parse(CircuitFile::Write(parsed.texts));
    if (again.problem) Finding("what the writer wrote is refused");
    if (!(again.texts == parsed.texts)) Finding("the texts changed through the writer");
    const CircuitFile::Checked checked = CircuitFile::Check(parsed.texts);
    if (checked.problem) return 0;
    const UserCircuit::Circuit& c = checked.values.circuit;
    for (const long double v : {c.R6, c.R21, c.C2, c.C3, c.C4, c.treblePot, c.bassPot, c.midPot, c.R26, c.sourceR,
                                c.loadC, c.loadR.value_or(1), checked.values.from, checked.values.to})
        if (!NumberText::InDoubleRange(v)) Finding("a value outside the doubles");
    for (const int pc : {c.treblePc, c.bassPc, c.midPc})
        if (pc < 0 || pc > 100) Finding("a setting outside the travel");
    if (!(checked.values.from > 0 && checked.values.from < checked.values.to)) Finding("a range that cannot be plotted");
    return 0;
}
