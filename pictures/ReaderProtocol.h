#pragma once
// What the picture reader program and its caller say to each other. The
// caller writes the file's bytes on the reader's standard input and names the
// kind and the resolution in its arguments; the reader answers on its
// standard output with one message:
//
//   "TSPR", u32 kind, then for a picture u32 width, u32 height and the
//   pixels (32-bit ARGB, premultiplied or not as the kind says, rows
//   top-down, no padding), or for a refusal u32 length, u32 zero and the
//   French reason in UTF-8.
//
// A picture keeps the alpha form its decoder gave it: going from one to the
// other and back would change half-transparent colours.
//
// Numbers are little-endian. Both sides check every field: the caller treats
// a reader gone wrong like any other hostile input.
#include "Pictures.h"

#include <QByteArray>
#include <QtGlobal>

#include <sys/resource.h>

namespace Pictures::Protocol {

inline constexpr char Magic[4] = {'T', 'S', 'P', 'R'};
inline constexpr quint32 Premultiplied = 1;
inline constexpr quint32 Refusal = 2;
inline constexpr quint32 Straight = 3;
// The magic and the kind, then two more words: width and height, or the
// reason's length and a zero.
inline constexpr int HeaderBytes = 16;
// A reason longer than this is cut: it is shown in a message box.
inline constexpr quint32 MaxReasonBytes = 4096;

// The reader's processor time as the system bounds it, counted from its
// start: SIGXCPU ends it at TimeLimitMs, SIGKILL a second later should it
// outlive that. The caller sets it on whatever reader it starts, the reader
// on itself when run by hand. Async-signal-safe: it runs between fork and
// exec.
static_assert(TimeLimitMs % 1000 == 0, "the system counts processor time in whole seconds");
inline void LimitProcessorTime() {
    const rlimit limit{rlim_t(TimeLimitMs / 1000), rlim_t(TimeLimitMs / 1000 + 1)};
    setrlimit(RLIMIT_CPU, &limit);
}

// The name of the reader program, beside the program or in its own folder.
inline constexpr char ProgramName[] = "tonestack-picture-reader";

} // namespace Pictures::Protocol
