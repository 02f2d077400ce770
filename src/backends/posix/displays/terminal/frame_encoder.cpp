// The frame encoder: copies the changed rows of the surface, renders them at the shown scale,
// finds the bands or cell rows that show another colour than was sent, and encodes just those
// (the kitty protocol replaces the whole image).
#include "backends/posix/displays/terminal/frame_encoder.h"

#include <algorithm>
#include <vector>

#include "backends/posix/displays/terminal/half_blocks.h"
#include "backends/posix/displays/terminal/kitty_encoder.h"
#include "backends/posix/displays/terminal/sixel_encoder.h"

namespace intro::terminal_display {
namespace {

// An image costs its header and colours; past this many cells sent for nothing, two cost less.
// Rows are split, not columns, and only where the images' cells differ this much, so that a frame
// keeps few images: mlterm (3.9), sent an image for each changed row, stops drawing after some
// thousands of them and shows control sequences as text.
constexpr int kSplitCells = 40;

// One image for each box of SixelImageCells, placed at its top-left cell; where the cells are not
// known, one image of the whole picture from the top-left corner.
std::string EncodeSixelCells(const IndexedPicture& shown, const Colours& colours,
                             const PictureSizing& sizing, int row_height_px,
                             const std::vector<ChangedSpan>& rows) {
  const int column_px = sizing.column_width_px;
  if (column_px == 0) {
    return "\x1b[1;1H" + EncodeSixelImage(shown, colours, {0, 0, shown.width_px, shown.height_px});
  }
  std::string frame;
  for (const CellBox& cells : SixelImageCells(rows, column_px)) {
    const PixelBox box{cells.first_column * column_px, cells.first_row * row_height_px,
                       std::min((cells.last_column + 1) * column_px, shown.width_px),
                       std::min((cells.last_row + 1) * row_height_px, shown.height_px)};
    frame += "\x1b[" + std::to_string(cells.first_row + 1) + ';' +
             std::to_string(cells.first_column + 1) + 'H' + EncodeSixelImage(shown, colours, box);
  }
  return frame;
}

}  // namespace

std::vector<CellBox> SixelImageCells(const std::vector<ChangedSpan>& rows, int column_px) {
  std::vector<CellBox> boxes;
  for (const ChangedSpan& row : rows) {
    const CellBox own{row.left_px / column_px, row.right_px / column_px, row.group, row.group};
    if (!boxes.empty() && boxes.back().last_row + 1 == row.group) {
      const CellBox& last = boxes.back();
      const auto cells = [](const CellBox& box) {
        return (box.last_column - box.first_column + 1) * (box.last_row - box.first_row + 1);
      };
      const CellBox joined{std::min(last.first_column, own.first_column),
                           std::max(last.last_column, own.last_column), last.first_row, row.group};
      if (cells(joined) <= cells(last) + cells(own) + kSplitCells) {
        boxes.back() = joined;
        continue;
      }
    }
    boxes.push_back(own);
  }
  return boxes;
}

FrameEncoder StartFrames(DisplayKind kind, PictureSizing sizing) {
  FrameEncoder encoder;
  encoder.kind = kind;
  encoder.sizing = sizing;
  const PictureScale scale = sizing.scale;
  encoder.surface = BlankPicture(kSurfaceWidthPx, kSurfaceHeightPx);
  const int width_px = ShownLength(kSurfaceWidthPx, scale);
  const int height_px = ShownLength(kSurfaceHeightPx, scale);
  encoder.shown = BlankPicture(width_px, height_px);
  encoder.sent = BlankPicture(width_px, height_px);
  // No colour of the palette, so that every pixel differs from it.
  encoder.sent_colours.fill(Rgb{1, 2, 3});
  return encoder;
}

FreshStart StartAfresh(DisplayKind kind, const std::optional<PictureSizing>& fitting,
                       const PictureSizing& before) {
  return {StartFrames(kind, fitting.value_or(before)),
          ChangedArea{0, 0, kSurfaceWidthPx - 1, kSurfaceHeightPx - 1}};
}

std::string EncodeFrame(FrameEncoder& encoder, const std::uint8_t* pixels, const Colours& colours,
                        ChangedArea changed) {
  if (changed.Empty()) return {};
  const PictureScale scale = encoder.sizing.scale;
  changed = RowsReached(changed, scale);
  const std::size_t first_pixel = static_cast<std::size_t>(changed.top) * kSurfaceWidthPx;
  const std::size_t end_pixel = static_cast<std::size_t>(changed.bottom + 1) * kSurfaceWidthPx;
  std::copy(pixels + first_pixel, pixels + end_pixel,
            encoder.surface.colour_numbers.begin() + first_pixel);
  RenderRows(encoder.surface, colours, scale, changed.top, changed.bottom, encoder.shown);
  const int first_row = changed.top * scale.multiple / scale.fraction;
  const int last_row = ((changed.bottom + 1) * scale.multiple - 1) / scale.fraction;
  const int group_px =
      encoder.sizing.row_height_px > 0 ? encoder.sizing.row_height_px : encoder.shown.height_px;
  const std::vector<ChangedSpan> spans = ChangedSpans(
      encoder.shown, colours, encoder.sent, encoder.sent_colours, group_px, first_row, last_row);
  std::string frame;
  if (!spans.empty()) {
    switch (encoder.kind) {
      case DisplayKind::sixel:
        frame = EncodeSixelCells(encoder.shown, colours, encoder.sizing, group_px, spans);
        break;
      case DisplayKind::kitty:
        frame = "\x1b[H" + EncodeKittyImage(encoder.shown, colours);
        break;
      default:
        frame =
            EncodeChangedCells(encoder.shown, colours, encoder.sent, encoder.sent_colours, spans);
        break;
    }
  }
  // Every row rendered now shows on the terminal as rendered.
  const std::size_t first = static_cast<std::size_t>(first_row) * encoder.shown.width_px;
  const std::size_t end = std::min(static_cast<std::size_t>(last_row + 1) * encoder.shown.width_px,
                                   encoder.shown.colour_numbers.size());
  std::copy(encoder.shown.colour_numbers.begin() + first,
            encoder.shown.colour_numbers.begin() + end,
            encoder.sent.colour_numbers.begin() + first);
  encoder.sent_colours = colours;
  return frame;
}

}  // namespace intro::terminal_display
