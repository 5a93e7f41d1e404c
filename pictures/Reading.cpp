#include "Reading.h"

#include "PicturesRender.h"
#include "ReaderProtocol.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QtEndian>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>

namespace Pictures {

namespace {

QString& ChosenReader() {
    static QString path;
    return path;
}

int& ChosenWallLimit() {
    static int ms = 0;
    return ms;
}

int WallLimit() {
    return ChosenWallLimit() > 0 ? ChosenWallLimit() : WallLimitMs;
}

QString ExtensionOf(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// The file name as the user chose it, its middle dropped when it would not
// fit a message box.
QString ShownName(const QString& path) {
    constexpr int MaxShown = 80;
    if (path.size() <= MaxShown) return path;
    return path.left(MaxShown / 2 - 2) + QString::fromUtf8("…") + path.right(MaxShown / 2 - 1);
}

QString TooMuchProcessorMessage() {
    return QString::fromUtf8("Le décodage de cette image demande trop de calcul (plus de %1 s de temps processeur) : "
                             "image refusée.")
        .arg(TimeLimitMs / 1000);
}

QString TimedOutMessage() {
    return QString::fromUtf8("Le lecteur d'images n'a pas répondu en %1 s : image refusée.").arg(WallLimit() / 1000);
}

QString ReaderFailedMessage() {
    return QString::fromUtf8("Le décodage de cette image a échoué : le lecteur d'images s'est arrêté "
                             "(fichier incorrect, ou plus de %1 Mio de mémoire).")
        .arg(MemoryLimitMiB);
}

QString BadAnswerMessage() {
    return QString::fromUtf8("Le lecteur d'images a donné une réponse incorrecte : image refusée.");
}

// What goes to the reader: the file's bytes, its kind and the resolution;
// or the reason it never gets there.
struct Job {
    std::optional<Loaded> refused;
    QByteArray bytes;
    QString extension;
    double dpi = 96;
};

// `bytes` names the file as the system knows it; `path` is for messages.
Job Prepare(const std::string& bytes, const QString& path, double dpi) {
    Job job;
    job.extension = ExtensionOf(path);
    job.dpi = Render::Dpi(dpi);
    if (!Render::KnownExtension(job.extension)) {
        job.refused = Render::Refuse(Render::UnknownExtensionMessage(job.extension));
        return job;
    }
    const QString cannotOpen = QString::fromUtf8("Impossible d'ouvrir le fichier %1").arg(ShownName(path));
    // Opened without waiting, and kept only when it is a plain file: a pipe
    // would block the program, a device never ends, a folder is no picture.
    const int fd = ::open(bytes.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        job.refused = Render::Refuse(cannotOpen);
        return job;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        job.refused = Render::Refuse(cannotOpen);
        return job;
    }
    if (st.st_size > MaxFileBytes) {
        ::close(fd);
        job.refused = Render::Refuse(QString::fromUtf8("Le fichier %1 est trop gros : %2 Mio (%3 Mio au plus).")
                                         .arg(ShownName(path))
                                         .arg((st.st_size + (1 << 20) - 1) >> 20)
                                         .arg(MaxFileBytes >> 20));
        return job;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        job.refused = Render::Refuse(cannotOpen);
        return job;
    }
    // One byte more than allowed tells a file that grew since it was measured.
    job.bytes = file.read(MaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError) job.refused = Render::Refuse(cannotOpen);
    return job;
}

// The reader's answer, taken as it comes: the header first, then the pixels
// straight into the image, so that a picture costs its size once. Anything
// beyond what the header announced, or a header out of bounds, is a bad
// answer.
class Answer {
public:
    // False once the answer is bad or longer than announced.
    bool Add(const QByteArray& chunk) {
        if (bad) return false;
        const char* p = chunk.constData();
        qsizetype n = chunk.size();
        while (n > 0) {
            if (header.size() < Protocol::HeaderBytes) {
                const qsizetype take = std::min<qsizetype>(n, Protocol::HeaderBytes - header.size());
                header.append(p, take);
                p += take;
                n -= take;
                if (header.size() == Protocol::HeaderBytes && !ReadHeader()) return !(bad = true);
                continue;
            }
            const qsizetype take = std::min<qsizetype>(n, expected - received);
            if (take <= 0) return !(bad = true);
            if (kind != Protocol::Refusal)
                std::memcpy(image.bits() + received, p, static_cast<size_t>(take));
            else
                reason.append(p, take);
            received += take;
            p += take;
            n -= take;
        }
        return true;
    }

    Loaded Result() const {
        if (bad || header.size() < Protocol::HeaderBytes || received != expected) return Render::Refuse(BadAnswerMessage());
        if (kind == Protocol::Refusal) {
            const QString text = QString::fromUtf8(reason);
            return Render::Refuse(text.isEmpty() ? BadAnswerMessage() : text);
        }
        return {image, {}};
    }

    bool Complete() const { return !bad && header.size() == Protocol::HeaderBytes && received == expected; }

private:
    bool ReadHeader() {
        if (std::memcmp(header.constData(), Protocol::Magic, 4) != 0) return false;
        kind = qFromLittleEndian<quint32>(header.constData() + 4);
        const quint32 a = qFromLittleEndian<quint32>(header.constData() + 8);
        const quint32 b = qFromLittleEndian<quint32>(header.constData() + 12);
        if (kind == Protocol::Refusal) {
            if (a > Protocol::MaxReasonBytes || b != 0) return false;
            expected = a;
            return true;
        }
        if (kind != Protocol::Premultiplied && kind != Protocol::Straight) return false;
        if (a < 1 || b < 1 || a > quint32(MaxSide) || b > quint32(MaxSide) || qint64(a) * b > MaxPixels) return false;
        image = QImage(static_cast<int>(a), static_cast<int>(b),
                       kind == Protocol::Premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
        // Rows without padding: true of 32-bit pixels.
        if (image.isNull() || image.bytesPerLine() != qsizetype(a) * 4) return false;
        expected = qsizetype(a) * b * 4;
        return true;
    }

    QByteArray header;
    quint32 kind = 0;
    QImage image;
    QByteArray reason;
    qsizetype expected = 0;
    qsizetype received = 0;
    bool bad = false;
};

// The reader's output is taken in pieces of at most this; what goes past the
// picture it announced is refused.
constexpr qint64 ReadChunk = 1 << 20;

void Setup(QProcess& process, const Job& job) {
    process.setProgram(ReaderProgram());
    process.setArguments({job.extension, QString::number(job.dpi, 'g', 17)});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setStandardErrorFile(QProcess::nullDevice());
    // Bound before the reader runs a single instruction of its own, whatever
    // program it is.
    process.setChildProcessModifier(&Protocol::LimitProcessorTime);
}

Loaded Ended(const Answer& answer, const QProcess& process) {
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 && answer.Complete())
        return answer.Result();
    // A crashed process's exit code is the signal that ended it.
    if (process.exitStatus() == QProcess::CrashExit && process.exitCode() == SIGXCPU)
        return Render::Refuse(TooMuchProcessorMessage());
    if (process.exitStatus() == QProcess::CrashExit || !answer.Complete()) return Render::Refuse(ReaderFailedMessage());
    return answer.Result();
}

#ifdef TONESTACK_BUILD_TREE
bool InBuildTree(const QString& dir) {
    const QString tree = QFileInfo(QStringLiteral(TONESTACK_BUILD_TREE)).canonicalFilePath();
    const QString here = QFileInfo(dir).canonicalFilePath();
    return !tree.isEmpty() && (here == tree || here.startsWith(tree + QLatin1Char('/')));
}
#endif

Loaded NoReader() {
    return Render::Refuse(QString::fromUtf8("Le lecteur d'images (%1) est introuvable : l'installation est incomplète.")
                              .arg(QString::fromLatin1(Protocol::ProgramName)));
}

} // namespace

QString ReaderProgram() {
    if (!ChosenReader().isEmpty()) return ChosenReader();
    QStringList candidates;
    const bool running = QCoreApplication::instance() != nullptr;
    const QString programDir = running ? QCoreApplication::applicationDirPath() : QString();
    if (running) {
        candidates << programDir + QLatin1Char('/') + QLatin1String(Protocol::ProgramName);
        // The installed tree, found from the program's own place so that any
        // prefix works: /usr, ~/.local or a package unpacked anywhere.
#ifdef TONESTACK_READER_FROM_BINDIR
        candidates << QDir::cleanPath(programDir + QLatin1Char('/') + QStringLiteral(TONESTACK_READER_FROM_BINDIR));
#endif
    }
#if defined(TONESTACK_READER_BUILT) && defined(TONESTACK_BUILD_TREE)
    // The build's own reader serves the programs of that build tree (the
    // tests run from folders of their own); an installed program never
    // reaches into a build folder that happens to be on the machine.
    if (!running || InBuildTree(programDir)) candidates << QStringLiteral(TONESTACK_READER_BUILT);
#endif
    for (const QString& c : candidates) {
        const QFileInfo info(c);
        if (info.isFile() && info.isExecutable()) return c;
    }
    return {};
}

void SetReaderProgram(const QString& path) {
    ChosenReader() = path;
}

void SetReaderWallLimit(int ms) {
    ChosenWallLimit() = ms;
}

Loaded Load(const QString& path, double dpi) {
    return LoadBytes(QFile::encodeName(path).toStdString(), dpi);
}

Loaded LoadBytes(const std::string& path, double dpi) {
    const Job job = Prepare(path, QFile::decodeName(QByteArray::fromStdString(path)), dpi);
    if (job.refused) return *job.refused;
    if (ReaderProgram().isEmpty()) return NoReader();
    QDeadlineTimer deadline(WallLimit());
    QProcess process;
    Setup(process, job);
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(static_cast<int>(std::max<qint64>(0, deadline.remainingTime())))) return NoReader();
    process.write(job.bytes);
    process.closeWriteChannel();
    Answer answer;
    const auto stop = [&](const Loaded& why) {
        process.kill();
        process.waitForFinished(-1);
        return why;
    };
    for (;;) {
        while (process.bytesAvailable() > 0)
            if (!answer.Add(process.read(ReadChunk))) return stop(Render::Refuse(BadAnswerMessage()));
        if (process.state() == QProcess::NotRunning) break;
        if (deadline.hasExpired()) return stop(Render::Refuse(TimedOutMessage()));
        const int left = static_cast<int>(std::max<qint64>(1, deadline.remainingTime()));
        if (!process.waitForReadyRead(left) && process.state() != QProcess::NotRunning && !deadline.hasExpired())
            process.waitForFinished(std::min(left, 50));
    }
    return Ended(answer, process);
}

struct Reading::Child {
    QProcess process;
    QTimer timer;
    Answer answer;
};

Reading::Reading(const QString& path, double dpi, QObject* parent) : QObject(parent) {
    Job job = Prepare(QFile::encodeName(path).toStdString(), path, dpi);
    if (!job.refused && ReaderProgram().isEmpty()) job.refused = NoReader();
    if (job.refused) {
        QTimer::singleShot(0, this, [this, refused = *job.refused] { Finish(refused); });
        return;
    }
    child = std::make_unique<Child>();
    QProcess& process = child->process;
    Setup(process, job);
    connect(&process, &QProcess::readyReadStandardOutput, this, [this] {
        QProcess& p = child->process;
        while (p.bytesAvailable() > 0)
            if (!child->answer.Add(p.read(ReadChunk))) {
                Finish(Render::Refuse(BadAnswerMessage()));
                return;
            }
    });
    connect(&process, &QProcess::finished, this, [this] {
        QProcess& p = child->process;
        while (p.bytesAvailable() > 0)
            if (!child->answer.Add(p.read(ReadChunk))) break;
        Finish(Ended(child->answer, p));
    });
    connect(&process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) Finish(NoReader());
    });
    child->timer.setSingleShot(true);
    connect(&child->timer, &QTimer::timeout, this, [this] { Finish(Render::Refuse(TimedOutMessage())); });
    child->timer.start(WallLimit());
    process.start(QIODevice::ReadWrite);
    process.write(job.bytes);
    process.closeWriteChannel();
}

Reading::~Reading() {
    if (child && child->process.state() != QProcess::NotRunning) {
        child->process.disconnect(this);
        child->process.kill();
        child->process.waitForFinished(1000);
    }
}

void Reading::Finish(const Loaded& loaded) {
    if (done) return;
    done = true;
    if (child) {
        child->timer.stop();
        if (child->process.state() != QProcess::NotRunning) {
            child->process.disconnect(this);
            child->process.kill();
        }
    }
    emit finished(loaded);
}

} // namespace Pictures
