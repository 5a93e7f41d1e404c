/*
 * Runs the fit on the chosen circuit and writes its result as CSV or as an aligned table. The
 * circuit is the --network one when given, else the options' circuit made nodal. Refusals by the
 * fit and unsolvable networks leave as UsageError, the latter prefixed with --network: when a
 * network was given. CSV gives the part rows, a blank line, then a one-row summary; the table
 * prints values to 6 digits.
 */
#include "FitCommand.h"

#include "NumberFormat.h"

#include <algorithm>
#include <string>

namespace Cli {

namespace {

// Right-aligns text in width characters and keeps at least one blank before it. For example,
// "fitted" at 14 gets 8 blanks and a 20-character value gets 1, so cells never run together.
std::string Cell(const std::string& text, std::size_t width) {
    return std::string(text.size() < width ? width - text.size() : 1, ' ') + text;
}

} // namespace

void PrintFit(const FitOptions& o, std::ostream& out) {
    const Nodal::Circuit c = o.network ? *o.network : Nodal::FromUser(o.circuit);
    Fit::Result r;
    try {
        r = Fit::Run(c, o.target, o.settings);
    } catch (const Fit::Refused& e) {
        throw UsageError(e.what());
    } catch (const Nodal::Unsolvable& e) {
        throw UsageError(std::string(o.network ? "--network: " : "") + e.what());
    }
    // The CSV headers written here are the ones FitHelp documents; a change to either has to be
    // made in both.
    if (o.csv) {
        // As the response's CSV: a blank line ends the rows, the summary follows.
        out << "part,start,fitted,snapped,held\n";
        for (const Fit::Freed& f : r.parts)
            out << f.name << ',' << Digits(f.start) << ',' << Digits(f.fitted) << ',' << Digits(f.snapped) << ','
                << (f.held ? "yes" : "no") << '\n';
        out << "\nrms_db_start,rms_db_fitted,rms_db_snapped,offset_db,points\n"
            << Digits(r.rmsStart) << ',' << Digits(r.rmsFitted) << ',' << Digits(r.rmsSnapped) << ','
            << Digits(r.offsetDb) << ',' << r.points << '\n';
        return;
    }
    // At least 4, the width of the "part" header.
    std::size_t nameWidth = 4;
    for (const Fit::Freed& f : r.parts) nameWidth = std::max(nameWidth, f.name.size());
    out << "part" << std::string(nameWidth - 4, ' ') << Cell("start", 14) << Cell("fitted", 14)
        << Cell("snapped", 14) << '\n';
    for (const Fit::Freed& f : r.parts)
        out << f.name << std::string(nameWidth - f.name.size(), ' ') << Cell(Digits(f.start, 6), 14)
            << Cell(Digits(f.fitted, 6), 14) << Cell(Digits(f.snapped, 6), 14)
            << (f.held ? "  (held: every part freed, the impedance level is fixed by it)" : "") << '\n';
    // The label is 6 wide, so it is padded only for a wider name column. With names of 4 or 5
    // characters the label runs past the column by 2 or 1.
    out << "\nrms_db" << std::string(nameWidth > 6 ? nameWidth - 6 : 0, ' ') << Cell(Digits(r.rmsStart, 6), 14)
        << Cell(Digits(r.rmsFitted, 6), 14) << Cell(Digits(r.rmsSnapped, 6), 14) << '\n';
    out << "over " << r.points << " points of the target";
    // The offset is reported only against a measured target, where the fit frees the model's
    // level.
    if (o.target.measured) out << ", the model's level moved by " << Digits(r.offsetDb, 6) << " dB";
    out << '\n';
}

} // namespace Cli
