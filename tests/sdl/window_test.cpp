// The SDL window under an X server of its own (run through under_xvfb.sh): what the surface
// holds is what the screen shows, scaled by whole pixels, through the palette, and gone after
// CloseGraph; the window carries the show's icon and class; a window destroyed under the program,
// or its connection killed, ends the show with 255. Under a window manager, F11 and Alt+Enter
// take it to the whole screen and back, however fast they come, Esc leaves the whole screen; on
// screens smaller than the picture with its frame the whole window stays on the screen, and lines
// one pixel wide stay visible where the picture is shrunk.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../ppm_picture.h"
#include "machine/graph.h"
#include "machine/pause.h"
#include "machine/surface.h"

namespace intro {
namespace {

using Screenshot = PpmPicture<Rgb>;

// The whole X screen, read through xwd and ImageMagick as a binary PPM.
Screenshot TakeScreenshot() {
  const std::string path = ::testing::TempDir() + "intro-window-test.ppm";
  const std::string command = "xwd -root -silent | convert xwd:- -strip ppm:" + path;
  EXPECT_EQ(std::system(command.c_str()), 0);
  auto shot = ReadPpm<Rgb>(path);
  EXPECT_TRUE(shot.has_value()) << path << " is not a whole 8-bit binary PPM";
  return shot ? *std::move(shot) : Screenshot{};
}

// What a command prints.
std::string Output(const std::string& command) {
  std::string output;
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (pipe == nullptr) return output;
  char buffer[4096];
  while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe.get()))
    output.append(buffer, read);
  return output;
}

struct Box {
  int left = 1 << 30;
  int top = 1 << 30;
  int right = -1;
  int bottom = -1;
};

Box BoxOf(const Screenshot& shot, Rgb colour) {
  Box box;
  for (int y = 0; y < shot.height_px; ++y) {
    for (int x = 0; x < shot.width_px; ++x) {
      if (!(shot.At(x, y) == colour)) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

const Rgb blue{0x00, 0x00, 0xAA};
const Rgb red{0xAA, 0x00, 0x00};
const Rgb green{0x00, 0xAA, 0x00};
const Rgb black{0x00, 0x00, 0x00};

// Starts graphics and fills the surface blue, with a white pixel in the bottom-right corner.
void StartOnBlue() {
  std::int16_t graph_driver = Detect;
  std::int16_t graph_mode = 0;
  InitGraph(graph_driver, graph_mode, "");
  ASSERT_EQ(GraphResult(), grOk);
  SetColor(1);
  for (std::int16_t y = 0; y < 480; ++y)
    Line(0, y, 639, y);
  PutPixel(639, 479, 15);
}

// Starts graphics and draws a blue field with a red block of 20x10 at (200, 100) and a white pixel
// in the bottom-right corner.
void DrawTestPicture() {
  StartOnBlue();
  SetColor(4);
  for (std::int16_t y = 100; y < 110; ++y)
    Line(200, y, 219, y);
}

TEST(RealWindow, ShowsTheSurfaceScaledThroughThePaletteAndKeepsAWholeMultipleWhenResized) {
  DrawTestPicture();
  Pause(400);

  Screenshot shot = TakeScreenshot();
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

  // Changes far apart are each shown: the block, erased, is drawn again at (500, 400).
  for (const auto& [colour, left, top] : {std::array{1, 200, 100}, std::array{4, 500, 400}}) {
    SetColor(static_cast<std::uint16_t>(colour));
    for (int y = top; y < top + 10; ++y) {
      Line(static_cast<std::int16_t>(left), static_cast<std::int16_t>(y),
           static_cast<std::int16_t>(left + 19), static_cast<std::int16_t>(y));
    }
  }
  Pause(100);
  shot = TakeScreenshot();
  const Box moved = BoxOf(shot, red);
  EXPECT_EQ(moved.left, picture.left + 500 * scale);
  EXPECT_EQ(moved.top, picture.top + 400 * scale);
  EXPECT_EQ(moved.right, picture.left + 520 * scale - 1);
  EXPECT_EQ(moved.bottom, picture.top + 410 * scale - 1);

  // A window over the picture goes away 50 ms into a pause, which wakes to show the picture
  // there again.
  const std::string cover_pid = ::testing::TempDir() + "intro-window-test-cover.pid";
  ASSERT_EQ(
      std::system(("xmessage -name cover -geometry 400x300+" + std::to_string(picture.left + 100) +
                   "+" + std::to_string(picture.top + 100) + " cover & echo $! >" + cover_pid)
                      .c_str()),
      0);
  ASSERT_EQ(std::system("xdotool search --sync --classname '^cover$' >/dev/null"), 0);
  shot = TakeScreenshot();
  const int covered_x = picture.left + 300;
  const int covered_y = picture.top + 250;
  ASSERT_NE(shot.At(covered_x, covered_y), blue);
  ASSERT_EQ(std::system(("(sleep 0.05; kill $(cat " + cover_pid + ")) &").c_str()), 0);
  Pause(400);
  ASSERT_NE(std::system("xdotool search --classname '^cover$' >/dev/null"), 0);
  shot = TakeScreenshot();
  EXPECT_EQ(shot.At(covered_x, covered_y), blue);
  EXPECT_EQ(BoxOf(shot, blue).right, picture.right);

  // A palette change recolours the picture at once, at the next time it is shown.
  SetPalette(1, 2);
  Pause(200);
  shot = TakeScreenshot();
  EXPECT_EQ(shot.At(picture.left, picture.top), green);

  // Resized to 1000x700 (as a tiling desktop or a drag may size it), the window shows the largest
  // whole multiple that fits, 640x480, centred on black, not a 4:3 picture of 933x700.
  ASSERT_EQ(std::system("xdotool search --name '^intro$' windowsize 1000 700"), 0);
  Pause(400);
  shot = TakeScreenshot();
  const Box resized = BoxOf(shot, green);
  EXPECT_EQ(resized.right - resized.left + 1, 640);
  EXPECT_EQ(resized.bottom - resized.top + 1, 480);
  const std::string geometry =
      Output("xdotool search --name '^intro$' getwindowgeometry --shell | tr '\\n' ' '");
  int window_x = 0;
  int window_y = 0;
  ASSERT_EQ(std::sscanf(geometry.c_str(), "WINDOW=%*d X=%d Y=%d", &window_x, &window_y), 2)
      << geometry;
  EXPECT_EQ(resized.left - window_x, (1000 - 640) / 2) << geometry;
  EXPECT_EQ(resized.top - window_y, (700 - 480) / 2) << geometry;
  EXPECT_EQ(shot.At(resized.left - 50, resized.top), black);
  EXPECT_EQ(shot.At(resized.left, resized.top - 50), black);
  EXPECT_EQ(shot.At(resized.left, resized.bottom + 50), black);
  EXPECT_EQ(shot.At(resized.right, resized.bottom), (Rgb{0xFF, 0xFF, 0xFF}));

  // The show's icon, the package's 48x48 picture, and the desktop entry's name as its class.
  const std::string properties = Output("xprop -name intro _NET_WM_ICON WM_CLASS");
  EXPECT_NE(properties.find("Icon (48 x 48)"), std::string::npos) << properties;
  EXPECT_NE(properties.find(R"(WM_CLASS(STRING) = "example.c_seed_cc0194fe.intro", )"
                            R"("example.c_seed_cc0194fe.intro")"),
            std::string::npos)
      << properties;

  CloseGraph();
  shot = TakeScreenshot();
  EXPECT_EQ(BoxOf(shot, green).right, -1);
}

// A window destroyed under the program (xdotool windowclose, as a forced close does it) and the
// program's connection to the display killed (xkill) each end the show with exit code 255 at the
// next pause, as a close request does: not with Xlib's report and exit code 1, nor by running on
// into X errors. Each in a child process of its own (a death test), drawing a line and pausing
// 100 ms a hundred times after the window's end, as a scene does; it would end with 3 after those
// 10 s.
TEST(RealWindow, ADestroyedWindowOrALostConnectionEndsTheShowWith255) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* end_window : {"xdotool search --name '^intro$' windowclose",
                                 "xkill -id \"$(xdotool search --name '^intro$')\" >/dev/null"}) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EXIT(
        {
          StartOnBlue();
          Pause(100);
          if (std::system(end_window) != 0) std::_Exit(2);
          SetColor(4);
          for (std::int16_t y = 0; y < 100; ++y) {
            Line(0, y, 639, y);
            Pause(100);
          }
          std::_Exit(3);
        },
        ::testing::ExitedWithCode(255), "")
        << end_window;
    // The child's start (the test program run again, graphics started on the X server) takes
    // well under a second; 5 s tells an end at the next pause from one after the 10 s of drawing,
    // with room for a loaded machine, on the steady clock (whose ticks are far below a ms).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << end_window;
  }
}

// Pauses `pause_ms` while the keys are pressed, and how long the pause lasted in ms.
double PauseWhilePressing(const char* keys, std::uint16_t pause_ms) {
  const std::string command = std::string("xdotool key ") + keys + " &";
  EXPECT_EQ(std::system(command.c_str()), 0);
  const auto start = std::chrono::steady_clock::now();
  Pause(pause_ms);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Run on a 1600x1200 screen, where the whole screen takes the picture twice over (not the 2.5
// times of the largest 4:3 picture), centred at (160, 120) on black.
TEST(RealWindowUnderWindowManager, F11AndAltEnterToggleTheWholeScreenKeepingTheWholeMultiple) {
  DrawTestPicture();
  ASSERT_EQ(std::system("xdotool search --sync --name '^intro$' windowactivate --sync"), 0);
  Pause(400);
  Screenshot shot = TakeScreenshot();
  ASSERT_EQ(shot.width_px, 1600);
  ASSERT_EQ(shot.height_px, 1200);
  const Box windowed = BoxOf(shot, blue);
  ASSERT_EQ(windowed.right - windowed.left + 1, 1280);
  ASSERT_EQ(windowed.bottom - windowed.top + 1, 960);

  // The show goes on while the window changes: the pause lasts what it should, and what is drawn
  // after it lands on the whole screen.
  EXPECT_LT(PauseWhilePressing("F11", 600), 600 + 20);
  PutPixel(0, 0, 2);
  Pause(100);
  shot = TakeScreenshot();
  const Box fullscreen = BoxOf(shot, blue);
  EXPECT_EQ(fullscreen.left, 160);
  EXPECT_EQ(fullscreen.top, 120);
  EXPECT_EQ(fullscreen.right, 160 + 1280 - 1);
  EXPECT_EQ(fullscreen.bottom, 120 + 960 - 1);
  const Box block = BoxOf(shot, red);
  EXPECT_EQ(block.left, 160 + 400);
  EXPECT_EQ(block.top, 120 + 200);
  EXPECT_EQ(block.right, 160 + 440 - 1);
  EXPECT_EQ(block.bottom, 120 + 220 - 1);
  EXPECT_EQ(BoxOf(shot, green).left, 160);
  EXPECT_EQ(BoxOf(shot, green).bottom, 121);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1599, 0}, std::pair{0, 1199},
                             std::pair{1599, 1199}, std::pair{159, 600}, std::pair{800, 1080}}) {
    EXPECT_EQ(shot.At(x, y), black) << x << ", " << y;
  }

  for (const char* leave : {"alt+Return", "F11 Escape"}) {
    if (std::string(leave) != "alt+Return") {
      PauseWhilePressing("F11", 600);
      ASSERT_EQ(BoxOf(TakeScreenshot(), blue).left, 160) << "F11 again";
    }
    EXPECT_LT(PauseWhilePressing(leave, 600), 600 + 20) << leave;
    shot = TakeScreenshot();
    const Box back = BoxOf(shot, blue);
    EXPECT_EQ(back.left, windowed.left) << leave;
    EXPECT_EQ(back.top, windowed.top) << leave;
    EXPECT_EQ(back.right, windowed.right) << leave;
    EXPECT_EQ(back.bottom, windowed.bottom) << leave;
  }
  // Esc in the window leaves it as it is.
  PauseWhilePressing("Escape", 400);
  EXPECT_EQ(BoxOf(TakeScreenshot(), blue).right, windowed.right);
  CloseGraph();
}

// Twenty F11 presses sent with no gap between them, in five batches: each press toggles the state
// the one before asked for, not the one the window manager last reported, so an even count
// always ends in the window.
TEST(RealWindowUnderWindowManager, AnEvenStormOfF11PressesEndsInTheWindow) {
  DrawTestPicture();
  ASSERT_EQ(std::system("xdotool search --sync --name '^intro$' windowactivate --sync"), 0);
  Pause(400);
  const Box windowed = BoxOf(TakeScreenshot(), blue);
  ASSERT_EQ(windowed.right - windowed.left + 1, 1280);
  std::string storm = "--delay 0";
  for (int press = 0; press < 20; ++press)
    storm += " F11";
  for (int batch = 1; batch <= 5; ++batch) {
    PauseWhilePressing(storm.c_str(), 1500);
    const Box shown = BoxOf(TakeScreenshot(), blue);
    EXPECT_EQ(shown.left, windowed.left) << "batch " << batch;
    EXPECT_EQ(shown.top, windowed.top) << "batch " << batch;
    EXPECT_EQ(shown.right, windowed.right) << "batch " << batch;
  }
  CloseGraph();
}

// Starts graphics and draws the title card's frame, lines one pixel wide at rows 40 and 440, and a
// line down column 101, in red on blue, with a white pixel in the bottom-right corner.
void DrawFramePicture() {
  StartOnBlue();
  SetColor(4);
  Line(0, 40, 639, 40);
  Line(0, 440, 639, 440);
  Line(101, 0, 101, 479);
}

// The rows of the box in which every pixel shows the colour.
std::vector<int> FullRowsOf(const Screenshot& shot, const Box& box, Rgb colour) {
  std::vector<int> rows;
  for (int y = box.top; y <= box.bottom; ++y) {
    bool full = true;
    for (int x = box.left; x <= box.right && full; ++x)
      full = shot.At(x, y) == colour;
    if (full) rows.push_back(y);
  }
  return rows;
}

// Run on a 640x480 screen, where the picture with the window manager's frame does not fit: the
// window and its frame stay on the screen, the picture shrunk to a 4:3 size that fits, its
// one-pixel lines kept.
TEST(RealWindowOnA640x480Screen, StaysOnTheScreenWithItsFrameKeepingThinLines) {
  DrawFramePicture();
  ASSERT_EQ(std::system("xdotool search --sync --name '^intro$' >/dev/null"), 0);
  Pause(400);
  const std::string window = Output("xdotool search --name '^intro$' | head -n 1 | tr -d '\\n'");
  int left = 0, right = 0, top = 0, bottom = 0;
  ASSERT_EQ(
      std::sscanf(Output("xprop -id " + window + " _NET_FRAME_EXTENTS").c_str(),
                  "_NET_FRAME_EXTENTS(CARDINAL) = %d, %d, %d, %d", &left, &right, &top, &bottom),
      4);
  EXPECT_GT(top, 0) << "openbox gives the window a title bar";
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_EQ(
      std::sscanf(
          Output("xwininfo -id " + window +
                 R"( | awk -F': *' '/Absolute upper-left [XY]|Width|Height/ { printf "%s ", $2 }')")
              .c_str(),
          "%d %d %d %d", &x, &y, &width, &height),
      4);
  EXPECT_GE(x - left, 0);
  EXPECT_GE(y - top, 0);
  EXPECT_LE(x + width + right, 640);
  EXPECT_LE(y + height + bottom, 480);

  const Screenshot shot = TakeScreenshot();
  Box picture = BoxOf(shot, blue);
  const Box red_box = BoxOf(shot, red);
  picture.top = std::min(picture.top, red_box.top);
  picture.bottom = std::max(picture.bottom, red_box.bottom);
  picture.right = std::max(picture.right, red_box.right);
  const int shown_width = picture.right - picture.left + 1;
  const int shown_height = picture.bottom - picture.top + 1;
  EXPECT_LT(shown_width, 640);
  EXPECT_EQ(shown_height, shown_width * 3 / 4);
  EXPECT_EQ(FullRowsOf(shot, picture, red),
            (std::vector<int>{picture.top + 40 * shown_height / 480,
                              picture.top + 440 * shown_height / 480}));
  std::vector<int> red_columns;
  for (int x = picture.left; x <= picture.right; ++x) {
    if (shot.At(x, picture.top + shown_height / 2) == red) red_columns.push_back(x);
  }
  EXPECT_EQ(red_columns, std::vector<int>{picture.left + 101 * shown_width / 640});
  EXPECT_EQ(shot.At(picture.right, picture.bottom), (Rgb{0xFF, 0xFF, 0xFF}));
  CloseGraph();
}

// Run on a 320x240 screen: on the whole screen the picture is halved, each shown pixel the colour
// that stands out where it lies, so the title card's frame and the line down the picture stay.
TEST(RealWindowOnA320x240Screen, HalvesThePictureOnTheWholeScreenKeepingThinLines) {
  DrawFramePicture();
  ASSERT_EQ(std::system("xdotool search --sync --name '^intro$' windowactivate --sync"), 0);
  Pause(400);
  PauseWhilePressing("F11", 600);
  const Screenshot shot = TakeScreenshot();
  ASSERT_EQ(shot.width_px, 320);
  const Box whole{0, 0, 319, 239};
  EXPECT_EQ(FullRowsOf(shot, whole, red), (std::vector<int>{20, 220}));
  for (const int y : {0, 19, 21, 219, 221, 238}) {
    EXPECT_EQ(shot.At(50, y), red) << y;
    EXPECT_EQ(shot.At(49, y), blue) << y;
    EXPECT_EQ(shot.At(51, y), blue) << y;
  }
  EXPECT_EQ(shot.At(319, 239), (Rgb{0xFF, 0xFF, 0xFF}));
  CloseGraph();
}

}  // namespace
}  // namespace intro
