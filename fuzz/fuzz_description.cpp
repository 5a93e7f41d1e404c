// The reader of the description line on any bytes. Besides the sanitizers:
// the value is one line, holds no NUL, and is never longer than the text it
// comes from.
#include "Description.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString value = Description::Parse(text);
    const auto finding = [&](const char* what) {
        std::fprintf(stderr, "finding: %s: %s\n", what, value.left(300).toUtf8().constData());
        std::abort();
    };
    if (value.size() > text.size()) finding("a value longer than its text");
    for (const QChar c : value)
        if (c == QLatin1Char('\0') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) finding("a value of more than one line");
    return 0;
}
