// Sixel pictures: rows of the shown picture as one opaque image, every pixel set, so that every
// sixel terminal shows it alike, whether it keeps, clears or replaces what lies under an image;
// and a sixel frame: an image of the cells that changed for each run of adjacent text rows that
// changed (a run split where its rows' changes lie far apart), placed at its top-left cell (where
// the cells are not known, the whole picture from the top-left corner).
#pragma once

#include <string>
#include <vector>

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

// The cells a sixel image covers: columns and text rows, first and last included.
struct CellBox {
  int first_column = 0;
  int last_column = 0;
  int first_row = 0;
  int last_row = 0;
  bool operator==(const CellBox&) const = default;
};

// The images for the changed rows `rows` (their groups are text rows, `column_px` a cell's width):
// a run of adjacent changed rows shares an image, unless a row would make it cover more than
// kSplitCells cells beyond its own and the row's, as a diagonal line would: that row starts the
// next image.
std::vector<CellBox> SixelImageCells(const std::vector<ChangedSpan>& rows, int column_px);

// One image for each box of SixelImageCells, placed at its top-left cell (`row_height_px` a text
// row); where the cells are not known (`column_px` 0), one image of the whole picture from the
// top-left corner.
std::string EncodeSixelCells(const IndexedPicture& shown, const Colours& colours, int column_px,
                             int row_height_px, const std::vector<ChangedSpan>& rows);

}  // namespace intro::terminal_display
