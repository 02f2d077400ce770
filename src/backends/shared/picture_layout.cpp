// Where a display shows the picture in its area, at what size, and the colour of each pixel of a
// shrunk picture.
#include "backends/shared/picture_layout.h"

#include <algorithm>

namespace intro {

// Fits the 640x480 surface into an area, maps surface pixels to shown ones and picks the colour of
// each pixel of a shrunk picture. A PicturePlace is turned by GridOf into the start of each column
// and row, and the area functions use those starts to turn a changed surface rectangle into the
// shown pixels it touches. For shrinking, the source lists run the other way, from a shown pixel
// to the surface pixels it covers, and StandOutColour reads them together with the colour classes.
// Nothing is kept between calls.
int WholeMultipleFitting(int area_width_px, int area_height_px) {
  return std::min(area_width_px / kSurfaceWidthPx, area_height_px / kSurfaceHeightPx);
}

PicturePlace PlacePicture(int area_width_px, int area_height_px, bool whole_multiple) {
  const int scale = whole_multiple ? WholeMultipleFitting(area_width_px, area_height_px) : 0;
  // A scale of 0 also means that not even 640x480 fits, so a whole-multiple request then falls
  // back to the 4:3 size. For 1366x768 without whole multiples, 768 * 640 / 480 gives a width of
  // 1024, the height is 768 and the left edge 171.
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
  // A frame larger than the usable area would leave nothing or less inside, so each side is raised
  // to 1 first. The result needs the same floor, since a width of 1 gives a height of 1 * 480 /
  // 640 = 0.
  const PicturePlace place =
      PlacePicture(std::max(inside_width_px, 1), std::max(inside_height_px, 1), true);
  return PixelSize{std::max(place.width_px, 1), std::max(place.height_px, 1)};
}

PictureGrid GridOf(const PicturePlace& place) {
  PictureGrid grid{};
  // The loop includes 640, so the last entry is the picture's right edge. At a width of 320,
  // columns 0 and 1 both start at the left edge.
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
  // The range must not be empty, as the entry before its end is read. At half size, surface pixel
  // [0, 1) has starts 0 and 0, and the second bound widens it to the shown pixel [0, 1).
  return {starts[begin], std::max(starts[end], starts[end - 1] + 1)};
}

}  // namespace

ShownArea ShownAreaOf(const PictureGrid& grid, const SurfaceRect& rect) {
  const auto [left, right] = ShownSpan(grid.column_start_px.data(), rect.left_px, rect.right_px);
  const auto [top, bottom] = ShownSpan(grid.row_start_px.data(), rect.top_px, rect.bottom_px);
  return ShownArea{left, top, right - left, bottom - top};
}

ShownArea ShrunkAreaOf(const PictureGrid& grid, const SurfaceRect& rect) {
  const ShownArea area = ShownAreaOf(grid, rect);
  // The first and last grid entries are the picture's edges, so the extra pixel never reaches into
  // the border around it.
  const int left = std::max(area.left_px - 1, grid.column_start_px.front());
  const int top = std::max(area.top_px - 1, grid.row_start_px.front());
  const int right = std::min(area.left_px + area.width_px + 1, grid.column_start_px.back());
  const int bottom = std::min(area.top_px + area.height_px + 1, grid.row_start_px.back());
  return ShownArea{left, top, right - left, bottom - top};
}

int FirstSourceOf(int shown, int shown_length, int surface_length) {
  // Rounding up inverts the grid's rounding down. With 640 columns shown as 400, shown column 1
  // starts at (640 + 399) / 400 = 2, as surface column 1 still lands on 0. The shown length must
  // be above zero.
  return (shown * surface_length + shown_length - 1) / shown_length;
}

std::vector<int> FirstSources(int shown_length, int surface_length) {
  std::vector<int> sources;
  sources.reserve(static_cast<std::size_t>(shown_length) + 1);
  for (int shown = 0; shown <= shown_length; ++shown)
    sources.push_back(FirstSourceOf(shown, shown_length, surface_length));
  return sources;
}

std::vector<int> SourcesOfWholeBlocks(int block_length, int surface_length) {
  std::vector<int> sources;
  // Blocks of 7 over 480 rows start at 0, 7 and so on to 476, and the closing 480 leaves the last
  // block 4 rows.
  for (int first = 0; first < surface_length; first += block_length)
    sources.push_back(first);
  sources.push_back(surface_length);
  return sources;
}

ShownColourClasses ClassesOf(const std::array<Rgb, kPaletteEntries>& colours) {
  ShownColourClasses classes{};
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    int first = 0;
    // The search ends at the entry itself at the latest, so it needs no bound.
    while (colours[first] != colours[entry])
      ++first;
    classes[entry] = static_cast<std::uint8_t>(first);
  }
  return classes;
}

namespace {

using ColourCounts = std::array<int, kPaletteEntries>;

void CountColours(const std::uint8_t* colour_numbers, int row_length, int left, int top, int right,
                  int bottom, const ShownColourClasses& classes, ColourCounts& counts) {
  for (int y = top; y < bottom; ++y) {
    const std::uint8_t* row = colour_numbers + static_cast<std::size_t>(y) * row_length;
    for (int x = left; x < right; ++x)
      ++counts[classes[row[x]]];
  }
}

}  // namespace

std::uint8_t StandOutColour(const std::uint8_t* colour_numbers, int row_length,
                            const std::vector<int>& column_sources,
                            const std::vector<int>& row_sources, int column, int row,
                            const ShownColourClasses& classes) {
  const int columns = static_cast<int>(column_sources.size()) - 1;
  const int rows = static_cast<int>(row_sources.size()) - 1;
  ColourCounts in_block{};
  // For each class, the highest colour number of it in the block.
  std::array<std::uint8_t, kPaletteEntries> number_in_block{};
  for (int y = row_sources[row]; y < row_sources[row + 1]; ++y) {
    const std::uint8_t* pixels = colour_numbers + static_cast<std::size_t>(y) * row_length;
    for (int x = column_sources[column]; x < column_sources[column + 1]; ++x) {
      const int colour_class = classes[pixels[x]];
      ++in_block[colour_class];
      // Classes merge equal colours, but the caller needs a real colour number, so one present in
      // the block is remembered.
      number_in_block[colour_class] = std::max(number_in_block[colour_class], pixels[x]);
    }
  }
  ColourCounts around{};
  // The end is exclusive, hence column + 2 to take in the right neighbour; at the picture's edges
  // the surroundings are cut short.
  CountColours(colour_numbers, row_length, column_sources[std::max(column - 1, 0)],
               row_sources[std::max(row - 1, 0)], column_sources[std::min(column + 2, columns)],
               row_sources[std::min(row + 2, rows)], classes, around);
  int ground = 0;
  for (int colour_class = 1; colour_class < kPaletteEntries; ++colour_class) {
    // Equal counts move the ground to the higher class.
    if (around[colour_class] >= around[ground]) ground = colour_class;
  }
  int chosen = -1;
  for (int colour_class = 0; colour_class < kPaletteEntries; ++colour_class) {
    if (colour_class == ground || in_block[colour_class] == 0) continue;
    // With 2x2 blocks and a one-pixel vertical line, the surroundings hold 30 ground pixels and 6
    // of the line. The block's 2 against 2 does not matter, as the ground is skipped and the line
    // is chosen.
    if (chosen < 0 || in_block[colour_class] > in_block[chosen] ||
        (in_block[colour_class] == in_block[chosen] && around[colour_class] <= around[chosen])) {
      chosen = colour_class;
    }
  }
  return number_in_block[chosen < 0 ? ground : chosen];
}

}  // namespace intro
