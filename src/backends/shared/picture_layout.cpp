// Where a display shows the picture in its area, at what size, and the brightest-colour rule of a
// shrunk picture.
#include "backends/shared/picture_layout.h"

#include <algorithm>

#include "machine/graph.h"

namespace intro {

int WholeMultipleFitting(int area_width_px, int area_height_px) {
  return std::min(area_width_px / kSurfaceWidthPx, area_height_px / kSurfaceHeightPx);
}

PicturePlace PlacePicture(int area_width_px, int area_height_px, bool whole_multiple) {
  const int scale = whole_multiple ? WholeMultipleFitting(area_width_px, area_height_px) : 0;
  const int width_px =
      scale > 0 ? kSurfaceWidthPx * scale
                : std::min(area_width_px, area_height_px * kSurfaceWidthPx / kSurfaceHeightPx);
  const int height_px = width_px * kSurfaceHeightPx / kSurfaceWidthPx;
  return PicturePlace{(area_width_px - width_px) / 2, (area_height_px - height_px) / 2, width_px,
                      height_px};
}

PixelSize WindowSizeFitting(PixelSize usable, PixelSize frame) {
  const int inside_width_px = usable.width_px - frame.width_px;
  const int inside_height_px = usable.height_px - frame.height_px;
  const PicturePlace place =
      PlacePicture(std::max(inside_width_px, 1), std::max(inside_height_px, 1), true);
  return PixelSize{std::max(place.width_px, 1), std::max(place.height_px, 1)};
}

PictureGrid GridOf(const PicturePlace& place) {
  PictureGrid grid{};
  for (int x = 0; x <= kSurfaceWidthPx; ++x)
    grid.column_start_px[x] = place.left_px + x * place.width_px / kSurfaceWidthPx;
  for (int y = 0; y <= kSurfaceHeightPx; ++y)
    grid.row_start_px[y] = place.top_px + y * place.height_px / kSurfaceHeightPx;
  return grid;
}

bool Shrinks(const PicturePlace& place) {
  return place.width_px < kSurfaceWidthPx || place.height_px < kSurfaceHeightPx;
}

namespace {

// The shown pixels [first, end) that the surface pixels [begin, end) fall into: a surface pixel
// whose start equals the next one's still falls into the shown pixel at its start.
std::pair<int, int> ShownSpan(const int* starts, int begin, int end) {
  return {starts[begin], std::max(starts[end], starts[end - 1] + 1)};
}

}  // namespace

ShownArea ShownAreaOf(const PictureGrid& grid, const SurfaceRect& rect) {
  const auto [left, right] = ShownSpan(grid.column_start_px.data(), rect.left_px, rect.right_px);
  const auto [top, bottom] = ShownSpan(grid.row_start_px.data(), rect.top_px, rect.bottom_px);
  return ShownArea{left, top, right - left, bottom - top};
}

int FirstSourceOf(int shown, int shown_length, int surface_length) {
  return (shown * surface_length + shown_length - 1) / shown_length;
}

BrightnessRanks RankByBrightness(const std::array<Rgb, kPaletteEntries>& colours) {
  BrightnessRanks ranks{};
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    const Rgb colour = colours[entry];
    const int luma = 299 * colour.red + 587 * colour.green + 114 * colour.blue;
    ranks[entry] = luma * kPaletteEntries + entry;
  }
  return ranks;
}

std::uint8_t BrightestInBlock(const std::uint8_t* colour_numbers, int row_length, int left, int top,
                              int right, int bottom, const BrightnessRanks& ranks) {
  std::uint8_t brightest = colour_numbers[static_cast<std::size_t>(top) * row_length + left];
  for (int y = top; y < bottom; ++y) {
    const std::uint8_t* row = colour_numbers + static_cast<std::size_t>(y) * row_length;
    for (int x = left; x < right; ++x) {
      if (ranks[row[x]] > ranks[brightest]) brightest = row[x];
    }
  }
  return brightest;
}

}  // namespace intro
