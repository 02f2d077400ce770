// The graphics surface as a display reads it: the colour numbers, the palette, the area changed
// since a display last showed it, the colours the entries show, and the mark a display makes
// once it has shown the surface.
#pragma once

#include <array>
#include <cstdint>

#include "platform/graph.h"

namespace intro {

struct Rgb {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  bool operator==(const Rgb&) const = default;
};

// The 8-bit RGB a six-bit colour value shows as.
Rgb ColourValueToRgb(std::int8_t colour_value);

// The rectangle of the surface changed since a display last showed it, both corners included;
// empty when right < left.
struct ChangedArea {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;

  bool Empty() const { return right < left; }
};

struct GraphicsState {
  bool active = false;
  std::int16_t result = grOk;
  std::array<std::uint8_t, kSurfaceWidthPx * kSurfaceHeightPx> pixels{};
  PaletteType palette{};
  std::uint8_t color = 15;
  std::uint16_t text_size = 1;
  // Grown by every change to pixels or palette (a palette change covers the whole surface),
  // emptied when a display shows the surface.
  ChangedArea changed_since_shown;
  // Bit n: palette entry n was written since a display last showed the surface.
  std::uint16_t palette_written_since_shown = 0;
};

const GraphicsState& Graphics();
std::uint8_t PixelAt(int x_px, int y_px);
// The colours the 16 palette entries show now.
std::array<Rgb, kPaletteEntries> ShownColours();
// Every display calls this each time it has shown the surface: it empties the changed area and
// lets the next palette write to each entry through without waiting for a refresh.
void MarkSurfaceShown();

}  // namespace intro
