// Where the picture goes in the terminal: from the text area in cells and, where known, in
// pixels, the size of a cell, and the largest sixel image the terminal takes, the scale of the
// picture and the height of the text rows its images are placed by.
#pragma once

#include <optional>

#include "backends/posix/displays/terminal/shown_picture.h"
#include "backends/posix/displays/terminal/terminal_answers.h"
#include "backends/posix/displays/terminal/terminal_protocols.h"

namespace intro::terminal_display {

// The window size as the terminal's driver holds it; pixels 0 where it gives none.
struct WindowSize {
  int columns = 0;
  int rows = 0;
  int width_px = 0;
  int height_px = 0;
};

// The cell assumed where the terminal tells neither its pixels nor its cells: smaller than that of
// any font meant to be read (xterm's "small" font is 6x10), so that the picture surely fits.
inline constexpr int kAssumedCellWidthPx = 6;
inline constexpr int kAssumedCellHeightPx = 10;

struct PictureSizing {
  PictureScale scale;
  // A cell in shown pixels: sixel images are placed at the cells they cover. 0 where the cell is
  // only assumed: images are then laid from the top-left corner.
  int column_width_px = 0;
  int row_height_px = 0;
  bool operator==(const PictureSizing&) const = default;
};

// The picture's place for `kind`: the largest scale that fits the text area within the protocol's
// limits (SizingLimits). The window size's pixels come first, then the cell size answered, then
// the text area answered. None when not even one shown pixel fits.
std::optional<PictureSizing> SizePicture(DisplayKind kind, const WindowSize& window,
                                         const TerminalAnswers& answers);

}  // namespace intro::terminal_display
