// The SDL window under an X server of its own (run through under_xvfb.sh): what the surface
// holds is what the screen shows, scaled by whole pixels, through the palette, and gone after
// CloseGraph.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/pause.h"
#include "platform/surface.h"

namespace intro {
namespace {

struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;

  Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The whole X screen, read through xwd and ImageMagick as a binary PPM.
Screenshot TakeScreenshot() {
  const std::string path = ::testing::TempDir() + "intro-window-test.ppm";
  const std::string command = "xwd -root -silent | convert xwd:- -strip ppm:" + path;
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::ifstream file(path, std::ios::binary);
  std::string magic;
  int max_value = 0;
  Screenshot shot;
  file >> magic >> shot.width >> shot.height >> max_value;
  file.get();
  EXPECT_EQ(magic, "P6");
  EXPECT_EQ(max_value, 255);
  shot.pixels.resize(static_cast<std::size_t>(shot.width) * shot.height);
  file.read(reinterpret_cast<char*>(shot.pixels.data()),
            static_cast<std::streamsize>(shot.pixels.size() * sizeof(Rgb)));
  return shot;
}

struct Box {
  int left = 1 << 30;
  int top = 1 << 30;
  int right = -1;
  int bottom = -1;
};

Box BoxOf(const Screenshot& shot, Rgb colour) {
  Box box;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (!(shot.At(x, y) == colour)) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

TEST(RealWindow, ShowsTheSurfaceScaledThroughThePaletteAndKeeps4To3WhenResized) {
  std::int16_t graph_driver = Detect;
  std::int16_t graph_mode = 0;
  InitGraph(graph_driver, graph_mode, "");
  ASSERT_EQ(GraphResult(), grOk);
  SetColor(1);
  for (std::int16_t y = 0; y < 480; ++y)
    Line(0, y, 639, y);
  SetColor(4);
  for (std::int16_t y = 100; y < 110; ++y)
    Line(200, y, 219, y);
  PutPixel(639, 479, 15);
  Pause(400);

  Screenshot shot = TakeScreenshot();
  const Rgb blue{0x00, 0x00, 0xAA};
  const Rgb red{0xAA, 0x00, 0x00};
  const Box picture = BoxOf(shot, blue);
  const int width = picture.right - picture.left + 1;
  const int height = picture.bottom - picture.top + 1;
  ASSERT_EQ(width % 640, 0) << width;
  const int scale = width / 640;
  ASSERT_GE(scale, 1);
  EXPECT_EQ(height, 480 * scale);
  const Box block = BoxOf(shot, red);
  EXPECT_EQ(block.left, picture.left + 200 * scale);
  EXPECT_EQ(block.top, picture.top + 100 * scale);
  EXPECT_EQ(block.right, picture.left + 220 * scale - 1);
  EXPECT_EQ(block.bottom, picture.top + 110 * scale - 1);
  EXPECT_EQ(shot.At(picture.right, picture.bottom), (Rgb{0xFF, 0xFF, 0xFF}));

  // A palette change recolours the picture at once, at the next time it is shown.
  SetPalette(1, 2);
  Pause(200);
  shot = TakeScreenshot();
  EXPECT_EQ(shot.At(picture.left, picture.top), (Rgb{0x00, 0xAA, 0x00}));

  // Resized to 800x700, the window keeps a 4:3 picture of 800x600, centred on black.
  ASSERT_EQ(std::system("xdotool search --name '^intro$' windowsize 800 700"), 0);
  Pause(400);
  shot = TakeScreenshot();
  const Box resized = BoxOf(shot, Rgb{0x00, 0xAA, 0x00});
  EXPECT_EQ(resized.right - resized.left + 1, 800);
  EXPECT_EQ(resized.bottom - resized.top + 1, 600);
  EXPECT_EQ(shot.At(resized.left, resized.top - 50), (Rgb{0x00, 0x00, 0x00}));
  EXPECT_EQ(shot.At(resized.left, resized.bottom + 50), (Rgb{0x00, 0x00, 0x00}));
  EXPECT_EQ(shot.At(resized.right, resized.bottom), (Rgb{0xFF, 0xFF, 0xFF}));

  CloseGraph();
  shot = TakeScreenshot();
  EXPECT_EQ(BoxOf(shot, Rgb{0x00, 0xAA, 0x00}).right, -1);
}

}  // namespace
}  // namespace intro
