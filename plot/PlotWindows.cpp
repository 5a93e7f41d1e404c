#include "PlotWindows.h"

#include "ModelNews.h"
#include "TFAgArg.h"
#include "TFAgdB.h"
#include "TFL_module.h"
#include "TFL_phase.h"
#include "TFSelFreq.h"
#include "TFmode.h"

namespace Plot {

// The dialogs first: each plot is handed the ones its menu opens.
Windows::Windows()
    : gainScale(new TFAgdB),
      phaseScale(new TFAgArg),
      phaseUnit(new TFmode),
      rangeDialog(new TFSelFreq),
      magnitude(new TFL_module(*gainScale, *rangeDialog)),
      phase(new TFL_phase(*magnitude, *phaseScale, *phaseUnit)) {
    ConnectModel(*magnitude, *phase);
    // Each plot hides itself for the other.
    QObject::connect(magnitude, &TFL_module::phaseRequested, phase, &QWidget::show);
    QObject::connect(phase, &TFL_phase::magnitudeRequested, magnitude, &QWidget::show);
}

Windows::~Windows() {
    delete phase;
    delete magnitude;
    delete rangeDialog;
    delete phaseUnit;
    delete phaseScale;
    delete gainScale;
}

} // namespace Plot
