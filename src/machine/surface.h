// The graphics surface as a display reads it: the colour numbers, the palette, the tiles changed
// since a display last showed it, the colours the entries show, and the mark a
// display makes once it has shown the surface.
#pragma once

#include <array>
#include <cstdint>

#include "machine/changed_tiles.h"
#include "machine/graph.h"

namespace intro {

struct Rgb {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  bool operator==(const Rgb&) const = default;
};

// The 8-bit RGB a six-bit colour value shows as.
Rgb ColourValueToRgb(std::int8_t colour_value);

struct GraphicsState {
  bool active = false;
  std::int16_t result = grOk;
  std::array<std::uint8_t, kSurfaceWidthPx * kSurfaceHeightPx> pixels{};
  PaletteType palette{};
  std::uint8_t color = 15;
  std::uint16_t text_size = 1;
  // The tiles holding a pixel whose colour number changed, all of them after a palette change;
  // emptied when a display shows the surface.
  ChangedTiles changed_tiles;
  // Bit n: palette entry n was written since a display last showed the surface.
  std::uint16_t palette_written_since_shown = 0;
};

const GraphicsState& Graphics();
std::uint8_t PixelAt(int x_px, int y_px);
// The colours the 16 palette entries show now.
std::array<Rgb, kPaletteEntries> ShownColours();
// Every display calls this each time it has shown the surface: it clears the changed tiles and
// lets the next palette write to each entry through without waiting for a refresh.
void MarkSurfaceShown();

}  // namespace intro
