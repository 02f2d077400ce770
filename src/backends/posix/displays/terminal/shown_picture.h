// The picture as the terminal shows it: the surface's colour numbers at the size chosen for the
// terminal, a whole multiple of 640x480 or a whole fraction of it, and the bookkeeping of which
// parts differ from what the terminal was last sent.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/surface.h"

namespace intro::terminal_display {

using Colours = std::array<Rgb, kPaletteEntries>;

// Colour numbers, row by row.
struct IndexedPicture {
  int width_px = 0;
  int height_px = 0;
  std::vector<std::uint8_t> colour_numbers;

  std::uint8_t At(int x_px, int y_px) const {
    return colour_numbers[static_cast<std::size_t>(y_px) * width_px + x_px];
  }
};

IndexedPicture BlankPicture(int width_px, int height_px);

// Each source pixel is shown as a `multiple` x `multiple` block, or each `fraction` x `fraction`
// block of source pixels as one shown pixel; one of the two is 1.
struct PictureScale {
  int multiple = 1;
  int fraction = 1;
  bool operator==(const PictureScale&) const = default;
};

// The largest whole multiple of the surface that fits the area, or where the surface itself does
// not fit, the smallest whole fraction that does; an area not known (0) takes the surface as it is.
PictureScale FitPicture(int area_width_px, int area_height_px);

// A source length as shown: a partly covered block at the far edge still makes a shown pixel.
int ShownLength(int source_px, PictureScale scale);

// Renders the source rows `first_row` to `last_row` (inclusive) into `shown`, which has the shown
// size. A reduced pixel takes the colour that stands out where it lies (StandOutColour), so that
// lines one pixel wide do not vanish; it depends on the source rows of the shown rows next to it
// too, which a caller renders again when they change (RowsReached).
void RenderRows(const IndexedPicture& source, const Colours& colours, PictureScale scale,
                int first_row, int last_row, IndexedPicture& shown);

// The source rows to render again when the rows of `changed` changed: at a fraction, the shown
// rows next to theirs too.
ChangedArea RowsReached(const ChangedArea& changed, PictureScale scale);

// Where a group of rows (a sixel band, a row of half-block cells) differs from what was sent:
// its columns `left_px` to `right_px`, both included.
struct ChangedSpan {
  int group = 0;
  int left_px = 0;
  int right_px = 0;
  bool operator==(const ChangedSpan&) const = default;
};

// The groups of `group_height_px` rows, among rows `first_row` to `last_row`, in which a pixel
// shows another colour now than when sent: another colour number, or one whose palette entry
// changed since.
std::vector<ChangedSpan> ChangedSpans(const IndexedPicture& now, const Colours& colours_now,
                                      const IndexedPicture& sent, const Colours& colours_sent,
                                      int group_height_px, int first_row, int last_row);

}  // namespace intro::terminal_display
