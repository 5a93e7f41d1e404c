#pragma once
// A deck that prints `.print ac vm(x) vp(x)` run through ngspice or gnucap,
// and the points of its table read back: frequency, gain as a ratio, phase
// in radians.
#include "SystemTools.h"

#include <sys/wait.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace SpicePoints {

struct Point {
    long double f = 0, modu = 0, arg = 0;
};

struct Run {
    int status = -1;
    std::string out, err;
    std::vector<Point> points;
};

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// gnucap's numbers end in its scale letters (628.3u, 1.0K); ngspice's do not.
inline long double Number(const std::string& text, bool& ok) {
    char* end = nullptr;
    long double v = std::strtold(text.c_str(), &end);
    const std::string scale = end;
    static const struct {
        const char* s;
        int p;
    } scales[] = {{"", 0},   {"T", 12}, {"G", 9},  {"Meg", 6},  {"K", 3},
                  {"m", -3}, {"u", -6}, {"n", -9}, {"p", -12}, {"f", -15}};
    ok = end != text.c_str();
    for (const auto& s : scales)
        if (scale == s.s) return v * std::pow(10.0L, s.p);
    ok = false;
    return v;
}

// The rows after the table's header: four numbers (ngspice's index first) or three.
inline std::vector<Point> Table(const std::string& out, bool gnucap) {
    std::vector<Point> points;
    std::istringstream in(out);
    bool header = false;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        if (w.empty()) continue;
        if (w[0] == (gnucap ? "#Freq" : "Index")) header = true;
        if (!header || w.size() != (gnucap ? 3u : 4u)) continue;
        std::vector<long double> v;
        bool all = true;
        for (std::size_t i = gnucap ? 0 : 1; i < w.size(); ++i) {
            bool ok = false;
            v.push_back(Number(w[i], ok));
            all = all && ok;
        }
        if (!all) continue;
        // gnucap gives the phase in degrees.
        points.push_back({v[0], v[1], gnucap ? v[2] * 3.14159265358979323846264338327950288L / 180 : v[2]});
    }
    return points;
}

// Runs `simulator` ("ngspice" or "gnucap") on deck in dir; ngspice is told to
// print every digit by an init file in the folder, where it looks first.
inline Run Simulate(const std::string& simulator, const std::string& deck, const std::filesystem::path& dir) {
    Run run;
    const std::filesystem::path exe = SystemTools::FindOnPath(simulator);
    if (exe.empty()) {
        run.err = simulator + " not found on PATH";
        return run;
    }
    const bool gnucap = simulator == "gnucap";
    if (!gnucap) std::ofstream(dir / ".spiceinit") << "set numdgt=17\n";
    std::ofstream(dir / "deck.cir") << deck;
    const std::string cmd = "cd '" + dir.string() + "' && '" + exe.string() +
                            "' -b deck.cir > deck.out 2> deck.err < /dev/null";
    const int rc = std::system(cmd.c_str());
    run.status = rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    run.out = ReadFile(dir / "deck.out");
    run.err = ReadFile(dir / "deck.err");
    run.points = Table(run.out, gnucap);
    return run;
}

} // namespace SpicePoints
