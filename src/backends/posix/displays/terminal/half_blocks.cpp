// The half-block encoder. Cells are written left to right; a cursor move is sent only where a
// cell is skipped, and a colour only where it differs from the cell written before.
#include "backends/posix/displays/terminal/half_blocks.h"

#include <optional>

namespace intro::terminal_display {
namespace {

constexpr std::string_view kUpperHalfBlock = "\u2580";

struct Cell {
  Rgb upper;
  // Empty where the picture has an odd height and the cell holds its last row, such as row 4 of a
  // picture five rows high.
  std::optional<Rgb> lower;
  bool operator==(const Cell&) const = default;
};

Cell CellAt(const IndexedPicture& picture, const Colours& colours, int column, int cell_row) {
  const int y = cell_row * kCellHeightPx;
  Cell cell{colours[picture.At(column, y)], std::nullopt};
  if (y + 1 < picture.height_px) cell.lower = colours[picture.At(column, y + 1)];
  return cell;
}

void AppendColour(std::string& out, int layer, Rgb colour) {
  out += ';';
  out += std::to_string(layer);
  out += ";2;";
  out += std::to_string(colour.red);
  out += ';';
  out += std::to_string(colour.green);
  out += ';';
  out += std::to_string(colour.blue);
}

}  // namespace

std::string EncodeChangedCells(const IndexedPicture& now, const Colours& colours_now,
                               const IndexedPicture& sent, const Colours& colours_sent,
                               const std::vector<ChangedSpan>& cell_rows) {
  std::string out;
  // Kept across spans, since moving the cursor leaves the colours set; empty at first, so the
  // first cell written sets its own.
  std::optional<Cell> last_written;
  for (const ChangedSpan& span : cell_rows) {
    bool cursor_in_place = false;
    for (int column = span.left_px; column <= span.right_px; ++column) {
      const Cell cell = CellAt(now, colours_now, column, span.group);
      // Colours are compared, not colour numbers, so a palette change alone rewrites a cell.
      if (cell == CellAt(sent, colours_sent, column, span.group)) {
        cursor_in_place = false;
        continue;
      }
      if (!cursor_in_place) {
        // The terminal counts from 1: cell row 0, column 4 becomes ESC [1;5H.
        out += "\x1b[" + std::to_string(span.group + 1) + ';' + std::to_string(column + 1) + 'H';
        cursor_in_place = true;
      }
      if (cell != last_written) {
        // The leading 0 resets the attributes first, so that a cell without a lower half does not
        // keep the background of the cell before.
        out += "\x1b[0";
        AppendColour(out, 38, cell.upper);
        if (cell.lower) AppendColour(out, 48, *cell.lower);
        out += 'm';
        last_written = cell;
      }
      out += kUpperHalfBlock;
    }
  }
  // Nothing was coloured where no cell differed, and the result then stays empty.
  if (last_written) out += "\x1b[0m";
  return out;
}

}  // namespace intro::terminal_display
