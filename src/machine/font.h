// The 8x8 bitmap font the graphics surface draws text with: one glyph for each printable ASCII
// character.
#pragma once

#include <cstdint>

namespace intro {

inline constexpr int kGlyphSizePx = 8;

// Row `row` (0 = top, 7 = bottom) of the glyph for `ch`; bit 7 is the leftmost pixel.
// Characters outside 32..126 have no glyph and read as blank rows.
std::uint8_t GlyphRow(char ch, int row);

}  // namespace intro
