// The phase plot's wrap rule on small tables: which points it lowers by a
// turn, and the rows and phases it leaves.
#include "PhaseWrap.h"
#include "UnComplex_Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// A plot whose origin is row 100 at 20 rows to the radian: a turn is about 126 rows.
long double Row(long double p) { return 100 - 20 * p; }

// The argument as a transmittance gives it, within (-pi, pi].
long double Wrapped(long double p) {
    while (p <= -UnComplex_Log::PI) p += UnComplex_Log::DEUX_PI;
    while (p > UnComplex_Log::PI) p -= UnComplex_Log::DEUX_PI;
    return p;
}

struct Case {
    const char* name;
    std::vector<long double> phases;
    std::set<int> lowered;
};

std::vector<long double> Flat(int n, std::vector<std::pair<int, long double>> at = {}) {
    std::vector<long double> v(n, 0);
    for (const auto& [c, p] : at) v[c] = p;
    return v;
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    // A phase falling 0.3 rad a column leaves (-pi, pi] at column 11; every
    // point past it is lowered, the last one because the row ten columns back
    // is the lowered one, and the curve drawn is the straight line.
    Case crossing{"a curve crossing the wrap point", {}, {}};
    for (int c = 0; c <= 21; ++c) {
        crossing.phases.push_back(Wrapped(-0.3L * c));
        if (c >= 11) crossing.lowered.insert(c);
    }
    cases.push_back(crossing);
    Case stays{"a curve that stays", {}, {}};
    for (int c = 0; c <= 21; ++c) stays.phases.push_back(-0.14L * c); // 28 rows in ten columns
    cases.push_back(stays);
    // 60 rows off column 0 at column 10, then off column 1 at column 11.
    cases.push_back({"column ten is compared with no column", Flat(12, {{10, 3}}), {}});
    cases.push_back({"column eleven is compared with column one", Flat(12, {{11, 3}}), {11}});
    // A spike at column 3: only the column exactly ten after it sees a jump.
    cases.push_back({"the row ten columns back decides, not nine or eleven", Flat(16, {{3, 3}}), {13}});
    cases.push_back({"a jump of 50 rows is no wrap", Flat(12, {{11, 2.5L}}), {}});
    cases.push_back({"a jump of just over 50 rows is a wrap", Flat(12, {{11, 2.5001L}}), {11}});
    cases.push_back({"a jump down is a wrap too, and lowered all the same", Flat(12, {{11, -2.5001L}}), {11}});
    return cases;
}

TEST(PhaseWrap, LowersByATurnWhereTheRowJumpsFromTenColumnsBack) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::vector<long double> rows(c.phases.size());
        std::set<int> lowered;
        for (int column = 0; column < static_cast<int>(c.phases.size()); ++column) {
            long double p = c.phases[column];
            const bool down = PhaseWrap::Draw(rows, column, p, Row);
            const long double expected = c.lowered.count(column) ? c.phases[column] - UnComplex_Log::DEUX_PI
                                                                 : c.phases[column];
            EXPECT_EQ(p, expected) << "phase at column " << column;
            EXPECT_EQ(rows[column], Row(expected)) << "row at column " << column;
            if (down) lowered.insert(column);
        }
        std::string have, want;
        for (const int column : lowered) have += std::to_string(column) + " ";
        for (const int column : c.lowered) want += std::to_string(column) + " ";
        EXPECT_EQ(have, want) << "columns lowered";
    }
}

// The curve pass draws on whole rows: the rule compares the rows as rounded.
TEST(PhaseWrap, ComparesTheRowsAsTheTableHoldsThem) {
    const auto rounded = [](long double p) { return static_cast<int>(std::lround(Row(p))); };
    struct Jump {
        long double phase;
        bool lowered;
    };
    // Rows 49.6 and 49.4 from row 100, rounded 50 and 49: 50 and 51 rows apart.
    for (const Jump j : {Jump{2.52L, false}, Jump{2.53L, true}}) {
        SCOPED_TRACE(static_cast<double>(j.phase));
        std::vector<int> rows(12);
        std::vector<long double> phases = Flat(12, {{11, j.phase}});
        bool down = false;
        for (int column = 0; column < 12; ++column) down = PhaseWrap::Draw(rows, column, phases[column], rounded);
        EXPECT_EQ(down, j.lowered);
    }
}

} // namespace
