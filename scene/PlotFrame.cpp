/*
 * Reads the axes through references to a Model::View, and maps frequencies to columns over the
 * model's range. Only ranges of a decade or less refresh the kept narrow grid; ReadoutMessage
 * formats one column's values.
 */
#include "PlotFrame.h"

#include "Sweep.h"
#include "UnComplex_Log.h"

namespace Plot {

std::string ReadoutMessage(long double fr, long double mag, long double pha) {
    const long double deg = pha * 180 / UnComplex_Log::PI;
    // Frequencies above 100 Hz show no decimals; lower ones show six.
    return "     F= " + Decimals(fr, 8, fr > 100 ? 0 : 6) + " Hz    " + "T(jw)=  " + Decimals(mag, 7, 3) + " dB " +
           "     // Phase = " + Decimals(pha, 7, 3) + " Rad ou  " + Decimals(deg, 4, 1) + " \u00b0";
}

// The references bind to `own`, so SetOwnView changes what they read.
PlotFrame::PlotFrame() : PlotFrame(own) {}

PlotFrame::PlotFrame(const Model::View& v)
    : view(v), maxX(v.width), maxY(v.height), yorig(v.origin), memo_factagY(v.factor), gr_uniteY(v.unitY) {}

int PlotFrame::xgraph(long double f) const { return FrequencyColumn(f, Model::p1, Model::p2, maxX); }

void PlotFrame::recale_graduations() {
    // A wider range leaves `narrow` as it was.
    if (UnComplex_Log::log(Model::p2 / Model::p1) > 1) return; // the decade grid serves
    narrow = NarrowGridOf(Model::p1, Model::p2, maxX);
}

} // namespace Plot
