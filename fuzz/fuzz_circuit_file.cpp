// The circuit file's reader on any bytes, and its loader on the same bytes as
// a file and as a pipe, opened by path as the programs open them. Besides the
// sanitizers: the loader gives the bytes as they are, up to the limit, and
// refuses a pipe where pipes are not taken; a file the reader takes is
// written back by its writer into a file it reads as the same texts, and a
// file whose values it takes holds no value outside the doubles.
#include "CircuitFile.h"
#include "NumberText.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

std::string FdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// What the loader must give of `bytes`, read whole.
void ExpectLoaded(const CircuitFile::Loaded& l, std::string_view bytes, bool pipe) {
    if (l.error || l.notRegular || l.timedOut) Finding("the bytes refused by the loader");
    if (l.pipe != pipe) Finding("a pipe taken for a file, or a file for a pipe");
    const std::size_t kept = bytes.size() > CircuitFile::MaxBytes ? CircuitFile::MaxBytes + 1 : bytes.size();
    if (l.bytes != bytes.substr(0, kept)) Finding("the loader changed the bytes");
    if (l.tooLarge != (bytes.size() > CircuitFile::MaxBytes)) Finding("the loader's size limit is wrong");
}

// The bytes as a regular file: in memory, opened again by its path.
void AsFile(std::string_view bytes) {
    const int fd = ::memfd_create("circuit.tonestack", MFD_CLOEXEC);
    if (fd < 0) return;
    if (WriteAll(fd, bytes)) {
        for (const CircuitFile::Pipes pipes : {CircuitFile::Pipes::Refused, CircuitFile::Pipes::Taken})
            ExpectLoaded(CircuitFile::Load(FdPath(fd), pipes), bytes, false);
    }
    ::close(fd);
}

// The bytes as a pipe whose writer has written them all and gone, as a
// shell's <(...) gives one; what the pipe cannot hold at once is left out.
void AsPipe(std::string_view bytes) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    const int room = ::fcntl(ends[1], F_GETPIPE_SZ);
    if (room > 0 && bytes.size() > static_cast<std::size_t>(room))
        bytes = bytes.substr(0, static_cast<std::size_t>(room));
    if (WriteAll(ends[1], bytes)) {
        ::close(ends[1]);
        ends[1] = -1;
        const CircuitFile::Loaded refused = CircuitFile::Load(FdPath(ends[0]), CircuitFile::Pipes::Refused);
        if (!refused.notRegular || !refused.bytes.empty()) Finding("a pipe read where pipes are refused");
        ExpectLoaded(CircuitFile::Load(FdPath(ends[0]), CircuitFile::Pipes::Taken), bytes, true);
    }
    for (const int fd : ends)
        if (fd >= 0) ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    AsFile(bytes);
    AsPipe(bytes);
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
