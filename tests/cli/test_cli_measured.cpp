// response --measured: the command's own CSV read back as a measurement
// differs from its curve by exactly 0, a measurement shifted by a known level
// is aligned back, and the refusals are one line with status 2.
#include "CliRun.h"
#include "SystemTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

namespace {

using CliRun::Outcome;

// A function-local static, so the temporary directory is made on the first call and shared by
// every test here; each file written and each run of the tool lands in it, and a later Write under
// the same name replaces an earlier file.
SystemTools::TempDir& Dir() {
    static SystemTools::TempDir dir("tonestack-cli-measured");
    return dir;
}

// The ofstream is a temporary that is flushed and closed at the end of its statement, so the file
// is complete before its path is returned. Binary mode writes the text byte for byte, with no
// newline translation.
std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (Dir().path() / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Runs the tool named by TONESTACK_CLI with the temporary directory as its working place and
// returns its status, stdout and stderr.
Outcome Cli(const std::vector<std::string>& args) { return CliRun::Run(TONESTACK_CLI, args, Dir().path()); }

// Splits on sep and keeps empty fields, including a trailing one: "a,," gives {"a", "", ""}. The
// empty CSV cells outside the measured band depend on this to keep a row's width. An empty string
// gives no fields.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cell;
    std::istringstream in(s);
    while (std::getline(in, cell, sep)) out.push_back(cell);
    // getline yields nothing after a final separator, so the last, empty field is added here:
    // "x\n" gives {"x", ""}.
    if (!s.empty() && s.back() == sep) out.emplace_back();
    return out;
}

// The CSV rows up to the first blank line, the header first.
std::vector<std::vector<std::string>> Rows(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : Split(csv, '\n')) {
        // The empty line after the last row stops the loop, so any summary printed after a blank
        // line never counts as a row.
        if (line.empty()) break;
        rows.push_back(Split(line, ','));
    }
    return rows;
}

// When the name is missing, a non-fatal failure is recorded and 0 is returned, so the test goes
// on, reading column 0.
std::size_t Column(const std::vector<std::string>& header, const std::string& name) {
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] == name) return i;
    ADD_FAILURE() << "no column " << name;
    return 0;
}

// from_chars leaves v untouched when nothing parses, so an empty or malformed cell gives NaN, and
// NaN fails every EXPECT_EQ or EXPECT_NEAR it meets.
double Number(const std::string& text) {
    double v = NAN;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// 17 significant digits are enough to read back as the same double, so a value written with Text
// parses to exactly that value.
std::string Text(double v) {
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17).ptr);
}

// The command's own CSV, as a file and as printed, for each way it computes.
TEST(CliMeasured, OwnExportReadBackDiffersByExactlyZero) {
    // Each case gives at least two options, because the trace below joins the first two.
    const std::vector<std::vector<std::string>> cases = {
        {"--columns", "300"},
        {"--network", "fmv", "--preset", "plexi", "--columns", "200"},
        {"--freq", "20,100,1000,5000"},
        {"--bass", "2", "--from", "30", "--to", "12000", "--summary"},
    };
    for (const std::vector<std::string>& options : cases) {
        SCOPED_TRACE(options[0] + " " + options[1]);
        std::vector<std::string> args = {"response", "--format", "csv"};
        args.insert(args.end(), options.begin(), options.end());
        const Outcome exported = Cli(args);
        ASSERT_EQ(exported.status, 0) << exported.err;
        // export.csv is rewritten for each case before the two runs that read it.
        const std::string file = Write("export.csv", exported.out);
        // The empty string stands for no --align at all; lsq is tried as well, so neither way may
        // add an offset.
        for (const char* align : {"", "lsq"}) {
            SCOPED_TRACE(std::string("--align ") + align);
            std::vector<std::string> again = args;
            again.insert(again.end(), {"--measured", file});
            if (*align) again.insert(again.end(), {"--align", align});
            const Outcome r = Cli(again);
            ASSERT_EQ(r.status, 0) << r.err;
            const auto rows = Rows(r.out), before = Rows(exported.out);
            // The measurement sits at the curve's own frequencies, so the output must keep the
            // same number of rows.
            ASSERT_EQ(rows.size(), before.size());
            const std::size_t gain = Column(rows[0], "gain_db"), measured = Column(rows[0], "measured_gain_db"),
                              diff = Column(rows[0], "diff_measured_db");
            for (std::size_t i = 1; i < rows.size(); ++i) {
                // Each row gains exactly two cells: the measured gain and its difference from the
                // curve.
                ASSERT_EQ(rows[i].size(), before[i].size() + 2) << "row " << i;
                // The same double: 17 digits of it need not be the same text.
                EXPECT_EQ(Number(rows[i][measured]), Number(rows[i][gain])) << "row " << i;
                // The difference is expected to print as the exact text "0", not just a small
                // number.
                EXPECT_EQ(rows[i][diff], "0") << "row " << i;
            }
        }
    }
}

// A measurement the curve less 6.5 dB, written at the curve's frequencies:
// either alignment finds 6.5 dB, and the difference vanishes.
TEST(CliMeasured, KnownLevelAlignedBack) {
    // The header is column,frequency_hz,gain_db,phase_rad, so cell 1 is the frequency and cell 2
    // the gain.
    const Outcome curve = Cli({"response", "--format", "csv", "--columns", "120"});
    ASSERT_EQ(curve.status, 0) << curve.err;
    const auto rows = Rows(curve.out);
    // A line starting with '*' and a tab-separated header come before the data, so the reader must
    // skip both.
    std::string measured = "* shifted by -6.5 dB\nFreq(Hz)\tSPL(dB)\n";
    // Each gain is written 6.5 dB low, to 17 digits, at the curve's frequency text.
    for (std::size_t i = 1; i < rows.size(); ++i) measured += rows[i][1] + '\t' + Text(Number(rows[i][2]) - 6.5) + '\n';
    const std::string file = Write("shifted.txt", measured);
    // Aligned by least squares, at the frequency of row 60 (a point inside the measured band), and
    // with no --align at all.
    for (const std::string& align : {std::string("lsq"), rows[60][1], std::string("none")}) {
        SCOPED_TRACE("--align " + align);
        std::vector<std::string> args = {"response", "--format", "csv", "--columns", "120", "--measured", file,
                                         "--summary"};
        if (align != "none") args.insert(args.end(), {"--align", align});
        const Outcome r = Cli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto got = Rows(r.out);
        const std::size_t diff = Column(got[0], "diff_measured_db");
        // With no alignment the difference stays at measured minus curve, -6.5; aligned, the 6.5
        // dB is added back and the difference is 0.
        const double expected = align == "none" ? -6.5 : 0;
        for (std::size_t i = 1; i < got.size(); ++i) EXPECT_NEAR(Number(got[i][diff]), expected, 1e-9) << "row " << i;
        const std::size_t at = r.out.find("measured_offset_db,");
        ASSERT_NE(at, std::string::npos);
        // 19 is the length of "measured_offset_db,", so the number right after the comma is read.
        // The offset is 0 with no alignment and +6.5 otherwise.
        EXPECT_NEAR(Number(r.out.substr(at + 19)), align == "none" ? 0 : 6.5, 1e-9);
    }
}

// Outside the measured band the columns are empty (CSV) or "-" (table).
TEST(CliMeasured, NothingOutsideTheBand) {
    // Semicolon-separated, with a header line; the measured band runs from 100 to 1000 Hz.
    const std::string file = Write("band.csv", "freq;gain\n100;-1\n1000;-2\n");
    // 50 and 2000 Hz lie outside the band; 100, 500 and 1000 Hz lie inside it.
    const Outcome csv = Cli({"response", "--format", "csv", "--freq", "50,100,500,1000,2000", "--measured", file});
    ASSERT_EQ(csv.status, 0) << csv.err;
    const auto rows = Rows(csv.out);
    // 500 Hz: linear in log f, not in f (-1.444).
    const std::vector<std::optional<double>> measured = {std::nullopt, -1.0, -1 - std::log10(5.0), -2.0,
                                                         std::nullopt};
    // A header and one row for each of the five frequencies.
    ASSERT_EQ(rows.size(), 6u);
    for (std::size_t i = 0; i < measured.size(); ++i) {
        SCOPED_TRACE(rows[i + 1][1]);
        // Four curve cells plus two measured ones. The two empty ones survive only because Split
        // keeps trailing empty fields.
        ASSERT_EQ(rows[i + 1].size(), 6u);
        EXPECT_EQ(rows[i + 1][4].empty(), !measured[i]);
        EXPECT_EQ(rows[i + 1][5].empty(), !measured[i]);
        if (measured[i]) {
            EXPECT_NEAR(Number(rows[i + 1][4]), *measured[i], 1e-12);
            // The difference is the measured gain minus the curve's gain_db in cell 2.
            EXPECT_NEAR(Number(rows[i + 1][5]), *measured[i] - Number(rows[i + 1][2]), 1e-12);
        }
    }
    // In the default table, 50 Hz (row 1) is outside the band and ends in " -"; 100 Hz (row 2)
    // shows the measured -1 with six decimals.
    const Outcome table = Cli({"response", "--freq", "50,100", "--measured", file});
    ASSERT_EQ(table.status, 0) << table.err;
    const auto lines = Split(table.out, '\n');
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines[0].find("measured_gain_db"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].substr(lines[1].size() - 2), " -") << lines[1];
    EXPECT_NE(lines[2].find("-1.000000"), std::string::npos) << lines[2];
}

TEST(CliMeasured, RefusedInOneLine) {
    const std::string good = Write("good.txt", "100 -1\n1000 -2\n");
    const std::string bad = Write("bad.txt", "* header\n100 -1\n100 -2\n");
    // This file's band runs from 1 to 5 Hz, and the expected refusal names that band.
    const std::string low = Write("low.txt", "1 -1\n5 -2\n");
    const struct {
        std::vector<std::string> args;
        const char* why;
    } cases[] = {
        {{"--measured", (Dir().path() / "missing.txt").string()}, "No such file or directory"},
        {{"--measured", "/dev/null"}, "neither a regular file nor a pipe"},
        {{"--measured", bad}, "line 3: the frequency is not above the previous line's"},
        {{"--measured", ""}, "must name a file"},
        {{"--align", "lsq"}, "--align: given without --measured"},
        {{"--measured", good, "--align", "50"}, "--align: '50' is outside the measured band, 100 to 1000 Hz"},
        {{"--measured", good, "--align", "loud"}, "--align: 'loud' must be lsq or a frequency in Hz above 0"},
        {{"--measured", good, "--align", "-5"}, "must be lsq or a frequency"},
        {{"--measured", low, "--align", "lsq"}, "no row with a finite gain lies in the measured band, 1 to 5 Hz"},
    };
    // Each case runs as "response" followed by its options.
    for (const auto& c : cases) {
        std::vector<std::string> args = {"response"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.why);
        const Outcome r = Cli(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty()) << r.out.substr(0, 200);
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        // Exactly one newline on stderr: the refusal is one line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// The measurement's own size limit, not the circuit file's 64 KiB.
TEST(CliMeasured, LargeFilesUpToTheLimit) {
    std::string text;
    // 20000 rows spaced evenly in log f: k = 0 gives 10 Hz and k = 19999 gives 10 × 4000 = 40 kHz.
    // Each row has three tab-separated fields with a gain of -1.25.
    for (int k = 0; k < 20000; ++k) text += Text(10 * std::pow(4000.0, k / 19999.0)) + "\t-1.25\t0\n";
    // The file must exceed 256 KiB, so the test reaches beyond any smaller limit.
    ASSERT_GT(text.size(), 256u * 1024);
    const Outcome r = Cli({"response", "--format", "csv", "--freq", "1000", "--measured", Write("large.txt", text)});
    ASSERT_EQ(r.status, 0) << r.err;
    // The measurement is -1.25 everywhere, so interpolating at 1000 Hz gives exactly the text
    // "-1.25" in cell 4.
    EXPECT_EQ(Rows(r.out).at(1).at(4), "-1.25");
    // One byte over 4 MiB must be refused.
    const Outcome over = Cli({"response", "--measured", Write("over.txt", std::string(4 * 1024 * 1024 + 1, ' '))});
    EXPECT_EQ(over.status, 2);
    EXPECT_NE(over.err.find("larger than 4 MiB"), std::string::npos) << over.err;
}

TEST(CliMeasured, HelpNamesTheOptions) {
    const Outcome r = Cli({"response", "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--measured FILE"), std::string::npos);
    EXPECT_NE(r.out.find("--align FREQ|lsq"), std::string::npos);
}

} // namespace
