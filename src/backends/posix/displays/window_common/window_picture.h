// The picture as the Linux program's windows show it (the SDL window, the Wayland one): laid out
// in the window's own pixels at the largest whole multiple that fits, centred on black, or below
// 640x480 shrunk by the shared rule, each shown pixel in the colour that stands out where it lies;
// and the changed
// rectangles of the surface converted straight into the window's pixels, through the palette.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "backends/shared/picture_layout.h"
#include "machine/changed_tiles.h"
#include "machine/surface.h"

namespace intro::posix {

struct WindowPicture {
  // Where each source column and row begins in the window's pixels.
  PictureGrid grid{};
  // Where the picture is shrunk: the first source column (row) each shown column (row) of the
  // picture covers, from the picture's left (top) edge on, and one more entry where the last ends.
  bool shrunk = false;
  std::vector<int> shown_column_source;
  std::vector<int> shown_row_source;
};

// On the whole screen and in a window of any size the desktop or the user gives it, the picture
// keeps square pixels of a whole size where 640x480 fits; a stretched picture would show some
// pixels a device pixel wider than others.
WindowPicture LayOutPicture(int width_px, int height_px);

// The window's pixels that show the rectangles, as left, top, width and height; none empty.
std::vector<ShownArea> ShownAreasOf(const WindowPicture& picture,
                                    const std::vector<SurfaceRect>& rects);

// Writes each shown pixel the rectangles reach in the colour that stands out where it lies.
template <typename WindowPixel>
void ConvertShrunk(const WindowPicture& picture, std::uint8_t* base, int pitch_bytes,
                   const std::vector<SurfaceRect>& rects,
                   const WindowPixel (&shown)[kPaletteEntries]) {
  const ShownColourClasses classes = ClassesOf(ShownColours());
  const std::uint8_t* pixels = Graphics().pixels.data();
  const int left_px = picture.grid.column_start_px[0];
  const int top_px = picture.grid.row_start_px[0];
  for (const SurfaceRect& rect : rects) {
    const ShownArea area = ShrunkAreaOf(picture.grid, rect);
    for (int y = area.top_px - top_px; y < area.top_px - top_px + area.height_px; ++y) {
      auto* row = reinterpret_cast<WindowPixel*>(base + (top_px + y) * pitch_bytes) + left_px;
      for (int x = area.left_px - left_px; x < area.left_px - left_px + area.width_px; ++x) {
        row[x] = shown[StandOutColour(pixels, kSurfaceWidthPx, picture.shown_column_source,
                                      picture.shown_row_source, x, y, classes)];
      }
    }
  }
}

// Writes each surface pixel of the rectangles into the window's pixels (`base`, rows
// `pitch_bytes` apart) as the block of window pixels it covers, in `shown[colour number]`.
template <typename WindowPixel>
void Convert(const WindowPicture& picture, std::uint8_t* base, int pitch_bytes,
             const std::vector<SurfaceRect>& rects, const WindowPixel (&shown)[kPaletteEntries]) {
  if (picture.shrunk) {
    ConvertShrunk(picture, base, pitch_bytes, rects, shown);
    return;
  }
  const auto& column_start = picture.grid.column_start_px;
  const auto& row_start = picture.grid.row_start_px;
  const auto& pixels = Graphics().pixels;
  for (const SurfaceRect& rect : rects) {
    const int left_px = column_start[rect.left_px];
    const auto span_bytes =
        static_cast<std::size_t>(column_start[rect.right_px] - left_px) * sizeof(WindowPixel);
    for (int y = rect.top_px; y < rect.bottom_px; ++y) {
      if (row_start[y] == row_start[y + 1]) continue;
      std::uint8_t* first_row = base + row_start[y] * pitch_bytes;
      auto* row = reinterpret_cast<WindowPixel*>(first_row);
      const std::uint8_t* source = &pixels[static_cast<std::size_t>(y) * kSurfaceWidthPx];
      for (int x = rect.left_px; x < rect.right_px; ++x) {
        std::fill(row + column_start[x], row + column_start[x + 1], shown[source[x]]);
      }
      for (int copy = row_start[y] + 1; copy < row_start[y + 1]; ++copy) {
        std::memcpy(base + copy * pitch_bytes + left_px * sizeof(WindowPixel),
                    first_row + left_px * sizeof(WindowPixel), span_bytes);
      }
    }
  }
}

}  // namespace intro::posix
