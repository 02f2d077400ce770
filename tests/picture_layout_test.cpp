// Where a display places the picture in its area.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "backends/shared/picture_layout.h"

namespace intro {
namespace {

// Places are left, top, width and height. For 800x700 the largest 4:3 picture is 800x600 with (700
// - 600) / 2 = 50 px above it, and the whole multiple is 640x480 at 80, 110. Fractions are
// dropped: an area 200 px high gives a width of 266 and from that a height of 199.
TEST(PlacePicture, CentresTheLargest4To3PictureOrTheLargestWholeMultipleThatFits) {
  const struct {
    int area_width_px, area_height_px;
    PicturePlace largest_4_to_3, whole_multiple;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}, {0, 0, 640, 480}},
      {1280, 960, {0, 0, 1280, 960}, {0, 0, 1280, 960}},
      {1280, 1024, {0, 32, 1280, 960}, {0, 32, 1280, 960}},
      {800, 700, {0, 50, 800, 600}, {80, 110, 640, 480}},
      {1920, 1080, {240, 0, 1440, 1080}, {320, 60, 1280, 960}},
      {1600, 1200, {0, 0, 1600, 1200}, {160, 120, 1280, 960}},
      {3840, 2160, {480, 0, 2880, 2160}, {640, 120, 2560, 1920}},
      // Too small for 640x480: the largest 4:3 picture in both cases.
      {639, 480, {0, 0, 639, 479}, {0, 0, 639, 479}},
      {400, 300, {0, 0, 400, 300}, {0, 0, 400, 300}},
      {1000, 200, {367, 0, 266, 199}, {367, 0, 266, 199}},
  };
  for (const auto& c : cases) {
    // The last argument chooses between the two ways of sizing: false for the largest 4:3 picture,
    // true for whole multiples of 640x480.
    EXPECT_EQ(PlacePicture(c.area_width_px, c.area_height_px, false), c.largest_4_to_3)
        << c.area_width_px << "x" << c.area_height_px;
    EXPECT_EQ(PlacePicture(c.area_width_px, c.area_height_px, true), c.whole_multiple)
        << c.area_width_px << "x" << c.area_height_px << ", whole multiple";
  }
}

// The scale is the smaller of width / 640 and height / 480, both rounded down: 5000x1000 would
// allow 7 across but 2 down, so 2. A scale of 0 means that not even the plain 640x480 picture
// fits.
TEST(WholeMultipleFitting, IsLimitedByTheTighterSide) {
  const struct {
    int width_px, height_px, scale;
  } cases[] = {{639, 480, 0},   {640, 479, 0},   {640, 480, 1},   {1279, 1024, 1},
               {1280, 1024, 2}, {1920, 1080, 2}, {1920, 1440, 3}, {5000, 1000, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(WholeMultipleFitting(c.width_px, c.height_px), c.scale)
        << c.width_px << "x" << c.height_px;
  }
}

// The window size leaves out the frame, which is taken off the usable area first: 1280x974 less
// 2x22 leaves 1278x952, too small for 1280x960, so the scale stays at 1. From 640x480 less 2x24
// remain 638x456, and 456 * 4 / 3 = 608 gives 608x456. With no usable area at all the result is
// still one pixel each way, never zero or negative.
TEST(WindowSizeFitting, TakesTheLargestWholeMultipleThatFitsWithTheFrameElse4To3) {
  const struct {
    PixelSize usable, frame, window;
  } cases[] = {
      {{1280, 1024}, {0, 0}, {1280, 960}},
      // A 50 px panel and a frame with a title bar: twice the picture would overlap the panel.
      {{1280, 974}, {2, 22}, {640, 480}},
      {{1282, 982}, {2, 22}, {1280, 960}},
      {{3840, 2160}, {10, 30}, {2560, 1920}},
      {{640, 480}, {0, 0}, {640, 480}},
      // Smaller than the picture with the frame: the largest 4:3 inside that fits.
      {{640, 480}, {2, 24}, {608, 456}},
      {{320, 240}, {2, 24}, {288, 216}},
      {{0, 0}, {2, 24}, {1, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowSizeFitting(c.usable, c.frame), c.window)
        << c.usable.width_px << "x" << c.usable.height_px << " less " << c.frame.width_px << "x"
        << c.frame.height_px;
  }
}

TEST(FirstSourceOf, FindsTheSurfacePixelsThatLandOnEachShownPixel) {
  const struct {
    int shown, shown_length, surface_length, first;
  } cases[] = {
      // Half size: two surface pixels to a shown one.
      {0, 320, 640, 0},
      {1, 320, 640, 2},
      {319, 320, 640, 638},
      {320, 320, 640, 640},
      // 400 of 640: surface pixels 0 and 1 land on shown 0 (1 * 400 / 640 = 0), 2 on shown 1.
      {1, 400, 640, 2},
      {2, 400, 640, 4},
      {3, 400, 640, 5},
      {400, 400, 640, 640},
      // 479 of 480 rows: only the first shown row takes two.
      {477, 479, 480, 478},
      {478, 479, 480, 479},
      {479, 479, 480, 480},
      // Shrunk to one pixel, it covers the whole surface.
      {0, 1, 640, 0},
      {1, 1, 640, 640},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FirstSourceOf(c.shown, c.shown_length, c.surface_length), c.first)
        << "shown pixel " << c.shown << " of " << c.shown_length << " for " << c.surface_length;
  }
  EXPECT_EQ(FirstSources(3, 5), (std::vector<int>{0, 2, 4, 5}));
  EXPECT_EQ(SourcesOfWholeBlocks(3, 7), (std::vector<int>{0, 3, 6, 7}));
  EXPECT_EQ(SourcesOfWholeBlocks(2, 6), (std::vector<int>{0, 2, 4, 6}));
}

// Shrunk, a change also reaches the shown pixels next to those it falls into (ShrunkAreaOf).
TEST(ShownAreaOf, CoversEveryShownPixelTheRectangleFallsInto) {
  const struct {
    const char* what;
    PicturePlace place;
    SurfaceRect rect;
    ShownArea shown;
    std::optional<ShownArea> reached;
  } cases[] = {
      {"as it is", {0, 0, 640, 480}, {16, 8, 48, 24}, {16, 8, 32, 16}, {}},
      {"doubled and centred, first tile",
       {160, 120, 1280, 960},
       {0, 0, 16, 8},
       {160, 120, 32, 16},
       {}},
      {"doubled and centred, last tile",
       {160, 120, 1280, 960},
       {624, 472, 640, 480},
       {1408, 1064, 32, 16},
       {}},
      {"doubled, two rows of tiles", {0, 0, 1280, 960}, {0, 8, 16, 24}, {0, 16, 32, 32}, {}},
      {"stretched to 800x600", {0, 50, 800, 600}, {0, 0, 16, 8}, {0, 50, 20, 10}, {}},
      {"halved", {0, 0, 320, 240}, {16, 8, 32, 16}, {8, 4, 8, 4}, ShownArea{7, 3, 10, 6}},
      {"halved, the top left tile",
       {0, 0, 320, 240},
       {0, 0, 16, 8},
       {0, 0, 8, 4},
       ShownArea{0, 0, 9, 5}},
      {"shrunk, last tile",
       {0, 0, 608, 456},
       {624, 472, 640, 480},
       {592, 448, 16, 8},
       ShownArea{591, 447, 17, 9}},
      {"shrunk, one pixel sharing its shown pixel",
       {0, 0, 300, 225},
       {0, 0, 1, 1},
       {0, 0, 1, 1},
       ShownArea{0, 0, 2, 2}},
      {"shrunk, a pixel at the far corner",
       {5, 7, 300, 225},
       {639, 479, 640, 480},
       {304, 231, 1, 1},
       ShownArea{303, 230, 2, 2}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownAreaOf(GridOf(c.place), c.rect), c.shown) << c.what;
    if (c.reached) {
      EXPECT_EQ(ShrunkAreaOf(GridOf(c.place), c.rect), *c.reached) << c.what;
    }
  }
}

// Colour numbers written as hex digits, a row to a string.
using Picture = std::vector<std::string>;

Picture Shrink(const Picture& picture, int shown_width_px, int shown_height_px,
               const std::array<Rgb, kPaletteEntries>& colours) {
  const int width_px = static_cast<int>(picture[0].size());
  const int height_px = static_cast<int>(picture.size());
  std::vector<std::uint8_t> colour_numbers;
  for (const std::string& row : picture) {
    for (const char digit : row)
      colour_numbers.push_back(
          static_cast<std::uint8_t>(std::stoi(std::string(1, digit), nullptr, 16)));
  }
  const std::vector<int> columns = FirstSources(shown_width_px, width_px);
  const std::vector<int> rows = FirstSources(shown_height_px, height_px);
  const ShownColourClasses classes = ClassesOf(colours);
  Picture shown;
  for (int y = 0; y < shown_height_px; ++y) {
    std::string row;
    for (int x = 0; x < shown_width_px; ++x) {
      row += "0123456789abcdef"[StandOutColour(colour_numbers.data(), width_px, columns, rows, x, y,
                                               classes)];
    }
    shown.push_back(row);
  }
  return shown;
}

// Sixteen colours that all differ.
std::array<Rgb, kPaletteEntries> DistinctColours() {
  std::array<Rgb, kPaletteEntries> colours{};
  for (int entry = 0; entry < kPaletteEntries; ++entry)
    colours[entry] = Rgb{static_cast<std::uint8_t>(entry * 16), 0, 0};
  return colours;
}

// The expected pictures follow from the rule by hand: the ground is the colour most common in a
// shown pixel's block and the eight blocks around it; the pixel shows, of its block's other
// colours, the one the block holds most of, and the ground only where the block holds nothing
// else; ties to the higher number.
TEST(StandOutColour, KeepsLinesOnePixelWideLightOnDarkAndDarkOnLight) {
  const struct {
    const char* what;
    Picture picture;
    int shown_width_px, shown_height_px;
    Picture shown;
  } cases[] = {
      {"a light line on dark, halved",
       {"000f0000", "000f0000", "000f0000", "000f0000"},
       4,
       2,
       {"0f00", "0f00"}},
      {"a dark line on light, halved",
       {"fff0ffff", "fff0ffff", "fff0ffff", "fff0ffff"},
       4,
       2,
       {"f0ff", "f0ff"}},
      {"a dark diagonal on light, a third",
       {"1ffffffff", "f1fffffff", "ff1ffffff", "fff1fffff", "ffff1ffff", "fffff1fff"},
       3,
       2,
       {"1ff", "f1f"}},
      {"a line across the edge between two grounds",
       {"1111ffff", "1111ffff", "44444444", "1111ffff"},
       4,
       2,
       {"11ff", "4444"}},
      // Columns [0, 2), [2, 4) and [4, 5).
      {"a dark line in blocks of two and one", {"ff0ff", "ff0ff"}, 3, 1, {"f0f"}},
      // The ground, 15, holds four pixels; 1 three, all in the first block, 4 one.
      {"two lines in a block: the one it holds more of", {"11ff", "14ff"}, 2, 1, {"1f"}},
      // 1, the higher, is the ground.
      {"two colours as common", {"0101", "0101"}, 2, 1, {"00"}},
      {"uniform", {"7777", "7777"}, 2, 1, {"77"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Shrink(c.picture, c.shown_width_px, c.shown_height_px, DistinctColours()), c.shown)
        << c.what;
  }
}

TEST(StandOutColour, CountsColoursThatShowAlikeAsOne) {
  std::array<Rgb, kPaletteEntries> colours = DistinctColours();
  colours[9] = colours[1];
  // A line of 4 (six pixels) on a ground of 1 and 9 (five each) that shows as one colour: the
  // ground outnumbers the line, so every block the line touches shows it (counted apart, 4 would
  // be the ground); the ground alone shows as its higher number.
  const Picture picture = {"1419", "9491", "1444", "9491"};
  EXPECT_EQ(Shrink(picture, 2, 2, colours), (Picture{"49", "44"}));
}

TEST(ClassesOf, NamesTheFirstEntryShowingTheSameColour) {
  std::array<Rgb, kPaletteEntries> colours = DistinctColours();
  colours[5] = colours[2];
  colours[15] = colours[2];
  colours[12] = colours[0];
  const ShownColourClasses classes = ClassesOf(colours);
  const ShownColourClasses expected = {0, 1, 2, 3, 4, 2, 6, 7, 8, 9, 10, 11, 0, 13, 14, 2};
  EXPECT_EQ(classes, expected);
}

}  // namespace
}  // namespace intro
