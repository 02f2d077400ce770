// Half blocks: the shown picture as truecolour character cells, each an upper half block whose
// foreground is the upper pixel and whose background is the lower one, for terminals that show
// neither sixel nor kitty images.
#pragma once

#include <string>

#include "backends/posix/displays/terminal/shown_picture.h"

namespace intro::terminal_display {

inline constexpr int kCellHeightPx = 2;

// The cells that show another colour now than in `sent`, written at their places on the screen
// (row 1, column 1 being the picture's top-left cell). A lower half past the picture's last row
// shows the terminal's own background.
std::string EncodeChangedCells(const IndexedPicture& now, const Colours& colours_now,
                               const IndexedPicture& sent, const Colours& colours_sent,
                               const std::vector<ChangedSpan>& cell_rows);

}  // namespace intro::terminal_display
