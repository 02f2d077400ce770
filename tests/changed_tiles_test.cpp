// The changed tiles of the surface: which tiles the drawing operations mark, and the rectangles
// and the box a display sends for them.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "machine/changed_tiles.h"
#include "support.h"

namespace intro {
namespace {

using testing::StartVirtualGraphics;
using Tile = std::pair<int, int>;  // column, row of tiles

// Marks one pixel inside each tile, five columns and three rows in from its corner, so the cases
// also depend on MarkPixel dividing by the 16 by 8 tile size: tile (39, 59) is marked through
// pixel (629, 475).
ChangedTiles TilesOf(const std::vector<Tile>& tiles) {
  ChangedTiles changed;
  for (const auto& [column, row] : tiles)
    changed.MarkPixel(column * 16 + 5, row * 8 + 3);
  return changed;
}

// Reads the row masks directly, bit number column standing for that tile. The result runs top to
// bottom and left to right within a row, so expected lists compared with it must be in the same
// order.
std::vector<Tile> MarkedTiles() {
  std::vector<Tile> tiles;
  for (int row = 0; row < kTileRows; ++row) {
    for (int column = 0; column < kTileColumns; ++column) {
      if ((Graphics().changed_tiles.rows[row] >> column) & 1) tiles.emplace_back(column, row);
    }
  }
  return tiles;
}

// A rectangle grows downward only while the next row has a run with the same left and right edges.
// In the case that grows below, row 0 spans 0 to 16 and row 1 spans 0 to 32, so two rectangles
// come out.
TEST(ChangedRects, RunsAlongARowJoinTheSameRunsBelowThem) {
  const struct {
    const char* what;
    std::vector<Tile> tiles;
    // Right and bottom are exclusive here: tile (39, 59) ends at 640 and 480. Rectangles are
    // expected in order of their top row, then from left to right.
    std::vector<SurfaceRect> rects;
  } cases[] = {
      {"nothing", {}, {}},
      {"the top-left tile", {{0, 0}}, {{0, 0, 16, 8}}},
      {"the bottom-right tile", {{39, 59}}, {{624, 472, 640, 480}}},
      {"a run along a row", {{3, 2}, {4, 2}, {5, 2}}, {{48, 16, 96, 24}}},
      {"a run to the right edge", {{37, 7}, {38, 7}, {39, 7}}, {{592, 56, 640, 64}}},
      {"two runs in a row", {{1, 0}, {2, 0}, {6, 0}}, {{16, 0, 48, 8}, {96, 0, 112, 8}}},
      {"a column", {{10, 4}, {10, 5}, {10, 6}}, {{160, 32, 176, 56}}},
      {"a block", {{2, 1}, {3, 1}, {2, 2}, {3, 2}}, {{32, 8, 64, 24}}},
      {"a run that grows below", {{0, 0}, {0, 1}, {1, 1}}, {{0, 0, 16, 8}, {0, 8, 32, 16}}},
      {"a run that shrinks below", {{0, 0}, {1, 0}, {1, 1}}, {{0, 0, 32, 8}, {16, 8, 32, 16}}},
      {"the same run after a row of nothing", {{3, 0}, {3, 2}}, {{48, 0, 64, 8}, {48, 16, 64, 24}}},
      {"two columns side by side with a gap",
       {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}},
       {{0, 0, 16, 24}, {32, 0, 48, 16}}},
      {"a diagonal", {{0, 0}, {1, 1}, {2, 2}}, {{0, 0, 16, 8}, {16, 8, 32, 16}, {32, 16, 48, 24}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChangedRects(TilesOf(c.tiles)), c.rects) << c.what;
  }
}

// Corners included: a box's right and bottom are its last column and row.
TEST(ChangedBox, TheBoxAroundTheTilesHoldsEveryOneAndNothingBeyond) {
  const struct {
    const char* what;
    std::vector<Tile> tiles;
    // A default box stands for no tiles. For the two figures far apart, columns 1 to 30 give 16 to
    // 30 * 16 + 15 = 495, and rows 2 to 50 give 16 to 50 * 8 + 7 = 407.
    ChangedArea box;
  } cases[] = {
      {"nothing", {}, {}},
      {"the top-left tile", {{0, 0}}, {0, 0, 15, 7}},
      {"the bottom-right tile", {{39, 59}}, {624, 472, 639, 479}},
      {"a run along a row", {{3, 2}, {4, 2}, {5, 2}}, {48, 16, 95, 23}},
      {"two figures far apart", {{1, 50}, {30, 2}}, {16, 16, 495, 407}},
      {"a diagonal", {{0, 0}, {1, 1}, {2, 2}}, {0, 0, 47, 23}},
      {"the widest row below a narrow one", {{5, 0}, {0, 3}, {39, 3}}, {0, 0, 639, 31}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BoundingBox(TilesOf(c.tiles)), c.box) << c.what;
  }
  ChangedTiles all;
  all.MarkAll();
  EXPECT_EQ(BoundingBox(all), (ChangedArea{0, 0, 639, 479}));
}

// A box whose right is less than its left is empty wherever it lies and must add nothing. Plain
// minimums and maximums would turn the {100, 100, 99, 99} case into {3, 4, 99, 99}.
TEST(ChangedBox, TheUnionOfTwoBoxesIsTheSmallestHoldingBoth) {
  const struct {
    const char* what;
    ChangedArea one;
    ChangedArea other;
    ChangedArea both;
  } cases[] = {
      {"two empty", {}, {}, {}},
      {"an empty one", {}, {3, 4, 5, 6}, {3, 4, 5, 6}},
      {"an empty other", {3, 4, 5, 6}, {}, {3, 4, 5, 6}},
      {"an empty box away from the origin", {100, 100, 99, 99}, {3, 4, 5, 6}, {3, 4, 5, 6}},
      {"one inside the other", {0, 0, 639, 479}, {10, 10, 20, 20}, {0, 0, 639, 479}},
      {"apart", {0, 0, 1, 1}, {600, 400, 610, 410}, {0, 0, 610, 410}},
      {"crossing", {10, 0, 20, 100}, {0, 40, 100, 50}, {0, 0, 100, 100}},
      {"a pixel each", {7, 9, 7, 9}, {7, 9, 7, 9}, {7, 9, 7, 9}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Union(c.one, c.other), c.both) << c.what;
  }
}

// Every row holds the same full-width run, so all of them fold into a single rectangle.
TEST(ChangedRects, AllTilesMakeTheWholeSurface) {
  ChangedTiles tiles;
  EXPECT_TRUE(tiles.Empty());
  tiles.MarkAll();
  EXPECT_FALSE(tiles.Empty());
  EXPECT_EQ(ChangedRects(tiles), (std::vector<SurfaceRect>{{0, 0, 640, 480}}));
}

TEST(ChangedTiles, DrawingMarksTheTilesWhosePixelsChangeColour) {
  const struct {
    const char* what;
    void (*draw)();
    // Listed in the order MarkedTiles returns. The diagonal passes through six tiles, while the
    // box around it would cover 3 columns by 6 rows, or 18.
    std::vector<Tile> tiles;
  } cases[] = {
      {"a pixel", [] { PutPixel(17, 31, 4); }, {{1, 3}}},
      {"a pixel in the colour it has", [] { PutPixel(17, 31, 0); }, {}},
      {"a pixel off the surface", [] { PutPixel(640, 31, 4); }, {}},
      {"a diagonal line: its tiles, not the box around it",
       [] { Line(0, 0, 47, 47); },
       {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
      {"a line partly off the surface", [] { Line(630, 5, 700, 5); }, {{39, 0}}},
      {"a line over pixels already in its colour, one changed",
       [] {
         Line(0, 100, 63, 100);
         MarkSurfaceShown();
         PutPixel(40, 100, 0);
         // Drops the mark PutPixel left on tile (2, 12), which would otherwise meet the
         // expectation even if the second line marked nothing.
         MarkSurfaceShown();
         // Pixels 0 to 63 cross four tiles, but only x = 40 changes colour, and 40 / 16 = 2, 100 /
         // 8 = 12.
         Line(0, 100, 63, 100);
       },
       {{2, 12}}},
      {"a character: its lit pixels, not its cell", [] { OutTextXY(26, 0, "-"); }, {{1, 0}}},
  };
  for (const auto& c : cases) {
    StartVirtualGraphics();
    // Starting graphics marks every tile, so the marks are cleared before the drawing under test.
    MarkSurfaceShown();
    SetColor(15);
    c.draw();
    EXPECT_EQ(MarkedTiles(), c.tiles) << c.what;
  }
}

TEST(ChangedTiles, StartingGraphicsAndPaletteChangesMarkEveryTileAndShowingClearsThem) {
  StartVirtualGraphics();
  EXPECT_EQ(MarkedTiles().size(), static_cast<std::size_t>(kTileColumns * kTileRows));
  // Without this clear, the count after SetPalette would be full from the start alone and prove
  // nothing about the palette.
  MarkSurfaceShown();
  EXPECT_TRUE(Graphics().changed_tiles.Empty());
  SetPalette(4, 1);
  EXPECT_EQ(MarkedTiles().size(), static_cast<std::size_t>(kTileColumns * kTileRows));
}

}  // namespace
}  // namespace intro
