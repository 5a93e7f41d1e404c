/*
 * Binds the shared theme and interaction mode references to the model's objects.
 */
#include "PlotState.h"

#include "Model.h"

namespace Plot {

const Theme& theme = Model::ActiveTheme();
const t_choix& choix = Model::Interaction();

} // namespace Plot
