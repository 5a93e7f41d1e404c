// tonestack-cli with a reference circuit (plot, print, response) and with the
// fit of both plots to every curve drawn, read back from what it writes.
#include "CliProcess.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Outcome = CliOutcome;

// Runs tonestack-cli through RunCli and checks what it writes when given a reference circuit,
// whose files are first produced by the circuit command itself. Plot pictures are judged by
// counting pixels of exact colours, either over the whole picture or per column above the status
// bar. Print is judged only by its PDF header. Response tables are compared row by row against two
// runs, one without the reference and one of the reference's own settings. Refusals must exit with
// status 2, write one stderr line with a fixed prefix and print nothing on stdout.
Outcome Cli(const QStringList& args) { return RunCli(TONESTACK_CLI, args); }

// Masks off the alpha byte so pixels compare equal to the 0xRRGGBB constants below whatever their
// alpha.
QRgb At(const QImage& im, int x, int y) { return im.pixel(x, y) & 0xffffff; }

// The reference's colour; the gris theme's current curve colours.
constexpr QRgb ReferenceColour = 0x807060, MagnitudeCurve = 0xff0000, PhaseCurve = 0x3333ff;
// The status bar's height, over the bottom of each plot.
constexpr int StatusBar = 22;

struct Plots {
    QImage magnitude, phase;
};

// The temporary directory is removed on return, so both pictures are loaded and converted inside
// it; a failed run gives null images, whose counts are then zero.
Plots Plotted(const QStringList& options) {
    QTemporaryDir dir;
    const Outcome r = Cli(QStringList{"plot", "--out", dir.path()} + options);
    EXPECT_EQ(r.status, 0) << options.join(' ').toStdString() << "\n" << r.err.toStdString();
    return {QImage(dir.filePath("magnitude.png")).convertToFormat(QImage::Format_RGB32),
            QImage(dir.filePath("phase.png")).convertToFormat(QImage::Format_RGB32)};
}

// Only exact matches count, so anti-aliased pixels blended towards the background are left out.
int Count(const QImage& im, QRgb colour) {
    int n = 0;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) n += At(im, x, y) == colour;
    return n;
}

// Columns away from the unit boxes whose curve has no pixel above the status bar.
int ColumnsWithoutCurve(const QImage& im, QRgb colour) {
    int missing = 0;
    // For an 800-pixel-wide picture this scans columns 40 to 759, 720 in all; the inner loop stops
    // at the first pixel of the colour, so a column counts once at most.
    for (int x = 40; x < im.width() - 40; ++x) {
        bool seen = false;
        for (int y = 0; y < im.height() - StatusBar && !seen; ++y) seen = At(im, x, y) == colour;
        missing += !seen;
    }
    return missing;
}

// A circuit file as the circuit command writes it.
QString CircuitFile(const QTemporaryDir& dir, const QString& name, const QStringList& options) {
    const Outcome r = Cli(QStringList{"circuit"} + options);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    const QString path = dir.filePath(name);
    // The file is written whatever the circuit command's status, so a failure shows as the EXPECT
    // above rather than as a missing file.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(r.out.toUtf8());
    return path;
}

// The first line is the header and is skipped by starting at 1; an empty cell becomes NaN. For
// "column,gain_db\n0,-3\n" the header is {column, gain_db} and the single row is {0, -3}.
std::vector<std::vector<double>> CsvRows(const QString& text, QStringList* header = nullptr) {
    QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    if (header && !lines.isEmpty()) *header = lines.first().split(',');
    std::vector<std::vector<double>> rows;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        std::vector<double> row;
        for (const QString& cell : lines[i].split(',')) row.push_back(cell.isEmpty() ? NAN : cell.toDouble());
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(CliReference, PlotDrawsItInBothPicturesOnlyWhenGiven) {
    QTemporaryDir dir;
    const QString ref = CircuitFile(dir, "ref.tonestack", {"--treble", "0"});
    const Plots without = Plotted({});
    // With no reference given, not one pixel may carry the reference's colour in either picture.
    EXPECT_EQ(Count(without.magnitude, ReferenceColour), 0);
    EXPECT_EQ(Count(without.phase, ReferenceColour), 0);
    const Plots with = Plotted({"--reference", ref});
    EXPECT_GT(Count(with.magnitude, ReferenceColour), 200);
    EXPECT_GT(Count(with.phase, ReferenceColour), 200);
    // The live curve is the same: it is drawn over the reference.
    EXPECT_EQ(Count(with.magnitude, MagnitudeCurve), Count(without.magnitude, MagnitudeCurve));
    // Under every theme.
    for (const char* theme : {"blanc", "noir"})
        EXPECT_GT(Count(Plotted({"--theme", theme, "--reference", ref}).magnitude, ReferenceColour), 200) << theme;
}

TEST(CliReference, FitShowsEveryColumnAboveTheStatusBar) {
    // Spans above 30 dB, of which the confirmation's fit keeps the top 12 dB.
    const std::vector<QStringList> cases = {
        {"--mid", "0"}, {"--mid", "0", "--treble", "3"}, {"--mid", "0", "--height", "300", "--unit", "rad"}};
    for (const QStringList& c : cases) {
        SCOPED_TRACE(c.join(' ').toStdString());
        const Plots plain = Plotted(c);
        // The unfitted case must first lose some columns, or the fitted check below would pass
        // without proving anything.
        EXPECT_GT(ColumnsWithoutCurve(plain.magnitude, MagnitudeCurve), 0) << "the case shows nothing";
        const Plots fitted = Plotted(c + QStringList{"--fit"});
        EXPECT_EQ(ColumnsWithoutCurve(fitted.magnitude, MagnitudeCurve), 0);
        EXPECT_EQ(ColumnsWithoutCurve(fitted.phase, PhaseCurve), 0);
    }
    // With a reference, its curve is fitted too.
    QTemporaryDir dir;
    const QString ref = CircuitFile(dir, "ref.tonestack", {"--mid", "0", "--treble", "3"});
    const Plots fitted = Plotted({"--fit", "--reference", ref});
    EXPECT_EQ(ColumnsWithoutCurve(fitted.magnitude, MagnitudeCurve), 0);
    // Counts columns holding at least one reference pixel; the break leaves the column at its
    // first hit.
    int referenceColumns = 0;
    for (int x = 40; x < fitted.magnitude.width() - 40; ++x)
        for (int y = 0; y < fitted.magnitude.height() - StatusBar; ++y)
            if (At(fitted.magnitude, x, y) == ReferenceColour) {
                ++referenceColumns;
                break;
            }
    // Half the columns are the dashes' gaps.
    EXPECT_GT(referenceColumns, (fitted.magnitude.width() - 80) * 4 / 10);
}

TEST(CliReference, PrintTakesBoth) {
    QTemporaryDir dir;
    const QString ref = CircuitFile(dir, "ref.tonestack", {"--treble", "0"});
    const QString pdf = dir.filePath("p.pdf");
    const Outcome r = Cli({"print", "--pdf", pdf, "--reference", ref, "--fit"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only the five-byte PDF signature is checked, not the page's content.
    EXPECT_TRUE(f.read(5) == "%PDF-");
}

TEST(CliReference, ResponseAddsTheReferenceAndTheDifferences) {
    QTemporaryDir dir;
    const QString ref = CircuitFile(dir, "ref.tonestack", {"--treble", "0", "--from", "1000", "--to", "2000"});
    // Both ways of choosing a sweep, a column count and a list of frequencies, must give the same
    // extra columns.
    for (const QStringList& sweep : {QStringList{"--columns", "200"}, QStringList{"--freq", "50,1000,12000"}}) {
        SCOPED_TRACE(sweep.join(' ').toStdString());
        const Outcome own = Cli(QStringList{"response", "--format", "csv"} + sweep);
        // The file's range is left aside: its circuit over this sweep.
        const Outcome other =
            Cli(QStringList{"response", "--format", "csv", "--treble", "0"} + sweep);
        const Outcome both = Cli(QStringList{"response", "--format", "csv", "--reference", ref} + sweep);
        ASSERT_EQ(both.status, 0) << both.err.toStdString();
        QStringList header;
        const auto rows = CsvRows(both.out, &header);
        EXPECT_EQ(header, (QStringList{"column", "frequency_hz", "gain_db", "phase_rad", "ref_gain_db", "ref_phase_rad",
                                       "diff_gain_db", "diff_phase_rad"}));
        const auto a = CsvRows(own.out), b = CsvRows(other.out);
        ASSERT_EQ(rows.size(), a.size());
        ASSERT_EQ(rows.size(), b.size());
        // Column 0 is the row's index and is not compared; gain and phase come from the run
        // without the reference, the ref columns from the run of the reference's settings.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i].size(), 8u);
            for (int k = 1; k < 4; ++k) EXPECT_EQ(rows[i][k], a[i][k]) << i;
            EXPECT_EQ(rows[i][4], b[i][2]) << i;
            EXPECT_EQ(rows[i][5], b[i][3]) << i;
            // The differences are this circuit minus the reference: a gain of -12 dB against -15.5
            // dB gives 3.5 dB.
            EXPECT_NEAR(rows[i][6], a[i][2] - b[i][2], 1e-9) << i;
            EXPECT_NEAR(rows[i][7], a[i][3] - b[i][3], 1e-12) << i;
        }
    }
    // Without it, the table as before.
    EXPECT_EQ(Cli({"response", "--columns", "5"}).out.split('\n').first().simplified(),
              "column frequency_hz gain_db phase_rad");
    const QString table = Cli({"response", "--columns", "5", "--reference", ref}).out;
    EXPECT_EQ(table.split('\n').first().simplified(),
              "column frequency_hz gain_db phase_rad ref_gain_db ref_phase_rad diff_gain_db diff_phase_rad");
}

TEST(CliReference, RefusedFilesAndFlags) {
    QTemporaryDir dir;
    // A file whose content is not a circuit, so --reference must refuse it rather than plot it.
    const QString bad = dir.filePath("bad.tonestack");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("rien\n");
    }
    struct Case {
        QStringList args;
        const char* start;
    };
    // An empty --reference value is quoted as '' in the message, while the other files are only
    // checked up to the opening quote.
    const Case cases[] = {
        {{"plot", "--out", dir.filePath("o"), "--reference", bad}, "tonestack-cli plot: --reference: '"},
        {{"plot", "--out", dir.filePath("o"), "--reference", dir.filePath("absent.tonestack")},
         "tonestack-cli plot: --reference: '"},
        {{"plot", "--out", dir.filePath("o"), "--reference", ""}, "tonestack-cli plot: --reference: ''"},
        {{"response", "--reference", bad}, "tonestack-cli response: --reference: '"},
        {{"print", "--pdf", dir.filePath("p.pdf"), "--fit=yes"}, "tonestack-cli print: --fit: unknown option"},
        {{"response", "--fit"}, "tonestack-cli response: --fit: unknown option"},
    };
    for (const Case& c : cases) {
        const Outcome r = Cli(c.args);
        EXPECT_EQ(r.status, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(c.start))) << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // None of the refused plot runs may have created a picture in the output folder.
    EXPECT_FALSE(QFile::exists(dir.filePath("o/magnitude.png")));
}
