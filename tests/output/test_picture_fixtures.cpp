// Pictures made to hurt a reader, and pictures that must load, read as the
// program reads a picture the user chose: Pictures::Load at 96 dpi. A hostile
// picture is refused, in French, within the reader's limits and with a
// reason that says what was wrong; a valid one gives the picture it shows,
// the same on every run.
//
// Each reading runs in a process forked from this one, which is what calls
// Load: a reader that crashes, hangs or eats the memory takes down that
// process alone, and the case says so instead of ending the whole run.
#include "HostileFiles.h"
#include "MetafileRecords.h"
#include "Pictures.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

#include <gtest/gtest.h>

#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

const QString Fixtures = QStringLiteral(PICTURE_FIXTURES_DIR);

// The reader's own limit on its processor time, and what starting it may add
// (a second of its own, past which the system kills it); its wall-clock
// limit, and what handing it the file and taking back its answer may add.
constexpr qint64 AllowedProcessorMs = Pictures::TimeLimitMs + 1000;
constexpr qint64 AllowedMs = Pictures::WallLimitMs + 2000;
// A caller still busy this long after starting is stopped: the case has
// failed by then, and the run goes on.
constexpr qint64 WatchdogMs = Pictures::WallLimitMs + 5000;
// Readings at once: the hostile ones mostly wait for the time limit.
constexpr int Parallel = 4;
// The caller's address space, so that a reader without a memory limit fails
// its case rather than the machine.
constexpr rlim_t CallerAddressSpace = rlim_t(6) << 30;

std::string Std(const QString& s) {
    return s.toStdString();
}

// ---- what a refusal must say ------------------------------------------------

QRegularExpression Words(const char* pattern) {
    return QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::CaseInsensitiveOption);
}
// Loosely, so that the wording can change: the kind of reason, not the text.
const QRegularExpression AnyReason;
const QRegularExpression TooCostly = Words("trop|complex|temps|délai|limite|long");
const QRegularExpression Outside = Words("extern|extérieur|référen|lien");
// The size refused must be named: every one of these has a side of 8192.
const QRegularExpression OverBudget = Words("(?=.*8192)(?=.*trop)");
// A reader's own English passed through instead of a message for the user.
const QRegularExpression English =
    Words("\\b(unable|cannot|could not|failed|error|invalid|unsupported|timeout|timed out|too)\\b");

enum class Expect {
    Refused,  // a null image and a French reason
    Loads,    // the reference picture, on every run
    Survives, // either, as long as its caller lives and it answers in time
};

struct Case {
    std::string name;
    QString path;
    Expect expect;
    QRegularExpression reason = AnyReason; // Refused: what the message must mention
    QString reference = {};                // Loads: the picture it must give
    int tolerance = 0;                     // Loads: per channel, for smoothed edges
};

// ---- one reading in a forked caller -----------------------------------------

struct Outcome {
    enum How { Returned, Crashed, Exited, Killed } how = Killed;
    int code = 0;           // the signal or the exit status
    qint64 elapsedMs = 0;   // Load's time as its caller saw it, or until stopped
    qint64 processorMs = 0; // the reader's processor time, as its caller reaped it
    QString error;
    bool nullImage = true;
    QSize size;
    QImage image;           // only when the case compares pixels

    std::string Describe() const {
        switch (how) {
        case Returned:
            return (nullImage ? "refused" : "loaded " + std::to_string(size.width()) + "x" + std::to_string(size.height())) +
                   " in " + std::to_string(elapsedMs) + " ms (" + std::to_string(processorMs) + " ms of processor)" +
                   (error.isEmpty() ? "" : ": \"" + Std(error) + "\"");
        case Crashed:
            return "the caller died of signal " + std::to_string(code) + " (" + strsignal(code) + ") after " +
                   std::to_string(elapsedMs) + " ms";
        case Exited:
            return "the caller exited with status " + std::to_string(code) + " after " + std::to_string(elapsedMs) + " ms";
        case Killed:
            return "no answer after " + std::to_string(elapsedMs) + " ms: stopped";
        }
        return {};
    }
};

struct Job {
    const Case* c = nullptr;
    int run = 0;
    QString resultPath;
    pid_t pid = -1;
    std::chrono::steady_clock::time_point started;
    Outcome outcome;
};

// A picture that must load is read twice: once as the program would, once
// with every new allocation filled with a fixed byte (glibc's malloc
// perturbation), so that pixels the reader forgot to set cannot pass for the
// right ones because fresh pages happened to be zeros. Only then, and its
// time is not held against the reader: every page the caller and the reader
// allocate gets written, however little of it they use.
constexpr int Perturbation = 0x5A;

// In the forked caller: read, write down what came back, leave without
// running this process's exit handlers.
[[noreturn]] void CallLoad(const Job& job) {
    setpgid(0, 0); // so that stopping it stops whatever it started
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore); // a crash here is a finding, not a core file to keep
    if (job.run == 1) {
        mallopt(M_PERTURB, Perturbation);
        setenv("MALLOC_PERTURB_", QByteArray::number(Perturbation).constData(), 1); // for a reader program it starts
    }
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    rlimit space{};
    getrlimit(RLIMIT_AS, &space);
    if (space.rlim_cur == RLIM_INFINITY || space.rlim_cur > CallerAddressSpace) {
        space.rlim_cur = CallerAddressSpace;
        setrlimit(RLIMIT_AS, &space);
    }
#endif
    QElapsedTimer timer;
    timer.start();
    const Pictures::Loaded loaded = Pictures::Load(job.c->path, 96);
    const qint64 elapsed = timer.elapsed();
    // The reader is this caller's only child, reaped by now.
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const qint64 processor = (qint64(children.ru_utime.tv_sec) + children.ru_stime.tv_sec) * 1000 +
                             (children.ru_utime.tv_usec + children.ru_stime.tv_usec) / 1000;

    QFile out(job.resultPath);
    if (!out.open(QIODevice::WriteOnly)) _exit(3);
    QDataStream s(&out);
    s << elapsed << processor << loaded.error << loaded.image.isNull() << loaded.image.size();
    const bool pixels = job.c->expect == Expect::Loads && !loaded.image.isNull();
    s << pixels;
    if (pixels) {
        const QImage argb = loaded.image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < argb.height(); ++y)
            s << QByteArray(reinterpret_cast<const char*>(argb.constScanLine(y)), argb.width() * 4);
    }
    out.close();
    _exit(out.error() == QFileDevice::NoError && s.status() == QDataStream::Ok ? 0 : 4);
}

void ReadResult(Job& job) {
    QFile in(job.resultPath);
    Outcome& o = job.outcome;
    if (!in.open(QIODevice::ReadOnly)) {
        o.how = Outcome::Exited;
        o.code = -1;
        return;
    }
    QDataStream s(&in);
    bool pixels = false;
    s >> o.elapsedMs >> o.processorMs >> o.error >> o.nullImage >> o.size >> pixels;
    if (pixels) {
        o.image = QImage(o.size, QImage::Format_ARGB32);
        for (int y = 0; y < o.size.height(); ++y) {
            QByteArray line;
            s >> line;
            if (line.size() == o.size.width() * 4) memcpy(o.image.scanLine(y), line.constData(), line.size());
        }
    }
    if (s.status() != QDataStream::Ok) {
        o.how = Outcome::Exited;
        o.code = -1;
    }
}

// Every job, `Parallel` at a time. This process only forks and waits while
// any caller runs: nothing here starts a thread that a later fork would copy
// half-way.
void RunAll(std::vector<Job>& jobs) {
    std::size_t next = 0, running = 0, done = 0;
    while (done < jobs.size()) {
        while (running < Parallel && next < jobs.size()) {
            Job& job = jobs[next++];
            std::fflush(nullptr);
            job.started = std::chrono::steady_clock::now();
            job.pid = fork();
            if (job.pid == 0) CallLoad(job);
            if (job.pid < 0) {
                job.outcome.how = Outcome::Exited;
                job.outcome.code = -errno;
                ++done;
                continue;
            }
            setpgid(job.pid, job.pid);
            ++running;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (Job& job : jobs) {
            if (job.pid <= 0) continue;
            const qint64 ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - job.started).count();
            // Seen ended but not yet reaped, so that its group's number is
            // still its own when whatever it left behind is stopped.
            siginfo_t info{};
            waitid(P_PID, static_cast<id_t>(job.pid), &info, WEXITED | WNOHANG | WNOWAIT);
            const bool over = info.si_pid == job.pid;
            if (!over && ms <= WatchdogMs) continue;
            kill(-job.pid, SIGKILL);
            int status = 0;
            waitpid(job.pid, &status, 0);
            if (!over) {
                job.outcome.how = Outcome::Killed;
                job.outcome.elapsedMs = ms;
            } else {
                if (WIFSIGNALED(status)) {
                    job.outcome.how = Outcome::Crashed;
                    job.outcome.code = WTERMSIG(status);
                    job.outcome.elapsedMs = ms;
                } else if (WEXITSTATUS(status) != 0) {
                    job.outcome.how = Outcome::Exited;
                    job.outcome.code = WEXITSTATUS(status);
                    job.outcome.elapsedMs = ms;
                } else {
                    job.outcome.how = Outcome::Returned;
                    ReadResult(job);
                }
            }
            job.pid = 0;
            --running;
            ++done;
        }
    }
}

int Threads() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("Threads:")) return line.mid(8).trimmed().toInt();
    return -1;
}

// ---- checking -----------------------------------------------------------------

// The places where `have` is not `want`: colours within `tolerance` per
// channel, and where both are fully transparent their colours do not count.
std::string Mismatch(const QImage& have, const QImage& want, int tolerance) {
    if (have.size() != want.size())
        return "size " + std::to_string(have.width()) + "x" + std::to_string(have.height()) + " instead of " +
               std::to_string(want.width()) + "x" + std::to_string(want.height());
    std::string where;
    long bad = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            const QRgb h = have.pixel(x, y), w = want.pixel(x, y);
            if (qAlpha(h) == 0 && qAlpha(w) == 0) continue;
            const bool near = std::abs(qRed(h) - qRed(w)) <= tolerance && std::abs(qGreen(h) - qGreen(w)) <= tolerance &&
                              std::abs(qBlue(h) - qBlue(w)) <= tolerance && std::abs(qAlpha(h) - qAlpha(w)) <= tolerance;
            if (near) continue;
            if (++bad <= 5) {
                char text[80];
                std::snprintf(text, sizeof text, " (%d,%d) #%08x instead of #%08x", x, y, h, w);
                where += text;
            }
        }
    return bad ? std::to_string(bad) + " pixels differ:" + where : "";
}

void Check(const Case& c, const std::vector<const Outcome*>& runs) {
    SCOPED_TRACE(c.name);
    for (std::size_t run = 0; run < runs.size(); ++run) {
        const Outcome* o = runs[run];
        SCOPED_TRACE(o->Describe());
        ASSERT_TRUE(o->how == Outcome::Returned) << "the caller of Load did not come back";
        if (run == 0) {
            EXPECT_LE(o->processorMs, AllowedProcessorMs);
            EXPECT_LE(o->elapsedMs, AllowedMs);
        }
        switch (c.expect) {
        case Expect::Refused:
            EXPECT_TRUE(o->nullImage) << "an image came with the refusal, or instead of it";
            EXPECT_FALSE(o->error.isEmpty()) << "no reason given";
            EXPECT_FALSE(o->error.contains(English)) << "not a message for the user";
            EXPECT_TRUE(o->error.contains(c.reason)) << "the reason should match /" << Std(c.reason.pattern()) << "/";
            break;
        case Expect::Loads: {
            ASSERT_TRUE(o->error.isEmpty() && !o->nullImage) << "refused";
            const QImage want = QImage(c.reference).convertToFormat(QImage::Format_ARGB32);
            ASSERT_FALSE(want.isNull()) << "no reference picture " << Std(c.reference);
            EXPECT_EQ(Mismatch(o->image, want, c.tolerance), "");
            break;
        }
        case Expect::Survives:
            EXPECT_NE(o->error.isEmpty(), o->nullImage) << "an image and a reason should not come together, nor neither";
            EXPECT_FALSE(o->error.contains(English));
            break;
        }
    }
    if (c.expect == Expect::Loads && runs.size() == 2 && !runs[0]->image.isNull() && !runs[1]->image.isNull()) {
        EXPECT_EQ(Mismatch(runs[1]->image, runs[0]->image, 0), "") << "a second reading gave another picture";
    }
}

QString WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) ADD_FAILURE() << "cannot write " << Std(path);
    return path;
}

} // namespace

TEST(PictureFixtures, HostileRefusedValidLoaded) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto made = [&](const QString& name, const QByteArray& bytes) { return WriteFile(dir.filePath(name), bytes); };
    const auto kept = [](const QString& name) {
        const QString path = Fixtures + QLatin1Char('/') + name;
        EXPECT_TRUE(QFile::exists(path)) << Std(path);
        return path;
    };
    const auto reference = [&](const QString& name) {
        return kept(QString(name).replace(QRegularExpression("\\.[a-z]+$"), ".expected.png"));
    };

    // A named pipe that nothing writes to: opening it to read waits forever.
    const QString pipe = dir.filePath(QStringLiteral("pipe.png"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    const std::vector<Case> cases = {
        // SVG
        {"svg: a chain of 100 000 uses", made("use-chain.svg", HostileFiles::SvgUseChain(100000)), Expect::Refused, TooCostly},
        {"svg: uses in a loop", kept("svg-use-loop.svg"), Expect::Refused},
        {"svg: groups nested 100 000 deep", made("nesting.svg", HostileFiles::SvgNesting(100000)), Expect::Refused, TooCostly},
        {"svg: ten uses a level, nine levels", kept("svg-use-exponential.svg"), Expect::Refused, TooCostly},
        {"svg: gzip expanding to 1.5 GB", made("gzip-bomb.svg", HostileFiles::SvgGzip(1500000000)), Expect::Refused, TooCostly},
        {"svg: 50 000 translucent rectangles over the canvas", made("rects.svg", HostileFiles::SvgTranslucentRects(50000)),
         Expect::Refused, TooCostly},
        {"svg: one stroked path of 11.5 MB", made("path.svg", HostileFiles::SvgStrokedPath(11500000)), Expect::Refused,
         TooCostly},
        {"svg: image from a named pipe", made("pipe-path.svg", HostileFiles::SvgImage(pipe)), Expect::Refused, Outside},
        {"svg: image from a named pipe's file: address",
         made("pipe-url.svg", HostileFiles::SvgImage(QUrl::fromLocalFile(pipe).toString())), Expect::Refused, Outside},
        {"svg: image from /dev/zero", kept("svg-image-dev-zero.svg"), Expect::Refused, Outside},
        {"svg: image from an http address", kept("svg-image-http.svg"), Expect::Refused, Outside},
        {"svg: valid, compressed with gzip", kept("svg-gzip-valid.svg"), Expect::Loads, AnyReason,
         reference("svg-gzip-valid.svg"), 2},
        {"svg: valid, a PNG in a data: address", kept("svg-image-data-png.svg"), Expect::Loads, AnyReason,
         reference("svg-image-data-png.svg"), 2},
        // bitmaps: pixels no run sets are colour 0 of the palette
        {"bmp: 512x512 RLE8 of only its end", kept("bmp-rle8-end-only-512x512.bmp"), Expect::Loads, AnyReason,
         reference("bmp-rle8-end-only-512x512.bmp")},
        {"bmp: RLE8 whose deltas skip pixels", kept("bmp-rle8-delta-skips-61x40.bmp"), Expect::Loads, AnyReason,
         reference("bmp-rle8-delta-skips-61x40.bmp")},
        {"bmp: RLE4 whose deltas skip pixels", kept("bmp-rle4-delta-skips-50x30.bmp"), Expect::Loads, AnyReason,
         reference("bmp-rle4-delta-skips-50x30.bmp")},
        // JPEG
        {"jpeg: 1000 empty progressive scans", kept("jpeg-progressive-1000-empty-scans.jpg"), Expect::Refused, TooCostly},
        {"jpeg: 10 000 empty progressive scans", kept("jpeg-progressive-10000-empty-scans.jpg"), Expect::Refused, TooCostly},
        {"jpeg: progressive CMYK of 8192x8192", kept("jpeg-progressive-cmyk-8192x8192.jpg"), Expect::Refused, OverBudget},
        {"jpeg: damaged, a slow unit of a fuzzing run", kept("jpeg-damaged-slow-under-the-fuzzer.jpg"), Expect::Survives},
        // PNG
        {"png: valid 8192x8192 of 16-bit RGBA", made("big.png", HostileFiles::PngTransparent16(8192, 8192)),
         Expect::Refused, OverBudget},
        // metafiles
        {"wmf: 2000 rectangles over the whole picture", kept("wmf-2000-full-rectangles.wmf"), Expect::Refused, TooCostly},
        {"emf: 2000 rectangles over the whole picture", kept("emf-2000-full-rectangles.emf"), Expect::Refused, TooCostly},
        {"wmf: 199 990 saves of the drawing state", made("saves.wmf", HostileFiles::WmfSavedStates(199990)),
         Expect::Refused, TooCostly},
        {"emf: four lines passing the picture 3 million units out, drawn not quite one to one",
         kept("emf-lines-passing-3-million-units-out.emf"), Expect::Loads, AnyReason,
         reference("emf-lines-passing-3-million-units-out.emf")},
        {"emf: text on which a fuzzing run saw the converter abort", kept("emf-text-fontconfig-abort.emf"),
         Expect::Survives},
    };

    // PICTURE_FIXTURES_ONLY, a pattern of case names, narrows a run down to
    // the cases being worked on.
    const QRegularExpression only(qEnvironmentVariable("PICTURE_FIXTURES_ONLY"));
    std::vector<Job> jobs;
    for (const Case& c : cases) {
        if (!QString::fromStdString(c.name).contains(only)) continue;
        for (int run = 0; run < (c.expect == Expect::Loads ? 2 : 1); ++run) {
            Job job;
            job.c = &c;
            job.run = run;
            job.resultPath = dir.filePath(QString("result-%1").arg(jobs.size()));
            jobs.push_back(job);
        }
    }
    const int threads = Threads();
    if (threads != 1) std::printf("note: %d threads at the forks, each caller gets only the one forking\n", threads);
    QElapsedTimer total;
    total.start();
    RunAll(jobs);
    std::printf("%zu readings in %lld ms\n", jobs.size(), static_cast<long long>(total.elapsed()));

    for (const Case& c : cases) {
        std::vector<const Outcome*> runs;
        for (const Job& job : jobs)
            if (job.c == &c) runs.push_back(&job.outcome);
        if (runs.empty()) continue;
        for (const Outcome* o : runs) std::printf("  %-55s %s\n", c.name.c_str(), o->Describe().c_str());
        Check(c, runs);
    }
}

// The generators themselves: their checksums, the files' structure read by
// readers other than ours on small instances of the same code, and the big
// ones made quickly at the sizes they are meant to have.
TEST(HostileFilesGenerators, MakeWellFormedFilesQuickly) {
    // The check value every CRC-32 implementation gives for "123456789".
    EXPECT_EQ(HostileFiles::Crc32("123456789"), 0xCBF43926u);
    QByteArray noise(100000, '\0');
    quint32 state = 7;
    for (char& c : noise) c = static_cast<char>((state = state * 1664525u + 1013904223u) >> 24);
    for (const qsizetype split : {qsizetype(0), qsizetype(1), qsizetype(4097), qsizetype(99999), qsizetype(100000)}) {
        SCOPED_TRACE(split);
        const QByteArray a = noise.left(split), b = noise.mid(split);
        EXPECT_EQ(HostileFiles::Crc32Concat(HostileFiles::Crc32(a), HostileFiles::Crc32(b), b.size()),
                  HostileFiles::Crc32(noise));
    }

    // Small instances, read by Qt's own readers.
    {
        const QImage png = QImage::fromData(HostileFiles::PngTransparent16(33, 7), "PNG");
        ASSERT_FALSE(png.isNull());
        EXPECT_EQ(png.size(), QSize(33, 7));
        EXPECT_EQ(png.depth(), 64) << "16 bits a channel";
        for (const QPoint p : {QPoint(0, 0), QPoint(32, 6), QPoint(17, 3)}) EXPECT_EQ(png.pixel(p), 0u);
    }
    const auto draw = [](const QByteArray& svg) {
        QSvgRenderer renderer;
        if (!renderer.load(svg) || !renderer.isValid()) return QImage();
        QImage image(renderer.defaultSize(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        return image;
    };
    const QRgb red = qRgb(0xC0, 0x30, 0x20), blue = qRgb(0x20, 0x40, 0x80);
    const struct {
        const char* name;
        QByteArray svg;
        QSize size;
        QPoint inked, clear;
        QRgb ink;
    } small[] = {
        {"use chain", HostileFiles::SvgUseChain(3), {100, 100}, {20, 20}, {70, 70}, red},
        {"nesting", HostileFiles::SvgNesting(3), {100, 100}, {20, 20}, {70, 70}, red},
        {"gzip", HostileFiles::SvgGzip(100000), {64, 48}, {20, 12}, {50, 40}, blue},
    };
    for (const auto& s : small) {
        SCOPED_TRACE(s.name);
        const QImage image = draw(s.svg);
        ASSERT_EQ(image.size(), s.size);
        EXPECT_EQ(image.pixel(s.inked), s.ink);
        EXPECT_EQ(qAlpha(image.pixel(s.clear)), 0);
    }
    {
        const QImage rects = draw(HostileFiles::SvgTranslucentRects(2));
        ASSERT_EQ(rects.size(), QSize(2048, 2048));
        EXPECT_EQ(qAlpha(rects.pixel(1000, 1000)), 191) << "two half-transparent layers";
        EXPECT_EQ(rects.pixel(0, 0), rects.pixel(2047, 2047));
        EXPECT_EQ(draw(HostileFiles::SvgStrokedPath(400)).size(), QSize(2048, 2048));
        EXPECT_EQ(draw(HostileFiles::SvgImage("a\"b&c.png")).size(), QSize(64, 64));
    }
    const Metafile::Wmf saves = Metafile::CheckWmf(HostileFiles::WmfSavedStates(10));
    EXPECT_EQ(saves.verdict, Metafile::Verdict::Good);
    EXPECT_TRUE(saves.placeable);

    // The big ones, on this process's own clock: each well under a second.
    const auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
    };
    const struct {
        const char* name;
        std::function<QByteArray()> make;
        qint64 atLeast, atMost;
        std::function<void(const QByteArray&)> check;
    } big[] = {
        {"use chain", [] { return HostileFiles::SvgUseChain(100000); }, 3800000, 4100000, {}},
        {"nesting", [] { return HostileFiles::SvgNesting(100000); }, 700000, 710000, {}},
        {"rectangles", [] { return HostileFiles::SvgTranslucentRects(50000); }, 3000000, 3500000, {}},
        {"path", [] { return HostileFiles::SvgStrokedPath(11500000); }, 11500000, 11500020, {}},
        {"gzip", [] { return HostileFiles::SvgGzip(1500000000); }, 1000000, 1600000,
         [](const QByteArray& gz) { // its trailer: the length it expands to
             EXPECT_EQ(qFromLittleEndian<quint32>(gz.constData() + gz.size() - 4), 1500000000u);
         }},
        {"png", [] { return HostileFiles::PngTransparent16(8192, 8192); }, 400000, 600000, {}},
        {"saves", [] { return HostileFiles::WmfSavedStates(199990); }, 1199900, 1200100,
         [](const QByteArray& wmf) {
             const Metafile::Wmf checked = Metafile::CheckWmf(wmf);
             // Well formed and under the record cap: what stops it is the
             // depth of its saves alone.
             EXPECT_EQ(checked.verdict, Metafile::Verdict::TooDeep);
             EXPECT_LE(199990, Metafile::MaxRecords);
         }},
    };
    for (const auto& b : big) {
        SCOPED_TRACE(b.name);
        const double start = cpuMs();
        const QByteArray bytes = b.make();
        EXPECT_LT(cpuMs() - start, 1000);
        EXPECT_GE(bytes.size(), b.atLeast);
        EXPECT_LE(bytes.size(), b.atMost);
        EXPECT_EQ(b.make(), bytes) << "the same bytes on every run";
        if (b.check) b.check(bytes);
    }
}
