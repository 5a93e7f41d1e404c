#include "Readout.h"

#include "Family.h"
#include "FrameTicks.h"
#include "Model.h"
#include "PlotRows.h"
#include "PlotFrame.h"
#include "SceneOfPlot.h"
#include "Sweep.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <string>

namespace Plot {

QString ReadoutAt(int X, bool phaseAsDrawn) {
    X = std::clamp(X, 0, Sweep::LastColumn);
    // The frequency is the readout's own: nothing else reads it.
    const long double fr = Model::xF(X, Model::MagnitudeView().width);
    const Model::PlotRows& rows = Model::Rows();
    const Model::CurveRows& curve = rows.curves[Model::IdC];
    const long double mag = curve.gain[X];
    const long double pha = (phaseAsDrawn ? curve.phase : curve.computed)[X];
    std::string message = ReadoutMessage(fr, mag, pha);
    // Beside a reference, the gain's difference to the reference's curve of
    // the same slot (its only curve when it has one).
    const std::vector<Model::CurveRows>& r = rows.reference;
    if (!r.empty()) {
        const std::size_t i = r.size() == 1 ? 0 : std::min<std::size_t>(Model::IdC - 1, r.size() - 1);
        const long double difference = mag - r[i].gain[X];
        // A family's reference says which of its curves the difference is to.
        std::string against;
        if (const auto pot = Model::ReferencePot(); pot && r.size() > 1)
            against = " (" + Scene::PotWord(*pot).toStdString() + " " +
                      std::to_string(Family::Setting(static_cast<int>(i) + 1)) + ")";
        message += QCoreApplication::translate("Readout", "     // Écart / réf.").toStdString() + against + " = " +
                   (std::isfinite(difference) ? Decimals(difference, 7, 3) + " dB"
                                              : QCoreApplication::translate("Readout", "non défini").toStdString());
    }
    return QString::fromStdString(message);
}

} // namespace Plot
