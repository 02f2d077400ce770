// Where a display places the picture in its area.
#include <gtest/gtest.h>

#include "backends/shared/picture_layout.h"

namespace intro {
namespace {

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
    EXPECT_EQ(PlacePicture(c.area_width_px, c.area_height_px, false), c.largest_4_to_3)
        << c.area_width_px << "x" << c.area_height_px;
    EXPECT_EQ(PlacePicture(c.area_width_px, c.area_height_px, true), c.whole_multiple)
        << c.area_width_px << "x" << c.area_height_px << ", whole multiple";
  }
}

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
}

TEST(ShownAreaOf, CoversEveryShownPixelTheRectangleFallsInto) {
  const struct {
    const char* what;
    PicturePlace place;
    SurfaceRect rect;
    ShownArea shown;
  } cases[] = {
      {"as it is", {0, 0, 640, 480}, {16, 8, 48, 24}, {16, 8, 32, 16}},
      {"doubled and centred, first tile", {160, 120, 1280, 960}, {0, 0, 16, 8}, {160, 120, 32, 16}},
      {"doubled and centred, last tile",
       {160, 120, 1280, 960},
       {624, 472, 640, 480},
       {1408, 1064, 32, 16}},
      {"doubled, two rows of tiles", {0, 0, 1280, 960}, {0, 8, 16, 24}, {0, 16, 32, 32}},
      {"stretched to 800x600", {0, 50, 800, 600}, {0, 0, 16, 8}, {0, 50, 20, 10}},
      {"halved", {0, 0, 320, 240}, {16, 8, 32, 16}, {8, 4, 8, 4}},
      {"shrunk, last tile", {0, 0, 608, 456}, {624, 472, 640, 480}, {592, 448, 16, 8}},
      {"shrunk, one pixel sharing its shown pixel", {0, 0, 300, 225}, {0, 0, 1, 1}, {0, 0, 1, 1}},
      {"shrunk, a pixel at the far corner",
       {5, 7, 300, 225},
       {639, 479, 640, 480},
       {304, 231, 1, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownAreaOf(GridOf(c.place), c.rect), c.shown) << c.what;
  }
}

TEST(BrightestInBlock, TakesTheColourThatShowsBrightestTiesToTheHigherNumber) {
  std::array<Rgb, kPaletteEntries> colours{};
  colours[1] = {0, 0, 170};
  colours[4] = {170, 0, 0};
  colours[9] = {170, 0, 0};
  colours[15] = {255, 255, 255};
  // Rows of 4 colour numbers.
  const std::uint8_t pixels[] = {
      0, 0,  1, 4,  //
      0, 15, 0, 9,  //
  };
  const struct {
    const char* what;
    int left, top, right, bottom;
    std::uint8_t brightest;
  } cases[] = {
      {"one pixel", 0, 0, 1, 1, 0},         {"black and blue", 0, 0, 3, 1, 1},
      {"red over blue", 2, 0, 4, 1, 4},     {"a white pixel in black", 0, 0, 2, 2, 15},
      {"red ties with red", 3, 0, 4, 2, 9}, {"the whole block", 0, 0, 4, 2, 15},
  };
  const BrightnessRanks ranks = RankByBrightness(colours);
  for (const auto& c : cases) {
    EXPECT_EQ(BrightestInBlock(pixels, 4, c.left, c.top, c.right, c.bottom, ranks), c.brightest)
        << c.what;
  }
  colours[1] = {255, 255, 255};
  EXPECT_EQ(BrightestInBlock(pixels, 4, 0, 0, 4, 1, RankByBrightness(colours)), 1)
      << "blue set to white";
}

}  // namespace
}  // namespace intro
