// The frame encoder: copies the changed rows of the surface, renders them at the shown scale,
// finds the bands or cell rows that show another colour than was sent, and has the protocol's
// encoder send those.
#include "backends/posix/displays/terminal/frame_encoder.h"

#include <algorithm>
#include <vector>

namespace intro::terminal_display {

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
  const std::string frame =
      spans.empty()
          ? std::string()
          : ProtocolOf(encoder.kind)
                .encode(FrameChanges{encoder.shown, colours, encoder.sent, encoder.sent_colours,
                                     encoder.sizing.column_width_px, group_px, spans});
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
