// tonestack-cli plot: the pictures it writes carry the grid and the curve rows
// that the sweep and the axis give for that circuit and range.
#include "Network.h"
#include "Options.h"
#include "PlotState.h"
#include "Sweep.h"
#include "UnComplex_Log.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Result of one CLI run: status is the exit code, or -1 when Qt reports the process did not exit
// normally; out and err hold everything the process wrote to stdout and stderr.
struct Outcome {
    int status;
    QString out, err;
};

// Runs the CLI with "plot" put before the given arguments and waits up to 60 seconds. Both streams
// are read only after the wait, so a run's whole output is captured at once.
Outcome RunPlot(const QStringList& args) {
    QProcess p;
    p.start(TONESTACK_CLI, QStringList{"plot"} + args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// Drops the alpha byte, so a pixel compares as a plain 0xRRGGBB value against the expected
// colours.
QRgb At(const QImage& im, int x, int y) { return im.pixel(x, y) & 0xffffff; }

} // namespace

TEST(PlotCommand, PicturesMatchTheSweepAndTheAxis) {
    using Plot::RGB;
    // One run: its extra arguments, the picture size they should give, the colours expected at
    // known points, and whether the phase axis is in degrees (false for --unit rad).
    struct Case {
        QStringList args;
        int width, height;
        Plot::Colour background, magPen, phaseCurve;
        bool degrees;
    } cases[] = {
        {{}, 800, 488, RGB(208, 208, 208), RGB(0, 128, 128), Plot::bleumoy, true},
        {{"--width", "1200", "--height", "600", "--theme", "noir", "--bass", "3", "--from", "20", "--to", "20000"},
         1200, 600, RGB(0, 0, 0), RGB(0, 128, 128), Plot::bleuciel, true},
        {{"--theme", "blanc", "--unit", "rad", "--treble", "4"}, 800, 488, RGB(255, 255, 255), RGB(136, 136, 136),
         Plot::bleumoy, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QTemporaryDir dir;
        const Outcome r = RunPlot(QStringList({"--out", dir.path()}) + c.args);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QImage mag(dir.filePath("magnitude.png"));
        const QImage ph(dir.filePath("phase.png"));
        // Asserted rather than expected: the pixel reads below would fall outside a smaller
        // picture.
        ASSERT_EQ(mag.size(), QSize(c.width, c.height));
        ASSERT_EQ(ph.size(), QSize(c.width, c.height));

        // The same circuit, range and sweep, computed here.
        std::vector<std::string> args{"--out", "x"};
        // The parse gets the same arguments the CLI saw, behind a placeholder --out, so the
        // circuit, range and size here are the ones the pictures were drawn from.
        for (const QString& a : c.args) args.push_back(a.toStdString());
        bool help = false;
        const Cli::PlotOptions o = Cli::ParsePlot(args, help);
        Network::Load(UserCircuit::ToNetwork(o.circuit));
        const Sweep::Axis axis = Sweep::AxisOf(o.range.from, o.range.to);
        // One point per column from 0 to width inclusive, read in order from the sweep; the checks
        // below use columns up to width - 1 only.
        std::vector<FastXmit::Point> z(c.width + 1);
        FastXmit::Columns sweep(Network::Now(), axis.kp1, axis.kp2p1, c.width);
        for (FastXmit::Point& p : z) p = sweep.Next();
        // A single curve, numbered 1, is fitted to the picture height; only the fit is kept, the
        // row origins and rows per unit of both plots.
        const Sweep::Fit fit = Sweep::Archive({{1, z}}, axis, c.width, c.height, c.height, c.degrees).fit;

        // Row 60 at mid-width lies on no grid line, so it shows the theme's background.
        EXPECT_EQ(At(mag, c.width / 2, 60), c.background);
        EXPECT_EQ(At(ph, c.width / 2, 60), c.background);
        // Column of a frequency on the log axis, (log f/p1) / (log p2/p1) × width. With p1 = 20
        // and p2 = 20000 on a 1200-wide picture, 1000 Hz gives log 50 / log 1000 ≈ 0.566, so
        // column ≈ 680.
        const auto column = [&](long double f) {
            return Plot::Round(UnComplex_Log::log(f / axis.p1) / UnComplex_Log::log(axis.p2 / axis.p1) * c.width);
        };
        EXPECT_EQ(At(mag, column(1000), 60), c.magPen); // the 1000 Hz decade line
        EXPECT_EQ(At(ph, column(1000), 60), Plot::phaseFramePen);

        // Points of both curves where the fit puts them, away from the unit
        // boxes and the status bar.
        const auto visible = [&](int row) { return row >= 20 && row < c.height - 40; };
        // The sweep's phase is in radians while phUniteY counts rows per displayed unit, so in
        // degrees it is scaled by degrees per radian.
        const long double phaseRowsPerRadian =
            c.degrees ? fit.phUniteY * UnComplex_Log::DegreesPerRadian : fit.phUniteY;
        int magChecked = 0, phaseChecked = 0;
        for (int col = 5; col < c.width; col += 25) {
            // Rows grow downward, so a higher gain gives a smaller row under the origin.
            const int row = Plot::Round(fit.magOrig - Sweep::Gain(z[col]) * fit.magUniteY);
            if (visible(row)) {
                EXPECT_EQ(At(mag, col, row), Plot::RGB(255, 0, 0)) << "magnitude, column " << col << ", row " << row;
                ++magChecked;
            }
            const int phRow = Plot::Round(fit.phOrig - z[col].arg * phaseRowsPerRadian);
            if (visible(phRow)) {
                EXPECT_EQ(At(ph, col, phRow), c.phaseCurve) << "phase, column " << col << ", row " << phRow;
                ++phaseChecked;
            }
        }
        // Demands enough visible points that a curve mostly off the picture cannot pass. At width
        // 800, columns 5, 30, … 780 give 32 samples and more than 16 must be checked.
        EXPECT_GT(magChecked, c.width / 50);
        EXPECT_GT(phaseChecked, c.width / 50);
    }
}

// Each bad command must end with status 2, print nothing on stdout, give exactly one line on
// stderr and write no picture.
TEST(PlotCommand, BadOptionsAreRefused) {
    const QStringList cases[] = {
        {"--width", "2000"},
        {"--theme", "rose"},
        {"--unit", "grad"},
        {"--C3", "0"},
        {"--columns", "100"}, // the width sets the columns
        {},                   // no --out
    };
    for (const auto& args : cases) {
        QTemporaryDir dir;
        QStringList full = args;
        // The empty case gets no --out at all, so it checks the refusal of a missing output
        // folder.
        if (!args.isEmpty()) full << "--out" << dir.path();
        const Outcome r = RunPlot(full);
        EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath("magnitude.png")));
    }
}
