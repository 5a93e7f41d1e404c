// tonestack-cli print: the PDF page carries the very picture that
// tonestack-cli plot writes for the same options, whole, inside the page's
// margins and as wide as they allow; refusals leave no file behind. The pages are read back
// with poppler's pdfinfo and pdftoppm, as a viewer shows them at 96 dpi.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMargins>
#include <QRectF>
#include <QProcess>
#include <QTemporaryDir>

#include "PictureChecks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int status;
    QString out, err;
};

Outcome Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

Outcome Cli(const QStringList& args) { return Run(TONESTACK_CLI, args); }

std::string Joined(const QStringList& args) { return args.join(' ').toStdString(); }

QRgb At(const QImage& im, int x, int y) { return im.pixel(x, y) & 0xffffff; }

struct Pdf {
    int pages = 0;
    QString pageSize; // as pdfinfo names it
    QImage page;
};

Pdf Read(const QString& file) {
    Pdf pdf;
    const Outcome info = Run("pdfinfo", {file});
    EXPECT_EQ(info.status, 0) << info.err.toStdString();
    for (const QString& line : info.out.split('\n')) {
        if (line.startsWith("Pages:")) pdf.pages = line.mid(6).trimmed().toInt();
        if (line.startsWith("Page size:")) pdf.pageSize = line.mid(10).trimmed();
    }
    const QString base = file + ".page";
    EXPECT_EQ(Run("pdftoppm", {"-r", "96", "-png", "-f", "1", "-l", "1", "-singlefile", file, base}).status, 0);
    pdf.page = QImage(base + ".png").convertToFormat(QImage::Format_RGB32);
    return pdf;
}

// The pictures that tonestack-cli plot writes for these options.
struct Plots {
    QImage magnitude, phase;
};

Plots Plotted(const QStringList& options) {
    QTemporaryDir dir;
    const Outcome r = Cli(QStringList{"plot", "--out", dir.path()} + options);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // A command that succeeds says nothing on stderr: no notice of the toolkit's.
    EXPECT_EQ(r.err, QString());
    return {QImage(dir.filePath("magnitude.png")).convertToFormat(QImage::Format_RGB32),
            QImage(dir.filePath("phase.png")).convertToFormat(QImage::Format_RGB32)};
}


// The smallest rectangle holding every pixel of the page that is not paper.
QRect Ink(const QImage& page) {
    QRect r;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (At(page, x, y) != 0xffffff) r |= QRect(x, y, 1, 1);
    return r;
}

// The room the printer's own margins leave on the page, at 96 dpi: Qt keeps
// 10 points clear around a PDF page; the paper as pdfinfo gives it.
QRectF Inside(const QString& pageSize) {
    const QStringList words = pageSize.split(' ');
    const double toPage = 96.0 / 72, margin = 10 * toPage;
    const QRectF paper(0, 0, words.value(0).toDouble() * toPage, words.value(2).toDouble() * toPage);
    return paper.marginsRemoved(QMarginsF(margin, margin, margin, margin));
}

// The picture of `size` lies whole in `inside`, as large as it allows, its
// proportions kept, at the top and across the middle; says how not.
std::string Fitted(const QRect& ink, const QRectF& inside, const QSize& size) {
    const double scale = std::min(inside.width() / size.width(), inside.height() / size.height());
    std::string wrong;
    const auto check = [&](bool ok, const char* what) {
        if (!ok) wrong += std::string(" ") + what;
    };
    check(ink.left() >= int(inside.left()) && ink.top() >= int(inside.top()), "past the top or left margin");
    check(ink.right() <= int(std::ceil(inside.right())) && ink.bottom() <= int(std::ceil(inside.bottom())),
          "past the right or bottom margin");
    check(std::abs(ink.width() - size.width() * scale) <= 2, "not as wide as the room allows");
    check(std::abs(ink.height() - size.height() * scale) <= 2, "not as high as its proportions want");
    check(std::abs(ink.top() - inside.top()) <= 1, "not at the top");
    check(std::abs(ink.center().x() - inside.center().x()) <= 1, "not in the middle");
    if (wrong.empty()) return "";
    const QRectF r(inside);
    return "ink at " + std::to_string(ink.x()) + "," + std::to_string(ink.y()) + " " + std::to_string(ink.width()) +
           "x" + std::to_string(ink.height()) + ", room at " + std::to_string(r.x()) + "," + std::to_string(r.y()) +
           " " + std::to_string(r.width()) + "x" + std::to_string(r.height()) + ":" + wrong;
}

// Where a part of the window at `place`, of `size`, lies on the page, the
// window's `clientWidth` spread over the ink's width.
QRectF OnPage(const QRect& ink, int clientWidth, QPointF place, QSizeF size) {
    const double s = ink.width() / double(clientWidth);
    return {ink.topLeft() + place * s, size * s};
}

mode_t Umask() {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

} // namespace

TEST(CliPrint, PdfPageCarriesTheMagnitudeWindowFittedInsideItsMargins) {
    struct Case {
        QStringList options;
        QString pageSize;
        QSize pagePixels, picture;
    } cases[] = {
        {{}, "595 x 842 pts (A4)", {794, 1123}, {800, 488}}, // a little wider than A4's room: shrunk
        {{"--width", "400", "--height", "300", "--theme", "noir", "--bass", "3", "--page", "Letter"},
         "612 x 792 pts (letter)", {816, 1056}, {400, 300}}, // grown to the width
        {{"--width", "1440", "--unit", "rad", "--page", "A4"}, "595 x 842 pts (A4)", {794, 1123}, {1440, 488}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.options));
        QTemporaryDir dir;
        const QString file = dir.filePath("tracé.pdf");
        {
            QFile old(file); // an older file of that name is replaced
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("ancien");
        }
        QStringList options = c.options;
        options.removeAll("--page");
        options.removeAll("Letter");
        options.removeAll("A4");
        const QImage expected = Plotted(options).magnitude;
        ASSERT_EQ(expected.size(), c.picture);

        const Outcome r = Cli(QStringList{"print", "--pdf", file} + c.options);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.err, QString());
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"tracé.pdf"});
        // Readable as any new file of the user, not as a private temporary one.
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~Umask());

        const Pdf pdf = Read(file);
        EXPECT_EQ(pdf.pages, 1);
        EXPECT_EQ(pdf.pageSize, c.pageSize);
        ASSERT_EQ(pdf.page.size(), c.pagePixels);
        const QRect ink = Ink(pdf.page);
        EXPECT_EQ(Fitted(ink, Inside(pdf.pageSize), c.picture), "");
        EXPECT_EQ(SameAsPictureIn(pdf.page, expected, ink), "");
        // The last columns, where the unit's box lies, are on the page too.
        const QRect last(c.picture.width() - 40, 0, 40, c.picture.height());
        const QRectF lastOnPage = OnPage(ink, c.picture.width(), last.topLeft(), last.size());
        EXPECT_EQ(SameAsPictureIn(pdf.page, expected.copy(last), lastOnPage), "");
    }
}

TEST(CliPrint, CombinedWindowHoldsBothPlotsAfterAMerge) {
    // Plots fitted at the merge's own size are the same before and after it.
    const QStringList options = {"--width", "680", "--height", "360", "--treble", "4"};
    const Plots plots = Plotted(options);
    QTemporaryDir dir;
    const QString file = dir.filePath("both.pdf");
    const Outcome r = Cli(QStringList{"print", "--combined", "--pdf", file} + options);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QString());
    const Pdf pdf = Read(file);
    EXPECT_EQ(pdf.pages, 1);
    // The window's client area, 716 x 758 as the tool lays it out off screen,
    // fills the room's width.
    const int client = 716;
    const QRect ink = Ink(pdf.page);
    const QRectF inside = Inside(pdf.pageSize);
    EXPECT_NEAR(ink.height(), 758.0 * ink.width() / client, 2);
    EXPECT_GE(ink.left(), int(inside.left()));
    EXPECT_GE(ink.top(), int(inside.top()));
    EXPECT_LE(ink.right(), int(std::ceil(inside.right())));
    EXPECT_LE(ink.bottom(), int(std::ceil(inside.bottom())));
    EXPECT_NEAR(ink.width(), inside.width(), 2);
    EXPECT_NEAR(ink.top(), inside.top(), 1);
    EXPECT_EQ(SameAsPictureIn(pdf.page, plots.magnitude, OnPage(ink, client, {4, 4}, {680, 360})), "");
    EXPECT_EQ(SameAsPictureIn(pdf.page, plots.phase, OnPage(ink, client, {4, 368}, {680, 360})), "");
    // Right of each plot, a strip of the window's background, as in its margin.
    const QRectF corner = OnPage(ink, client, {2, 2}, {1, 1});
    const QRgb background = At(pdf.page, int(corner.center().x()), int(corner.center().y()));
    EXPECT_NE(background, 0xffffffu);
    EXPECT_NE(background, At(plots.magnitude, 679, 100));
    for (int top : {4, 368})
        for (int y = top + 2; y < top + 358; y += 7)
            for (int x = 686; x < 693; ++x) {
                const QPointF at = OnPage(ink, client, {x + 0.5, y + 0.5}, {}).topLeft();
                ASSERT_EQ(At(pdf.page, int(at.x()), int(at.y())), background) << x << "," << y;
            }
}

// The pictures and the title block over the magnitude plot are printed with
// it: the page shows the picture's colour where it was put, in the single
// window and in the combined one, and the page is the picture plot writes
// with the same options.
TEST(CliPrint, PicturesAndTitleBlockArePrintedWithTheWindow) {
    QTemporaryDir dir;
    const QRgb colour = 0x11c9e9;
    const QSize size(40, 30);
    const QString picture = dir.filePath("equation.png");
    {
        QImage im(size, QImage::Format_RGB32);
        im.fill(colour);
        ASSERT_TRUE(im.save(picture, "PNG"));
    }
    struct Case {
        QStringList options;
        QPoint place;    // where the picture lies in the magnitude window
        QPoint corner;   // where the magnitude window lies in the printed client
        int clientWidth; // of the printed client
        bool combined;
    } cases[] = {
        {{"--equation-picture", picture, "--equation-picture-at", "200,150", "--title-block", "Ampli 50 W\nTone stack"},
         {200, 150}, {0, 0}, 800, false},
        // Where the window puts it, on another paper and theme.
        {{"--equation-picture", picture, "--page", "Letter", "--theme", "blanc"}, {52, 28}, {0, 0}, 800, false},
        {{"--combined", "--width", "680", "--height", "360", "--schematic-picture", picture, "--schematic-picture-at",
          "300,100"},
         {300, 100}, {4, 4}, 716, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.options));
        const QString file = dir.filePath("overlays.pdf");
        const Outcome r = Cli(QStringList{"print", "--pdf", file} + c.options);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.err, QString());
        const Pdf pdf = Read(file);
        ASSERT_FALSE(pdf.page.isNull());
        const QRect ink = Ink(pdf.page);
        const QRect where = OnPage(ink, c.clientWidth, c.corner + c.place, size).toAlignedRect();
        int wrong = 0;
        for (int y = where.top() + 2; y <= where.bottom() - 2; ++y)
            for (int x = where.left() + 2; x <= where.right() - 2; ++x)
                wrong += !Near(pdf.page.pixel(x, y), colour, 10);
        EXPECT_EQ(wrong, 0) << "at " << where.x() << "," << where.y();
        if (c.combined) continue;
        QStringList options = c.options;
        const qsizetype page = options.indexOf("--page");
        if (page >= 0) options.remove(page, 2);
        EXPECT_EQ(SameAsPictureIn(pdf.page, Plotted(options).magnitude, ink), "");
    }
    // Without the picture, that colour is not there.
    const QString file = dir.filePath("plain.pdf");
    ASSERT_EQ(Cli({"print", "--pdf", file}).status, 0);
    const Pdf plain = Read(file);
    const QPointF centre = QPointF(200, 150) + QPointF(size.width(), size.height()) / 2;
    const QPointF middle = OnPage(Ink(plain.page), 800, centre, {}).topLeft();
    EXPECT_FALSE(Near(plain.page.pixel(middle.toPoint()), colour, 10));
}

TEST(CliPrint, RefusalsSayWhyOnOneLineAndLeaveNoFile) {
    QTemporaryDir dir;
    const QString old = dir.filePath("old.pdf");
    const QByteArray oldBytes = "ancien contenu";
    struct Case {
        QStringList args;
        std::string named;
    } cases[] = {
        {{"--pdf", "/proc/tonestack-print.pdf"}, "--pdf"},          // a folder no one writes into
        {{"--pdf", dir.filePath("absent/plot.pdf")}, "--pdf"},      // a folder that is not there
        {{"--pdf", old + "/plot.pdf"}, "--pdf"},                     // a file taken for a folder
        {{"--pdf", dir.path()}, "--pdf"},                            // a folder taken for the file
        {{"--pdf"}, "--pdf"},                                        // the value missing
        {{"--pdf", ""}, "--pdf"},
        {{}, "--pdf"},                                               // the option missing
        {{"--pdf", old, "--page", "A5"}, "--page"},
        {{"--pdf", old, "--width", "50"}, "--width"},
        {{"--pdf", old, "--theme", "rose"}, "--theme"},
        {{"--pdf", old, "--combined=oui"}, "--combined"},
        {{"--pdf", old, "--out", dir.path()}, "--out"},
        {{"--pdf", old, "--R6", "1e308"}, "overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        {
            QFile f(old);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(oldBytes);
        }
        const Outcome r = Cli(QStringList{"print"} + c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith('\n'));
        EXPECT_NE(r.err.toStdString().find(c.named), std::string::npos) << r.err.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"old.pdf"});
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), oldBytes);
    }
    EXPECT_FALSE(QFileInfo::exists("/proc/tonestack-print.pdf"));
}

// A write that fails half-way (here a file-size limit, as a full disk would
// do) leaves the older files as they were and says so; an older PDF keeps its
// permissions, a pipe is not written into, a link is followed to its file.
TEST(CliPrint, FilesAreReplacedWholeOrNotAtAll) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("m.pdf");
    ASSERT_EQ(Cli({"print", "--pdf", pdf}).status, 0);
    ASSERT_TRUE(QFile::setPermissions(pdf, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_EQ(Cli({"plot", "--out", dir.path()}).status, 0);
    const auto contents = [](const QString& f) {
        QFile file(f);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray oldPdf = contents(pdf), oldPng = contents(dir.filePath("magnitude.png"));
    ASSERT_FALSE(oldPdf.isEmpty());
    // The shell ignores the signal of the limit, so the writes fail instead.
    const QString limited = "trap '' XFSZ; ulimit -f 8; exec \"$0\" \"$@\"";
    for (const QStringList& args : {QStringList{"print", "--pdf", pdf, "--theme", "noir"},
                                    QStringList{"plot", "--out", dir.path(), "--theme", "noir"}}) {
        SCOPED_TRACE(Joined(args));
        const Outcome r = ::Run("/bin/bash", QStringList{"-c", limited, TONESTACK_CLI} + args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.contains("cannot be written")) << r.err.toStdString();
        EXPECT_EQ(contents(pdf), oldPdf);
        EXPECT_EQ(contents(dir.filePath("magnitude.png")), oldPng);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }
    // Replaced whole, with the permissions it had.
    ASSERT_EQ(Cli({"print", "--pdf", pdf, "--theme", "blanc"}).status, 0);
    EXPECT_NE(contents(pdf), oldPdf);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(pdf).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A link is followed: the link stays, its file is written.
    const QString link = dir.filePath("lien.pdf");
    ASSERT_TRUE(QFile::link("m.pdf", link));
    const QByteArray before = contents(pdf);
    ASSERT_EQ(Cli({"print", "--pdf", link, "--theme", "noir"}).status, 0);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_NE(contents(pdf), before);
    // A named pipe is refused at once, not waited on.
    const QString pipe = dir.filePath("tube.pdf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const Outcome r = Cli({"print", "--pdf", pipe});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("not a regular file")) << r.err.toStdString();
    // Nor is a pipe under a picture's name replaced.
    QTemporaryDir pictures;
    const QString picturePipe = pictures.filePath("magnitude.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(picturePipe).constData(), 0600), 0);
    const Outcome p = Cli({"plot", "--out", pictures.path()});
    EXPECT_EQ(p.status, 2);
    EXPECT_TRUE(p.err.contains("not a regular file")) << p.err.toStdString();
    struct stat pst {};
    ASSERT_EQ(::stat(QFile::encodeName(picturePipe).constData(), &pst), 0);
    EXPECT_TRUE(S_ISFIFO(pst.st_mode));
}

TEST(CliPrint, HelpListsTheOptions) {
    const Outcome r = Cli({"print", "--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"--pdf FILE", "--page A4|Letter", "--combined", "--width", "--height", "--theme",
                               "--unit", "--from", "--to", "--R6", "--treble", "--equation-picture FILE",
                               "--equation-picture-at X,Y", "--schematic-picture FILE", "--schematic-picture-at X,Y",
                               "--title-block TEXT", "--help"})
        EXPECT_TRUE(r.out.contains(option)) << option;
    const Outcome main = Cli({"--help"});
    EXPECT_TRUE(main.out.contains("  print ")) << main.out.toStdString();
}

// Names are the bytes the user gave, whatever their encoding: a name that is
// not UTF-8 is read and written as it is, not with a replacement character;
// a name as long as the system allows is written too.
TEST(CliPrint, NamesAreTheBytesGiven) {
    QTemporaryDir dir;
    const std::string d = QFile::encodeName(dir.path()).toStdString();
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        picture.save(&b, "PNG");
        std::ofstream(d + "/image\xe9.png", std::ios::binary).write(png.constData(), png.size());
    }
    const std::string cli = TONESTACK_CLI;
    const std::string longName(250, 'n');
    const std::string script = "cd '" + d + "' && '" + cli + "' print --pdf $'r\\xe9sultat.pdf' --equation-picture $'image\\xe9.png'" +
                               " && '" + cli + "' plot --out $'dossier\\xe9' >/dev/null" + " && '" + cli +
                               "' print --pdf " + longName + ".pdf";
    ASSERT_EQ(QProcess::execute("bash", {"-c", QString::fromStdString(script)}), 0) << script;
    namespace fs = std::filesystem;
    EXPECT_TRUE(fs::is_regular_file(fs::path(d + "/r\xe9sultat.pdf")));
    EXPECT_TRUE(fs::is_regular_file(fs::path(d + "/dossier\xe9/magnitude.png")));
    EXPECT_TRUE(fs::is_regular_file(fs::path(d + "/" + longName + ".pdf")));
    // Nothing else: no name with a replacement character, no partial file.
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(d))) names.push_back(e.path().filename().native());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"dossier\xe9", "image\xe9.png", longName + ".pdf", "r\xe9sultat.pdf"}));
}
