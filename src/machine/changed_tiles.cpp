// The rectangles and the box a display sends for the changed tiles of the surface.
#include "machine/changed_tiles.h"

#include <algorithm>
#include <bit>

namespace intro {

// Turns the marked bits into areas to send: ChangedRects into rectangles that never overlap,
// BoundingBox into one box grown row by row through Union. Both only read the tiles. A row uses
// 640 / 16 = 40 of its 64 bits; MarkAll leaves the upper ones clear, as a bit there would give an
// area beyond the right edge.
void ChangedTiles::MarkAll() {
  rows.fill((std::uint64_t{1} << kTileColumns) - 1);
}

bool ChangedTiles::Empty() const {
  return std::all_of(rows.begin(), rows.end(), [](std::uint64_t row) { return row == 0; });
}

std::vector<SurfaceRect> ChangedRects(const ChangedTiles& tiles) {
  std::vector<SurfaceRect> rects;
  // The rectangles that reach down to the row of tiles above, and those reaching this one.
  std::vector<std::size_t> reaching_above;
  // Indexes into `rects`, not pointers, because push_back may move the elements.
  std::vector<std::size_t> reaching_here;
  for (int tile_row = 0; tile_row < kTileRows; ++tile_row) {
    reaching_here.clear();
    std::uint64_t remaining = tiles.rows[static_cast<std::size_t>(tile_row)];
    while (remaining != 0) {
      // Takes the lowest run: 1100110 in binary gives tiles 1 to 3 (end excluded), so pixels 16 to
      // 48; clearing the bits below 3 leaves 1100000, the run 5 to 7.
      const int first_tile = std::countr_zero(remaining);
      const int end_tile = first_tile + std::countr_one(remaining >> first_tile);
      remaining &= ~((std::uint64_t{1} << end_tile) - 1);
      const SurfaceRect run{first_tile * kTileWidthPx, tile_row * kTileHeightPx,
                            end_tile * kTileWidthPx, (tile_row + 1) * kTileHeightPx};
      // Both edges must agree; joining a wider or narrower run would take in unchanged tiles.
      const auto same_run = std::find_if(
          reaching_above.begin(), reaching_above.end(), [&rects, &run](std::size_t index) {
            return rects[index].left_px == run.left_px && rects[index].right_px == run.right_px;
          });
      if (same_run != reaching_above.end()) {
        rects[*same_run].bottom_px = run.bottom_px;
        reaching_here.push_back(*same_run);
      } else {
        reaching_here.push_back(rects.size());
        rects.push_back(run);
      }
    }
    // A row without changes passes on an empty list, so nothing is joined across a gap.
    std::swap(reaching_above, reaching_here);
  }
  return rects;
}

ChangedArea BoundingBox(const ChangedTiles& tiles) {
  ChangedArea box;
  for (int tile_row = 0; tile_row < kTileRows; ++tile_row) {
    const std::uint64_t row = tiles.rows[static_cast<std::size_t>(tile_row)];
    if (row == 0) continue;
    const int first_tile = std::countr_zero(row);
    // One past the highest set bit: 1100110 has 57 leading zeros, giving 7.
    const int end_tile = 64 - std::countl_zero(row);
    box = Union(box, ChangedArea{first_tile * kTileWidthPx, tile_row * kTileHeightPx,
                                 end_tile * kTileWidthPx - 1, (tile_row + 1) * kTileHeightPx - 1});
  }
  return box;
}

ChangedArea Union(const ChangedArea& one, const ChangedArea& other) {
  // An empty box must not reach the min and max below: its left and top of 0 would stretch the
  // result to the surface's corner.
  if (one.Empty()) return other;
  if (other.Empty()) return one;
  return ChangedArea{std::min(one.left, other.left), std::min(one.top, other.top),
                     std::max(one.right, other.right), std::max(one.bottom, other.bottom)};
}

}  // namespace intro
