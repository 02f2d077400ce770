// The frame encoder: copies the changed rows of the surface, renders them at the shown scale,
// finds the bands or cell rows that show another colour than was sent, and encodes just those
// (the kitty protocol replaces the whole image).
#include "platform/terminal_display/frame_encoder.h"

#include <algorithm>
#include <vector>

#include "platform/terminal_display/half_blocks.h"
#include "platform/terminal_display/kitty_encoder.h"
#include "platform/terminal_display/sixel_encoder.h"

namespace intro::terminal_display {
namespace {

// For each run of adjacent text rows that changed, one image of the cells that changed in them,
// placed at its top-left cell; where the cells are not known, one image of the whole picture from
// the top-left corner. One image a run, not a row: mlterm (3.9), sent an image for each changed
// row, stops drawing after some thousands of them and shows control sequences as text.
std::string EncodeSixelCells(const IndexedPicture& shown, const Colours& colours,
                             const PictureSizing& sizing, int row_height_px,
                             const std::vector<ChangedSpan>& rows) {
  const int column_px = sizing.column_width_px;
  if (column_px == 0) {
    return "\x1b[1;1H" + EncodeSixelImage(shown, colours, {0, 0, shown.width_px, shown.height_px});
  }
  std::string frame;
  for (std::size_t first = 0; first < rows.size();) {
    int left_px = rows[first].left_px;
    int right_px = rows[first].right_px;
    std::size_t next = first + 1;
    for (; next < rows.size() && rows[next].group == rows[next - 1].group + 1; ++next) {
      left_px = std::min(left_px, rows[next].left_px);
      right_px = std::max(right_px, rows[next].right_px);
    }
    const PixelBox box{left_px / column_px * column_px, rows[first].group * row_height_px,
                       std::min((right_px / column_px + 1) * column_px, shown.width_px),
                       std::min((rows[next - 1].group + 1) * row_height_px, shown.height_px)};
    frame += "\x1b[" + std::to_string(rows[first].group + 1) + ';' +
             std::to_string(box.left_px / column_px + 1) + 'H' +
             EncodeSixelImage(shown, colours, box);
    first = next;
  }
  return frame;
}

}  // namespace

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
  const std::size_t first_pixel = static_cast<std::size_t>(changed.top) * kSurfaceWidthPx;
  const std::size_t end_pixel = static_cast<std::size_t>(changed.bottom + 1) * kSurfaceWidthPx;
  std::copy(pixels + first_pixel, pixels + end_pixel,
            encoder.surface.colour_numbers.begin() + first_pixel);
  const PictureScale scale = encoder.sizing.scale;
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
