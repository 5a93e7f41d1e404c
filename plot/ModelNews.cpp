#include "ModelNews.h"

#include "Model.h"
#include "TFL_module.h"
#include "TFL_phase.h"

#include <QPointer>

namespace Plot {

void ConnectModel(TFL_module& magnitude, TFL_phase& phase) {
    Model::Listen([m = QPointer<TFL_module>(&magnitude), ph = QPointer<TFL_phase>(&phase)](const Model::Outcome& o) {
        if (!m || !ph) return;
        // The settings of the plots alone change no curve: a new mode draws
        // nothing (a repaint would wipe a crosshair or a legend), new colours
        // only repaint.
        constexpr unsigned settings = Model::ThemeChanged | Model::InteractionChanged;
        if (o.what != 0 && (o.what & ~settings) == 0) {
            if (o.what & Model::ThemeChanged) {
                m->Invalidate();
                if (!ph->fermer) ph->Invalidate();
            }
            return;
        }
        // The model has carried the magnitude plot's size to the phase plot
        // in the same change: the phase window only takes it and its place.
        if (!ph->fermer) ph->TakeView();
        // A readout in a status bar now reads the new curves.
        m->RefreshStatus();
        if (!ph->fermer) ph->RefreshStatus();
        // The pictures are drawn once the events waiting are handled: a
        // scroll bar dragged faster than a plot draws sends many steps, and
        // only the last one's picture is worth drawing. The model's rows are
        // always the last step's.
        m->Invalidate();
        if (!ph->fermer) ph->Invalidate();
    });
}

} // namespace Plot
