/*
 * Builds the tolerance bands' CSV and the sensitivity table for one circuit: the --network when
 * one was given, otherwise the user circuit turned into a nodal one. PrintTolerance chooses the
 * frequencies, fills Tolerance::Settings from the options and passes both to Tolerance::Compute.
 * PrintSensitivity asks Tolerance::Sensitivities at the one frequency o.freq. An Unsolvable from
 * either call becomes a UsageError, named only when a network was given.
 */
#include "ToleranceCommand.h"

#include "NumberFormat.h"
#include "Sweep.h"
#include "Tolerance.h"

#include <algorithm>
#include <string>
#include <thread>

namespace Cli {

namespace {

// Where a network with no answer is named: the default circuit needs no name.
std::string Who(bool network) { return network ? "--network: " : ""; }

// Right-aligns text in width characters, with at least one blank before it when it fills or
// overflows the width: Cell("db_per_pct", 16) is six blanks and then the ten letters, and a value
// wider than its cell still stays apart from the one before.
std::string Cell(const std::string& text, std::size_t width) {
    return std::string(text.size() < width ? width - text.size() : 1, ' ') + text;
}

} // namespace

void PrintTolerance(const ToleranceOptions& o, std::ostream& out) {
    const Nodal::Circuit c = o.network ? *o.network : Nodal::FromUser(o.circuit);
    std::vector<double> freqs;
    if (o.freqs.empty()) {
        const Sweep::Axis axis = Sweep::AxisOf(o.range.from, o.range.to);
        // columns + 1 points, indexed 0 through columns, as the response sweep has; 3 columns give
        // 4 rows.
        for (int k = 0; k <= o.range.columns; ++k)
            freqs.push_back(static_cast<double>(Sweep::xF(k, o.range.columns, axis)));
    } else {
        for (long double f : o.freqs) freqs.push_back(static_cast<double>(f));
    }
    Tolerance::Settings s;
    s.params = Tolerance::Params(c);
    // Each named fraction overrides that part's tolerance in the list taken from the circuit.
    for (const auto& [name, fraction] : o.tolerances) Tolerance::SetTolerance(s.params, name, fraction);
    s.runs = o.runs;
    s.seed = o.seed;
    s.distribution = o.normal ? Tolerance::Distribution::Normal : Tolerance::Distribution::Uniform;
    // The bands do not depend on the number of workers, only the time does.
    s.threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
    Tolerance::Band b;
    try {
        b = Tolerance::Compute(c, freqs, s);
    } catch (const Nodal::Unsolvable& e) {
        throw UsageError(Who(o.network.has_value()) + e.what());
    }
    out << "frequency_hz,nominal_db,worst_low_db,worst_high_db,mc_p5_db,mc_p95_db,"
           "nominal_deg,worst_low_deg,worst_high_deg,mc_p5_deg,mc_p95_deg\n";
    for (std::size_t k = 0; k < freqs.size(); ++k)
        out << Digits(freqs[k]) << ',' << Digits(b.nominalDb[k]) << ',' << Digits(b.worstLowDb[k]) << ','
            << Digits(b.worstHighDb[k]) << ',' << Digits(b.mcLowDb[k]) << ',' << Digits(b.mcHighDb[k]) << ','
            << Digits(b.nominalDeg[k]) << ',' << Digits(b.worstLowDeg[k]) << ',' << Digits(b.worstHighDeg[k]) << ','
            << Digits(b.mcLowDeg[k]) << ',' << Digits(b.mcHighDeg[k]) << '\n';
}

void PrintSensitivity(const SensitivityOptions& o, std::ostream& out) {
    const Nodal::Circuit c = o.network ? *o.network : Nodal::FromUser(o.circuit);
    std::vector<Tolerance::Sensitivity> table;
    try {
        table = Tolerance::Sensitivities(c, o.freq);
    } catch (const Nodal::Unsolvable& e) {
        throw UsageError(Who(o.network.has_value()) + e.what());
    }
    // The CSV keeps full Digits precision, and only the table below rounds to 6.
    if (o.csv) {
        out << "part,value,db_per_pct,deg_per_pct\n";
        for (const Tolerance::Sensitivity& t : table)
            out << t.name << ',' << Digits(t.value) << ',' << Digits(t.dbPerPercent) << ',' << Digits(t.degPerPercent)
                << '\n';
        return;
    }
    // Starts at 4, the length of the header word "part", so the padding nameWidth - 4 and
    // nameWidth - name.size() can never go below zero.
    std::size_t nameWidth = 4;
    for (const Tolerance::Sensitivity& t : table) nameWidth = std::max(nameWidth, t.name.size());
    out << "part" << std::string(nameWidth - 4, ' ') << Cell("value", 14) << Cell("db_per_pct", 16)
        << Cell("deg_per_pct", 16) << '\n';
    for (const Tolerance::Sensitivity& t : table)
        out << t.name << std::string(nameWidth - t.name.size(), ' ') << Cell(Digits(t.value, 6), 14)
            << Cell(Digits(t.dbPerPercent, 6), 16) << Cell(Digits(t.degPerPercent, 6), 16) << '\n';
}

} // namespace Cli
