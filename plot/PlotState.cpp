#include "PlotState.h"

namespace Plot {

const Theme Thstd{{RGB(208, 208, 208), RGB(255, 0, 0), RGB(51, 51, 255), RGB(17, 170, 17), RGB(255, 102, 0),
                   RGB(0, 102, 85), RGB(187, 85, 119), RGB(96, 20, 68), RGB(0, 0, 0), RGB(255, 255, 119),
                   RGB(0, 51, 153), RGB(0, 128, 128), RGB(0, 0, 0)}};
const Theme Thimp{{RGB(255, 255, 255), RGB(255, 0, 0), RGB(51, 51, 255), RGB(51, 255, 51), RGB(0, 102, 255),
                   RGB(0, 153, 0), RGB(160, 160, 160), RGB(139, 26, 85), RGB(0, 0, 0), RGB(153, 51, 153),
                   RGB(0, 51, 153), RGB(136, 136, 136), RGB(0, 0, 0)}};
const Theme Thfla{{RGB(0, 0, 0), RGB(255, 0, 0), RGB(51, 51, 255), RGB(51, 255, 255), RGB(51, 153, 255),
                   RGB(153, 153, 153), RGB(255, 153, 255), RGB(255, 255, 204), RGB(153, 51, 153),
                   RGB(136, 136, 255), RGB(68, 255, 187), RGB(0, 128, 128), RGB(208, 208, 208)}};
namespace {
Shared shared{Thstd, aucun};
} // namespace

Shared& Writable() { return shared; }

const Theme& theme = shared.theme;
const t_choix& choix = shared.choix;
const int &Xcmt = shared.Xcmt, &Ycmt = shared.Ycmt;

} // namespace Plot
