#pragma once
// The plots' settings the model holds: the colour themes and the interaction
// mode of the two plot windows. Plain values, no toolkit types.
#include "Checked.h"

#include <cstdint>

namespace Plot {

using Colour = std::uint32_t; // 0xRRGGBB

constexpr Colour RGB(int r, int g, int b) {
    return (static_cast<Colour>(r) << 16) | (static_cast<Colour>(g) << 8) | static_cast<Colour>(b);
}

using Theme = Checked::Array<Colour, 0, 12>;

inline bool SameTheme(const Theme& a, const Theme& b) { return a.data == b.data; }

// "Fond gris standard"
inline constexpr Theme Thstd{{RGB(208, 208, 208), RGB(255, 0, 0), RGB(51, 51, 255), RGB(17, 170, 17),
                              RGB(255, 102, 0), RGB(0, 102, 85), RGB(187, 85, 119), RGB(96, 20, 68), RGB(0, 0, 0),
                              RGB(255, 255, 119), RGB(0, 51, 153), RGB(0, 128, 128), RGB(0, 0, 0)}};
// "Fond blanc impression"
inline constexpr Theme Thimp{{RGB(255, 255, 255), RGB(255, 0, 0), RGB(51, 51, 255), RGB(51, 255, 51),
                              RGB(0, 102, 255), RGB(0, 153, 0), RGB(160, 160, 160), RGB(139, 26, 85), RGB(0, 0, 0),
                              RGB(153, 51, 153), RGB(0, 51, 153), RGB(136, 136, 136), RGB(0, 0, 0)}};
// "Fond noir"
inline constexpr Theme Thfla{{RGB(0, 0, 0), RGB(255, 0, 0), RGB(51, 51, 255), RGB(51, 255, 255), RGB(51, 153, 255),
                              RGB(153, 153, 153), RGB(255, 153, 255), RGB(255, 255, 204), RGB(153, 51, 153),
                              RGB(136, 136, 255), RGB(68, 255, 187), RGB(0, 128, 128), RGB(208, 208, 208)}};

// What the mouse does on the plots; one mode at a time for both windows.
enum t_choix { mod_orig_db, mod_echelle_db, aff_val_mag, aff_val_arg, mod_orig_arg, mod_echelle_arg, place_cartouche, aucun };

} // namespace Plot
