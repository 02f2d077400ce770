// Sixel pictures: rows of the shown picture as one opaque image, every pixel set, so that every
// sixel terminal shows it alike, whether it keeps, clears or replaces what lies under an image.
#pragma once

#include <string>

#include "backends/posix/displays/terminal/shown_picture.h"

namespace intro::terminal_display {

inline constexpr int kSixelBandHeightPx = 6;

// A part of the picture: left and top included, right and bottom not.
struct PixelBox {
  int left_px = 0;
  int top_px = 0;
  int right_px = 0;
  int bottom_px = 0;
};

// One sixel image of the part `box` of `picture`; empty when the box is. Colour registers are the
// colour numbers, set to the palette's colours in percent.
std::string EncodeSixelImage(const IndexedPicture& picture, const Colours& colours,
                             const PixelBox& box);

}  // namespace intro::terminal_display
