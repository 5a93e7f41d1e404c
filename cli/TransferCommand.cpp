/*
 * Prints the transfer function of the analysed circuit: its roots with their frequency and Q,
 * figures of its gain, or its coefficients. Both printers get the Function from Analysed, which
 * turns an Unsolvable into a UsageError. They write every row through Line, so the same cells come
 * out as CSV or as a padded table.
 */
#include "TransferCommand.h"

#include "NumberFormat.h"
#include "TransferFunction.h"

#include <cmath>
#include <iomanip>
#include <numbers>
#include <string>

namespace Cli {

namespace {

TransferFunction::Function Analysed(const TransferOptions& o) {
    try {
        return TransferFunction::Of(o.Analysed());
    } catch (const Nodal::Unsolvable& e) {
        throw UsageError(std::string(o.network ? "--network: " : "the circuit: ") + e.what());
    }
}

// Left-aligned in width characters, a blank after it whatever its length.
std::string Left(const std::string& text, std::size_t width) {
    // Left("q", 26) is q followed by 25 blanks, and a 30-character text is followed by a single
    // blank.
    return text + std::string(text.size() < width ? width - text.size() : 1, ' ');
}

// A line of cells, the first `first` characters wide in a table and the
// others 26, room for 17 digits, a sign and an exponent.
void Line(const TransferOptions& o, const std::vector<std::string>& cells, std::ostream& out, std::size_t first = 6) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (o.csv)
            out << (i ? "," : "") << cells[i];
        else
            out << (i + 1 < cells.size() ? Left(cells[i], i == 0 ? first : 26) : cells[i]);
    }
    out << '\n';
}

// One figure, NAME VALUE.
void Figure(const TransferOptions& o, const char* name, const std::string& value, std::ostream& out) {
    // 21 wide, so that the longest name, insertion_loss_db at 17 characters, still lines up with
    // the shorter names.
    Line(o, {name, value}, out, 21);
}

} // namespace

void PrintPoles(const TransferOptions& o, std::ostream& out) {
    const TransferFunction::Function f = Analysed(o);
    Line(o, {"kind", "real_rad_s", "imag_rad_s", "frequency_hz", "q"}, out);
    auto root = [&](const char* kind, TransferFunction::Root r) {
        const long double size = std::abs(r);
        // A real root has no Q; a pair on the axis an infinite one.
        const std::string q = r.imag() == 0 ? "-" : Digits(size / (2 * std::fabs(r.real())));
        Line(o, {kind, Digits(r.real()), Digits(r.imag()), Digits(size / (2 * std::numbers::pi_v<long double>)), q},
             out);
    };
    for (const TransferFunction::Root& p : f.poles) root("pole", p);
    for (const TransferFunction::Root& z : f.zeros) root("zero", z);

    out << '\n';
    Figure(o, "cancelled_pairs", std::to_string(f.cancelled), out);
    // A numerator that is the single coefficient 0 means the output carries nothing, so no gain
    // figures are computed for it.
    if (f.numerator.size() == 1 && f.numerator[0] == 0) {
        Figure(o, "output", "grounded", out);
        return;
    }
    const TransferFunction::Figures g = TransferFunction::FiguresOf(f);
    Figure(o, "gain_max_db", Digits(g.maxDb), out);
    Figure(o, "gain_max_hz", Digits(g.maxHz), out);
    for (long double c : g.cornersHz) Figure(o, "corner_3db_hz", Digits(c), out);
    if (g.notch) {
        Figure(o, "notch_hz", Digits(g.notch->hz), out);
        Figure(o, "notch_depth_db", Digits(g.notch->depthDb), out);
    }
    Figure(o, "flattest_hz", Digits(g.flattestHz), out);
    Figure(o, "insertion_loss_db", Digits(g.insertionLossDb), out);
}

void PrintCoefficients(const TransferOptions& o, std::ostream& out) {
    const TransferFunction::Function f = Analysed(o);
    Line(o, {"power", "numerator", "denominator"}, out);
    // Rows run to the length of the longer polynomial, and at() gives 0 past the end of the
    // shorter one.
    const std::size_t n = std::max(f.numerator.size(), f.denominator.size());
    auto at = [](const std::vector<long double>& a, std::size_t i) { return i < a.size() ? a[i] : 0.0L; };
    for (std::size_t i = 0; i < n; ++i)
        Line(o, {std::to_string(i), Digits(at(f.numerator, i)), Digits(at(f.denominator, i))}, out);
}

} // namespace Cli
