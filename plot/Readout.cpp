#include "Readout.h"

#include "CurveStore.h"
#include "FrameTicks.h"
#include "Model.h"
#include "PlotFrame.h"
#include "Sweep.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Plot {

QString ReadoutAt(int X, bool phaseAsDrawn) {
    X = std::clamp(X, 0, Sweep::LastColumn);
    Sweep::Writable().fr = Sweep::xF(X, Model::MagnitudeView().width);
    const long double mag = Sweep::memMag[Sweep::IdC][X];
    const long double pha = (phaseAsDrawn ? Sweep::memPh : ComputedPhase())[Sweep::IdC][X];
    std::string message = ReadoutMessage(Sweep::fr, mag, pha);
    // Beside a reference, the gain's difference to the reference's curve of
    // the same slot (its only curve when it has one).
    const ReferenceCurves& r = Reference();
    if (!r.gain.empty()) {
        const std::size_t i = r.gain.size() == 1 ? 0 : std::min<std::size_t>(Sweep::IdC - 1, r.gain.size() - 1);
        const long double difference = mag - r.gain[i][X];
        message += "     // Écart / réf. = " +
                   (std::isfinite(difference) ? Decimals(difference, 7, 3) + " dB" : std::string("non défini"));
    }
    return QString::fromStdString(message);
}

} // namespace Plot
