// The picture's size and place in the terminal, for every protocol alike.
#include "backends/posix/displays/terminal/terminal_sizing.h"

#include <algorithm>

#include "machine/surface.h"

namespace intro::terminal_display {

std::optional<PictureSizing> SizePicture(DisplayKind kind, const WindowSize& window,
                                         const TerminalAnswers& answers) {
  const SizingLimits& limits = ProtocolOf(kind).sizing;
  // Both are divisors below. A window size that could not be read arrives as zeros and ends here.
  if (window.columns <= 0 || window.rows <= 0) return std::nullopt;
  if (limits.character_width_px > 0) {
    // Counted in shown pixels per character, so neither the terminal's pixels nor its answers
    // matter.
    return PictureSizing{FitPicture(window.columns * limits.character_width_px,
                                    window.rows * limits.character_height_px),
                         limits.character_width_px, limits.character_height_px};
  }
  int cell_width_px = kAssumedCellWidthPx;
  int cell_height_px = kAssumedCellHeightPx;
  bool cell_known = true;
  if (window.width_px > 0 && window.height_px > 0) {
    // The division rounds down, so the picture stays inside the window: 805 pixels over 80 columns
    // give a cell of 10 and a width of 800.
    cell_width_px = window.width_px / window.columns;
    cell_height_px = window.height_px / window.rows;
  } else if (answers.cell_width_px > 0 && answers.cell_height_px > 0) {
    cell_width_px = answers.cell_width_px;
    cell_height_px = answers.cell_height_px;
  } else if (answers.text_area_width_px > 0 && answers.text_area_height_px > 0) {
    cell_width_px = answers.text_area_width_px / window.columns;
    cell_height_px = answers.text_area_height_px / window.rows;
  } else {
    // The assumed cell still sizes the picture, 80 by 24 cells giving 480 by 240 pixels, but it is
    // reported as 0.
    cell_known = false;
  }
  int width_px = cell_width_px * window.columns;
  int height_px = cell_height_px * window.rows;
  // With 24 rows of 20 pixels, 460 of the 480 remain. A single row leaves 0, and no picture fits.
  if (limits.last_row_free) height_px -= cell_height_px;
  // Unanswered limits stay 0 and must not shrink the picture to nothing, so both have to be
  // positive.
  if (limits.largest_sixel_image && answers.sixel_max_width_px > 0 &&
      answers.sixel_max_height_px > 0) {
    width_px = std::min(width_px, answers.sixel_max_width_px);
    height_px = std::min(height_px, answers.sixel_max_height_px);
  }
  // Also reached when the window has fewer pixels than columns or rows, since the cell then rounds
  // down to 0.
  if (width_px <= 0 || height_px <= 0) return std::nullopt;
  return PictureSizing{FitPicture(width_px, height_px), cell_known ? cell_width_px : 0,
                       cell_known ? cell_height_px : 0};
}

}  // namespace intro::terminal_display
