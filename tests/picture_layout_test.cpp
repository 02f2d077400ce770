// Where a display places the picture in its area.
#include <gtest/gtest.h>

#include "platform/picture_layout.h"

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

}  // namespace
}  // namespace intro
