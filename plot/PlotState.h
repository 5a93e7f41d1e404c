#pragma once
// What the two plot windows share: colour themes and interaction mode, read
// from the model, and where the legend goes. No toolkit types here.
#include "PlotSettings.h"
#include "Rounding.h"

#include <cmath>
#include <cstdint>

namespace Plot {

// The active theme, the model's.
extern const Theme& theme;

// Indices into theme; fixed for the whole run.
inline constexpr int fond = 0;
inline constexpr int txcol = 12;
inline constexpr int trcol = 11;

inline constexpr Colour bleumoy = RGB(51, 51, 255);   // phase curve
inline constexpr Colour vertfla = RGB(51, 255, 51);   // readout cursor on black
inline constexpr Colour bleuciel = RGB(64, 255, 255); // phase curve on black
inline constexpr Colour phaseFramePen = RGB(0, 128, 128);
// The reference curve: a neutral grey-brown that no theme gives a curve, a
// frame or a background, and that shows on the grey, the white and the black.
inline constexpr Colour referenceColour = RGB(128, 112, 96);
// Its dashes: so many columns drawn, as many left out.
inline constexpr int referenceDash = 6;

inline bool BlackBackground() { return theme[fond] == RGB(0, 0, 0); }

// The interaction mode in force, the model's.
extern const t_choix& choix;

enum t_mode { degre = 0, radian = 1 };

using Rounding::Int;
using Rounding::Round;

using Rounding::RoundRow;

} // namespace Plot
