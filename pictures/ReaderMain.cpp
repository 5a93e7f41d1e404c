// The picture reader: decodes one picture from its standard input under hard
// limits, so that whatever a decoder does with a hostile file (crash, endless
// loop, runaway allocation) ends here and not in the program. Arguments: the
// kind (the file's extension) and the resolution for metafiles.
#include "Pictures.h"
#include "ReaderProtocol.h"

#include <QGuiApplication>
#include <QImage>
#include <QtEndian>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

namespace {

// AddressSanitizer reserves terabytes of address space for its shadow: a
// limit on it would stop the sanitized reader before it starts.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool LimitAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool LimitAddressSpace = false;
#else
constexpr bool LimitAddressSpace = true;
#endif
#else
constexpr bool LimitAddressSpace = true;
#endif

void Limit(int resource, rlim_t value) {
    const rlimit limit{value, value};
    setrlimit(resource, &limit);
}

void Limits() {
    // Gone with the program that asked: an orphan has no one to answer.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1) _exit(1);
    if (LimitAddressSpace) Limit(RLIMIT_AS, rlim_t(Pictures::MemoryLimitMiB) << 20);
    // Set by the caller already; again for a reader run by hand.
    Pictures::Protocol::LimitProcessorTime();
    Limit(RLIMIT_FSIZE, 0);
    Limit(RLIMIT_CORE, 0);
}

bool WriteAll(const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(STDOUT_FILENO, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

QByteArray Header(quint32 kind) {
    QByteArray h(Pictures::Protocol::Magic, 4);
    h.resize(8);
    qToLittleEndian<quint32>(kind, h.data() + 4);
    return h;
}

int Refuse(const QString& reason) {
    QByteArray text = reason.toUtf8().left(Pictures::Protocol::MaxReasonBytes);
    QByteArray out = Header(Pictures::Protocol::Refusal);
    out.resize(Pictures::Protocol::HeaderBytes);
    qToLittleEndian<quint32>(static_cast<quint32>(text.size()), out.data() + 8);
    qToLittleEndian<quint32>(0, out.data() + 12);
    out += text;
    return WriteAll(out.constData(), static_cast<size_t>(out.size())) ? 0 : 1;
}

int Send(const QImage& decoded) {
    const bool premultiplied = decoded.pixelFormat().premultiplied() == QPixelFormat::Premultiplied;
    const QImage image =
        decoded.convertToFormat(premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
    if (image.isNull()) return Refuse(QString::fromUtf8("Mémoire insuffisante pour cette image."));
    QByteArray out = Header(premultiplied ? Pictures::Protocol::Premultiplied : Pictures::Protocol::Straight);
    out.resize(Pictures::Protocol::HeaderBytes);
    qToLittleEndian<quint32>(static_cast<quint32>(image.width()), out.data() + 8);
    qToLittleEndian<quint32>(static_cast<quint32>(image.height()), out.data() + 12);
    if (!WriteAll(out.constData(), static_cast<size_t>(out.size()))) return 1;
    const size_t row = static_cast<size_t>(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y)
        if (!WriteAll(reinterpret_cast<const char*>(image.constScanLine(y)), row)) return 1;
    return 0;
}

QByteArray ReadInput() {
    QByteArray bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(chunk, n);
        // One byte past the largest file is enough to refuse it.
        if (bytes.size() > Pictures::MaxFileBytes) break;
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    Limits();
    if (argc != 3) {
        std::fprintf(stderr, "%s: used by the program to read pictures: KIND DPI, the file on standard input\n",
                     Pictures::Protocol::ProgramName);
        return 2;
    }
    char* end = nullptr;
    const double dpi = std::strtod(argv[2], &end);
    if (end == argv[2] || *end != '\0' || !std::isfinite(dpi) || dpi <= 0 || dpi > 10000) return 2;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
        if (type == QtFatalMsg) std::abort();
    });
    const QString kind = QString::fromLocal8Bit(argv[1]).toLower();
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    // The text of SVG pictures and metafiles needs fonts, hence a graphical
    // application, without a screen; bitmaps need neither, and starting the
    // font machinery would be most of the cost of reading a small one.
    std::optional<QCoreApplication> core;
    std::optional<QGuiApplication> gui;
    if (kind == QLatin1String("svg") || kind == QLatin1String("emf") || kind == QLatin1String("wmf")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        gui.emplace(qtArgc, qtArgv);
    } else {
        core.emplace(qtArgc, qtArgv);
    }
    // Ended at once once answered: the answer went out with write(), and
    // taking Qt down costs time the caller waits for.
    try {
        const QByteArray bytes = ReadInput();
        const Pictures::Loaded loaded = Pictures::FromBytes(bytes, kind, dpi);
        if (!loaded.Good())
            _exit(Refuse(loaded.error.isEmpty() ? QString::fromUtf8("Image incorrecte") : loaded.error));
        _exit(Send(loaded.image));
    } catch (const std::bad_alloc&) {
        _exit(Refuse(QString::fromUtf8("Mémoire insuffisante pour cette image (%1 Mio au plus).")
                         .arg(Pictures::MemoryLimitMiB)));
    }
}
