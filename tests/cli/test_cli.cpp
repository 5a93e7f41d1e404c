// Runs the real tonestack-cli binary and checks what it prints: the rows
// against the worked example and the reference nodal solve, the summary
// against the fitting rules, and the refusals of bad input.
#include "CircuitFile.h"
#include "DirectSolve.h"
#include "Network.h"
#include "Options.h"
#include "UnComplex_Log.h"
#include "../support/UnitCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// ---------------------------------------------------------------------------
// Running the tool

struct Outcome {
    int status = -1; // exit status, or -1 if it did not exit normally
    std::string out, err;
};

std::string Shown(const std::string& a);

std::string Joined(const std::vector<std::string>& args) {
    std::string s;
    for (const auto& a : args) s += " '" + Shown(a) + "'";
    return s;
}

// stdout and stderr are read together so that a long table cannot block the
// child on a full pipe while we wait on the other one. A child still running
// after `limitMs` (when given) is killed, and did not exit normally.
Outcome RunTool(const std::vector<std::string>& commandAndArgs, const std::string& program = TONESTACK_CLI,
                int limitMs = -1) {
    std::vector<std::string> all = {program};
    all.insert(all.end(), commandAndArgs.begin(), commandAndArgs.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) std::abort();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) posix_spawn_file_actions_addclose(&fa, fd);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(outPipe[1]);
    close(errPipe[1]);
    Outcome r;
    if (rc != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        ADD_FAILURE() << "cannot start " << TONESTACK_CLI << ": " << rc;
        return r;
    }
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    int open = 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    bool killed = false;
    while (open > 0) {
        int wait = -1;
        if (limitMs >= 0 && !killed) {
            using std::chrono::milliseconds;
            const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
            wait = static_cast<int>(std::max<milliseconds::rep>(left.count(), 0));
        }
        const int ready = poll(fds, 2, wait);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ready == 0) {
            kill(pid, SIGKILL);
            killed = true;
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[8192];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int ws = 0;
    while (waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
    }
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    return r;
}

Outcome Response(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"response"};
    all.insert(all.end(), args.begin(), args.end());
    return RunTool(all);
}

Outcome Plot(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"plot"};
    all.insert(all.end(), args.begin(), args.end());
    return RunTool(all);
}

// Arguments are shown in failure messages; a 100 000-character one by its length.
std::string Shown(const std::string& a) {
    return a.size() > 60 ? "(" + std::to_string(a.size()) + " characters)" : a;
}

// A refusal as every command gives it: status 2, nothing on stdout, one short
// line on stderr that names each of `named`.
void ExpectRefusal(const Outcome& r, const std::string& what, const std::vector<std::string>& named) {
    EXPECT_EQ(r.status, 2) << what << "\nstdout: " << Shown(r.out);
    EXPECT_EQ(r.out, "") << what;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << "\nstderr: " << Shown(r.err);
    EXPECT_TRUE(!r.err.empty() && r.err.back() == '\n') << what << "\nstderr: " << r.err;
    EXPECT_LT(r.err.size(), 300u) << what << "\nstderr: " << Shown(r.err);
    for (const std::string& part : named)
        EXPECT_NE(r.err.find(part), std::string::npos) << what << ": the message does not name " << part
                                                       << "\nstderr: " << r.err;
}

// ---------------------------------------------------------------------------
// Reading its CSV

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

long double Number(const std::string& text) {
    char* end = nullptr;
    const long double v = std::strtold(text.c_str(), &end);
    EXPECT_TRUE(!text.empty() && *end == '\0') << "not a number: '" << text << "'";
    return v;
}

struct Row {
    std::string column, freqText, gainText, phaseText;
    long double freq = 0, gain = 0, phase = 0;
};

struct Csv {
    std::string header;
    std::vector<Row> rows;
    std::vector<std::pair<std::string, std::string>> summary; // in the order printed
    std::string Summary(const std::string& name) const {
        for (const auto& [n, v] : summary)
            if (n == name) return v;
        ADD_FAILURE() << "no summary line " << name;
        return "0";
    }
};

Csv ParseCsv(const std::string& text) {
    Csv csv;
    std::vector<std::string> lines = Split(text, '\n');
    EXPECT_TRUE(!lines.empty() && lines.back().empty()) << "output does not end with a newline";
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.empty()) return csv;
    csv.header = lines[0];
    std::size_t i = 1;
    for (; i < lines.size() && !lines[i].empty(); ++i) {
        const auto f = Split(lines[i], ',');
        if (f.size() != 4) {
            ADD_FAILURE() << "row with " << f.size() << " fields: " << lines[i];
            continue;
        }
        Row r{f[0], f[1], f[2], f[3]};
        r.freq = Number(f[1]);
        r.gain = Number(f[2]);
        r.phase = Number(f[3]);
        csv.rows.push_back(r);
    }
    for (++i; i < lines.size(); ++i) {
        const auto f = Split(lines[i], ',');
        if (f.size() != 2) {
            ADD_FAILURE() << "summary line: " << lines[i];
            continue;
        }
        csv.summary.emplace_back(f[0], f[1]);
    }
    return csv;
}

// The run must succeed with nothing on stderr; returns its CSV.
Csv Good(std::vector<std::string> args) {
    args.push_back("--format");
    args.push_back("csv");
    const Outcome r = Response(args);
    EXPECT_EQ(r.status, 0) << Joined(args) << "\nstderr: " << r.err;
    EXPECT_EQ(r.err, "") << Joined(args);
    return ParseCsv(r.out);
}

std::string FreqList(const std::vector<long double>& freqs) {
    std::string s;
    for (long double f : freqs) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.21Lg", f);
        s += (s.empty() ? "" : ",") + std::string(buf);
    }
    return s;
}

// ---------------------------------------------------------------------------
// The reference analysis: node voltages with physical impedances 1/(jwC).

using Parts = DirectSolve::Circuit;

constexpr Parts kDefaults{100000, 100000, 265000, 2.5e-10L, 1e-7L, 4.7e-8L, 0, 250000};

constexpr long double kTwoPi = 6.283185307179586476925286766559L;

std::complex<long double> Wiper(const Parts& p, long double f) { return DirectSolve::WiperVoltage(p, kTwoPi * f); }

// Gain in dB to 1e-8 and phase to 1e-9 rad modulo 2 pi, row by row.
void ExpectMatchesNodal(const Csv& csv, const Parts& p, const std::string& what) {
    for (const Row& r : csv.rows) {
        const auto t = Wiper(p, r.freq);
        const long double gain = 20 * std::log10(std::abs(t));
        EXPECT_NEAR(static_cast<double>(r.gain), static_cast<double>(gain), 1e-8) << what << " at " << r.freqText << " Hz";
        const long double dPhase = std::remainder(r.phase - std::arg(t), kTwoPi);
        EXPECT_NEAR(static_cast<double>(dPhase), 0.0, 1e-9)
            << what << " at " << r.freqText << " Hz: phase " << r.phaseText << ", nodal " << static_cast<double>(std::arg(t));
        EXPECT_TRUE(r.phase > -kTwoPi && r.phase < kTwoPi) << what << ": phase " << r.phaseText;
    }
}

int SignificantDigits(const std::string& number) {
    std::string mantissa = number.substr(0, number.find_first_of("eE"));
    mantissa.erase(std::remove_if(mantissa.begin(), mantissa.end(), [](char c) { return c < '0' || c > '9'; }),
                   mantissa.end());
    mantissa.erase(0, mantissa.find_first_not_of('0'));
    return static_cast<int>(mantissa.size());
}

// ---------------------------------------------------------------------------
// The worked example

TEST(CliResponse, WorkedExampleTable) {
    struct Point {
        long double f, gain, phase;
    };
    const Point table[] = {
        {10, -4.3977L, 0.23160L},   {20, -4.9440L, -0.02599L},  {50, -6.6080L, -0.09586L},
        {100, -7.2433L, -0.02231L}, {200, -7.3346L, 0.07798L},  {500, -6.6499L, 0.25704L},
        {1000, -4.9798L, 0.39208L}, {2000, -2.5896L, 0.39660L}, {5000, -0.6168L, 0.22953L},
        {10000, -0.1666L, 0.12315L}, {20000, -0.0425L, 0.06274L}, {40000, -0.0107L, 0.03152L},
    };
    const Csv csv = Good({"--freq", "10,20,50,100,200,500,1000,2000,5000,10000,20000,40000"});
    EXPECT_EQ(csv.header, "column,frequency_hz,gain_db,phase_rad");
    EXPECT_TRUE(csv.summary.empty());
    ASSERT_EQ(csv.rows.size(), std::size(table));

    Network::SetDefaults();
    for (std::size_t i = 0; i < std::size(table); ++i) {
        const Row& r = csv.rows[i];
        const Point& t = table[i];
        EXPECT_EQ(r.column, "") << "row " << i;
        EXPECT_EQ(r.freq, t.f) << "row " << i;
        // The worked example's figures are rounded to these places.
        EXPECT_NEAR(static_cast<double>(r.gain), static_cast<double>(t.gain), 0.5e-4 + 1e-9) << r.freqText << " Hz";
        EXPECT_NEAR(static_cast<double>(r.phase), static_cast<double>(t.phase), 0.5e-5 + 1e-9) << r.freqText << " Hz";

        // 17 significant digits of exactly the computed value, written as printf
        // would write it in the C locale.
        Network::CalcXmit(UnComplex_Log::DEUX_PI * t.f);
        char gain[64], phase[64];
        std::snprintf(gain, sizeof gain, "%.17Lg", 20 * UnComplex_Log::log(Network::RS.modu));
        std::snprintf(phase, sizeof phase, "%.17Lg", static_cast<long double>(Network::RS.arg));
        EXPECT_EQ(r.gainText, gain) << r.freqText << " Hz";
        EXPECT_EQ(r.phaseText, phase) << r.freqText << " Hz";
        EXPECT_LE(SignificantDigits(r.gainText), 17);
        EXPECT_GE(SignificantDigits(r.gainText), 15) << r.gainText;
    }
    ExpectMatchesNodal(csv, kDefaults, "defaults");
}

// The aligned table for people carries the same numbers, rounded.
TEST(CliResponse, TableFormatMatchesCsv) {
    const Outcome table = Response({"--freq", "100,1000,10000"});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.err, "");
    const Csv csv = Good({"--freq", "100,1000,10000"});
    ASSERT_EQ(csv.rows.size(), 3u);
    std::istringstream in(table.out);
    std::string column, freq, gain, phase;
    in >> column >> freq >> gain >> phase;
    EXPECT_EQ(column + " " + freq + " " + gain + " " + phase, "column frequency_hz gain_db phase_rad");
    for (const Row& r : csv.rows) {
        ASSERT_TRUE(in >> column >> freq >> gain >> phase) << table.out;
        EXPECT_EQ(column, "-");
        EXPECT_NEAR(std::stod(freq), static_cast<double>(r.freq), 1e-4);
        EXPECT_NEAR(std::stod(gain), static_cast<double>(r.gain), 1e-6);
        EXPECT_NEAR(std::stod(phase), static_cast<double>(r.phase), 1e-6);
    }
    EXPECT_FALSE(in >> column) << "extra output: " << table.out;
}

// ---------------------------------------------------------------------------
// The sweep

TEST(CliResponse, SweepColumnsAndFrequencies) {
    struct Case {
        std::vector<std::string> args;
        long double from, to;
        int columns;
        Parts parts;
    };
    const Case cases[] = {
        {{}, 10, 40000, 800, kDefaults},
        {{"--from", "20", "--to", "20k", "--columns", "36"}, 20, 20000, 36, kDefaults},
        {{"--from", "0.5", "--to", "1e6", "--columns", "1440", "--bass", "4.5", "--mid", "6", "--treble", "3"},
         0.5L,
         1e6L,
         1440,
         {100000, 28000, 37500, 2.5e-10L, 1e-7L, 4.7e-8L, 175000, 75000}},
        {{"--from", "100", "--to", "101", "--columns", "1"}, 100, 101, 1, kDefaults},
    };
    for (const Case& c : cases) {
        const std::string what = Joined(c.args);
        const Csv csv = Good(c.args);
        ASSERT_EQ(csv.rows.size(), static_cast<std::size_t>(c.columns) + 1) << what;
        EXPECT_TRUE(csv.summary.empty()) << what;
        for (int i = 0; i <= c.columns; ++i) EXPECT_EQ(csv.rows[i].column, std::to_string(i)) << what;
        EXPECT_NEAR(static_cast<double>(csv.rows.front().freq / c.from), 1.0, 1e-15) << what;
        EXPECT_NEAR(static_cast<double>(csv.rows.back().freq / c.to), 1.0, 1e-15) << what;
        const long double step = std::pow(c.to / c.from, 1.0L / c.columns);
        for (int i = 0; i < c.columns; ++i)
            EXPECT_NEAR(static_cast<double>(csv.rows[i + 1].freq / csv.rows[i].freq / step), 1.0, 1e-14)
                << what << " columns " << i << ".." << i + 1;
        ExpectMatchesNodal(csv, c.parts, what);
    }
}

// The sweep's rows are the values of the same circuit at the same frequencies.
TEST(CliResponse, SweepRowsEqualFreqEvaluation) {
    const std::vector<std::string> circuit = {"--bass", "4.5", "--C3", "22n", "--switch", "closed"};
    std::vector<std::string> sweep = circuit;
    sweep.insert(sweep.end(), {"--columns", "30"});
    const Csv swept = Good(sweep);
    ASSERT_EQ(swept.rows.size(), 31u);
    std::vector<long double> freqs;
    for (const Row& r : swept.rows) freqs.push_back(r.freq);
    std::vector<std::string> at = circuit;
    at.insert(at.end(), {"--freq", FreqList(freqs)});
    const Csv direct = Good(at);
    ASSERT_EQ(direct.rows.size(), swept.rows.size());
    for (std::size_t i = 0; i < swept.rows.size(); ++i) {
        // The frequency goes through 17 printed digits, so not to the last bit.
        EXPECT_NEAR(static_cast<double>(direct.rows[i].gain), static_cast<double>(swept.rows[i].gain), 1e-12)
            << "column " << i;
        EXPECT_NEAR(static_cast<double>(direct.rows[i].phase), static_cast<double>(swept.rows[i].phase), 1e-12)
            << "column " << i;
    }
}

// ---------------------------------------------------------------------------
// The circuit options, checked through the nodal solve with the component
// values that the knob laws and the switch give.

TEST(CliResponse, CircuitOptionsGiveTheExpectedComponents) {
    struct Case {
        std::vector<std::string> args;
        Parts parts;
    };
    auto with = [](auto change) {
        Parts p = kDefaults;
        change(p);
        return p;
    };
    const Case cases[] = {
        {{}, kDefaults},
        // Explicit defaults and equivalent spellings.
        {{"--treble", "10", "--bass", "10", "--mid", "10", "--switch", "open"}, kDefaults},
        {{"--R6", "100k", "--R21", "100k", "--C2", "250p", "--C3", "100n", "--C4", "47n", "--treble-pot", "250k",
          "--bass-pot", "250k", "--mid-pot", "100k", "--R26", "15k"},
         kDefaults},
        {{"--R6=1e5", "--C2=2.5e-10", "--C3=0.0000001", "--C4=47E-9", "--bass-pot=0.25M", "--R26=15000"}, kDefaults},
        {{"--C3", "0.1u"}, kDefaults},
        {{"--C3", "0.1µ"}, kDefaults},
        {{"--C3", "0.1\xce\xbc"}, kDefaults}, // the Greek letter mu
        // Suffixes against plain and exponent forms of other values.
        {{"--C2", "470p"}, with([](Parts& p) { p.C2 = 4.7e-10L; })},
        {{"--C2", "4.7e-10"}, with([](Parts& p) { p.C2 = 4.7e-10L; })},
        {{"--C2", "0.00000000047"}, with([](Parts& p) { p.C2 = 4.7e-10L; })},
        {{"--C4", "22n"}, with([](Parts& p) { p.C4 = 22e-9L; })},
        {{"--C4", "0.022u"}, with([](Parts& p) { p.C4 = 22e-9L; })},
        {{"--C4", "0,022u"}, with([](Parts& p) { p.C4 = 22e-9L; })}, // a decimal comma, in any locale
        {{"--bass", "4,5"}, with([](Parts& p) { p.R6 = 0.09L * 250000 + 15000; })},
        {{"--R6", "220k"}, with([](Parts& p) { p.R1 = 220000; })},
        {{"--R6", "2.2e5"}, with([](Parts& p) { p.R1 = 220000; })},
        {{"--bass-pot", "1M"}, with([](Parts& p) { p.R6 = 1015000; })},
        {{"--bass-pot", "1000000"}, with([](Parts& p) { p.R6 = 1015000; })},
        {{"--R26", "1.5e6m"}, with([](Parts& p) { p.R6 = 251500; })},
        // The prefix as the decimal point, units, meg.
        {{"--R6", "4k7"}, with([](Parts& p) { p.R1 = 4700; })},
        {{"--R6", "82R"}, with([](Parts& p) { p.R1 = 82; })},
        {{"--C4", "4n7F"}, with([](Parts& p) { p.C4 = 4.7e-9L; })},
        {{"--C2", "250pF"}, kDefaults},
        {{"--bass-pot", "1meg"}, with([](Parts& p) { p.R6 = 1015000; })},
        {{"--mid-pot", "2M2\xce\xa9"}, with([](Parts& p) { p.R5 = 2.2e6L; })},
        // Knob laws: treble linear, bass and middle on the two-segment taper.
        {{"--bass", "4.5"}, with([](Parts& p) { p.R6 = 0.09L * 250000 + 15000; })},
        {{"--bass", "5"}, with([](Parts& p) { p.R6 = 0.10L * 250000 + 15000; })},
        {{"--bass", "9", "--bass-pot", "1M", "--R26", "10k"}, with([](Parts& p) { p.R6 = 0.82L * 1e6 + 10000; })},
        {{"--bass", "0.1"}, with([](Parts& p) { p.R6 = 0.002L * 250000 + 15000; })},
        {{"--mid", "6"}, with([](Parts& p) { p.R5 = 0.28L * 100000; })},
        {{"--mid", "7", "--mid-pot", "250k"}, with([](Parts& p) { p.R5 = 0.46L * 250000; })},
        {{"--mid", "3.7"}, with([](Parts& p) { p.R5 = 0.074L * 100000; })},
        {{"--mid", "0"}, with([](Parts& p) { p.R5 = 0; })},
        {{"--treble", "3"}, with([](Parts& p) { p.Ra1 = 175000, p.Ra2 = 75000; })},
        {{"--treble", "2.5", "--treble-pot", "500k"}, with([](Parts& p) { p.Ra1 = 375000, p.Ra2 = 125000; })},
        {{"--treble", "0"}, with([](Parts& p) { p.Ra1 = 250000, p.Ra2 = 0; })},
        {{"--treble-pot", "0"}, with([](Parts& p) { p.Ra1 = 0, p.Ra2 = 0; })},
        {{"--treble", "0", "--bass", "0", "--mid", "0"},
         with([](Parts& p) { p.Ra1 = 250000, p.Ra2 = 0, p.R6 = 15000, p.R5 = 0; })},
        // The switch puts R21 in parallel with R6, and only when closed.
        {{"--switch", "closed"}, with([](Parts& p) { p.R1 = 50000; })},
        {{"--switch", "closed", "--R6", "220k", "--R21", "47k"},
         with([](Parts& p) { p.R1 = 220000.0L * 47000 / 267000; })},
        {{"--switch", "open", "--R21", "1k"}, kDefaults},
        {{"--switch", "closed", "--R6", "0"}, with([](Parts& p) { p.R1 = 0; })},
    };
    const std::string freqs = "20,150,1000,6000,30000";
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--freq", freqs});
        ExpectMatchesNodal(Good(args), c.parts, Joined(c.args));
    }
}

// The driving stage and the load: each response row is the reference nodal
// solve of the whole circuit, source resistance and load stamped as parts.
TEST(CliResponse, SourceAndLoadOptionsGiveTheLoadedCircuit) {
    struct Case {
        std::vector<std::string> args;
        DirectSolve::Surroundings s;
    };
    constexpr long double none = std::numeric_limits<long double>::infinity();
    const Case cases[] = {
        {{"--source-r", "1k"}, {1000, none, 0}},
        {{"--source-r", "38k", "--load-r", "1M", "--load-c", "220p"}, {38000, 1e6L, 220e-12L}},
        {{"--load-r", "1meg"}, {0, 1e6L, 0}},
        {{"--load-c", "470pF"}, {0, none, 470e-12L}},
        {{"--source-r", "62k5", "--load-r", "470k", "--load-c", "0.0000000001"}, {62500, 470e3L, 1e-10L}},
        // Given as none and 0, they are no parts at all.
        {{"--source-r", "0", "--load-r", "none", "--load-c", "0"}, {0, none, 0}},
        // An infinite resistance, as the schematic's load box shows it, is no load.
        {{"--load-r", "\xe2\x88\x9e"}, {0, none, 0}},
        {{"--load-r", "\xe2\x88\x9e", "--load-c", "220p"}, {0, none, 220e-12L}},
    };
    const std::string freqs = "20,150,1000,6000,30000";
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--freq", freqs});
        const Csv csv = Good(args);
        ASSERT_EQ(csv.rows.size(), 5u) << Joined(c.args);
        for (const Row& r : csv.rows) {
            const auto t = DirectSolve::LoadedWiperVoltage(kDefaults, c.s, kTwoPi * r.freq);
            EXPECT_NEAR(static_cast<double>(r.gain), static_cast<double>(20 * std::log10(std::abs(t))), 1e-8)
                << Joined(c.args) << " at " << r.freqText << " Hz";
            EXPECT_NEAR(static_cast<double>(std::remainder(r.phase - std::arg(t), kTwoPi)), 0.0, 1e-9)
                << Joined(c.args) << " at " << r.freqText << " Hz";
        }
    }
    // Without them the rows are those of no options, to the last digit.
    EXPECT_EQ(Response({"--source-r", "0", "--load-r", "none", "--load-c", "0", "--columns", "40"}).out,
              Response({"--columns", "40"}).out);
}

// Each pot's law, chosen by its option, gives the legs of the written law.
TEST(CliResponse, TaperOptionsGiveThePotsLaw) {
    auto with = [](auto change) {
        Parts p = kDefaults;
        change(p);
        return p;
    };
    struct Case {
        std::vector<std::string> args;
        Parts parts;
    };
    const Case cases[] = {
        // The laws each pot has unless told: the same rows as no option.
        {{"--treble-taper", "lin", "--bass-taper", "log10", "--mid-taper", "log10", "--bass", "3"},
         with([](Parts& p) { p.R6 = 0.06L * 250000 + 15000; })},
        {{"--bass-taper", "lin", "--bass", "3"}, with([](Parts& p) { p.R6 = 0.30L * 250000 + 15000; })},
        {{"--bass-taper", "log15", "--bass", "2.5"}, with([](Parts& p) { p.R6 = 0.075L * 250000 + 15000; })},
        {{"--bass-taper", "log20", "--bass", "7.5"}, with([](Parts& p) { p.R6 = 0.60L * 250000 + 15000; })},
        {{"--bass-taper", "revlog", "--bass", "5"}, with([](Parts& p) { p.R6 = 0.90L * 250000 + 15000; })},
        {{"--mid-taper", "log20", "--mid", "5"}, with([](Parts& p) { p.R5 = 0.20L * 100000; })},
        {{"--mid-taper", "lin", "--mid", "4"}, with([](Parts& p) { p.R5 = 0.40L * 100000; })},
        {{"--treble-taper", "log10", "--treble", "5"}, with([](Parts& p) { p.Ra2 = 25000, p.Ra1 = 225000; })},
        {{"--treble-taper", "revlog", "--treble", "2.5"}, with([](Parts& p) { p.Ra2 = 112500, p.Ra1 = 137500; })},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--freq", "20,150,1000,6000,30000"});
        ExpectMatchesNodal(Good(args), c.parts, Joined(c.args));
    }
}

// Worked values for two settings of the knobs.
TEST(CliResponse, KnobSettingsReproduceTheWorkedValues) {
    struct Case {
        std::vector<std::string> args;
        long double f, gain;
    };
    const Case cases[] = {
        {{"--mid", "0"}, 100, -11.3775L},   {{"--mid", "0"}, 300, -31.0423L},   {{"--mid", "0"}, 1000, -9.5714L},
        {{"--treble", "0", "--bass", "0", "--mid", "0"}, 100, -20.7738L},
        {{"--treble", "0", "--bass", "0", "--mid", "0"}, 10000, -45.5608L},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--freq", FreqList({c.f})});
        const Csv csv = Good(args);
        ASSERT_EQ(csv.rows.size(), 1u);
        EXPECT_NEAR(static_cast<double>(csv.rows[0].gain), static_cast<double>(c.gain), 0.5e-4 + 1e-9)
            << Joined(c.args) << " at " << static_cast<double>(c.f) << " Hz";
    }
}

// A value typed as engineers write it reaches the computation as the same
// number as its plain spelling: the outputs agree byte for byte.
TEST(CliResponse, EngineersSpellingsEqualPlainOnes) {
    const std::pair<std::string, std::string> same[][2] = {
        {{"--R6", "4k7"}, {"--R6", "4700"}},
        {{"--R21", "2M2"}, {"--R21", "2.2e6"}},
        {{"--C2", "250pF"}, {"--C2", "2.5e-10"}},
        {{"--C3", "100nF"}, {"--C3", "1e-7"}},
        {{"--C4", "4n7"}, {"--C4", "4.7e-9"}},
        {{"--C3", "0.1u"}, {"--C3", "1e-7"}},
        {{"--C3", "1\xc2\xb5"}, {"--C3", "1e-6"}},
        {{"--bass-pot", "1meg"}, {"--bass-pot", "1e6"}},
        {{"--mid-pot", "1MEG"}, {"--mid-pot", "1000000"}},
        {{"--treble-pot", "250kohm"}, {"--treble-pot", "250000"}},
        {{"--R26", "15k\xe2\x84\xa6"}, {"--R26", "15000"}},
        {{"--to", "20k"}, {"--to", "20000"}},
    };
    for (const auto& pair : same) {
        std::vector<std::string> args[2];
        for (int k = 0; k < 2; ++k) {
            args[k] = {pair[k].first, pair[k].second, "--switch", "closed", "--columns", "30", "--format", "csv"};
        }
        const Outcome typed = Response(args[0]), plain = Response(args[1]);
        ASSERT_EQ(plain.status, 0) << Joined(args[1]) << "\n" << plain.err;
        EXPECT_EQ(typed.status, 0) << Joined(args[0]) << "\n" << typed.err;
        EXPECT_EQ(typed.out, plain.out) << Joined(args[0]) << " against" << Joined(args[1]);
    }
}

// Every option given with its default value changes nothing, byte for byte.
TEST(CliResponse, ExplicitDefaultsEqualNoOptions) {
    const Outcome plain = Response({"--columns", "40", "--format", "csv", "--summary"});
    const Outcome spelled =
        Response({"--R6", "100000", "--R21", "100000", "--switch", "open", "--C2", "2.5e-10", "--C3", "1e-7", "--C4",
                  "4.7e-8", "--treble-pot", "250000", "--bass-pot", "250000", "--mid-pot", "100000", "--R26", "15000",
                  "--treble", "10", "--bass", "10", "--mid", "10", "--from", "10", "--to", "40000", "--columns", "40",
                  "--format", "csv", "--summary", "--height", "488"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(spelled.status, 0) << spelled.err;
    EXPECT_EQ(spelled.out, plain.out);
    // And the defaults themselves are the worked example's circuit.
    ExpectMatchesNodal(ParseCsv(plain.out), kDefaults, "defaults");
}

// ---------------------------------------------------------------------------
// The summary: extremes of the stored sweep and the fit of both plots.

long double Round(long double x) { return std::nearbyint(x); } // ties to even in the default mode

TEST(CliResponse, SummaryFollowsTheFittingRules) {
    enum Branch { Plain, Cut30dB, Flat };
    struct Case {
        std::vector<std::string> args;
        int height;
        Branch branch;
    };
    const Case cases[] = {
        {{}, 488, Plain},
        {{"--height", "301", "--columns", "200"}, 301, Plain},
        {{"--height", "303", "--bass", "2", "--columns", "333"}, 303, Plain},
        {{"--treble", "0", "--bass", "0", "--mid", "0", "--height", "600"}, 600, Cut30dB},
        {{"--from", "1e7", "--to", "1.0000001e7", "--columns", "10", "--height", "200"}, 200, Flat},
        {{"--height", "100", "--columns", "50"}, 100, Plain}, // the lowest height
    };
    const char* const names[] = {"gain_max_db",     "gain_min_db",      "magnitude_min_db", "magnitude_mid_db",
                                 "phase_max_rad",   "phase_min_rad",    "phase_mid_deg",    "height",
                                 "magnitude_gr_uniteY", "magnitude_yorig", "phase_gr_uniteY", "phase_yorig"};
    for (const Case& c : cases) {
        const std::string what = Joined(c.args);
        std::vector<std::string> args = c.args;
        args.push_back("--summary");
        const Csv csv = Good(args);
        ASSERT_FALSE(csv.rows.empty()) << what;
        ASSERT_EQ(csv.summary.size(), std::size(names)) << what;
        for (std::size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(csv.summary[i].first, names[i]) << what;

        auto gainOrder = [](const Row& a, const Row& b) { return a.gain < b.gain; };
        auto phaseOrder = [](const Row& a, const Row& b) { return a.phase < b.phase; };
        const Row& hiGain = *std::max_element(csv.rows.begin(), csv.rows.end(), gainOrder);
        const Row& loGain = *std::min_element(csv.rows.begin(), csv.rows.end(), gainOrder);
        const Row& hiPhase = *std::max_element(csv.rows.begin(), csv.rows.end(), phaseOrder);
        const Row& loPhase = *std::min_element(csv.rows.begin(), csv.rows.end(), phaseOrder);

        // The extremes are stored samples, printed the same way as the rows.
        EXPECT_EQ(csv.Summary("gain_max_db"), hiGain.gainText) << what;
        EXPECT_EQ(csv.Summary("gain_min_db"), loGain.gainText) << what;
        EXPECT_EQ(csv.Summary("phase_max_rad"), hiPhase.phaseText) << what;
        EXPECT_EQ(csv.Summary("phase_min_rad"), loPhase.phaseText) << what;
        const long double maxT = Number(csv.Summary("gain_max_db"));
        const long double minT = Number(csv.Summary("magnitude_min_db"));
        const long double maxP = hiPhase.phase, minP = loPhase.phase;
        const bool cut = hiGain.gain - loGain.gain > 30;
        EXPECT_EQ(cut, c.branch == Cut30dB) << what << ": the case does not exercise what it says";
        if (cut)
            EXPECT_NEAR(static_cast<double>(minT), static_cast<double>(maxT - 12), 1e-12) << what;
        else
            EXPECT_EQ(csv.Summary("magnitude_min_db"), loGain.gainText) << what;

        const long double medT = (maxT + minT) / 2;
        EXPECT_NEAR(static_cast<double>(Number(csv.Summary("magnitude_mid_db"))), static_cast<double>(medT), 1e-12) << what;
        const long double medP = (maxP + minP) / 2 * 57; // degree mode, 57 to the radian
        EXPECT_NEAR(static_cast<double>(Number(csv.Summary("phase_mid_deg"))), static_cast<double>(medP), 1e-12) << what;
        EXPECT_EQ(csv.Summary("height"), std::to_string(c.height)) << what;

        const long double h = c.height;
        const bool flat = maxT - minT < 1e-6L;
        EXPECT_EQ(flat, c.branch == Flat) << what << ": the case does not exercise what it says";
        const long double magUnit = flat ? 10 : (h - 40) / (maxT - minT);
        EXPECT_NEAR(static_cast<double>(Number(csv.Summary("magnitude_gr_uniteY")) / magUnit), 1.0, 1e-12) << what;
        EXPECT_EQ(Number(csv.Summary("magnitude_yorig")), Round(h / 2) + Round(medT * magUnit)) << what;

        long double phUnit = maxP - minP == 0 ? 10 : (h - 60) / (maxP - minP);
        phUnit /= 57;
        const bool capped = phUnit > h;
        if (capped) phUnit = (h - 60) / 2;
        EXPECT_EQ(capped, c.branch == Flat) << what;
        EXPECT_NEAR(static_cast<double>(Number(csv.Summary("phase_gr_uniteY")) / phUnit), 1.0, 1e-12) << what;
        // Both scales point up: a larger gain or phase is drawn higher.
        EXPECT_GT(Number(csv.Summary("magnitude_gr_uniteY")), 0) << what;
        EXPECT_GT(Number(csv.Summary("phase_gr_uniteY")), 0) << what;
        EXPECT_EQ(Number(csv.Summary("phase_yorig")), Round(h / 2) + Round(medP * phUnit)) << what;
    }
}

// The table format prints the same summary items.
TEST(CliResponse, SummaryInTableFormat) {
    const Outcome r = Response({"--columns", "20", "--summary", "--height", "300"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Csv csv = Good({"--columns", "20", "--summary", "--height", "300"});
    const std::size_t blank = r.out.find("\n\n");
    ASSERT_NE(blank, std::string::npos) << r.out;
    std::istringstream in(r.out.substr(blank + 2));
    for (const auto& [name, value] : csv.summary) {
        std::string n, v;
        ASSERT_TRUE(in >> n >> v) << "missing " << name;
        EXPECT_EQ(n, name);
        EXPECT_EQ(v, value) << name;
    }
    std::string extra;
    EXPECT_FALSE(in >> extra) << "extra text: " << extra;
}

// ---------------------------------------------------------------------------
// Refusals

TEST(CliResponse, BadInputIsRefusedOnOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> named; // what the message must contain
    };
    const Case cases[] = {
        // Not a finite number.
        {{"--R6", "abc"}, {"--R6", "'abc'"}},
        {{"--C2", "1e999"}, {"--C2", "'1e999'"}},
        {{"--R21", "-1e999"}, {"--R21", "'-1e999'"}},
        {{"--R26", "nan"}, {"--R26", "'nan'"}},
        {{"--C4", "inf"}, {"--C4", "'inf'"}},
        {{"--R6", ""}, {"--R6", "''"}},
        {{"--C3="}, {"--C3", "''"}},
        {{"--bass-pot", "250kk"}, {"--bass-pot", "'250kk'"}},
        {{"--C2", "250,5.5p"}, {"--C2", "'250,5.5p'"}}, // two decimal separators
        // Engineers' spellings gone wrong.
        {{"--R6", "4k7k"}, {"--R6", "'4k7k'", "not a number"}},
        {{"--R21", "4kk"}, {"--R21", "'4kk'", "not a number"}},
        {{"--R26", "k"}, {"--R26", "'k'", "not a number"}},
        {{"--C2", "1e"}, {"--C2", "'1e'", "not a number"}},
        {{"--C3", "1.2.3"}, {"--C3", "'1.2.3'", "not a number"}},
        {{"--C4", "22 n"}, {"--C4", "'22 n'", "not a number"}},
        {{"--C4", "nF"}, {"--C4", "'nF'", "not a number"}},
        {{"--mid-pot", "ohm"}, {"--mid-pot", "'ohm'", "not a number"}},
        {{"--treble-pot", "4.7k3"}, {"--treble-pot", "'4.7k3'", "not a number"}},
        {{"--bass-pot", "1e3k7"}, {"--bass-pot", "'1e3k7'", "not a number"}},
        {{"--to", "40kHz"}, {"--to", "'40kHz'", "not a number"}},
        {{"--C2", "1e-300p"}, {"--C2", "'1e-300p'", "range"}},
        {{"--treble", "x"}, {"--treble", "'x'"}},
        // Capacitances above 0, resistances 0 or more.
        {{"--C2", "0"}, {"--C2", "'0'"}},
        {{"--C3", "-1n"}, {"--C3", "'-1n'"}},
        {{"--C4", "-0"}, {"--C4", "'-0'"}},
        {{"--R6", "-1"}, {"--R6", "'-1'"}},
        {{"--R21", "-5k"}, {"--R21", "'-5k'"}},
        {{"--R26", "-0.5"}, {"--R26", "'-0.5'"}},
        {{"--treble-pot", "-250k"}, {"--treble-pot", "'-250k'"}},
        {{"--bass-pot", "-1"}, {"--bass-pot", "'-1'"}},
        {{"--mid-pot", "-1M"}, {"--mid-pot", "'-1M'"}},
        {{"--R6", "0", "--R21", "0", "--switch", "closed"}, {"--switch", "closed", "R6", "R21"}},
        {{"--switch", "on"}, {"--switch", "'on'"}},
        // Settings 0..10 in tenths.
        {{"--bass", "10.5"}, {"--bass", "'10.5'"}},
        {{"--treble", "10.1"}, {"--treble", "'10.1'"}},
        {{"--mid", "-1"}, {"--mid", "'-1'"}},
        {{"--mid", "-0.1"}, {"--mid", "'-0.1'"}},
        {{"--treble", "3.55"}, {"--treble", "'3.55'"}},
        {{"--bass", "0.05"}, {"--bass", "'0.05'"}},
        // The range.
        {{"--from", "0"}, {"--from", "'0'"}},
        {{"--from", "-10"}, {"--from", "'-10'"}},
        {{"--to", "0"}, {"--to", "'0'"}},
        {{"--to", "-1k"}, {"--to", "'-1k'"}},
        {{"--from", "1e999"}, {"--from", "'1e999'"}},
        {{"--from", "100", "--to", "100"}, {"--from", "100", "--to"}},
        {{"--from", "200", "--to", "100"}, {"--from", "200", "--to", "100"}},
        {{"--from", "50000"}, {"--from", "50000", "--to", "40000"}},
        {{"--columns", "0"}, {"--columns", "'0'"}},
        {{"--columns", "1441"}, {"--columns", "'1441'"}},
        {{"--columns", "12.5"}, {"--columns", "'12.5'"}},
        {{"--columns", "-3"}, {"--columns", "'-3'"}},
        {{"--columns", ""}, {"--columns", "''"}},
        {{"--columns", "1e2"}, {"--columns", "'1e2'"}},
        {{"--height", "0"}, {"--height", "'0'"}},
        {{"--format", "xml"}, {"--format", "'xml'"}},
        // Frequencies of --freq.
        {{"--freq", "10,0,20"}, {"--freq", "'0'"}},
        {{"--freq", "10,x"}, {"--freq", "'x'"}},
        {{"--freq", "10,,20"}, {"--freq", "''"}},
        {{"--freq", "100,"}, {"--freq", "''"}},
        {{"--freq", "-5"}, {"--freq", "'-5'"}},
        {{"--freq", "1e999"}, {"--freq", "'1e999'"}},
        {{"--freq", "100", "--columns", "10"}, {"--freq"}},
        {{"--freq", "100", "--summary"}, {"--summary"}},
        // Finite values whose computation overflows the double fields: refused, not printed as nan.
        {{"--R6", "1e300", "--freq", "1000"}, {"overflow", "1000 Hz"}},
        {{"--C2", "1e-300", "--columns", "4"}, {"overflow"}},
        // A load that leaves the gain to the rounding of the solve (columns
        // jumped by thousands of dB): refused too, not printed as noise.
        {{"--load-c", "1e100"}, {"overflow", "reliable digits"}},
        {{"--load-r", "1e-15", "--freq", "1000"}, {"overflow", "1000 Hz"}},
        // Whatever the value holds, the message stays one short line.
        {{"--R6", "1\n"}, {"--R6", "'1\\n'"}},
        {{"--R6", "\n\r\t\x1b[2J"}, {"--R6", "'\\n\\r\\t\\x1b[2J'"}},
        {{"--R6", std::string(100000, '1')}, {"--R6", "'" + std::string(40, '1') + "...'"}},
        {{"--C2", std::string(50000, '7') + "p"}, {"--C2", "..."}},
        {{"--R6\nx", "1"}, {"--R6\\nx", "unknown"}},
        {{"--R6=\n"}, {"--R6", "'\\n'"}},
        {{"--freq", "10,\n"}, {"--freq", "'\\n'"}},
        {{"--R6", "1e-400"}, {"--R6", "'1e-400'", "range"}},
        {{"--C2", "1e-300f"}, {"--C2", "range"}},
        {{"--R26", "1e308G"}, {"--R26", "range"}},
        // A plot needs rows for its labels and its fit.
        {{"--height", "99", "--summary"}, {"--height", "'99'", "100"}},
        {{"--height", "1", "--summary"}, {"--height", "'1'"}},
        {{"--height", "60"}, {"--height", "'60'"}},
        // Unknown options and missing values.
        {{"--bogus", "1"}, {"--bogus"}},
        {{"--r6", "1k"}, {"--r6"}},
        {{"-x"}, {"-x"}},
        {{"stray"}, {"stray"}},
        {{"--R6"}, {"--R6", "missing"}},
        {{"--columns", "10", "--freq"}, {"--freq", "missing"}},
    };
    for (const Case& c : cases) {
        const std::string what = Joined(c.args);
        ExpectRefusal(Response(c.args), what, c.named);
    }
}

// A refusal quotes each value as it was typed, not the number read from it,
// and speaks English whichever command refuses.
TEST(CliMessages, QuoteWhatWasTypedInEnglish) {
    const std::string dir = testing::TempDir() + "tonestack-cli-messages";
    std::filesystem::create_directories(dir);
    // A circuit file whose lower bound is written as engineers write it.
    const Outcome written = RunTool({"circuit", "--from", "20k", "--to", "30k"});
    ASSERT_EQ(written.status, 0) << written.err;
    const std::string file = dir + "/from-20k.tonestack";
    {
        std::ofstream(file, std::ios::binary) << written.out;
    }
    struct Case {
        std::vector<std::string> args;
        std::string line; // the whole of stderr
    };
    const Case cases[] = {
        {{"response", "--from", "20k", "--to", "20000"}, "tonestack-cli response: --from: '20k' must be below --to '20000'\n"},
        {{"response", "--to", "0.5k", "--from=1e3"}, "tonestack-cli response: --from: '1e3' must be below --to '0.5k'\n"},
        {{"response", "--from", "+400", "--to", "400.0"}, "tonestack-cli response: --from: '+400' must be below --to '400.0'\n"},
        {{"netlist", "--from", "2k", "--to", "1k5"}, "tonestack-cli netlist: --from: '2k' must be below --to '1k5'\n"},
        {{"family", "--pot", "mid", "--from", "1k", "--to", "1000"},
         "tonestack-cli family: --from: '1k' must be below --to '1000'\n"},
        {{"circuit", "--from", "50k"}, "tonestack-cli circuit: --from: '50k' must be below --to '40000'\n"},
        {{"plot", "--out", dir + "/never", "--from", "4e4"}, "tonestack-cli plot: --from: '4e4' must be below --to '40000'\n"},
        // A bound from a circuit file, as the file writes it.
        {{"response", "--circuit", file, "--to", "10k"}, "tonestack-cli response: --from: '20k' must be below --to '10k'\n"},
        // A frequency of --freq where the computation fails.
        {{"response", "--R6", "1e300", "--freq", "20,1k"},
         "tonestack-cli response: the component values overflow the computation at 20 Hz (the gain or the phase is "
         "not a finite number, or has no reliable digits left)\n"},
        {{"response", "--R6", "1e300", "--freq", "0.1k"},
         "tonestack-cli response: the component values overflow the computation at 0.1k Hz (the gain or the phase is "
         "not a finite number, or has no reliable digits left)\n"},
        {{"family", "--pot", "bass", "--bass-pot", "1e300", "--freq", "1e3"},
         "tonestack-cli family: --pot bass at 10: the component values overflow the computation at 1e3 Hz (the gain "
         "or the phase is not a finite number, or has no reliable digits left)\n"},
        // Which pot turns is never guessed, and the question is asked in English.
        {{"family"}, "tonestack-cli family: --pot: missing; the pot the family turns is one of mid, bass and treble\n"},
    };
    for (const Case& c : cases) {
        const Outcome r = RunTool(c.args);
        EXPECT_EQ(r.status, 2) << Joined(c.args);
        EXPECT_EQ(r.out, "") << Joined(c.args);
        EXPECT_EQ(r.err, c.line) << Joined(c.args);
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/never"));
    std::filesystem::remove_all(dir);
}

// As a whole word: "--R2" inside "--R21" or "--treble" inside "--treble-pot"
// does not count.
bool ListsWord(const std::string& text, const std::string& name) {
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const char next = at + name.size() < text.size() ? text[at + name.size()] : ' ';
        if (next == ' ' || next == ',' || next == '\n' || next == '=') return true;
    }
    return false;
}

TEST(CliResponse, HelpListsEveryOption) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--help"}, {"--R6", "1k", "-h"}}) {
        const Outcome r = Response(args);
        EXPECT_EQ(r.status, 0) << Joined(args);
        EXPECT_EQ(r.err, "") << Joined(args);
        for (const char* option : {"--R6", "--R21", "--switch", "--C2", "--C3", "--C4", "--treble-pot", "--bass-pot",
                                   "--mid-pot", "--R26", "--treble", "--bass", "--mid", "--from", "--to", "--columns",
                                   "--freq", "--format", "--summary", "--height", "--help"})
            EXPECT_TRUE(ListsWord(r.out, option)) << Joined(args) << ": help does not list " << option << "\n" << r.out;
    }
}

// ---------------------------------------------------------------------------
// The table for people

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Every cell has a blank before it, and a frequency keeps five significant
// digits whatever its size: the table says what the CSV says.
TEST(CliResponse, TableCellsStaySeparateAndReadable) {
    const std::vector<std::vector<std::string>> runs = {
        {"--freq", "1e60,1e30,1e308,1e-5,4e-5,0.05,0.1,3,999999999.5,9999999999,1e10"},
        {"--from", "1e307", "--to", "1e308", "--columns", "3"},
        {"--from", "1e-5", "--to", "1e30", "--columns", "14"},
        {"--treble", "0", "--bass", "0", "--R26", "0", "--columns", "3"}, // -inf gains
    };
    for (const auto& args : runs) {
        const std::string what = Joined(args);
        const Outcome table = Response(args);
        ASSERT_EQ(table.status, 0) << what << "\nstderr: " << table.err;
        EXPECT_EQ(table.err, "") << what;
        for (const char c : table.out)
            ASSERT_TRUE(c == '\n' || (c >= ' ' && c <= '~')) << what << ": byte " << int(static_cast<unsigned char>(c));
        const Csv csv = Good(args);
        std::istringstream lines(table.out);
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(Words(line), (std::vector<std::string>{"column", "frequency_hz", "gain_db", "phase_rad"})) << what;
        for (const Row& r : csv.rows) {
            ASSERT_TRUE(std::getline(lines, line)) << what;
            const auto w = Words(line);
            ASSERT_EQ(w.size(), 4u) << what << ": '" << line << "'";
            EXPECT_EQ(w[0], r.column.empty() ? "-" : r.column) << what;
            const long double f = Number(w[1]);
            EXPECT_LE(std::fabs(f / r.freq - 1), 5e-5L) << what << ": " << w[1] << " for " << r.freqText;
            if (std::isinf(r.gain))
                EXPECT_EQ(w[2], r.gainText) << what;
            else
                EXPECT_NEAR(std::stod(w[2]), static_cast<double>(r.gain), 1e-6) << what;
            EXPECT_NEAR(std::stod(w[3]), static_cast<double>(r.phase), 1e-6) << what;
        }
        EXPECT_FALSE(std::getline(lines, line)) << what << ": extra line '" << line << "'";
    }
}

// ---------------------------------------------------------------------------
// The summary of circuits at the edges

// With the wiper grounded there is no gain to take extremes of: the summary
// says so instead of printing the fit's starting values.
TEST(CliResponse, SummaryOfAGroundedOutputSaysSo) {
    const std::vector<std::vector<std::string>> circuits = {
        {"--treble", "0", "--bass", "0", "--R26", "0"},
        {"--R6", "0", "--R21", "0", "--treble-pot", "0", "--bass-pot", "0", "--mid-pot", "0", "--R26", "0"},
    };
    for (std::vector<std::string> args : circuits) {
        args.insert(args.end(), {"--columns", "20", "--summary"});
        const std::string what = Joined(args);
        const Csv csv = Good(args);
        ASSERT_EQ(csv.rows.size(), 21u) << what;
        for (const Row& r : csv.rows) EXPECT_EQ(r.gainText, "-inf") << what;
        EXPECT_EQ(csv.summary, (std::vector<std::pair<std::string, std::string>>{{"output", "grounded"}})) << what;

        const Outcome table = Response(args);
        ASSERT_EQ(table.status, 0) << what;
        const std::size_t blank = table.out.find("\n\n");
        ASSERT_NE(blank, std::string::npos) << table.out;
        const auto summary = Words(table.out.substr(blank + 2));
        ASSERT_GE(summary.size(), 2u) << table.out;
        EXPECT_EQ(summary[0], "output");
        EXPECT_EQ(summary[1], "grounded");
    }
}

// A gain far below -1000 dB everywhere is still a gain: the extremes are the
// stored ones, not the values the fit starts from.
TEST(CliResponse, SummaryExtremesOfAVeryLowGain) {
    const std::vector<std::string> args = {"--treble", "0", "--bass", "0", "--R26", "1e-60", "--columns", "20",
                                           "--summary"};
    const Csv csv = Good(args);
    ASSERT_FALSE(csv.rows.empty());
    auto gainOrder = [](const Row& a, const Row& b) { return a.gain < b.gain; };
    const Row& top = *std::max_element(csv.rows.begin(), csv.rows.end(), gainOrder);
    ASSERT_LT(top.gain, -1000) << "the circuit does not exercise what it says";
    EXPECT_EQ(csv.Summary("gain_max_db"), top.gainText);
    const Row& bottom = *std::min_element(csv.rows.begin(), csv.rows.end(), gainOrder);
    EXPECT_EQ(csv.Summary("gain_min_db"), bottom.gainText);
}

// The row of 0 dB stays within a few heights of the plot wherever the curve
// lies, far from the ends of an int, however narrow the range. (The phase
// origin may legitimately lie further off: its scale is capped at a height per
// degree, so it is not checked here.)
TEST(CliResponse, SummaryMagnitudeOriginStaysNearThePlot) {
    struct Case {
        std::vector<std::string> args;
        long double height;
    };
    const Case cases[] = {
        {{}, 488},
        {{"--treble", "0", "--bass", "0", "--mid", "0", "--height", "600"}, 600},
        {{"--from", "1000", "--to", "1000.001", "--columns", "50", "--height", "100000"}, 100000},
        {{"--from", "1000", "--to", "1000.001", "--columns", "50", "--height", "100"}, 100},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--summary");
        const std::string what = Joined(args);
        const Csv csv = Good(args);
        EXPECT_LE(std::fabs(Number(csv.Summary("magnitude_yorig"))), 10 * c.height)
            << what << ": magnitude_yorig " << csv.Summary("magnitude_yorig");
    }
}

// ---------------------------------------------------------------------------
// Every value option against every kind of bad and edge value

TEST(CliOptions, EveryValueOptionTakesOrRefusesEachKindOfValue) {
    const std::string values[] = {"", "   ", "abc", "2.5", "1,5", "0", "-1", "1e400", "1e-400", "nan", "inf",
                                  std::string(100000, '1')};
    const std::string dir = testing::TempDir() + "tonestack-cli-options";
    std::filesystem::remove_all(dir);
    struct Option {
        std::string command, name;
        std::string verdicts; // per value: A accepted, R refused
        std::vector<std::string> context = {};
    };
    // clang-format off
    const Option options[] = {
        //                                    "" "  " abc 2.5 1,5 0 -1 1e400 1e-400 nan inf long
        {"response", "--R6",         "RRRAAARRRRRR"},
        {"response", "--R21",        "RRRAAARRRRRR"},
        {"response", "--R26",        "RRRAAARRRRRR"},
        {"response", "--treble-pot", "RRRAAARRRRRR"},
        {"response", "--bass-pot",   "RRRAAARRRRRR"},
        {"response", "--mid-pot",    "RRRAAARRRRRR"},
        {"response", "--C2",         "RRRAARRRRRRR"},
        {"response", "--C3",         "RRRAARRRRRRR"},
        {"response", "--C4",         "RRRAARRRRRRR"},
        {"response", "--treble",     "RRRAAARRRRRR"},
        {"response", "--bass",       "RRRAAARRRRRR"},
        {"response", "--mid",        "RRRAAARRRRRR"},
        {"response", "--from",       "RRRAARRRRRRR"},
        {"response", "--to",         "RRRAARRRRRRR", {"--from", "1"}},
        {"response", "--columns",    "RRRRRRRRRRRR"},
        {"response", "--height",     "RRRRRRRRRRRR", {"--summary"}},
        {"response", "--freq",       "RRRAARRRRRRR"},
        {"response", "--switch",     "RRRRRRRRRRRR"},
        {"response", "--format",     "RRRRRRRRRRRR"},
        {"plot",     "--R6",         "RRRAAARRRRRR"},
        {"plot",     "--R21",        "RRRAAARRRRRR"},
        {"plot",     "--R26",        "RRRAAARRRRRR"},
        {"plot",     "--treble-pot", "RRRAAARRRRRR"},
        {"plot",     "--bass-pot",   "RRRAAARRRRRR"},
        {"plot",     "--mid-pot",    "RRRAAARRRRRR"},
        {"plot",     "--C2",         "RRRAARRRRRRR"},
        {"plot",     "--C3",         "RRRAARRRRRRR"},
        {"plot",     "--C4",         "RRRAARRRRRRR"},
        {"plot",     "--treble",     "RRRAAARRRRRR"},
        {"plot",     "--bass",       "RRRAAARRRRRR"},
        {"plot",     "--mid",        "RRRAAARRRRRR"},
        {"plot",     "--from",       "RRRAARRRRRRR"},
        {"plot",     "--to",         "RRRAARRRRRRR", {"--from", "1"}},
        {"plot",     "--width",      "RRRRRRRRRRRR"},
        {"plot",     "--height",     "RRRRRRRRRRRR"},
        {"plot",     "--switch",     "RRRRRRRRRRRR"},
        {"plot",     "--theme",      "RRRRRRRRRRRR"},
        {"plot",     "--unit",       "RRRRRRRRRRRR"},
        {"plot",     "--format",     "RRRRRRRRRRRR"},
        {"netlist",  "--R6",         "RRRAAARRRRRR"},
        {"netlist",  "--C2",         "RRRAARRRRRRR"},
        {"netlist",  "--treble",     "RRRAAARRRRRR"},
        {"netlist",  "--from",       "RRRAARRRRRRR"},
        {"netlist",  "--columns",    "RRRRRRRRRRRR"},
        {"family",   "--R26",        "RRRAAARRRRRR", {"--pot", "mid"}},
        {"family",   "--C4",         "RRRAARRRRRRR", {"--pot", "mid"}},
        {"family",   "--bass",       "RRRAAARRRRRR", {"--pot", "mid"}},
        {"family",   "--mid",        "RRRRRRRRRRRR", {"--pot", "mid"}}, // the family's own pot
        {"family",   "--to",         "RRRAARRRRRRR", {"--pot", "mid", "--from", "1"}},
        {"family",   "--columns",    "RRRRRRRRRRRR", {"--pot", "mid"}},
        {"family",   "--freq",       "RRRAARRRRRRR", {"--pot", "bass"}},
        {"family",   "--format",     "RRRRRRRRRRRR", {"--pot", "mid"}},
        {"family",   "--pot",        "RRRRRRRRRRRR"},
        {"response", "--source-r",   "RRRAAARRRRRR"},
        {"response", "--load-r",     "RRRAARRRRRRR"},
        {"response", "--load-c",     "RRRAAARRRRRR"},
        {"response", "--treble-taper", "RRRRRRRRRRRR"},
        {"response", "--bass-taper", "RRRRRRRRRRRR"},
        {"response", "--mid-taper",  "RRRRRRRRRRRR"},
        {"plot",     "--source-r",   "RRRAAARRRRRR"},
        {"plot",     "--load-r",     "RRRAARRRRRRR"},
        {"plot",     "--load-c",     "RRRAAARRRRRR"},
        {"netlist",  "--load-c",     "RRRAAARRRRRR"},
        {"netlist",  "--mid-taper",  "RRRRRRRRRRRR"},
        {"family",   "--source-r",   "RRRAAARRRRRR", {"--pot", "mid"}},
        {"family",   "--bass-taper", "RRRRRRRRRRRR", {"--pot", "bass"}},
    };
    // clang-format on
    for (const Option& o : options) {
        ASSERT_EQ(o.verdicts.size(), std::size(values)) << o.name;
        for (std::size_t i = 0; i < std::size(values); ++i) {
            std::vector<std::string> args = {o.command};
            args.insert(args.end(), o.context.begin(), o.context.end());
            if (o.command == "plot") args.insert(args.end(), {"--out", dir});
            // Short tables: the values, not the rows, are under test.
            if (o.command != "plot" && o.name != "--columns" && o.name != "--freq")
                args.insert(args.end(), {"--columns", "4"});
            args.insert(args.end(), {o.name, values[i]});
            const std::string what = Joined(args);
            const Outcome r = RunTool(args);
            if (o.verdicts[i] == 'R') {
                ExpectRefusal(r, what, {o.name + ":"});
                continue;
            }
            if (o.command != "plot") {
                EXPECT_EQ(r.status, 0) << what << "\nstderr: " << r.err;
                EXPECT_EQ(r.err, "") << what;
                EXPECT_GE(std::count(r.out.begin(), r.out.end(), '\n'), 2) << what;
                std::string lower = r.out;
                std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
                EXPECT_EQ(lower.find("nan"), std::string::npos) << what << "\n" << r.out;
                EXPECT_EQ(lower.find("inf"), std::string::npos) << what << "\n" << r.out;
            } else {
#ifdef TONESTACK_CLI_HAS_PLOT
                // Qt may say things of its own on stderr; the pictures' paths are the output.
                EXPECT_EQ(r.status, 0) << what << "\nstderr: " << r.err;
                EXPECT_EQ(r.out, dir + "/magnitude.png\n" + dir + "/phase.png\n") << what;
#else
                EXPECT_EQ(r.status, 1) << what << "\nstderr: " << r.err; // parsed, but no windows to draw with
#endif
            }
        }
    }
    std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------------------
// The plot command refuses before it draws

TEST(CliPlot, RefusesWhatResponseRefusesBeforeDrawing) {
    const std::string dir = testing::TempDir() + "tonestack-cli-refused";
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {{"--R6", "1e308"}, {"overflow", "10 Hz"}},
        {{"--C2", "1e-300"}, {"overflow"}},
        {{"--from", "1e-300", "--to", "1e-290"}, {"overflow", "1e-300 Hz"}},
        {{"--height", "99"}, {"--height", "'99'"}},
        {{"--R6", "1\n"}, {"--R6", "'1\\n'"}},
        {{"--out"}, {"--out", "missing"}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir);
        std::vector<std::string> args = {"--out", dir};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string what = Joined(args);
        const Outcome r = Plot(args);
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << "\nstderr: " << r.err;
        for (const std::string& part : c.named)
            EXPECT_NE(r.err.find(part), std::string::npos) << what << ": the message does not name " << part
                                                           << "\nstderr: " << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir)) << what << ": a refused plot made its folder";
    }
    std::filesystem::remove_all(dir);
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

#ifdef TONESTACK_CLI_HAS_PLOT

// --format picks the pictures' format; PNG as before when it is left out.
TEST(CliPlot, FormatChoosesThePictures) {
    struct Case {
        std::vector<std::string> args;
        std::string suffix, other;
    };
    const Case cases[] = {
        {{}, ".png", ".svg"},
        {{"--format", "png"}, ".png", ".svg"},
        {{"--format=svg"}, ".svg", ".png"},
    };
    const std::string dir = testing::TempDir() + "tonestack-cli-format";
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir);
        std::vector<std::string> args = {"--out", dir, "--width", "300", "--height", "200"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string what = Joined(args);
        const Outcome r = Plot(args);
        // Qt may say things of its own on stderr; the pictures' paths are the output.
        ASSERT_EQ(r.status, 0) << what << "\nstderr: " << r.err;
        EXPECT_EQ(r.out, dir + "/magnitude" + c.suffix + "\n" + dir + "/phase" + c.suffix + "\n") << what;
        for (const std::string name : {"magnitude", "phase"}) {
            const std::string text = FileText(dir + "/" + name + c.suffix);
            if (c.suffix == ".png")
                EXPECT_EQ(text.substr(0, 8), "\x89PNG\r\n\x1a\n") << what << ": " << name;
            else
                EXPECT_TRUE(text.rfind("<?xml", 0) == 0 && text.find("<svg") != std::string::npos)
                    << what << ": " << name << " begins " << text.substr(0, 80);
            EXPECT_FALSE(std::filesystem::exists(dir + "/" + name + c.other)) << what;
        }
    }
    std::filesystem::remove_all(dir);
}

// A picture that cannot be written is one line naming it, status 2, and no
// paths on stdout.
TEST(CliPlot, PicturesThatCannotBeWrittenFailOnOneLine) {
    const std::string dir = testing::TempDir() + "tonestack-cli-unwritable";
    struct Case {
        std::vector<std::string> args;
        std::string blocker; // made a folder, or a file for "out"
        std::string named;
    };
    const Case cases[] = {
        {{}, "magnitude.png", "magnitude.png"},
        {{"--format", "svg"}, "magnitude.svg", "magnitude.svg"},
        {{"--format", "svg"}, "phase.svg", "phase.svg"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir + "/" + c.blocker);
        std::vector<std::string> args = {"--out", dir, "--width", "200", "--height", "150"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string what = Joined(args) + " with " + c.blocker + " a folder";
        const Outcome r = Plot(args);
        EXPECT_EQ(r.status, 2) << what << "\nstderr: " << r.err;
        EXPECT_EQ(r.out, "") << what;
        std::size_t ours = 0;
        for (const std::string& line : Split(r.err, '\n')) {
            if (line.rfind("tonestack-cli plot: --out: ", 0) != 0) continue;
            ++ours;
            EXPECT_NE(line.find(c.named), std::string::npos) << what << ": " << line;
        }
        EXPECT_EQ(ours, 1u) << what << "\nstderr: " << r.err;
    }
    // A folder that cannot be made, with the system's reason.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/file") << "x";
    const struct {
        std::string out;
        int why;
    } folders[] = {
        {dir + "/file/sub", ENOTDIR},
        {dir + "/file", ENOTDIR},
        {dir + "/" + std::string(300, 'd') + "/sub", ENAMETOOLONG},
    };
    for (const auto& f : folders) {
        const Outcome r = Plot({"--out", f.out, "--format", "svg"});
        const std::string what = Shown(f.out);
        EXPECT_EQ(r.status, 2) << what << "\nstderr: " << r.err;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << "\nstderr: " << r.err;
        EXPECT_NE(r.err.find(std::string("cannot be created (") + std::strerror(f.why) + ")\n"), std::string::npos)
            << what << "\nstderr: " << r.err;
    }
    std::filesystem::remove_all(dir);
}

// While it lives, a file that the children of this process write stops at
// `bytes`, as on a disk with that much room: the signal that would kill them
// for it is ignored (and stays so through their exec), so that their write
// fails with the system's reason.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &before);
        rlimit limit = before;
        limit.rlim_cur = bytes;
        ignoredBefore = std::signal(SIGXFSZ, SIG_IGN);
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0) << std::strerror(errno);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, ignoredBefore);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before {};
    void (*ignoredBefore)(int) = SIG_DFL;
};

// The two pictures are a pair: when one cannot be written, neither replaces
// the older one, nothing is left beside them, and the one that failed is named
// with the system's reason.
TEST(CliPlot, BothPicturesOrNeither) {
    namespace fs = std::filesystem;
    const std::string dir = testing::TempDir() + "tonestack-cli-pair";
    struct Case {
        const char* name;
        std::string format;
        std::vector<std::string> size;
        bool danglingPhase; // phase's name a link into a missing folder; else room for the smaller picture only
    };
    // At these sizes the phase picture is the larger: the magnitude picture,
    // written first, fits.
    const Case cases[] = {
        {"room for the smaller PNG", "png", {}, false},
        {"room for the smaller SVG", "svg", {"--width", "300", "--height", "200"}, false},
        {"no place for the phase PNG", "png", {"--width", "300", "--height", "200"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--out", dir, "--format", c.format};
        args.insert(args.end(), c.size.begin(), c.size.end());
        const std::string magnitude = dir + "/magnitude." + c.format, phase = dir + "/phase." + c.format;
        // Their sizes where there is room.
        fs::remove_all(dir);
        ASSERT_EQ(Plot(args).status, 0);
        const auto magnitudeSize = fs::file_size(magnitude), phaseSize = fs::file_size(phase);
        ASSERT_NE(magnitudeSize, phaseSize);

        fs::remove_all(dir);
        fs::create_directories(dir);
        WriteFile(magnitude, "older magnitude");
        std::string failing;
        Outcome r;
        if (c.danglingPhase) {
            fs::create_symlink(dir + "/missing/phase." + c.format, phase);
            failing = phase;
            r = Plot(args);
        } else {
            WriteFile(phase, "older phase");
            failing = magnitudeSize > phaseSize ? magnitude : phase;
            const FileSizeLimit room((magnitudeSize + phaseSize) / 2);
            r = Plot(args);
        }
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("'" + failing + "'"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(std::strerror(c.danglingPhase ? ENOENT : EFBIG)), std::string::npos) << r.err;
        // A picture in place of an older file is shown by its first bytes.
        EXPECT_EQ(FileText(magnitude).substr(0, 20), "older magnitude");
        if (c.danglingPhase)
            EXPECT_FALSE(fs::exists(phase)) << "the link now names a file";
        else
            EXPECT_EQ(FileText(phase).substr(0, 20), "older phase");
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"magnitude." + c.format, "phase." + c.format}));
    }
    fs::remove_all(dir);
}

// The drawing commands need no display: a platform named in the environment
// that has none to offer changes nothing.
TEST(CliPlot, DrawingNeedsNoDisplayWhateverThePlatformNamed) {
    namespace fs = std::filesystem;
    const std::string dir = testing::TempDir() + "tonestack-cli-platform";
    std::map<std::string, std::optional<std::string>> saved;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    for (const char* platform : {"xcb", "wayland", "no-such-platform"}) {
        setenv("QT_QPA_PLATFORM", platform, 1);
        fs::remove_all(dir);
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"plot", "--out", dir, "--width", "200", "--height", "150"}, {"print", "--pdf", dir + ".pdf"}}) {
            const std::string what = std::string(platform) + Joined(args);
            const Outcome r = RunTool(args);
            EXPECT_EQ(r.status, 0) << what << "\nstderr: " << r.err;
            EXPECT_EQ(r.err, "") << what;
        }
        EXPECT_TRUE(fs::exists(dir + "/phase.png")) << platform;
        EXPECT_TRUE(fs::exists(dir + ".pdf")) << platform;
        fs::remove(dir + ".pdf");
    }
    for (const auto& [name, value] : saved)
        value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    fs::remove_all(dir);
}
#endif

// ---------------------------------------------------------------------------
// The pictures and the title block over the magnitude plot: what is refused

// A 24-bit bitmap of one colour, written by hand: this test has no image
// library. `claimedWidth` puts another width in the header than the pixels.
std::string Bitmap(int width, int height, int claimedWidth = 0) {
    const int row = (width * 3 + 3) / 4 * 4;
    const int size = 54 + row * height;
    std::string b(static_cast<std::size_t>(size), '\0');
    const auto put = [&b](int at, std::uint32_t v, int bytes) {
        for (int k = 0; k < bytes; ++k) b[static_cast<std::size_t>(at + k)] = static_cast<char>((v >> (8 * k)) & 0xff);
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, static_cast<std::uint32_t>(size), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(claimedWidth ? claimedWidth : width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, static_cast<std::uint32_t>(row * height), 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) put(54 + y * row + x * 3, 0x11c9e9, 3);
    return b;
}

// Every refusal is one line and status 2 before anything is written: no
// folder for plot, no file (not even a partial one) beside the PDF for print.
TEST(CliPictures, RefusalsAreOneLineAndWriteNothing) {
    const std::string files = testing::TempDir() + "tonestack-cli-overlay-files";
    const std::string out = testing::TempDir() + "tonestack-cli-overlay-out";
    std::filesystem::remove_all(files);
    std::filesystem::create_directories(files + "/folder.png");
    const std::string good = files + "/eq.bmp", absent = files + "/absent.png";
    WriteFile(good, Bitmap(12, 8));
    WriteFile(files + "/notes.txt", "not a picture\n");
    WriteFile(files + "/broken.png", "\x89PNG\r\n\x1a\n but nothing of a PNG after it");
    WriteFile(files + "/huge.bmp", Bitmap(2, 2, 10000));
    const std::string tooLong(Cli::MaxTitleBlock + 1, 'a');

    struct Case {
        std::vector<std::string> args;
        std::string option;             // the one refused, which the line begins with
        std::vector<std::string> named; // more that the line says
        bool read = false;              // refused by the picture reader, only in a build that draws
    };
    const std::string eqAt = "--equation-picture-at", schemAt = "--schematic-picture-at";
    const std::vector<std::string> withGood = {"--equation-picture", good};
    const auto at = [&withGood, &eqAt](const std::string& place) {
        std::vector<std::string> args = withGood;
        args.insert(args.end(), {eqAt, place});
        return args;
    };
    const std::string title = "--title-block";
    const Case cases[] = {
        // The reader's refusals: the file as given, then the reader's French reason.
        {{"--equation-picture", absent}, "--equation-picture", {"'" + absent + "': ", "Impossible d'ouvrir"}, true},
        {{"--equation-picture", files + "/notes.txt"}, "--equation-picture",
         {"/notes.txt': ", "Extension de fichier image inconnue (.txt)"}, true},
        {{"--equation-picture", files + "/broken.png"}, "--equation-picture",
         {"/broken.png': ", "Image PNG incorrecte"}, true},
        {{"--equation-picture", files + "/folder.png"}, "--equation-picture",
         {"/folder.png': ", "Impossible d'ouvrir"}, true},
        {{"--equation-picture", files + "/huge.bmp"}, "--equation-picture",
         {"/huge.bmp': ", "trop grande", "10000"}, true},
        // A good picture does not save a bad one.
        {{"--equation-picture", good, "--schematic-picture", absent}, "--schematic-picture",
         {"'" + absent + "': "}, true},
        {{"--equation-picture", ""}, "--equation-picture", {"must name"}},
        {{"--schematic-picture"}, "--schematic-picture", {"missing value"}},
        // Places: two whole numbers, the corner inside the client area.
        {at(""), eqAt, {"X,Y"}},
        {at("12"), eqAt, {"'12'", "X,Y"}},
        {at("12,"), eqAt, {"X,Y"}},
        {at(",5"), eqAt, {"X,Y"}},
        {at("1.5,2"), eqAt, {"'1.5,2'", "whole numbers"}},
        {at("1e2,3"), eqAt, {"X,Y"}},
        {at("a,b"), eqAt, {"X,Y"}},
        {at("1,2,3"), eqAt, {"X,Y"}},
        {at("12;5"), eqAt, {"X,Y"}},
        {at("2147483648,0"), eqAt, {"X,Y"}},
        {at("-1,0"), eqAt, {"'-1,0'", "X from 0 to 799"}},
        {at("0,-1"), eqAt, {"Y from 0 to 487"}},
        {at("800,0"), eqAt, {"'800,0'", "outside"}},
        {at("0,488"), eqAt, {"'0,488'", "outside"}},
        {{"--schematic-picture", good, schemAt, "300,10", "--width", "300"}, schemAt, {"X from 0 to 299"}},
        // The window's size is known only once every option is read.
        {{schemAt, "10,150", "--height", "150", "--schematic-picture", good}, schemAt, {"Y from 0 to 149"}},
        // A place without its picture.
        {{eqAt, "10,10"}, eqAt, {"without --equation-picture"}},
        {{schemAt, "10,10", "--equation-picture", good}, schemAt, {"without --schematic-picture"}},
        // The title block: bounded, no control character but line breaks and tabs.
        {{title, tooLong}, title,
         {std::to_string(Cli::MaxTitleBlock + 1) + " characters", std::to_string(Cli::MaxTitleBlock)}},
        {{title, "Ampli\a"}, title, {"\\x07"}},
        {{title, "Ampli\r\nTone"}, title, {"\\r"}},
        {{title, "\x1b[2JAmpli"}, title, {"\\x1b"}},
        {{title, "Ampli\x7f"}, title, {"\\x7f"}},
        {{title, std::string(60, 'a') + "\xc2\x85"}, title, {"\\u0085"}}, // past the echo's cut
        {{title, "Ampli \xff"}, title, {"UTF-8"}},
    };
    for (const std::string& command : {std::string("plot"), std::string("print")}) {
        for (const Case& c : cases) {
#ifndef TONESTACK_CLI_HAS_PLOT
            if (c.read) continue;
#endif
            std::filesystem::remove_all(out);
            std::vector<std::string> args = {command};
            if (command == "plot") {
                args.insert(args.end(), {"--out", out});
            } else {
                std::filesystem::create_directories(out);
                WriteFile(out + "/old.pdf", "ancien");
                args.insert(args.end(), {"--pdf", out + "/old.pdf"});
            }
            args.insert(args.end(), c.args.begin(), c.args.end());
            const std::string what = Joined(args);
            const Outcome r = RunTool(args);
            std::vector<std::string> named = c.named;
            named.push_back("tonestack-cli " + command + ": ");
            ExpectRefusal(r, what, named);
            EXPECT_EQ(r.err.rfind("tonestack-cli " + command + ": " + c.option + ": ", 0), 0u)
                << what << "\nstderr: " << r.err;
            if (command == "plot") {
                EXPECT_FALSE(std::filesystem::exists(out)) << what << ": a refused plot made its folder";
            } else {
                std::vector<std::string> left;
                for (const auto& e : std::filesystem::directory_iterator(out)) left.push_back(e.path().filename());
                EXPECT_EQ(left, std::vector<std::string>{"old.pdf"}) << what;
                EXPECT_EQ(FileText(out + "/old.pdf"), "ancien") << what;
            }
        }
    }
    std::filesystem::remove_all(files);
    std::filesystem::remove_all(out);
}

#ifdef TONESTACK_CLI_HAS_PLOT
// The edges of what is taken: the corners of the client area, blanks around
// the numbers as --width takes them, a title of the longest length counted in
// characters (not bytes), line breaks, tabs and an empty block.
TEST(CliPictures, EdgesOfWhatIsTakenAreTaken) {
    const std::string files = testing::TempDir() + "tonestack-cli-overlay-edges";
    const std::string out = files + "/out";
    std::filesystem::remove_all(files);
    std::filesystem::create_directories(files);
    const std::string eq = files + "/eq.bmp", schem = files + "/SCHEMA.BMP";
    WriteFile(eq, Bitmap(12, 8));
    WriteFile(schem, Bitmap(5, 9));
    std::string accented;
    for (std::size_t i = 0; i < Cli::MaxTitleBlock; ++i) accented += "\xc3\xa9"; // é, two bytes each
    const std::vector<std::vector<std::string>> cases = {
        {"--equation-picture", eq, "--equation-picture-at", "0,0"},
        {"--equation-picture", eq, "--equation-picture-at", "799,487"},
        {"--equation-picture=" + eq, "--equation-picture-at= 12 , +5 ", "--schematic-picture", schem},
        {"--schematic-picture", schem, "--schematic-picture-at", "199,149", "--width", "200", "--height", "150"},
        {"--title-block", std::string(Cli::MaxTitleBlock, 'a')},
        {"--title-block", accented},
        {"--title-block", "Ampli\t50 W\nTone stack\n"},
        {"--title-block="},
    };
    for (const std::vector<std::string>& c : cases) {
        std::filesystem::remove_all(out);
        std::vector<std::string> args = {"plot", "--out", out};
        args.insert(args.end(), c.begin(), c.end());
        const std::string what = Joined(args);
        const Outcome r = RunTool(args);
        EXPECT_EQ(r.status, 0) << what << "\nstderr: " << r.err;
        EXPECT_EQ(r.out, out + "/magnitude.png\n" + out + "/phase.png\n") << what;
    }
    std::filesystem::remove_all(files);
}
#endif

// ---------------------------------------------------------------------------
// Help

TEST(Cli, EveryCommandsHelpListsItsOptions) {
    const std::vector<std::string> circuit = {"--R6",       "--R21",    "--switch", "--C2",  "--C3",
                                              "--C4",       "--treble-pot", "--bass-pot", "--mid-pot", "--R26",
                                              "--treble",   "--bass",   "--mid",    "--from", "--to",
                                              "--treble-taper", "--bass-taper", "--mid-taper", "--source-r",
                                              "--load-r", "--load-c"};
    struct Case {
        std::string command;
        std::vector<std::string> options; // besides the circuit's and the range's
    };
    const Case cases[] = {
        {"family", {"--pot", "--columns", "--freq", "--format", "--help"}},
        {"netlist", {"--columns", "--columns-exact", "--help"}},
        {"plot", {"--out", "--format", "--width", "--height", "--theme", "--unit", "--equation-picture",
                  "--equation-picture-at", "--schematic-picture", "--schematic-picture-at", "--title-block", "--help"}},
        {"print", {"--pdf", "--page", "--combined", "--width", "--height", "--theme", "--unit", "--equation-picture",
                   "--equation-picture-at", "--schematic-picture", "--schematic-picture-at", "--title-block", "--help"}},
    };
    for (const Case& c : cases) {
        const Outcome r = RunTool({c.command, "--help"});
        EXPECT_EQ(r.status, 0) << c.command;
        EXPECT_EQ(r.err, "") << c.command;
        std::vector<std::string> options = circuit;
        options.insert(options.end(), c.options.begin(), c.options.end());
        for (const std::string& o : options)
            EXPECT_TRUE(ListsWord(r.out, o)) << c.command << " --help does not list " << o << "\n" << r.out;
    }
    const Outcome main = RunTool({"--help"});
    EXPECT_EQ(main.status, 0);
    for (const char* command : {"response", "family", "netlist", "plot", "print"})
        EXPECT_TRUE(ListsWord(main.out, std::string("  ") + command)) << "main help lacks " << command << "\n" << main.out;
}

// ---------------------------------------------------------------------------
// The curve family of one pot

Outcome Family(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"family"};
    all.insert(all.end(), args.begin(), args.end());
    return RunTool(all);
}

std::string FamilyHeader() {
    std::string h = "column,frequency_hz";
    for (int s = 10; s >= 0; --s) h += ",gain_db_" + std::to_string(s) + ",phase_rad_" + std::to_string(s);
    return h;
}

// The family's rows as fields, after checking what every family has: the
// header, one row per column 0..columns, 24 fields each.
std::vector<std::vector<std::string>> FamilyRows(const Outcome& r, int columns, const std::string& what) {
    EXPECT_EQ(r.status, 0) << what << "\nstderr: " << r.err;
    EXPECT_EQ(r.err, "") << what;
    std::vector<std::string> lines = Split(r.out, '\n');
    EXPECT_TRUE(!lines.empty() && lines.back().empty()) << what << ": no final newline";
    if (!lines.empty()) lines.pop_back();
    std::vector<std::vector<std::string>> rows;
    if (lines.empty()) return rows;
    EXPECT_EQ(lines[0], FamilyHeader()) << what;
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(columns) + 2) << what;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        rows.push_back(Split(lines[i], ','));
        EXPECT_EQ(rows.back().size(), 24u) << what << ": " << lines[i];
        EXPECT_EQ(rows.back()[0], std::to_string(i - 1)) << what;
    }
    return rows;
}

// Each curve of a family is, digit for digit, what `response` prints for the
// pot at that setting with the rest of the circuit unchanged.
TEST(CliFamily, EachCurveIsTheResponseAtThatSetting) {
    struct Case {
        std::string pot; // and the setting option of that pot
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"mid", {"--switch", "closed", "--C3", "22n", "--bass", "4.5", "--treble", "7"}},
        {"bass", {"--treble", "3", "--mid", "6", "--mid-pot", "250k", "--R26", "10k"}},
        {"treble", {"--treble-pot", "500k", "--mid", "0", "--from", "20", "--to", "20k"}},
        // Treble at 0 with the bass leg shorted grounds the wiper: -inf, as response says.
        {"treble", {"--bass", "0", "--R26", "0"}},
        // Only the family's pot moves: a mid pot that overflows at any setting
        // but 0 is no obstacle to a bass family with the mid at 0.
        {"bass", {"--mid", "0", "--mid-pot", "1e300"}},
    };
    constexpr int columns = 12;
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--columns", std::to_string(columns)});
        std::vector<std::string> family = args;
        family.insert(family.end(), {"--pot", c.pot});
        const std::string what = Joined(family);
        const auto rows = FamilyRows(Family(family), columns, what);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(columns) + 1) << what;
        for (int setting = 10; setting >= 0; --setting) {
            std::vector<std::string> single = args;
            single.insert(single.end(), {"--" + c.pot, std::to_string(setting)});
            const Csv csv = Good(single);
            ASSERT_EQ(csv.rows.size(), rows.size()) << Joined(single);
            const std::size_t gain = 2 + 2 * static_cast<std::size_t>(10 - setting);
            for (std::size_t col = 0; col < rows.size(); ++col) {
                const auto& f = rows[col];
                if (f.size() != 24) continue;
                EXPECT_EQ(f[1], csv.rows[col].freqText) << what << ", column " << col;
                EXPECT_EQ(f[gain], csv.rows[col].gainText) << what << ", setting " << setting << ", column " << col;
                EXPECT_EQ(f[gain + 1], csv.rows[col].phaseText) << what << ", setting " << setting << ", column " << col;
            }
        }
        // The settings must really give different curves, or the case shows nothing.
        bool differ = false;
        for (const auto& f : rows) differ = differ || (f.size() == 24 && f[2] != f[22]);
        EXPECT_TRUE(differ) << what << ": settings 10 and 0 give the same curve";
    }
}

// With --freq, or with --format csv, each curve is still response's at that
// setting: at --freq's frequencies, rows without a column as response prints them.
TEST(CliFamily, TakesResponsesFrequenciesAndFormat) {
    const std::string freqs = "20,150,1k,6000,30000";
    struct Case {
        std::string pot;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"bass", {"--freq", freqs}},
        {"mid", {"--freq", freqs, "--format", "csv", "--switch", "closed", "--C4", "22n"}},
        {"treble", {"--format=csv", "--freq", "440", "--treble-pot", "1meg"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> family = c.args;
        family.insert(family.end(), {"--pot", c.pot});
        const std::string what = Joined(family);
        const Outcome r = Family(family);
        ASSERT_EQ(r.status, 0) << what << "\n" << r.err;
        EXPECT_EQ(r.err, "") << what;
        std::vector<std::string> lines = Split(r.out, '\n');
        ASSERT_TRUE(lines.size() >= 2 && lines.back().empty()) << what;
        lines.pop_back();
        EXPECT_EQ(lines[0], FamilyHeader()) << what;
        for (int setting = 10; setting >= 0; --setting) {
            std::vector<std::string> single = c.args;
            single.insert(single.end(), {"--" + c.pot, std::to_string(setting)});
            std::vector<std::string> args = single;
            if (std::find(args.begin(), args.end(), "--format") == args.end() &&
                std::find(args.begin(), args.end(), "--format=csv") == args.end())
                args.insert(args.end(), {"--format", "csv"});
            const Outcome one = Response(args);
            ASSERT_EQ(one.status, 0) << Joined(args) << "\n" << one.err;
            const Csv csv = ParseCsv(one.out);
            ASSERT_EQ(csv.rows.size() + 1, lines.size()) << what;
            const std::size_t gain = 2 + 2 * static_cast<std::size_t>(10 - setting);
            for (std::size_t i = 0; i < csv.rows.size(); ++i) {
                const auto f = Split(lines[i + 1], ',');
                ASSERT_EQ(f.size(), 24u) << what << ": " << lines[i + 1];
                EXPECT_EQ(f[0], "") << what << ": a frequency of --freq has no column";
                EXPECT_EQ(f[1], csv.rows[i].freqText) << what;
                EXPECT_EQ(f[gain], csv.rows[i].gainText) << what << ", setting " << setting;
                EXPECT_EQ(f[gain + 1], csv.rows[i].phaseText) << what << ", setting " << setting;
            }
        }
    }
    // --format csv changes nothing: CSV is what a family always was.
    const Outcome plain = Family({"--pot", "bass", "--columns", "8"});
    const Outcome csv = Family({"--pot", "bass", "--columns", "8", "--format", "csv"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out, plain.out);
}

TEST(CliFamily, RefusalsComeBeforeAnyRow) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {{"--pot", "foo"}, {"--pot", "'foo'", "mid, bass or treble"}},
        {{"--pot", ""}, {"--pot", "''"}},
        {{"--pot", "Mid"}, {"--pot", "'Mid'"}},
        {{"--pot=treble\n"}, {"--pot", "'treble\\n'"}},
        {{"--pot"}, {"--pot", "missing"}},
        // Which pot turns is never guessed.
        {{}, {"--pot", "missing", "mid, bass and treble"}},
        {{"--mid-pot", "250k", "--columns", "10"}, {"--pot", "missing", "mid, bass and treble"}},
        {{"--format", "csv"}, {"--pot", "missing", "mid, bass and treble"}},
        {{"--freq", "100"}, {"--pot", "missing", "mid, bass and treble"}},
        // The family's own pot cannot be set as well, in any order.
        {{"--pot", "mid", "--mid", "3"}, {"--mid:", "--pot mid"}},
        {{"--bass", "2", "--pot", "bass"}, {"--bass:", "--pot bass"}},
        {{"--pot", "treble", "--treble=5"}, {"--treble:", "--pot treble"}},
        // Every setting is computed before anything is printed.
        {{"--pot", "mid", "--mid-pot", "1e300"}, {"--pot mid at 10", "overflow"}},
        {{"--pot", "bass", "--bass-pot", "1e300"}, {"--pot bass at 10", "overflow"}},
        {{"--pot", "bass", "--bass-pot", "1e300", "--freq", "1000"}, {"--pot bass at 10", "overflow", "1000 Hz"}},
        // What response takes, as response refuses it.
        {{"--pot", "mid", "--freq", "100", "--columns", "10"}, {"--freq", "not both"}},
        {{"--pot", "mid", "--freq", "10,0"}, {"--freq", "'0'"}},
        {{"--pot", "mid", "--format", "table"}, {"--format", "'table'", "csv"}},
        // What only response takes.
        {{"--pot", "mid", "--summary"}, {"--summary", "unknown"}},
        {{"--pot", "mid", "--height", "300"}, {"--height", "unknown"}},
        // The circuit and the range as response refuses them.
        {{"--C2", "0"}, {"--C2", "'0'"}},
        {{"--pot", "mid", "--from", "200", "--to", "100"}, {"--from", "200", "--to"}},
        {{"--columns", "1441"}, {"--columns", "'1441'"}},
    };
    for (const Case& c : cases) {
        const std::string what = Joined(c.args);
        ExpectRefusal(Family(c.args), what, c.named);
    }
}

// ---------------------------------------------------------------------------
// The netlist

Outcome NetlistOf(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"netlist"};
    all.insert(all.end(), args.begin(), args.end());
    return RunTool(all);
}

// A value in SPICE notation: a number and a scale factor, M being milli.
long double SpiceNumber(const std::string& text) {
    static const std::pair<const char*, long double> scales[] = {
        {"MEG", 1e6L}, {"T", 1e12L}, {"G", 1e9L}, {"k", 1e3L}, {"m", 1e-3L},
        {"u", 1e-6L},  {"n", 1e-9L}, {"p", 1e-12L}, {"f", 1e-15L}};
    for (const auto& [suffix, scale] : scales) {
        const std::string s = suffix;
        if (text.size() > s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0)
            return Number(text.substr(0, text.size() - s.size())) * scale;
    }
    return Number(text);
}

// The value of the element line that starts with `start` ("R6 in slope"), or
// nothing; a 0 V source reads as 0.
std::optional<long double> ElementValue(const std::string& netlist, const std::string& start) {
    for (const std::string& line : Split(netlist, '\n')) {
        if (line.rfind(start + " ", 0) != 0) continue;
        const std::string value = line.substr(start.size() + 1);
        if (value == "DC 0") return 0;
        return SpiceNumber(value);
    }
    return std::nullopt;
}

// The netlist holds the parts the options give, under the schematic's names,
// by the same knob laws and switch as response; its analysis is one sweep by
// decades over the range, or with --columns-exact one analysis per column.
TEST(CliNetlist, HoldsThePartsOfTheOptions) {
    using Elements = std::map<std::string, long double>; // element line start, value
    const Elements defaults = {{"R6 in slope", 100000},     {"C2 in top", 250e-12L},       {"RAIGUS1 top out", 0},
                            {"RAIGUS2 out bass", 250000}, {"C3 slope bass", 100e-9L},    {"C4 slope mid", 47e-9L},
                            {"RMEDIUMS mid 0", 100000},  {"RGRAVES bass foot", 250000}, {"R26 foot 0", 15000}};
    struct Case {
        std::vector<std::string> args;
        Elements changed; // from the defaults
        long double from, to;
        int columns;
    };
    const Case cases[] = {
        {{}, {}, 10, 40000, 800},
        {{"--switch", "closed", "--treble", "0", "--columns", "5"},
         {{"R21 in slope", 100000}, {"RAIGUS1 top out", 250000}, {"RAIGUS2 out bass", 0}}, 10, 40000, 5},
        {{"--bass", "4.5", "--mid", "0", "--C2", "470p", "--from", "20", "--to", "20k", "--columns", "1"},
         {{"RGRAVES bass foot", 0.09L * 250000}, {"RMEDIUMS mid 0", 0}, {"C2 in top", 470e-12L}}, 20, 20000, 1},
        {{"--treble", "2.5", "--treble-pot", "500k", "--mid", "7", "--mid-pot", "250k", "--C3", "22n", "--C4", "0.1u",
          "--R26", "0", "--R6", "1.5M", "--R21", "2.2k", "--switch", "closed"},
         {{"RAIGUS1 top out", 375000}, {"RAIGUS2 out bass", 125000}, {"RMEDIUMS mid 0", 0.46L * 250000},
          {"C3 slope bass", 22e-9L}, {"C4 slope mid", 1e-7L}, {"R26 foot 0", 0}, {"R6 in slope", 1.5e6L},
          {"R21 in slope", 2200}},
         10, 40000, 800},
        // The driving stage behind RSOURCE, the load on the output, the laws.
        {{"--source-r", "38k", "--load-r", "1M", "--load-c", "220p", "--bass-taper", "lin", "--bass", "3",
          "--mid-taper", "revlog", "--mid", "5"},
         {{"RSOURCE src in", 38000}, {"RCHARGE out 0", 1e6L}, {"CCHARGE out 0", 220e-12L},
          {"RGRAVES bass foot", 0.3L * 250000}, {"RMEDIUMS mid 0", 0.9L * 100000}},
         10, 40000, 800},
    };
    for (const Case& c : cases) {
        for (const bool exact : {false, true}) {
            std::vector<std::string> args = c.args;
            if (exact) args.push_back("--columns-exact");
            const std::string what = Joined(args);
            const Outcome r = NetlistOf(args);
            ASSERT_EQ(r.status, 0) << what << "\nstderr: " << r.err;
            EXPECT_EQ(r.err, "") << what;
            Elements parts = defaults;
            for (const auto& [start, value] : c.changed) parts[start] = value;
            for (const auto& [start, value] : parts) {
                // A shorted leg is its 0 V source.
                std::string line = start;
                if (value == 0) line.insert(0, 1, 'V');
                const auto v = ElementValue(r.out, line);
                ASSERT_TRUE(v.has_value()) << what << ": no '" << line << "' in\n" << r.out.substr(0, 1500);
                EXPECT_LE(std::fabs(*v - value), 1e-15L * value) << what << ": " << line;
            }
            EXPECT_EQ(r.out.find("R21 "), c.changed.count("R21 in slope") ? r.out.find("R21 in slope")
                                                                          : std::string::npos)
                << what << ": R21 without the switch closed";
            std::size_t analyses = 0, sweeps = 0;
            long double first = 0, last = 0;
            for (const std::string& line : Split(r.out, '\n')) {
                const std::vector<std::string> w = Split(line, ' ');
                if (line.rfind(".ac dec ", 0) == 0 && w.size() == 5) {
                    ++sweeps;
                    first = SpiceNumber(w[3]);
                    last = SpiceNumber(w[4]);
                    // At least as many points per decade as the plot has columns per decade.
                    EXPECT_GE(Number(w[2]), c.columns / std::log10(c.to / c.from)) << what << ": " << line;
                }
                if (line.rfind("ac lin 1 ", 0) != 0) continue;
                last = Number(w[3]);
                if (analyses++ == 0) first = last;
            }
            EXPECT_EQ(analyses, exact ? static_cast<std::size_t>(c.columns) + 1 : 0u) << what;
            EXPECT_EQ(sweeps, exact ? 0u : 1u) << what;
            EXPECT_NEAR(static_cast<double>(first / c.from), 1.0, 1e-15) << what;
            EXPECT_NEAR(static_cast<double>(last / c.to), 1.0, 1e-15) << what;
        }
    }
}

std::string FindNgspice() {
    const char* path = std::getenv("PATH");
    for (const std::string& dir : Split(path ? path : "", ':')) {
        const std::string candidate = dir + "/ngspice";
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// ngspice's output for the deck the tool prints, run in a folder of its own
// whose init file asks for every digit and the phase in degrees.
std::string RunNgspice(const std::string& ngspice, const std::string& dir, const std::string& deck) {
    { std::ofstream(dir + "/.spiceinit") << "set numdgt=17\nset units=degrees\n"; }
    { std::ofstream(dir + "/deck.cir") << deck; }
    // ngspice's progress reports go to stderr, kept apart from the values.
    const std::string cmd = "cd '" + dir + "' && '" + ngspice + "' -b deck.cir > out 2> err";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(dir + "/out");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What the tool prints is a deck ngspice runs as it is, and ngspice finds in
// it the response the tool prints for the same options: at the sweep's own
// points by default, at the columns with --columns-exact.
TEST(CliNetlist, NgspiceRunsItAndFindsTheResponse) {
    const std::string ngspice = FindNgspice();
    ASSERT_FALSE(ngspice.empty()) << "ngspice not found on PATH"; // the test scripts install it
    const std::string dir = testing::TempDir() + "tonestack-cli-netlist";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::vector<std::vector<std::string>> circuits = {
        {"--columns", "30"},
        {"--switch", "closed", "--treble", "0", "--bass", "3", "--mid", "0", "--from", "1", "--to", "100k",
         "--columns", "25"},
        {"--R21", "33k", "--switch", "closed", "--treble", "6.5", "--R26", "0", "--bass", "0.5", "--columns", "50"},
    };
    for (const auto& args : circuits) {
        for (const bool exact : {false, true}) {
            std::vector<std::string> all = args;
            if (exact) all.push_back("--columns-exact");
            const std::string what = Joined(all);
            const Outcome netlist = NetlistOf(all);
            ASSERT_EQ(netlist.status, 0) << what << "\nstderr: " << netlist.err;
            const std::string out = RunNgspice(ngspice, dir, netlist.out);
            std::vector<std::array<long double, 3>> points; // frequency, gain in dB, phase in radians
            std::vector<std::string> frequencies;           // as printed
            if (exact) {
                const char* const prefixes[] = {"real(frequency) = ", "vm(out) = ", "vp(out) = "};
                std::size_t next = 0;
                for (const std::string& line : Split(out, '\n')) {
                    if (line.rfind(prefixes[next], 0) != 0) continue;
                    if (next == 0) points.emplace_back();
                    points.back()[next] = Number(line.substr(std::string(prefixes[next]).size()));
                    next = (next + 1) % 3;
                }
                for (auto& p : points) p[1] = 20 * std::log10(p[1]);
            } else {
                // The table of .print: index, frequency, vdb, vp in degrees.
                for (const std::string& line : Split(out, '\n')) {
                    std::istringstream words(line);
                    std::string index, f, db, deg, more;
                    if (!(words >> index >> f >> db >> deg) || (words >> more) ||
                        index.find_first_not_of("0123456789") != std::string::npos)
                        continue;
                    points.push_back({Number(f), Number(db), Number(deg) * kTwoPi / 360});
                    frequencies.push_back(f);
                }
                ASSERT_GT(points.size(), 30u) << what << "\n" << out;
            }
            std::vector<std::string> response = args;
            if (!exact) {
                std::string list;
                for (const std::string& f : frequencies) list += (list.empty() ? "" : ",") + f;
                // The sweep's points in place of the columns.
                for (const char* range : {"--from", "--to", "--columns"}) {
                    const auto at = std::find(response.begin(), response.end(), range);
                    if (at != response.end()) response.erase(at, at + 2);
                }
                response.insert(response.end(), {"--freq", list});
            }
            const Csv csv = Good(response);
            ASSERT_EQ(points.size(), csv.rows.size()) << what;
            for (std::size_t k = 0; k < points.size(); ++k) {
                const auto& [f, gain, phase] = points[k];
                const Row& row = csv.rows[k];
                EXPECT_NEAR(static_cast<double>(f / row.freq), 1.0, 1e-15) << what << ", point " << k;
                // 1e-9 relative on the gain ratio is 8.7e-9 dB.
                EXPECT_NEAR(static_cast<double>(gain), static_cast<double>(row.gain), 8.7e-9)
                    << what << ", point " << k;
                EXPECT_NEAR(static_cast<double>(std::remainder(phase - row.phase, kTwoPi)), 0.0, 1e-9)
                    << what << ", point " << k;
            }
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(CliNetlist, RefusalsPrintNoDeck) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {{"--freq", "100"}, {"--freq", "unknown"}},
        {{"--format", "csv"}, {"--format", "unknown"}},
        {{"--C2", "0"}, {"--C2", "'0'"}},
        {{"--columns", "0"}, {"--columns", "'0'"}},
        {{"--R6", "1e300"}, {"overflow", "10 Hz"}},
        // Computable, but a resistance below the doubles ngspice reads.
        {{"--bass-pot", "2.3e-308", "--R26", "0", "--bass", "1"}, {"RGRAVES =", "netlist"}},
    };
    for (const Case& c : cases) {
        const std::string what = Joined(c.args);
        ExpectRefusal(NetlistOf(c.args), what, c.named);
    }
}

// ---------------------------------------------------------------------------
// The tool's own readers, called directly

TEST(CliEcho, OneShortLineOfWhatWasTyped) {
    struct Case {
        std::string text, shown;
    };
    const std::string mu = "\xc2\xb5";
    std::string fortyMu;
    for (int i = 0; i < 40; ++i) fortyMu += mu;
    const Case cases[] = {
        {"250k", "250k"},
        {"", ""},
        {"1\n", "1\\n"},
        {"a\tb\rc", "a\\tb\\rc"},
        {"\x1b[2J", "\\x1b[2J"},
        {"\x7f", "\\x7f"},
        {mu + "F", mu + "F"},                        // text, not bytes
        {"\xc2\x9b" "1m", "\\u009b1m"},             // a C1 control, the terminals' escape
        {"\xe2\x80\xae" "abc", "\\u202eabc"},      // right-to-left override
        {"\xe2\x80\xa8", "\\u2028"},                // line separator
        {"\xff", "\\xff"},                          // not UTF-8
        {"\xc0\xaf", "\\xc0\\xaf"},                 // an overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},        // a lone surrogate
        {"1\xe2\x80", "1\\xe2\\x80"},                // cut short
        {std::string(40, 'a'), std::string(40, 'a')},
        {std::string(41, 'a'), std::string(40, 'a') + "..."},
        {fortyMu + "x", fortyMu + "..."},
        {std::string(100000, '\n'), [] {
             std::string s;
             for (int i = 0; i < 40; ++i) s += "\\n";
             return s + "...";
         }()},
    };
    for (const Case& c : cases) EXPECT_EQ(Cli::Echo(c.text), c.shown) << "'" << Shown(c.text) << "'";
}

// The version is the build's, alone on its line, whatever follows it.
TEST(Cli, VersionIsTheBuildsOwn) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--version"}, {"--version", "x"}}) {
        const Outcome r = RunTool(args);
        EXPECT_EQ(r.status, 0) << Joined(args);
        EXPECT_EQ(r.err, "") << Joined(args);
        EXPECT_EQ(r.out, std::string("tonestack-cli ") + TONESTACK_VERSION + "\n") << Joined(args);
    }
    EXPECT_NE(RunTool({"--help"}).out.find("--version"), std::string::npos) << "the main help does not tell of it";
    // A command's own options have no --version.
    ExpectRefusal(Response({"--version"}), "response --version", {"--version", "unknown"});
}

// The text commands are plain C++ and load no toolkit library; a script
// calling them thousands of times pays for none.
TEST(Cli, TextCommandsLoadNoToolkitLibrary) {
    const std::vector<std::vector<std::string>> commands = {
        {"response", "--columns", "1440", "--format", "csv"}, {"family", "--pot", "mid"}, {"netlist"},
        {"circuit"}, {"plot", "--help"}, {"print", "--bogus"}};
    setenv("LD_DEBUG", "libs", 1);
    for (const auto& args : commands) {
        const Outcome r = RunTool(args);
        EXPECT_NE(r.err.find("find library=libstdc++"), std::string::npos)
            << Joined(args) << ": the loader's report is missing";
        EXPECT_EQ(r.err.find("libQt6"), std::string::npos) << Joined(args) << " loads the toolkit";
    }
    unsetenv("LD_DEBUG");
}

// plot and print are drawn by a program of their own, found from the tool's
// own place; without it they fail on one line and say why.
TEST(CliPlot, WithoutTheDrawingProgramPlotFailsOnOneLine) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testing::TempDir()) / "tonestack-cli-alone";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path alone = dir / "tonestack-cli";
    fs::copy_file(TONESTACK_CLI, alone);
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"plot", "--out", (dir / "out").string()}, {"print", "--pdf", (dir / "out").string()}}) {
        const Outcome r = RunTool(args, alone.string());
        EXPECT_EQ(r.status, 2) << Joined(args);
        EXPECT_EQ(r.out, "") << Joined(args);
        EXPECT_NE(r.err.find("tonestack-draw was not found"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "out"));
    // The text commands need nothing beside it.
    EXPECT_EQ(RunTool({"response", "--freq", "1000"}, alone.string()).status, 0);
    fs::remove_all(dir);
}

#ifdef TONESTACK_CLI_HAS_PLOT
// tonestack-cli in the drawing program's place, copied or linked, would hand
// the command over to itself forever: it says so on one line instead.
TEST(CliPlot, TheToolInTheDrawingProgramsPlaceFailsOnOneLine) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testing::TempDir()) / "tonestack-cli-itself";
    const fs::path tool = dir / "tonestack-cli", draw = dir / "tonestack-draw";
    struct Case {
        const char* name;
        void (*put)(const fs::path& tool, const fs::path& draw);
    };
    const Case cases[] = {
        {"a copy", [](const fs::path& t, const fs::path& d) { fs::copy_file(t, d); }},
        {"a symbolic link", [](const fs::path& t, const fs::path& d) { fs::create_symlink(t.filename(), d); }},
        {"a hard link", [](const fs::path& t, const fs::path& d) { fs::create_hard_link(t, d); }},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy_file(TONESTACK_CLI, tool);
        c.put(tool, draw);
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"plot", "--out", (dir / "out").string()}, {"print", "--pdf", (dir / "out.pdf").string()}}) {
            const std::string what = std::string(c.name) + ":" + Joined(args);
            const Outcome r = RunTool(args, tool.string(), 20000);
            EXPECT_EQ(r.status, 2) << what << "\nstderr: " << Shown(r.err);
            EXPECT_EQ(r.out, "") << what;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << "\nstderr: " << Shown(r.err);
            EXPECT_NE(r.err.find("is this tool itself"), std::string::npos) << what << "\nstderr: " << Shown(r.err);
            EXPECT_NE(r.err.find(draw.string()), std::string::npos) << what << ": the file is not named\n" << r.err;
        }
        EXPECT_FALSE(fs::exists(dir / "out")) << c.name;
        EXPECT_FALSE(fs::exists(dir / "out.pdf")) << c.name;
    }
    fs::remove_all(dir);
}

// The mark of a hand-over left in the environment by someone else (another
// process's id) is no reason to refuse.
TEST(CliPlot, AStaleHandOverMarkIsIgnored) {
    const std::string dir = testing::TempDir() + "tonestack-cli-stale-mark";
    std::filesystem::remove_all(dir);
    setenv("TONESTACK_CLI_HANDED_OVER", std::to_string(getpid()).c_str(), 1);
    const Outcome r = Plot({"--out", dir, "--width", "200", "--height", "150"});
    unsetenv("TONESTACK_CLI_HANDED_OVER");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir + "/phase.png"));
    std::filesystem::remove_all(dir);
}
#endif

TEST(Cli, UnknownCommandIsRefusedOnOneLine) {
    for (const std::string& command : std::vector<std::string>{"bogus", "bad\ncommand", std::string(100000, 'x')}) {
        const Outcome r = RunTool({command});
        EXPECT_EQ(r.status, 2) << Shown(command);
        EXPECT_EQ(r.out, "") << Shown(command);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << Shown(command) << "\nstderr: " << Shown(r.err);
        EXPECT_LT(r.err.size(), 300u) << Shown(command);
    }
}

// A text command whose output cannot be written fails, with the system's
// reason on one line, rather than leave a cut table that looks whole.
TEST(CliOutput, AFullDiskIsAFailureWithItsReason) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
    const std::filesystem::path err = std::filesystem::temp_directory_path() / "tonestack_cli_full.err";
    for (const char* args : {"response --columns 800", "response --freq 100,1000", "family --pot bass",
                             "netlist --columns 50", "--help"}) {
        SCOPED_TRACE(args);
        const std::string cmd = std::string(TONESTACK_CLI) + " " + args + " >/dev/full 2>" + err.string();
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        std::ifstream in(err);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("No space left on device"), std::string::npos) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    }
    std::filesystem::remove(err);
}

} // namespace

// ---------------------------------------------------------------------------
// Circuit files: `circuit` writes one, --circuit reads one

namespace {

std::string WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

} // namespace

TEST(CliCircuitFile, CircuitPrintsAFileTheOptionsOfEveryCommandRead) {
    const std::string dir = testing::TempDir() + "tonestack-cli-circuit-file";
    std::filesystem::create_directories(dir);
    const std::vector<std::string> options = {"--R6", "220k", "--C2", "0.5n", "--switch", "closed", "--bass", "4.5",
                                              "--from", "20", "--to", "2e4", "--source-r", "38k", "--load-r", "1M",
                                              "--load-c", "220p", "--bass-taper", "log20", "--treble-taper", "revlog"};
    std::vector<std::string> command = {"circuit"};
    command.insert(command.end(), options.begin(), options.end());
    const Outcome printed = RunTool(command);
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.err, "");
    // The values as they were typed, the others as the defaults are written.
    for (const char* line : {"\nR6=220k\n", "\nC2=0.5n\n", "\nswitch=closed\n", "\nbass=4.5\n", "\nto=2e4\n",
                             "\nR21=100k\n", "\nC3=100n\n", "\ntreble=10\n", "\nsource-r=38k\n", "\nload-r=1M\n",
                             "\nload-c=220p\n", "\nbass-taper=log20\n", "\ntreble-taper=revlog\n", "\nmid-taper=log10\n"})
        EXPECT_NE(printed.out.find(line), std::string::npos) << line << " in\n" << printed.out;
    const std::string file = WriteText(dir + "/a.tonestack", printed.out);

    // The file gives what the options give, to response, family and netlist alike.
    for (const std::string& c : {std::string("response"), std::string("netlist")}) {
        std::vector<std::string> byOptions = {c};
        byOptions.insert(byOptions.end(), options.begin(), options.end());
        const Outcome a = RunTool(byOptions), b = RunTool({c, "--circuit", file});
        EXPECT_EQ(a.status, 0) << a.err;
        EXPECT_EQ(b.status, 0) << b.err;
        EXPECT_EQ(a.out, b.out) << c;
    }
    const Outcome famA = RunTool({"family", "--pot", "mid", "--circuit", file, "--columns", "40"});
    std::vector<std::string> famOptions = {"family", "--pot", "mid", "--columns", "40"};
    famOptions.insert(famOptions.end(), options.begin(), options.end());
    const Outcome famB = RunTool(famOptions);
    EXPECT_EQ(famA.status, 0) << famA.err;
    EXPECT_EQ(famA.out, famB.out);

    // Options override the file, before it on the line or after it.
    const Outcome before = RunTool({"response", "--R6", "47k", "--circuit", file, "--freq", "100"});
    const Outcome after = RunTool({"response", "--circuit", file, "--R6", "47k", "--freq", "100"});
    const std::vector<std::string> plain = {"response", "--freq", "100", "--R6", "47k", "--C2", "0.5n",
                                            "--switch", "closed", "--bass", "4.5", "--source-r", "38k", "--load-r",
                                            "1M", "--load-c", "220p", "--bass-taper", "log20", "--treble-taper",
                                            "revlog"};
    const Outcome expected = RunTool(plain);
    EXPECT_EQ(before.out, expected.out) << Joined(plain);
    EXPECT_EQ(after.out, expected.out);
    // `circuit` of a file writes it again, an option changed.
    const Outcome again = RunTool({"circuit", "--circuit", file, "--mid", "0"});
    std::string expectedText = printed.out;
    expectedText.replace(expectedText.find("\nmid=10\n"), 8, "\nmid=0\n");
    EXPECT_EQ(again.out, expectedText);
    // The stage and the laws are overridden like the rest, back to their defaults too.
    const Outcome unloaded =
        RunTool({"response", "--circuit", file, "--load-r", "none", "--load-c", "0", "--source-r", "0", "--bass-taper",
                 "log10", "--treble-taper", "lin", "--freq", "100,10000"});
    const Outcome bare = RunTool({"response", "--R6", "220k", "--C2", "0.5n", "--switch", "closed", "--bass", "4.5",
                                  "--freq", "100,10000"});
    EXPECT_EQ(unloaded.status, 0) << unloaded.err;
    EXPECT_EQ(unloaded.out, bare.out);
    EXPECT_NE(unloaded.out, RunTool({"response", "--circuit", file, "--freq", "100,10000"}).out);
    // `circuit --load-r none` writes the word the file reads as no load.
    const Outcome none = RunTool({"circuit", "--circuit", file, "--load-r", "none"});
    EXPECT_NE(none.out.find("\nload-r=none\n"), std::string::npos) << none.out;
    std::filesystem::remove_all(dir);
}

// A file written before the source, the load and the laws had keys means an
// ideal source, no load and the laws of old.
TEST(CliCircuitFile, AFileWithoutTheStageAndTheLawsIsTheDefaultCircuit) {
    const std::string dir = testing::TempDir() + "tonestack-cli-circuit-older";
    std::filesystem::create_directories(dir);
    std::string older = RunTool({"circuit", "--R6", "47k", "--bass", "3"}).out;
    for (const char* key : {"source-r=", "load-r=", "load-c=", "treble-taper=", "bass-taper=", "mid-taper="}) {
        const std::size_t at = older.find(std::string("\n") + key);
        ASSERT_NE(at, std::string::npos) << key;
        older.erase(at + 1, older.find('\n', at + 1) - at);
    }
    ASSERT_EQ(older.find("taper"), std::string::npos) << older;
    const std::string file = WriteText(dir + "/older.tonestack", older);
    const Outcome fromFile = RunTool({"response", "--circuit", file, "--freq", "100,1000,10000"});
    const Outcome byOptions = RunTool({"response", "--R6", "47k", "--bass", "3", "--freq", "100,1000,10000"});
    EXPECT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out, byOptions.out);
    // And `circuit` of it writes the whole file back, the defaults included.
    const Outcome whole = RunTool({"circuit", "--circuit", file});
    EXPECT_EQ(whole.out, RunTool({"circuit", "--R6", "47k", "--bass", "3"}).out);
    std::filesystem::remove_all(dir);
}

// A file written by hand with only what differs from the defaults, without
// even a version.
TEST(CliCircuitFile, AHandWrittenFileGivesOnlyWhatDiffers) {
    const std::string dir = testing::TempDir() + "tonestack-cli-circuit-partial";
    std::filesystem::create_directories(dir);
    const std::string file = WriteText(dir + "/partial.tonestack", "[circuit]\nR6=220k\n[settings]\nbass=4,5\n");
    const Outcome fromFile = RunTool({"response", "--circuit", file, "--freq", "100,1000,10000"});
    const Outcome byOptions = RunTool({"response", "--R6", "220k", "--bass", "4.5", "--freq", "100,1000,10000"});
    EXPECT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out, byOptions.out);
    std::filesystem::remove_all(dir);
}

TEST(CliCircuitFile, BadFilesAreRefusedOnOneLine) {
    const std::string dir = testing::TempDir() + "tonestack-cli-circuit-bad";
    std::filesystem::create_directories(dir);
    const std::string whole = RunTool({"circuit"}).out;
    ASSERT_FALSE(whole.empty());
    const auto with = [&](const std::string& from, const std::string& to) {
        std::string t = whole;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    struct Case {
        const char* name;
        std::string text;
        std::string message; // a part of stderr
    };
    // The first line after the file's own.
    const std::string next = "line " + std::to_string(std::count(whole.begin(), whole.end(), '\n') + 2) + ": ";
    const Case cases[] = {
        {"junk", std::string("\x7f" "ELF\0\0\x01", 7), "not UTF-8 text"},
        {"huge", std::string(70000, ';'), "larger than 64 KiB"},
        {"twice", whole + "[circuit]\nC2=1n\n", next + "[circuit] C2 given twice"},
        {"unknown", whole + "[circuit]\nR99=1\n", next + "unknown key [circuit] R99"},
        {"number", with("C3=100n", "C3=22 n"), "[circuit] C3: '22 n' is not a number"},
        {"negative", with("R26=15k", "R26=-1"), "[circuit] R26: '-1' must be 0 or more"},
        {"capacitance", with("C4=47n", "C4=0"), "[circuit] C4: '0' must be above 0"},
        {"setting", with("mid=10", "mid=12"), "[settings] mid: '12' must be a setting"},
        {"range", with("to=40000", "to=1"), "[range] from: '10' must be below to '1'"},
        {"overflow", with("R6=100k", "R6=1e308"), "overflow the computation"},
        {"newer", with("version=1", "version=9"), "written by a newer tonestack"},
        {"source", with("source-r=0", "source-r=-38k"), "[circuit] source-r: '-38k' must be 0 or more"},
        {"load", with("load-r=none", "load-r=0"), "[circuit] load-r: '0' must be above 0, or none"},
        {"load word", with("load-r=none", "load-r=open"),
         "[circuit] load-r: 'open' is neither a number (plain, exponent or with an SI suffix) nor none"},
        {"load capacitance", with("load-c=0", "load-c=-220p"), "[circuit] load-c: '-220p' must be 0 or more"},
        {"law", with("bass-taper=log10", "bass-taper=log25"),
         "[circuit] bass-taper: 'log25' must be lin, log10, log15, log20 or revlog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = WriteText(dir + "/" + c.name + ".tonestack", c.text);
        const Outcome r = RunTool({"response", "--circuit", file});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    const Outcome absent = RunTool({"netlist", "--circuit", dir + "/absent.tonestack"});
    EXPECT_EQ(absent.status, 2);
    EXPECT_NE(absent.err.find("No such file"), std::string::npos) << absent.err;
    const std::string good = WriteText(dir + "/good.tonestack", whole);
    const Outcome twice = RunTool({"response", "--circuit", good, "--circuit", good});
    EXPECT_EQ(twice.status, 2);
    EXPECT_NE(twice.err.find("given twice"), std::string::npos) << twice.err;
    // A refused option of `circuit` prints no file.
    const Outcome refused = RunTool({"circuit", "--C2", "0"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    std::filesystem::remove_all(dir);
}

// A unit of another kind than the value's is refused on one line naming the
// option, or the file's key, and what it takes; the unit of its own kind
// gives what the bare number gives.
TEST(CliOptions, AUnitOfAnotherKindIsRefused) {
    const std::string dir = testing::TempDir() + "tonestack-cli-units";
    std::filesystem::create_directories(dir);
    const std::string whole = RunTool({"circuit"}).out;
    ASSERT_FALSE(whole.empty());
    for (const UnitCases::Case& c : UnitCases::cases) {
        const CircuitFile::Key& k = CircuitFile::Keys()[c.field];
        const std::string option = "--" + std::string(k.name);
        SCOPED_TRACE(option + " " + c.text);
        const NumberText::Unit unit = CircuitFile::UnitOf(k.kind);
        const std::string takes = unit == NumberText::Unit::Ohm     ? "takes \xce\xa9, ohm, R or no unit"
                                  : unit == NumberText::Unit::Farad ? "takes F or no unit"
                                                                    : "takes no unit";
        // By option, and by the file that holds it.
        std::string file = whole;
        const std::size_t at = file.find("\n" + std::string(k.name) + "=") + 1;
        file.replace(at, file.find('\n', at) - at, std::string(k.name) + "=" + c.text);
        const std::string path = WriteText(dir + "/units.tonestack", file);
        const Outcome byOption = Response({option, c.text, "--columns", "4"});
        const Outcome byFile = Response({"--circuit", path, "--columns", "4"});
        if (!c.bare) {
            ExpectRefusal(byOption, "option", {option + ": '" + c.text + "' has a unit of", takes});
            ExpectRefusal(byFile, "file", {"[" + std::string(k.section) + "] " + std::string(k.name) + ": '" + c.text +
                                               "' has a unit of",
                                           takes});
            continue;
        }
        const Outcome bare = Response({option, c.bare, "--columns", "4"});
        ASSERT_EQ(bare.status, 0) << bare.err;
        EXPECT_EQ(byOption.status, 0) << byOption.err;
        EXPECT_EQ(byOption.out, bare.out);
        EXPECT_EQ(byFile.status, 0) << byFile.err;
        EXPECT_EQ(byFile.out, bare.out);
    }
    std::filesystem::remove_all(dir);
}

namespace {

// The tool run while a named pipe is there to stall it: a run still going
// after `seconds` is reported as having waited, and its pipe is let go: the
// writer the test holds (`held`, when it holds one) is closed, and another
// opens and closes it, so that a reader stuck on it sees its end.
struct TimedOutcome {
    Outcome outcome;
    double seconds = 0;
    bool waited = false;
};

TimedOutcome RunBeside(const std::string& fifo, const std::vector<std::string>& args, const std::string& program,
                       int seconds, std::atomic<int>* held = nullptr) {
    TimedOutcome t;
    std::atomic<bool> done = false;
    std::atomic<bool> waited = false;
    std::thread guard([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (done) return;
        waited = true;
        if (held) {
            const int w = held->exchange(-1);
            if (w >= 0) ::close(w);
        }
        const int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (w >= 0) ::close(w);
    });
    const auto start = std::chrono::steady_clock::now();
    t.outcome = RunTool(args, program);
    t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    done = true;
    guard.join();
    t.waited = waited;
    return t;
}

} // namespace

// A circuit file from a pipe: a shell's <(...) is read; a named pipe nobody
// writes to is refused at once, one a writer holds without writing within the
// time limit; neither is ever waited on for good. A device is no file.
TEST(CliCircuitFile, PipesAreReadWithinTheLimitsAndNeverWaitedOn) {
    const std::string dir = testing::TempDir() + "tonestack-cli-pipes";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string fifo = dir + "/tube.tonestack";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int limit = CircuitFile::PipeTimeLimitMs / 1000;

    // Nothing writes to it: refused, each way a circuit file is given.
    const std::vector<std::string> ways[] = {{"response", "--circuit", fifo, "--freq", "100"},
                                             {"response", "--reference", fifo, "--freq", "100"},
                                             {"circuit", "--circuit", fifo},
                                             {"netlist", "--circuit", fifo}};
    for (const auto& args : ways) {
        const TimedOutcome t = RunBeside(fifo, args, TONESTACK_CLI, limit + 5);
        const std::string what = Joined(args);
        EXPECT_FALSE(t.waited) << what << ": waited on the pipe";
        EXPECT_LT(t.seconds, limit) << what;
        ExpectRefusal(t.outcome, what, {args[1] + ": '" + fifo + "': the pipe ended empty"});
    }

    // A writer that holds it without writing: refused after the time limit.
    {
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        std::atomic<int> writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        ::close(reader);
        const std::vector<std::string> args = {"response", "--circuit", fifo, "--freq", "100"};
        const TimedOutcome t = RunBeside(fifo, args, TONESTACK_CLI, limit + 5, &writer);
        if (const int w = writer.exchange(-1); w >= 0) ::close(w);
        EXPECT_FALSE(t.waited);
        EXPECT_GE(t.seconds, limit - 0.1);
        EXPECT_LT(t.seconds, limit + 3);
        ExpectRefusal(t.outcome, "a silent writer",
                      {"--circuit: '" + fifo + "': the pipe did not end within " + std::to_string(limit) + " s"});
    }

    // A shell's <(...): the file through a pipe reads as the file itself.
    const std::string file = WriteText(dir + "/a.tonestack", RunTool({"circuit", "--R6", "47k", "--bass", "3"}).out);
    for (const std::string option : {"--circuit", "--reference"}) {
        const Outcome direct = Response({option, file, "--freq", "100,1000"});
        ASSERT_EQ(direct.status, 0) << direct.err;
        const std::vector<std::string> args = {
            "-c", "exec \"$0\" response " + option + " <(cat \"$1\") --freq 100,1000", TONESTACK_CLI, file};
        const TimedOutcome t = RunBeside(fifo, args, "/bin/bash", limit + 5);
        EXPECT_FALSE(t.waited);
        EXPECT_EQ(t.outcome.status, 0) << option << ": " << t.outcome.err;
        EXPECT_EQ(t.outcome.err, "") << option;
        EXPECT_EQ(t.outcome.out, direct.out) << option;
    }
    // An endless pipe stops at the size limit.
    const Outcome endless =
        RunTool({"-c", "exec \"$0\" response --circuit <(yes) --freq 100", TONESTACK_CLI}, "/bin/bash");
    ExpectRefusal(endless, "<(yes)", {"larger than 64 KiB"});

    // A device is not read at all.
    const Outcome zero = Response({"--circuit", "/dev/zero", "--freq", "100"});
    ExpectRefusal(zero, "/dev/zero", {"--circuit: '/dev/zero': neither a regular file nor a pipe"});
    std::filesystem::remove_all(dir);
}
