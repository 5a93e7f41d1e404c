// Pictures decoded in a child process: whatever the reader program does (hang,
// crash, garbage, endless output), the caller gets a French reason in bounded
// time; and the windows go on while a picture is read, keeping the picture
// they had when the new one is refused.
#include "DeadlinePainter.h"
#include "DialogDriver.h"
#include "ModalHelper.h"
#include "ProgramFixture.h"
#include "Pictures.h"
#include "Reading.h"
#include "Typing.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <time.h>

#include <optional>

namespace {

QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// A stand-in for the reader program: a shell script doing `body`.
QString FakeReader(const QTemporaryDir& dir, const QString& name, const QByteArray& body) {
    const QString path = Write(dir, name, "#!/bin/bash\n" + body + "\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QByteArray SmallPng(QColor colour) {
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(colour);
    image.setPixel(1, 2, qRgba(10, 200, 30, 128)); // half transparent: must come back exactly
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

class ReaderProgram : public testing::Test {
protected:
    void TearDown() override {
        Pictures::SetReaderProgram({});
        Pictures::SetReaderWallLimit(0);
    }
    QTemporaryDir dir;
};

// A reader that waits on nothing is stopped at the wall-clock limit, which
// these tests shorten to this: the real one is far too long to wait for.
constexpr int ShortWallMs = 2000;

} // namespace

// The header of a picture answer: magic, kind (3: straight alpha), width, height.
#define HEADER(w, h) "printf 'TSPR\\x03\\x00\\x00\\x00" w "\\x00\\x00\\x00" h "\\x00\\x00\\x00'"

TEST_F(ReaderProgram, AnyFailureOfTheReaderIsAReasonInBoundedTime) {
    const QString picture = Write(dir, "picture.png", SmallPng(Qt::red));
    struct Case {
        const char* name;
        const char* body;
        const char* reason; // a part of the message
    } cases[] = {
        {"hangs", "cat >/dev/null; sleep 60", "n'a pas répondu en 2 s"},
        {"hangs without reading its input", "sleep 60", "n'a pas répondu en 2 s"},
        {"crashes", "cat >/dev/null; kill -SEGV $$", "s'est arrêté"},
        {"exits with an error", "cat >/dev/null; exit 3", "s'est arrêté"},
        {"says nothing", "cat >/dev/null", "s'est arrêté"},
        {"writes garbage", "cat >/dev/null; printf 'GARBAGE-GARBAGE-GARBAGE'", "réponse incorrecte"},
        {"announces an unknown kind", "cat >/dev/null; printf 'TSPR\\x09\\x00\\x00\\x00\\x01\\x00\\x00\\x00\\x01\\x00\\x00\\x00'",
         "réponse incorrecte"},
        {"announces too large a picture", "cat >/dev/null; " HEADER("\\x00\\x24", "\\x01"), "réponse incorrecte"},
        {"stops in the middle of the pixels", "cat >/dev/null; " HEADER("\\x02", "\\x02") "; printf 'abcd'",
         "s'est arrêté"},
        {"sends more than it announced", "cat >/dev/null; " HEADER("\\x01", "\\x01") "; printf 'abcdefgh'",
         "réponse incorrecte"},
        {"never stops sending", "cat >/dev/null; " HEADER("\\x01", "\\x01") "; cat /dev/zero", "réponse incorrecte"},
        {"a reason too long", "cat >/dev/null; printf 'TSPR\\x02\\x00\\x00\\x00\\xff\\xff\\x00\\x00\\x00\\x00\\x00\\x00'",
         "réponse incorrecte"},
    };
    Pictures::SetReaderWallLimit(ShortWallMs);
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pictures::SetReaderProgram(FakeReader(dir, QString("reader%1").arg(++i), c.body));
        QElapsedTimer clock;
        clock.start();
        const Pictures::Loaded loaded = Pictures::Load(picture, 96);
        EXPECT_LT(clock.elapsed(), ShortWallMs + 1500);
        EXPECT_TRUE(loaded.image.isNull());
        EXPECT_TRUE(loaded.error.contains(QString::fromUtf8(c.reason))) << loaded.error.toStdString();
    }
}

TEST_F(ReaderProgram, ThePictureComesBackExactlyAndARefusalWithItsReason) {
    const QString picture = Write(dir, "picture.png", SmallPng(QColor(20, 40, 60)));
    QImage expected;
    ASSERT_TRUE(expected.load(picture));
    const Pictures::Loaded loaded = Pictures::Load(picture, 96);
    ASSERT_TRUE(loaded.Good()) << loaded.error.toStdString();
    ASSERT_EQ(loaded.image.size(), expected.size());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            EXPECT_EQ(loaded.image.pixel(x, y), expected.pixel(x, y)) << x << "," << y;

    // The decoder's own refusal passes through unchanged.
    const Pictures::Loaded broken = Pictures::Load(Write(dir, "broken.bmp", QByteArray("BM") + QByteArray(18, 0)), 96);
    EXPECT_EQ(broken.error, QString::fromUtf8("Image bitmap incorrecte"));

    // What never reaches the reader: a pipe, a folder, an unknown kind.
    const QString pipe = dir.filePath("tube.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(Pictures::Load(pipe, 96).error.startsWith("Impossible d'ouvrir le fichier"));
    EXPECT_TRUE(Pictures::Load(dir.path() + "/", 96).error.startsWith("Extension de fichier image inconnue"));
    EXPECT_TRUE(Pictures::Load(dir.filePath("picture.txt"), 96).error.startsWith("Extension de fichier image inconnue"));
    EXPECT_LT(clock.elapsed(), 1000);

    Pictures::SetReaderProgram(dir.filePath("nowhere"));
    EXPECT_TRUE(Pictures::Load(picture, 96).error.contains("introuvable"));
}

// The reader is held to its processor time, not to the clock: on a machine
// whose cores are all taken it gets the processor a fraction of the time, and
// a valid picture comes later rather than refused. Here that machine is a
// reader kept off the processor longer than its limit (it waits, then does
// its work), read the two ways the program reads: the windows' Reading and
// the blocking Load, at the same time. Meanwhile a reader that spins is
// stopped by its processor time, with a reason that says so.
TEST_F(ReaderProgram, AReaderIsHeldToItsProcessorTimeNotToTheClock) {
    const QString picture = Write(dir, "picture.png", SmallPng(QColor(20, 40, 60)));
    const QString real = Pictures::ReaderProgram();
    ASSERT_FALSE(real.isEmpty());
    const QString waiting = FakeReader(dir, "waiting", "sleep " + QByteArray::number(Pictures::TimeLimitMs / 1000 + 1) +
                                                           "; exec '" + real.toUtf8() + "' \"$@\"");
    const QString spinning = FakeReader(dir, "spinning", "while :; do :; done");

    QElapsedTimer clock;
    clock.start();
    std::optional<Pictures::Loaded> spun, waited;
    Pictures::SetReaderProgram(spinning);
    Pictures::Reading spin(picture, 96);
    QObject::connect(&spin, &Pictures::Reading::finished, [&](const Pictures::Loaded& l) { spun = l; });
    Pictures::SetReaderProgram(waiting);
    Pictures::Reading wait(picture, 96);
    QObject::connect(&wait, &Pictures::Reading::finished, [&](const Pictures::Loaded& l) { waited = l; });
    const Pictures::Loaded loaded = Pictures::Load(picture, 96);
    const qint64 loadMs = clock.elapsed();
    QTRY_VERIFY_WITH_TIMEOUT(spun && waited, Pictures::WallLimitMs + 3000);

    EXPECT_GT(loadMs, Pictures::TimeLimitMs) << "the reader did not wait: the test shows nothing";
    ASSERT_TRUE(loaded.Good()) << loaded.error.toStdString();
    EXPECT_EQ(QColor(loaded.image.pixel(0, 0)), QColor(20, 40, 60));
    ASSERT_TRUE(waited->Good()) << waited->error.toStdString();
    EXPECT_EQ(QColor(waited->image.pixel(0, 0)), QColor(20, 40, 60));

    EXPECT_TRUE(spun->image.isNull());
    EXPECT_TRUE(spun->error.contains(QString::fromUtf8("plus de 5 s de temps processeur"))) << spun->error.toStdString();
    EXPECT_LT(clock.elapsed(), Pictures::WallLimitMs);
}

// The reader's own drawing deadline is on its processor time too: a drawing
// kept waiting between its shapes runs out of clock, not of processor, and the
// processor's time does run out once it is spent.
TEST(TimeLimit, WaitingSpendsNoProcessorTime) {
    const auto draw = [](QPainter& painter) {
        for (int i = 0; i < 6; ++i) {
            QThread::msleep(100);
            painter.fillRect(i * 10, 0, 10, 10, Qt::red);
        }
    };
    QImage onTheClock(60, 10, QImage::Format_ARGB32), onTheProcessor(60, 10, QImage::Format_ARGB32);
    onTheClock.fill(Qt::transparent);
    onTheProcessor.fill(Qt::transparent);
    EXPECT_FALSE(Pictures::PaintWithin(onTheClock, QDeadlineTimer(300), draw));
    EXPECT_EQ(qAlpha(onTheClock.pixel(55, 5)), 0);
    EXPECT_TRUE(Pictures::PaintWithin(onTheProcessor, Pictures::TimeLimit::ProcessorTime(300), draw));
    EXPECT_EQ(QColor(onTheProcessor.pixel(55, 5)), QColor(Qt::red));

    const auto processorMs = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
    };
    const double start = processorMs();
    const Pictures::TimeLimit limit = Pictures::TimeLimit::ProcessorTime(100);
    QElapsedTimer clock;
    clock.start();
    volatile double spin = 0;
    while (!limit.HasExpired() && clock.elapsed() < 10000) spin = spin + 1;
    EXPECT_TRUE(limit.HasExpired());
    EXPECT_GE(processorMs() - start, 100);
}

// The cost of the child for a small bitmap: it must not be felt.
TEST_F(ReaderProgram, ASmallBitmapCostsLittle) {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    const QString path = Write(dir, "small.bmp", bmp);
    ASSERT_TRUE(Pictures::Load(path, 96).Good());
    QElapsedTimer clock;
    clock.start();
    constexpr int Runs = 10;
    for (int i = 0; i < Runs; ++i) ASSERT_TRUE(Pictures::Load(path, 96).Good());
    std::printf("a small bitmap through the reader: %lld ms\n", static_cast<long long>(clock.elapsed() / Runs));
#if !defined(__SANITIZE_ADDRESS__)
    // A frame or two at most, with room for a loaded machine. A sanitized
    // reader starts several times slower: its time says nothing of ours.
    EXPECT_LT(clock.elapsed() / Runs, 250);
#endif
}

namespace {

class PictureMenu : public ProgramPlotFixture {
protected:
    void TearDown() override {
        Pictures::SetReaderProgram({});
        Pictures::SetReaderWallLimit(0);
        ProgramPlotFixture::TearDown();
    }
    // "Charger l'image équation" with `path` chosen in the file dialog.
    void Choose(const QString& path) {
        const auto watch = OnModal<QFileDialog>([path](QFileDialog* d) {
            // Typed as a user types it: keys reach a dialog on screen only.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
            auto* name = d->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(name) << "Qt's file dialog has changed its parts";
            name->setFocus();
            TypeInto(name, path);
            QTest::keyClick(name, Qt::Key_Return);
        });
        Click(FL_module, FL_module->Lgende1, FL_module->Chargerlimagequation1);
        QTRY_COMPARE_WITH_TIMEOUT(watch->seen, 1, 5000);
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(PictureMenu, TheWindowsGoOnWhileAPictureIsReadAndKeepTheOldOneWhenItIsRefused) {
    Plot::PictureControl* eq = FL_module->ImageEq;
    Choose(Write(dir, "first.png", SmallPng(QColor(200, 0, 0))));
    QTRY_VERIFY_WITH_TIMEOUT(!eq->Picture().isNull(), 5000);
    EXPECT_EQ(QColor(eq->Picture().pixel(0, 0)), QColor(200, 0, 0));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A reader that never ends: the picture is refused when its time is up,
    // and meanwhile the event loop keeps running under a busy cursor.
    constexpr int WallMs = 3000;
    Pictures::SetReaderWallLimit(WallMs);
    Pictures::SetReaderProgram(FakeReader(dir, "slow", "sleep 60"));
    const auto boxes = AcceptModals();
    QElapsedTimer clock;
    clock.start();
    Choose(Write(dir, "second.png", SmallPng(QColor(0, 0, 200))));
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    QTRY_COMPARE_WITH_TIMEOUT(boxes->seen, 1, WallMs + 3000);
    EXPECT_GT(ticks, WallMs / 50 / 2) << "the windows were held while the picture was read";
    EXPECT_TRUE(boxes->text.contains(QString::fromUtf8("n'a pas répondu en 3 s"))) << boxes->text.toStdString();
    EXPECT_EQ(QColor(eq->Picture().pixel(0, 0)), QColor(200, 0, 0));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_LT(clock.elapsed(), WallMs + 3000);

    // The real reader on a hostile picture: refused with its reason, the
    // picture kept.
    Pictures::SetReaderProgram({});
    Pictures::SetReaderWallLimit(0);
    Choose(QStringLiteral(PICTURE_FIXTURES_DIR "/svg-image-dev-zero.svg"));
    QTRY_COMPARE_WITH_TIMEOUT(boxes->seen, 2, Pictures::TimeLimitMs + 3000);
    EXPECT_TRUE(boxes->text.contains(QString::fromUtf8("extérieurs"))) << boxes->text.toStdString();
    EXPECT_EQ(QColor(eq->Picture().pixel(0, 0)), QColor(200, 0, 0));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
