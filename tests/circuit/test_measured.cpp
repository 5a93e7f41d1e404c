// Measured responses: each kind of file read, the bad ones refused with their
// line and reason, the interpolation, and the level aligned to a curve.
#include "Measured.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

// One file that must be read: its text, the exact values expected back, the separator Read
// reports, and whether it is recognised as the export format. An empty phase means the file has no
// phase column.
struct Good {
    const char* name;
    std::string text;
    std::vector<double> freq, gain, phase;
    // The tab-separated cases expect ' ' too, so ' ' stands for any run of blanks or tabs.
    char separator;
    bool exported = false;
};

// Degrees per radian. Exported files give their phase in radians, and the expected values are
// scaled by this because Read returns degrees.
constexpr double RadianDeg = 180 / 3.14159265358979323846;

TEST(MeasuredRead, FilesOfEachForm) {
    // The cases cover comment and header lines, comma, semicolon and blank separators, decimal
    // commas, CRLF endings and a byte-order mark. For an exported family, only the first gain and
    // phase columns are taken.
    const std::vector<Good> cases = {
        {"room-measurement text, blanks and tabs, with phase",
         "* Measurement data measured by someone\n* Source: line in\n* Format: 2 Hz-20 kHz\n"
         "* Freq(Hz) SPL(dB) Phase(degrees)\n20.000000 \t75.50\t-12.3\n  100.5  76.25   -45\n20000 70 170.5\n",
         {20, 100.5, 20000}, {75.5, 76.25, 70}, {-12.3, -45, 170.5}, ' '},
        {".frd without phase, comments of each kind",
         "# made by hand\n\"a quoted note\n* a starred one\n10 -1.5\n\n1e2 -2\n* between\n1000 -3e0\n",
         {10, 100, 1000}, {-1.5, -2, -3}, {}, ' '},
        {"CSV with comma, header, phase",
         "Frequency (Hz),Gain (dB),Phase (deg)\n50,-6.5,10\n500,-3,0\n5000,-1.25,-10\n",
         {50, 500, 5000}, {-6.5, -3, -1.25}, {10, 0, -10}, ','},
        {"CSV with comma and blanks after it, no header",
         "50, -6.5\n500, -3\n", {50, 500}, {-6.5, -3}, {}, ','},
        {"CSV with semicolon and decimal comma, header",
         "Fréquence;Gain;Phase\n31,5;-12,25;45,5\n63;-6;30\n125,0;-3.5;0\n",
         {31.5, 63, 125}, {-12.25, -6, -3.5}, {45.5, 30, 0}, ';'},
        {"tab-separated with decimal comma, no phase", "20\t1,5\n40,5\t-2,75\n", {20, 40.5}, {1.5, -2.75}, {}, ' '},
        {"blanks with decimal comma and phase", "20 1,5 3,5\n40 2 4\n", {20, 40}, {1.5, 2}, {3.5, 4}, ' '},
        {"CRLF lines and a byte-order mark", "\xEF\xBB\xBF" "freq;db\r\n100;1\r\n200;2\r\n", {100, 200}, {1, 2}, {},
         ';'},
        {"the windows' export, one curve (phase in radians)",
         "frequence_hz,gain_db,phase_rad\n10,-20.5,1.5\n100,-10,0.5\n", {10, 100}, {-20.5, -10},
         {1.5 * RadianDeg, 0.5 * RadianDeg}, ',', true},
        {"the windows' export of a family with labels: the first curve",
         "frequence_hz,gain_db 10,phase_rad 10,\"gain_db a, b\",\"phase_rad a, \"\"b\"\"\",gain_db référence,"
         "phase_rad référence\n10,-1,0.25,-2,0.5,-3,0.75\n20,-4,0,-5,0,-6,0\n",
         {10, 20}, {-1, -4}, {0.25 * RadianDeg, 0}, ',', true},
        {"the command line's response with a summary after it",
         "column,frequency_hz,gain_db,phase_rad\n0,10,-1,0\n1,20,-2,1\n\ngain_max_db,-1\nheight,488\n",
         {10, 20}, {-1, -2}, {0, RadianDeg}, ',', true},
        {"the command line's response at --freq, with a reference",
         "column,frequency_hz,gain_db,phase_rad,ref_gain_db,ref_phase_rad,diff_gain_db,diff_phase_rad\n"
         ",100,-3,0,-4,0,,0\n,1000,-5,0,-6,0,1,0\n",
         {100, 1000}, {-3, -5}, {0, 0}, ',', true},
    };
    // A refusal is recorded as a failure, and the loop moves on so that the remaining forms are
    // still checked.
    for (const Good& c : cases) {
        SCOPED_TRACE(c.name);
        Measured::Curve m;
        try {
            m = Measured::Read(c.text);
        } catch (const Measured::Unreadable& e) {
            ADD_FAILURE() << "refused: " << e.what();
            continue;
        }
        // Frequencies and gains are compared exactly, since each literal and each parsed text
        // should name the same nearest double.
        EXPECT_EQ(m.freq, c.freq);
        EXPECT_EQ(m.gain, c.gain);
        // The sizes are checked first so that the loop below never indexes past m.phase.
        ASSERT_EQ(m.phase.size(), c.phase.size());
        // Phases get a few ulps of slack, because radians times RadianDeg may round differently
        // from the reader's own conversion.
        for (std::size_t i = 0; i < c.phase.size(); ++i) EXPECT_DOUBLE_EQ(m.phase[i], c.phase[i]) << "point " << i;
        EXPECT_EQ(m.separator, c.separator);
        EXPECT_EQ(m.exported, c.exported);
    }
}

// The double each text of 17 significant digits stands for comes back as that
// very double, the windows' export's promise.
TEST(MeasuredRead, SeventeenDigitsGiveBackTheDouble) {
    // The header makes this an export file, whose numbers are written with 17 significant digits.
    std::string text = "frequence_hz,gain_db,phase_rad\n";
    std::vector<double> freq, gain;
    for (int k = 0; k <= 200; ++k) {
        // The 201 frequencies run log-spaced from 10 (k = 0) to 40000 (k = 200). The gains stay
        // within ±40/3 and have irregular digits.
        const double f = 10 * std::pow(4000.0, k / 200.0), g = -40 * std::sin(k * 0.1) / 3;
        freq.push_back(f);
        gain.push_back(g);
        char buf[64];
        // to_chars writes into buf and returns the end pointer, so exactly the written characters
        // are appended.
        text.append(buf, std::to_chars(buf, buf + sizeof buf, f, std::chars_format::general, 17).ptr);
        text += ',';
        text.append(buf, std::to_chars(buf, buf + sizeof buf, g, std::chars_format::general, 17).ptr);
        text += ",0\n";
    }
    const Measured::Curve m = Measured::Read(text);
    // Exact equality: the reader must round-trip every 17-digit text to its double, not merely
    // come close.
    EXPECT_EQ(m.freq, freq);
    EXPECT_EQ(m.gain, gain);
}

// A file that must be refused. Line is 0 when the reason concerns the whole file (empty, too
// large, too few data lines), and otherwise the line at fault.
struct Bad {
    const char* name;
    std::string text;
    int line;
    const char* why; // part of the reason
};

// Builds n data lines "1 0", "2 0", …, with rising frequencies and finite gains, so a refusal can
// only be about the count. The first point past the limit is on line n.
std::string Lines(std::size_t n) {
    std::string s;
    for (std::size_t i = 1; i <= n; ++i) s += std::to_string(i) + " 0\n";
    return s;
}

TEST(MeasuredRead, BadFilesRefusedWithLineAndReason) {
    // The why strings are substrings, so each case pins only the part of the message that names
    // the fault.
    const std::vector<Bad> cases = {
        {"empty", "", 0, "empty"},
        {"comments and blanks only", "* nothing\n\n# more\n", 0, "no data lines"},
        {"one header, no data", "freq gain\n", 0, "no data lines"},
        {"no numbers", "hello world\nthis is text\n", 2, "not 2 or 3 numbers"},
        {"one point", "100 1\n", 0, "one point only"},
        {"a frequency of 0", "0 1\n10 2\n", 1, "above 0 Hz"},
        {"a negative frequency", "10 1\n-20 2\n", 2, "above 0 Hz"},
        {"a repeated frequency", "10 1\n20 2\n20 3\n", 3, "frequencies must rise"},
        {"a falling frequency", "10 1\n30 2\n20 3\n", 3, "frequencies must rise"},
        {"nan as a gain", "10 1\n20 nan\n", 2, "'nan' is not a finite number"},
        {"inf as a frequency", "10;1\nINF;2\n", 2, "'INF' is not a finite number"},
        {"-inf on the first line", "10,-inf\n20,1\n", 1, "'-inf' is not a finite number"},
        {"a gain past 400 dB", "10 1\n20 400.5\n", 2, "within -400 and 400 dB"},
        {"a line too long", "10 1\n" + std::string(5000, '1') + " 2\n", 2, "longer than 4096 bytes"},
        {"too many points", Lines(Measured::MaxPoints + 1), static_cast<int>(Measured::MaxPoints + 1),
         "more than 100000 points"},
        {"larger than the limit", std::string(Measured::MaxBytes + 1, ' '), 0, "larger than 4 MiB"},
        {"binary garbage", std::string("\x7f" "ELF\x02\x01\x01\0\0", 9), 1, "control byte"},
        {"bytes past ASCII", "\xff\xfe\x80\x81 \xc3\xa9\n", 1, "not 2 or 3 numbers"},
        {"semicolon, then comma", "10;1\n20,2\n", 2, "1 fields separated by ';' where line 1 has 2"},
        {"comma, then semicolon", "10,1\n20;2\n", 2, "1 fields separated by ',' where line 1 has 2"},
        {"comma, then a decimal comma", "10,1.5\n20,2,5,1\n", 2, "4 fields separated by ','"},
        {"a column fewer", "10 1 5\n20 2\n", 2, "2 fields separated by blanks where line 1 has 3"},
        {"four numbers", "10 1 2 3\n20 1 2 3\n", 1, "not 2 or 3 numbers"},
        {"an empty field", "10;1\n20;\n", 2, "an empty field"},
        {"a word among the data", "10 1\nabout 2\n", 2, "'about' is not a number"},
        {"a second header", "f g\nfreq gain\n10 1\n", 2, "not 2 or 3 numbers"},
        {"a header after the data", "10 1\n20 2\nf g\n", 3, "'f' is not a number"},
        {"the export with a field short", "frequence_hz,gain_db,phase_rad\n10,1,0\n20,2\n", 3,
         "2 fields where the header has 3"},
        {"the export with a bad gain", "column,frequency_hz,gain_db,phase_rad\n0,10,1,0\n1,20,x,0\n", 3,
         "'x' is not a number"},
        {"the export without a gain column", "frequence_hz,phase_rad\n10,0\n", 1, "without a gain_db column"},
        {"the export of a grounded output", "frequence_hz,gain_db,phase_rad\n10,-inf,0\n20,-inf,0\n", 2,
         "'-inf' is not a finite number"},
    };
    // A successful read is itself a failure. A refusal must give the expected line and contain the
    // expected part of the reason.
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const Measured::Curve m = Measured::Read(c.text);
            ADD_FAILURE() << "read " << m.freq.size() << " points";
        } catch (const Measured::Unreadable& e) {
            EXPECT_EQ(e.line, c.line) << e.what();
            EXPECT_NE(e.why.find(c.why), std::string::npos) << "expected '" << c.why << "' in: " << e.why;
        }
    }
}

TEST(MeasuredRead, AsManyPointsAsTheLimitAreRead) {
    // Exactly MaxPoints lines are accepted, which together with the refusal of MaxPoints + 1 puts
    // the limit at the boundary.
    EXPECT_EQ(Measured::Read(Lines(Measured::MaxPoints)).freq.size(), Measured::MaxPoints);
}

// A curve with frequencies and gains only; its phase stays empty.
Measured::Curve Points(std::vector<double> freq, std::vector<double> gain) {
    Measured::Curve c;
    c.freq = std::move(freq);
    c.gain = std::move(gain);
    return c;
}

TEST(MeasuredGain, LinearInLogFrequencyAndNothingOutside) {
    // Worked values: √1000 ≈ 31.6 lies halfway in log between 10 and 100, giving −5. 10^2.25 lies
    // a quarter of the way from 100 to 1000, giving −10 + 0.25·40 = 0. 10^1.1 gives −10·0.1 = −1.
    // Anything outside [10, 1000], 0 or NaN gives no value.
    const Measured::Curve c = Points({10, 100, 1000}, {0, -10, 30});
    const struct {
        double f;
        std::optional<double> gain;
    } cases[] = {
        {10, 0.0},  {100, -10.0}, {1000, 30.0}, // the points themselves, the edges included
        {std::sqrt(10.0 * 100), -5.0}, {std::pow(10.0, 2.25), 0.0}, {std::pow(10.0, 1.1), -1.0},
        {9.999, std::nullopt}, {1000.001, std::nullopt}, {0, std::nullopt}, {NAN, std::nullopt},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE("f = " + std::to_string(k.f));
        const std::optional<double> g = Measured::GainAt(c, k.f);
        ASSERT_EQ(g.has_value(), k.gain.has_value());
        if (g) {
            EXPECT_NEAR(*g, *k.gain, 1e-12);
        }
    }
}

// Frequencies whose ratio is no double still interpolate.
TEST(MeasuredGain, FarApartPoints) {
    // The ratio 1e600 overflows a double, so the position must come from the logs of the two
    // frequencies taken separately. f = 1 sits halfway in log, giving 5.
    const Measured::Curve c = Points({1e-300, 1e300}, {0, 10});
    const std::optional<double> g = Measured::GainAt(c, 1);
    ASSERT_TRUE(g);
    EXPECT_NEAR(*g, 5, 1e-12);
}

// A curve linear in log f, measured 3.25 dB low at points that are not the
// curve's: any alignment must find 3.25, the points outside the measured band
// (given a wild gain here) taking no part.
TEST(MeasuredAlign, KnownOffsetFoundAtAFrequencyAndByLeastSquares) {
    const double offset = 3.25;
    // The curve is linear in ln f, so interpolating the measured points in log frequency
    // reproduces it exactly between points.
    const auto curveAt = [](double f) { return 12 - 6 * std::log(f); };
    Measured::Curve m;
    // The points run 40, 68, 115.6, … by ×1.7, and the last one stays below 16000. The measured
    // band therefore ends short of the upper sweep frequencies.
    for (double f = 40; f <= 16000; f *= 1.7) {
        m.freq.push_back(f);
        m.gain.push_back(curveAt(f) - offset);
    }
    std::vector<double> freqs, curve;
    // The 101 sweep frequencies span 10 to 40000 Hz. Outside the measured band the curve is set to
    // 100 dB, so any use of those points would pull the offset far from 3.25.
    for (int k = 0; k <= 100; ++k) {
        const double f = 10 * std::pow(4000.0, k / 100.0);
        freqs.push_back(f);
        const bool inside = f >= m.freq.front() && f <= m.freq.back();
        curve.push_back(inside ? curveAt(f) : 100.0);
    }
    // The offset is checked at both band edges and at two frequencies between measured points. At
    // 20 Hz, below the band, there is no offset.
    for (const double f : {40.0, 1000.0, 5555.5, m.freq.back()}) {
        const std::optional<double> at = Measured::OffsetAt(m, f, curveAt(f));
        ASSERT_TRUE(at) << f;
        EXPECT_NEAR(*at, offset, 1e-9) << f;
    }
    EXPECT_FALSE(Measured::OffsetAt(m, 20, curveAt(20)));
    const std::optional<double> lsq = Measured::OffsetLeastSquares(m, freqs, curve);
    ASSERT_TRUE(lsq);
    EXPECT_NEAR(*lsq, offset, 1e-9);

    // With offset = curve − measured, the measured gain plus the offset must equal the curve
    // inside the band. Outside it both optionals are empty.
    const Measured::Compared cmp = Measured::Compare(m, *lsq, freqs, curve);
    ASSERT_EQ(cmp.measured.size(), freqs.size());
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        SCOPED_TRACE("f = " + std::to_string(freqs[i]));
        const bool inside = freqs[i] >= m.freq.front() && freqs[i] <= m.freq.back();
        ASSERT_EQ(cmp.measured[i].has_value(), inside);
        ASSERT_EQ(cmp.difference[i].has_value(), inside);
        if (!inside) continue;
        EXPECT_NEAR(*cmp.measured[i], curve[i], 1e-9);
        EXPECT_NEAR(*cmp.difference[i], 0, 1e-9);
    }
}

// Deviations that cancel leave the least-squares level where it is; one more
// at a single point moves it by that over the count. A curve gain that is not
// finite (a grounded output) takes no part.
TEST(MeasuredAlign, LeastSquaresIsTheMeanDifference) {
    // Measured = curve − 2 + deviation, with deviations 0.5, −0.5, 1.5 and −0.7. Their sum is 0.8,
    // so the least-squares offset over the four finite points is the mean of 2 − deviation = 2 −
    // 0.8/4 = 1.8.
    const std::vector<double> freqs = {100, 200, 400, 800, 1600};
    // −HUGE_VAL at 1600 Hz stands for a grounded output, so the wild measured 50 there is ignored.
    const std::vector<double> curve = {-1, -2, -3, -4, -HUGE_VAL};
    const Measured::Curve m = Points({100, 200, 400, 800, 1600}, {-1 - 2 + 0.5, -2 - 2 - 0.5, -3 - 2 + 1.5,
                                                                  -4 - 2 - 1.5 + 0.8, 50});
    const std::optional<double> lsq = Measured::OffsetLeastSquares(m, freqs, curve);
    ASSERT_TRUE(lsq);
    EXPECT_NEAR(*lsq, 2 - 0.8 / 4, 1e-12);
    // The difference is measured + offset − curve. At 100 Hz: −2.5 + 2 + 1 = 0.5; at 800 Hz: −6.7
    // + 2 + 4 = −0.7.
    const Measured::Compared cmp = Measured::Compare(m, 2, freqs, curve);
    EXPECT_NEAR(*cmp.difference[0], 0.5, 1e-12);
    EXPECT_NEAR(*cmp.difference[3], -0.7, 1e-12);
    // At 1600 Hz the measured gain is still interpolated, but no difference exists against a curve
    // gain that is not finite.
    EXPECT_TRUE(cmp.measured[4]);
    EXPECT_FALSE(cmp.difference[4]);
    // Both frequencies lie outside the measured 100–1600 Hz band, so no point contributes and
    // there is no offset.
    EXPECT_FALSE(Measured::OffsetLeastSquares(m, {10, 20000}, {0, 0}));
}

} // namespace
