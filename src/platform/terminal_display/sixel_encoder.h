// Sixel pictures: the changed bands of the shown picture as one image laid from the top-left
// corner of the screen, every other band and column left transparent, so that the terminal keeps
// what it shows there.
#pragma once

#include <string>
#include <vector>

#include "platform/terminal_display/shown_picture.h"

namespace intro::terminal_display {

inline constexpr int kSixelBandHeightPx = 6;

// One sixel image holding the given bands (spans of 6-row groups, in rising order) of `picture`.
// Colour registers are the colour numbers, set to the palette's colours in percent.
std::string EncodeSixelBands(const IndexedPicture& picture, const Colours& colours,
                             const std::vector<ChangedSpan>& bands);

}  // namespace intro::terminal_display
