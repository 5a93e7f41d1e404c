// The picture readers on any bytes. Each target of this file reads one family:
// the raster kinds through Qt's readers (the first byte picks bmp, ico, png,
// jpg or gif), SVG, EMF or WMF, the rest of the bytes being the file. Besides
// the sanitizers, an answer must be either a picture within the size limit and
// no message, or no picture and one line of message, and come within the
// reader's processor time.
#include "Pictures.h"

#include <QGuiApplication>
#include <QString>

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#ifndef PICTURE_KIND
#error "PICTURE_KIND names the extension read, or \"raster\""
#endif

namespace {

[[noreturn]] void Finding(const char* what, const QString& detail = {}) {
    std::fprintf(stderr, "finding: %s: %s\n", what, detail.left(300).toUtf8().constData());
    std::abort();
}

// QtSvg and the image plugins warn on stderr about every broken input: the
// fuzzer's output would be nothing else. Fatal messages still stop the run.
void Quiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) Finding("Qt fatal message", message);
}

double ProcessorMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(Quiet);
    // Fonts for text in SVG and metafiles need an application; it lives for
    // the whole run.
    static int argc = 1;
    static char name[] = "fuzz_picture";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QString extension = QStringLiteral(PICTURE_KIND);
    if (extension == QLatin1String("raster")) {
        if (size == 0) return 0;
        static const char* const kinds[] = {"bmp", "ico", "png", "jpg", "gif"};
        extension = QString::fromLatin1(kinds[data[0] % 5]);
        ++data;
        --size;
    }
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const double startedMs = ProcessorMs();
    const Pictures::Loaded loaded = Pictures::FromBytes(bytes, extension, 96);
    // The reader's own bound; libFuzzer's timeout, on the wall clock, is for
    // an input that waits on nothing.
    const double usedMs = ProcessorMs() - startedMs;
    if (usedMs > Pictures::TimeLimitMs) Finding("over the reader's processor time", QString("%1 ms").arg(usedMs));
    if (loaded.error.isEmpty()) {
        if (loaded.image.isNull()) Finding("neither a picture nor a message");
        if (loaded.image.width() > Pictures::MaxSide || loaded.image.height() > Pictures::MaxSide)
            Finding("a picture over the size limit", QString("%1 x %2").arg(loaded.image.width()).arg(loaded.image.height()));
    } else {
        if (!loaded.image.isNull()) Finding("a picture and a message", loaded.error);
        if (loaded.error.size() > 200) Finding("a message too long", loaded.error);
        for (const QChar c : loaded.error)
            if (c.unicode() < 0x20) Finding("a control character in a message", loaded.error);
    }
    return 0;
}
