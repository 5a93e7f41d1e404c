#include "SceneData.h"

#include "CurveStore.h"
#include "Model.h"
#include "PlotState.h"
#include "Sweep.h"

namespace Plot {

namespace {

Scene::PlotData DataOf(const Sweep::setof_points& rows, const std::vector<Sweep::memo_points>& reference) {
    Scene::PlotData d;
    d.rangeSet = Sweep::RangeSet();
    d.p1 = Sweep::p1;
    d.p2 = Sweep::p2;
    d.rows.resize(Sweep::Slots + 1);
    for (int slot = 1; slot <= Sweep::Slots; ++slot) d.rows[slot] = rows[slot].data;
    d.labels.resize(12);
    for (int i = 1; i <= 11; ++i) d.labels[i] = QString::fromStdString(Sweep::cmt[i]);
    d.family = Sweep::multic;
    d.current = Sweep::IdC;
    d.labelled = Sweep::NbCourbes;
    d.reference = Model::HasReference();
    for (const Sweep::memo_points& r : reference) d.referenceRows.push_back(r.data);
    return d;
}

} // namespace

Scene::PlotData MagnitudeData() { return DataOf(Sweep::mem1_Y, Reference().magRows); }
Scene::PlotData PhaseData() { return DataOf(Sweep::mem2_Y, Reference().phRows); }

Scene::PlotKind PhaseKindNow() { return Scene::PhaseKind(!Model::Radians(), BlackBackground()); }

} // namespace Plot
