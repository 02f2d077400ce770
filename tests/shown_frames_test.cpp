// What a display may rely on when it shows only the changed tiles, or only the box around them:
// over a whole show, at every refresh, every pixel outside the tiles, and every pixel outside the
// box, changed since the last refresh is as that refresh showed it, and a palette change leaves
// nothing outside either.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "capture/virtual_show.h"
#include "support.h"

namespace intro {
namespace {

struct ShownFrame {
  std::array<std::uint8_t, kSurfaceWidthPx * kSurfaceHeightPx> pixels{};
  std::array<Rgb, kPaletteEntries> colours{};
};

// The first row of the surface whose pixels outside `area` differ from `shown`, or -1.
int FirstRowChangedOutside(const ChangedArea& area, const ShownFrame& shown) {
  const auto& pixels = Graphics().pixels;
  for (int y = 0; y < kSurfaceHeightPx; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * kSurfaceWidthPx;
    const bool crosses_area = !area.Empty() && y >= area.top && y <= area.bottom;
    const auto differs = [&](int from_x, int to_x) {
      return to_x > from_x &&
             std::memcmp(&pixels[row + from_x], &shown.pixels[row + from_x], to_x - from_x) != 0;
    };
    if (crosses_area ? differs(0, area.left) || differs(area.right + 1, kSurfaceWidthPx)
                     : differs(0, kSurfaceWidthPx)) {
      return y;
    }
  }
  return -1;
}

// The first pixel outside the changed tiles that differs from `shown`, as "x, y", or "".
std::string FirstPixelChangedOutside(const ChangedTiles& tiles, const ShownFrame& shown) {
  const auto& pixels = Graphics().pixels;
  for (int y = 0; y < kSurfaceHeightPx; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * kSurfaceWidthPx;
    if (std::memcmp(&pixels[row], &shown.pixels[row], kSurfaceWidthPx) == 0) continue;
    const std::uint64_t marked = tiles.rows[static_cast<std::size_t>(y / kTileHeightPx)];
    for (int x = 0; x < kSurfaceWidthPx; ++x) {
      if (pixels[row + x] != shown.pixels[row + x] && ((marked >> (x / kTileWidthPx)) & 1) == 0) {
        return std::to_string(x) + ", " + std::to_string(y);
      }
    }
  }
  return "";
}

bool AllTilesMarked(const ChangedTiles& tiles) {
  ChangedTiles all;
  all.MarkAll();
  return tiles.rows == all.rows;
}

TEST(ShownFrames, OutsideTheChangedAreaOrTilesEveryRefreshShowsWhatTheOneBeforeShowed) {
  ShownFrame shown;
  bool first_refresh = true;
  int refreshes = 0;
  std::string first_fault;
  VirtualObserver observer;
  observer.refresh = [&](std::int64_t at_ns) {
    ++refreshes;
    const ChangedTiles& tiles = Graphics().changed_tiles;
    const ChangedArea area = BoundingBox(tiles);
    const bool whole_surface = area.left == 0 && area.top == 0 &&
                               area.right == kSurfaceWidthPx - 1 &&
                               area.bottom == kSurfaceHeightPx - 1;
    std::string fault;
    if (first_refresh) {
      if (!whole_surface || !AllTilesMarked(tiles)) {
        fault = "the first refresh does not cover the whole surface";
      }
    } else if (const int row = FirstRowChangedOutside(area, shown); row >= 0) {
      fault = "row " + std::to_string(row) + " changed outside the changed area";
    } else if (ShownColours() != shown.colours && !whole_surface) {
      fault = "the palette changed but the changed area is not the whole surface";
    } else if (const std::string pixel = FirstPixelChangedOutside(tiles, shown); !pixel.empty()) {
      fault = "pixel " + pixel + " changed outside the changed tiles";
    } else if (ShownColours() != shown.colours && !AllTilesMarked(tiles)) {
      fault = "the palette changed but not every tile is marked";
    }
    if (!fault.empty() && first_fault.empty()) {
      first_fault = "at " + std::to_string(at_ns / kNsPerMs) + " ms: " + fault;
    }
    shown.pixels = Graphics().pixels;
    shown.colours = ShownColours();
    first_refresh = false;
  };
  EXPECT_EQ(RunVirtualShow({.start_time = {12, 34, 56, 78}}, observer), 0);
  EXPECT_EQ(first_fault, "");
  // 60 refreshes a second over the graphics phase of about 3 min 40 s.
  EXPECT_GT(refreshes, 60 * 200);
}

}  // namespace
}  // namespace intro
