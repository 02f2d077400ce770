// The parts of the surface changed since a display last showed them, kept as tiles of 16x8 pixels
// marked as pixels change, and the few rectangles a display sends for them: each run of changed
// tiles along a row of tiles, joined with the same run in the rows below it. A box around
// everything changed would send far more: a line from corner to corner, or two small figures far
// apart, would send most of the picture. Tiles half as tall as wide send a quarter less than
// square ones of the line snakes' thin lines, in more rectangles, and cost the X server less.
// The tiles are the surface's one record of what changed; a display that sends one box takes
// the box around them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/graph.h"

namespace intro {

inline constexpr int kTileWidthPx = 16;
inline constexpr int kTileHeightPx = 8;
inline constexpr int kTileColumns = kSurfaceWidthPx / kTileWidthPx;
inline constexpr int kTileRows = kSurfaceHeightPx / kTileHeightPx;

struct ChangedTiles {
  // Bit n of rows[r]: the tile of columns 16n..16n+15 and rows 8r..8r+7 changed.
  std::array<std::uint64_t, kTileRows> rows{};

  void MarkPixel(int x_px, int y_px) {
    rows[static_cast<std::size_t>(y_px / kTileHeightPx)] |= std::uint64_t{1}
                                                            << (x_px / kTileWidthPx);
  }
  void MarkAll();
  bool Empty() const;
};

// Part of the surface: left and top included, right and bottom excluded.
struct SurfaceRect {
  int left_px;
  int top_px;
  int right_px;
  int bottom_px;
  bool operator==(const SurfaceRect&) const = default;
};

// The changed tiles as rectangles, from the top down; each changed tile lies in exactly one.
std::vector<SurfaceRect> ChangedRects(const ChangedTiles& tiles);

// A box on the surface, both corners included; empty when right < left. For a display that
// sends one box for what changed.
struct ChangedArea {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;

  bool Empty() const { return right < left; }
  bool operator==(const ChangedArea&) const = default;
};

// The smallest box holding every changed tile.
ChangedArea BoundingBox(const ChangedTiles& tiles);
// The smallest box holding both.
ChangedArea Union(const ChangedArea& one, const ChangedArea& other);

}  // namespace intro
