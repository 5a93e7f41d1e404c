/*
 * Gathers from the model the data each plot's scene needs: range, axis bounds, per-slot rows,
 * curve labels, family, current curve and reference rows. One template builds both plots' data, so
 * the magnitude and phase data differ only in which rows of each curve they take.
 */
#include "SceneData.h"

#include "Model.h"
#include "PlotRows.h"
#include "PlotState.h"
#include "Sweep.h"

namespace Plot {

namespace {

// The rows of one plot, `rows` picking the magnitude's or the phase's.
template <typename Pick>
Scene::PlotData DataOf(Pick rows) {
    const Model::PlotRows& drawn = Model::Rows();
    Scene::PlotData d;
    d.rangeSet = Model::RangeSet();
    d.p1 = Model::p1;
    d.p2 = Model::p2;
    // Slots are numbered from 1, so index 0 stays empty. The labels below are likewise filled only
    // from 1 to 11.
    d.rows.resize(Sweep::Slots + 1);
    for (int slot = 1; slot <= Sweep::Slots; ++slot) d.rows[slot] = rows(drawn.curves[slot]).data;
    d.labels.resize(12);
    for (int i = 1; i <= 11; ++i) d.labels[i] = QString::fromStdString(Model::cmt[i]);
    d.family = Model::multic;
    d.current = Model::IdC;
    d.labelled = Model::NbCourbes;
    d.reference = Model::HasReference();
    d.referencePot = Model::ReferencePot();
    // Reference rows are kept in the model's reference order, and no slot index is used for them.
    for (const auto& r : drawn.reference) d.referenceRows.push_back(rows(r).data);
    return d;
}

} // namespace

Scene::PlotData MagnitudeData() {
    return DataOf([](const auto& c) -> const Sweep::memo_points& { return c.magRows; });
}
Scene::PlotData PhaseData() {
    return DataOf([](const auto& c) -> const Sweep::memo_points& { return c.phRows; });
}

// Computed again on every call, so a change of unit or theme shows at the next scene built.
Scene::PlotKind PhaseKindNow() { return Scene::PhaseKind(!Model::Radians(), BlackBackground()); }

} // namespace Plot
