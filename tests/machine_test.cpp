// The machine's operations on the virtual machine: lines and clipping, text cells, the palette,
// the graphics start, the console model and its terminal bytes, random numbers, the refresh rule
// for palette writes and the requests that end the show early.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backends/backend.h"
#include "driver/show.h"
#include "machine/console.h"
#include "machine/early_end.h"
#include "machine/line_raster.h"
#include "machine/machine_state.h"
#include "machine/pause.h"
#include "machine/random.h"
#include "machine/surface.h"
#include "support.h"

namespace intro {
namespace {

using testing::CountPixels;
using testing::StartVirtualGraphics;
using Pixel = std::pair<int, int>;

std::vector<Pixel> LinePixels(int x1, int y1, int x2, int y2) {
  std::vector<Pixel> pixels;
  ForEachLinePixel(x1, y1, x2, y2, kSurfaceWidthPx, kSurfaceHeightPx,
                   [&pixels](int x, int y) { pixels.emplace_back(x, y); });
  return pixels;
}

// The whole line walked step by step with no clipping, kept where it lies on the surface.
// The line is shifted far inside a huge surface, so that nothing of it is clipped, and shifted
// back.
std::vector<Pixel> UnclippedLinePixelsOnSurface(int x1, int y1, int x2, int y2) {
  std::vector<Pixel> all;
  constexpr int kShift = 1 << 18;
  ForEachLinePixel(x1 + kShift, y1 + kShift, x2 + kShift, y2 + kShift, 1 << 20, 1 << 20,
                   [&all](int x, int y) {
                     const int sx = x - kShift;
                     const int sy = y - kShift;
                     if (sx >= 0 && sx < kSurfaceWidthPx && sy >= 0 && sy < kSurfaceHeightPx) {
                       all.emplace_back(sx, sy);
                     }
                   });
  return all;
}

TEST(Line, SmallLinesCoverTheExpectedPixels) {
  const struct {
    int x1, y1, x2, y2;
    std::vector<Pixel> pixels;
  } cases[] = {
      {5, 5, 5, 5, {{5, 5}}},
      {0, 0, 3, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {2, 3, 2, 0, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      {4, 1, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      {3, 0, 0, 3, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
      {-2, 0, 2, 0, {{0, 0}, {1, 0}, {2, 0}}},
      {637, 479, 642, 479, {{637, 479}, {638, 479}, {639, 479}}},
      {-5, -5, -1, -1, {}},
      {700, 10, 900, 400, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LinePixels(c.x1, c.y1, c.x2, c.y2), c.pixels)
        << "line (" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")";
  }
}

TEST(Line, ClippingKeepsExactlyThePixelsOfTheWholeLine) {
  const int cases[][4] = {
      {-100, -100, 800, 700},   {-32768, 240, 32767, 245}, {320, -32768, 330, 32767},
      {-61, 469, 90, -141},     {90, -141, 701, 10},       {701, 10, 549, 621},
      {0, 479, 640, 0},         {-15, 495, 655, -15},      {-32768, -32768, 32767, 32767},
      {639, -1000, 600, 30000}, {1000, 1000, -1000, 1000}, {-1, 0, 640, 480},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LinePixels(c[0], c[1], c[2], c[3]),
              UnclippedLinePixelsOnSurface(c[0], c[1], c[2], c[3]))
        << "line (" << c[0] << ", " << c[1] << ") to (" << c[2] << ", " << c[3] << ")";
  }
}

TEST(Line, ALineAndItsReverseCoverTheSamePixels) {
  for (const auto& [x1, y1, x2, y2] : {std::array{0, 0, 7, 2}, std::array{10, 3, 2, 9},
                                       std::array{-50, 17, 700, 333}, std::array{5, 0, 0, 9}}) {
    auto forward = LinePixels(x1, y1, x2, y2);
    auto backward = LinePixels(x2, y2, x1, y1);
    EXPECT_EQ(std::set<Pixel>(forward.begin(), forward.end()),
              std::set<Pixel>(backward.begin(), backward.end()));
  }
}

TEST(Line, FullWidthLinesToXOf640FillTheRowAndDrawInTheCurrentColour) {
  StartVirtualGraphics();
  SetColor(4);
  Line(0, 240, 640, 240);
  EXPECT_EQ(CountPixels(4, 0, 240, 639, 240), kSurfaceWidthPx);
  EXPECT_EQ(CountPixels(4), kSurfaceWidthPx);
  SetColor(15);
  Line(0, 480, 640, 480);
  EXPECT_EQ(CountPixels(15), 0);
}

TEST(PutPixel, PointsOffTheSurfaceAreDropped) {
  StartVirtualGraphics();
  for (const auto& [x, y] :
       {Pixel{-1, 0}, Pixel{640, 0}, Pixel{0, -1}, Pixel{0, 480}, Pixel{-32768, 32767}}) {
    PutPixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 4);
  }
  EXPECT_EQ(CountPixels(0), kSurfaceWidthPx * kSurfaceHeightPx);
  PutPixel(639, 479, 4);
  EXPECT_EQ(PixelAt(639, 479), 4);
}

TEST(Text, EachCharacterFillsA16PixelCellAtSize2AndPaintsNoBackground) {
  StartVirtualGraphics();
  SetColor(15);
  Line(0, 100, 640, 100);  // a white row through the cells shows that blanks are not painted
  SetColor(4);
  SetTextStyle(DefaultFont, HorizDir, 2);
  OutTextXY(100, 95, "A B");
  EXPECT_GT(CountPixels(4, 100, 95, 115, 110), 0);
  EXPECT_EQ(CountPixels(4, 116, 95, 131, 110), 0);
  EXPECT_GT(CountPixels(4, 132, 95, 147, 110), 0);
  EXPECT_EQ(CountPixels(4), CountPixels(4, 100, 95, 147, 110));
  EXPECT_GT(CountPixels(15, 0, 100, 639, 100), 600);
  // At size 2 every pixel of a glyph is a 2x2 block aligned to the cell.
  for (int y = 95; y < 111; y += 2) {
    for (int x = 100; x < 148; x += 2) {
      const int lit = CountPixels(4, x, y, x + 1, y + 1);
      EXPECT_TRUE(lit == 0 || lit == 4) << x << ", " << y;
    }
  }
}

TEST(Text, TextPastTheRightEdgeIsCutOffAndNeverWrapped) {
  StartVirtualGraphics();
  SetColor(4);
  SetTextStyle(DefaultFont, HorizDir, 2);
  OutTextXY(600, 200, "WWWWWW");
  EXPECT_GT(CountPixels(4, 600, 200, 639, 215), 0);
  EXPECT_EQ(CountPixels(4), CountPixels(4, 600, 200, 639, 215));
  OutTextXY(-8, 300, "WW");  // a cell that starts left of the surface shows its right half
  EXPECT_GT(CountPixels(4, 0, 300, 7, 315), 0);
}

TEST(Palette, ColourValuesFollowTheSixBitScheme) {
  const std::pair<int, Rgb> cases[] = {
      {0, {0x00, 0x00, 0x00}},  {1, {0x00, 0x00, 0xAA}},  {2, {0x00, 0xAA, 0x00}},
      {4, {0xAA, 0x00, 0x00}},  {7, {0xAA, 0xAA, 0xAA}},  {8, {0x00, 0x00, 0x55}},
      {20, {0xAA, 0x55, 0x00}}, {56, {0x55, 0x55, 0x55}}, {60, {0xFF, 0x55, 0x55}},
      {62, {0xFF, 0xFF, 0x55}}, {63, {0xFF, 0xFF, 0xFF}},
  };
  for (const auto& [value, rgb] : cases)
    EXPECT_EQ(ColourValueToRgb(value), rgb) << value;
}

TEST(Palette, StartsAsTheDefaultSixteenColours) {
  StartVirtualGraphics();
  const std::array<Rgb, kPaletteEntries> expected = {{
      {0x00, 0x00, 0x00},
      {0x00, 0x00, 0xAA},
      {0x00, 0xAA, 0x00},
      {0x00, 0xAA, 0xAA},
      {0xAA, 0x00, 0x00},
      {0xAA, 0x00, 0xAA},
      {0xAA, 0x55, 0x00},
      {0xAA, 0xAA, 0xAA},
      {0x55, 0x55, 0x55},
      {0x55, 0x55, 0xFF},
      {0x55, 0xFF, 0x55},
      {0x55, 0xFF, 0xFF},
      {0xFF, 0x55, 0x55},
      {0xFF, 0x55, 0xFF},
      {0xFF, 0xFF, 0x55},
      {0xFF, 0xFF, 0xFF},
  }};
  EXPECT_EQ(ShownColours(), expected);
  PaletteType palette{};
  GetPalette(palette);
  EXPECT_EQ(palette.Size, 16);
}

TEST(Palette, WritesBeyondTheLastEntryOrOfNegativeValuesAreIgnored) {
  StartVirtualGraphics();
  const auto before = ShownColours();
  SetPalette(16, 5);
  SetPalette(200, 5);
  SetPalette(3, -1);
  SetPalette(3, 64);
  EXPECT_EQ(ShownColours(), before);
  SetPalette(15, 4);
  EXPECT_EQ(ShownColours()[15], (Rgb{0xAA, 0x00, 0x00}));
  // The last of the 64 colour values is still one.
  SetPalette(14, 63);
  EXPECT_EQ(ShownColours()[14], (Rgb{0xFF, 0xFF, 0xFF}));
}

TEST(Palette, ASecondWriteToAnEntryWaitsForTheNextRefresh) {
  int refreshes = 0;
  VirtualObserver observer;
  observer.refresh = [&refreshes](std::int64_t) { ++refreshes; };
  StartVirtualGraphics({.refresh_hz = 50}, observer);
  for (int entry = 0; entry < kPaletteEntries; ++entry)
    SetPalette(entry, 1);
  EXPECT_EQ(VirtualNowNs(), 0);
  EXPECT_EQ(refreshes, 0);
  SetPalette(1, 2);  // the refresh at 0 has not been shown yet, so it shows now
  EXPECT_EQ(VirtualNowNs(), 0);
  EXPECT_EQ(refreshes, 1);
  SetPalette(2, 2);
  SetPalette(1, 3);
  EXPECT_EQ(VirtualNowNs(), 20'000'000);
  EXPECT_EQ(refreshes, 2);
  Pause(30);  // the refresh at 20 ms was shown by the wait; this shows the one at 40 ms
  EXPECT_EQ(refreshes, 3);
  SetPalette(1, 4);
  EXPECT_EQ(VirtualNowNs(), 50'000'000);
}

TEST(Graphics, AFailedStartReportsNotDetectedOnceAndLeavesGraphicsOff) {
  StartVirtualMachine({.display_available = false});
  std::int16_t graph_driver = Detect;
  std::int16_t graph_mode = 0;
  InitGraph(graph_driver, graph_mode, "");
  EXPECT_EQ(GraphResult(), grNotDetected);
  EXPECT_EQ(GraphResult(), grOk);
  EXPECT_FALSE(Graphics().active);
  PutPixel(1, 1, 4);
  EXPECT_EQ(PixelAt(1, 1), 0);
}

TEST(Graphics, StartGraphicsEndsTheProgramWithCode1WithoutADisplay) {
  StartVirtualMachine({.display_available = false});
  int code = -1;
  try {
    StartGraphics();
  } catch (const VirtualExit& exit) {
    code = exit.code;
  }
  EXPECT_EQ(code, 1);
}

TEST(Graphics, CloseGraphLeavesTheConsoleCleared) {
  StartVirtualGraphics();
  WriteText("left over");
  CloseGraph();
  EXPECT_FALSE(Graphics().active);
  EXPECT_EQ(ConsoleRowText(1), std::string(80, ' '));
  EXPECT_EQ(Console().column, 1);
  EXPECT_EQ(Console().row, 1);
  EXPECT_TRUE(VirtualTerminalBytes().ends_with("\x1b[H\x1b[2J\x1b[1;1H"));
}

std::string Blank(int columns) {
  return std::string(static_cast<std::size_t>(columns), ' ');
}

TEST(Console, ACharacterInColumn80WrapsToTheNextRow) {
  StartVirtualMachine({});
  MoveCursor(79, 1);
  WriteText("abc");
  EXPECT_EQ(ConsoleRowText(1), Blank(78) + "ab");
  EXPECT_EQ(ConsoleRowText(2), "c" + Blank(79));
  EXPECT_EQ(Console().column, 2);
  EXPECT_EQ(Console().row, 2);
  EXPECT_TRUE(VirtualTerminalBytes().ends_with("abc\x1b[2;2H"));
}

TEST(Console, ALineEndOnRow25ScrollsTheScreenUp) {
  StartVirtualMachine({});
  WriteTextLine("top");
  WriteTextLine("second");
  MoveCursor(1, 25);
  WriteTextLine("bottom");
  EXPECT_EQ(ConsoleRowText(1), "second" + Blank(74));
  EXPECT_EQ(ConsoleRowText(24), "bottom" + Blank(74));
  EXPECT_EQ(ConsoleRowText(25), Blank(80));
  EXPECT_EQ(Console().column, 1);
  EXPECT_EQ(Console().row, 25);
  // The terminal gets the whole screen again, then the cursor.
  EXPECT_TRUE(VirtualTerminalBytes().ends_with("\x1b[24;1Hbottom" + Blank(74) + "\x1b[25;1H" +
                                               Blank(80) + "\x1b[25;1H"));
}

TEST(Console, MoveCursorOutsideTheScreenDoesNothing) {
  StartVirtualMachine({});
  MoveCursor(7, 9);
  const std::pair<int, int> cases[] = {{0, 1}, {1, 0}, {81, 1}, {1, 26}, {0, 0}, {255, 255}};
  for (const auto& [column, row] : cases) {
    MoveCursor(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row));
    EXPECT_EQ(Console().column, 7) << column << ", " << row;
    EXPECT_EQ(Console().row, 9) << column << ", " << row;
  }
  MoveCursor(80, 25);
  EXPECT_EQ(Console().column, 80);
  EXPECT_EQ(Console().row, 25);
}

TEST(Console, ClearScreenBlanksEveryCellAndHomesTheCursor) {
  StartVirtualMachine({});
  MoveCursor(40, 12);
  WriteText("x");
  ClearScreen();
  for (int row = 1; row <= kConsoleRows; ++row)
    EXPECT_EQ(ConsoleRowText(row), Blank(80));
  EXPECT_EQ(Console().column, 1);
  EXPECT_EQ(Console().row, 1);
}

TEST(Console, ControlCharactersNeverReachTheTerminal) {
  StartVirtualMachine({});
  WriteText("a\x1b[2Jb");
  EXPECT_EQ(VirtualTerminalBytes(), "a?[2Jb\x1b[1;7H");
}

// After a stop the terminal shows whatever the shell wrote on it: the console is sent again, the
// terminal cleared first, each row up to its last character that is not a blank, then the cursor.
TEST(Console, RedrawSendsTheWholeConsoleAgain) {
  StartVirtualMachine({});
  WriteTextLine("one");
  MoveCursor(5, 3);
  WriteText("two ");
  MoveCursor(1, 25);
  WriteText("x");
  MoveCursor(9, 3);
  const std::size_t sent_before = VirtualTerminalBytes().size();
  RedrawConsole();
  EXPECT_EQ(VirtualTerminalBytes().substr(sent_before),
            "\x1b[H\x1b[2J\x1b[1;1Hone\x1b[3;1H    two\x1b[25;1Hx\x1b[3;9H");
  EXPECT_EQ(Console().column, 9);
  EXPECT_EQ(Console().row, 3);
}

TEST(Console, ABreakTakesEffectAtTheNextWrite) {
  StartVirtualMachine({});
  WriteTextLine("one");
  RequestBreak();
  Pause(100);  // the text phase does not end at a pause
  int code = -1;
  try {
    WriteText("two");
  } catch (const VirtualExit& exit) {
    code = exit.code;
  }
  EXPECT_EQ(code, 255);
  EXPECT_EQ(ConsoleRowText(2), "^C" + Blank(78));
  EXPECT_EQ(Console().row, 3);
}

std::vector<std::uint16_t> Draws(TimeOfDay start, std::int64_t seed_after_ms, int count,
                                 std::uint16_t n) {
  StartVirtualMachine({.start_time = start});
  Pause(static_cast<std::uint16_t>(seed_after_ms));
  SeedRandomFromClock();
  std::vector<std::uint16_t> draws;
  for (int i = 0; i < count; ++i)
    draws.push_back(RandomBelow(n));
  return draws;
}

TEST(Random, SeedingsInTheSameHundredthGiveTheSameSequence) {
  EXPECT_EQ(Draws({10, 20, 30, 40}, 0, 50, 1000), Draws({10, 20, 30, 40}, 9, 50, 1000));
  EXPECT_NE(Draws({10, 20, 30, 40}, 0, 50, 1000), Draws({10, 20, 30, 40}, 10, 50, 1000));
  EXPECT_NE(Draws({10, 20, 30, 40}, 0, 50, 1000), Draws({10, 20, 31, 40}, 0, 50, 1000));
}

TEST(Random, DrawsStayBelowTheBoundAndCoverItEvenly) {
  EXPECT_EQ(Draws({1, 2, 3, 4}, 0, 200, 1), std::vector<std::uint16_t>(200, 0));
  const auto draws = Draws({1, 2, 3, 4}, 0, 60'000, 30);
  std::array<int, 30> counts{};
  for (const std::uint16_t draw : draws) {
    ASSERT_LT(draw, 30);
    ++counts[draw];
  }
  for (const int count : counts)
    EXPECT_NEAR(count, 2000, 200);
  EXPECT_EQ(RandomDrawCount(), 60'000u);
}

// The show may end early once graphics are on: at the next pause after a break or a window close,
// with graphics closed and exit code 255. One that comes while a pause is under way ends the show
// as that pause ends: the show's last pause (the credits' card) is followed by drawing alone,
// which would otherwise end it with code 0.
TEST(Session, ABreakOrAWindowCloseEndsTheShowAtItsNextPauseOrAsThePauseUnderWayEnds) {
  for (const auto request : {RequestBreak, RequestWindowClose}) {
    for (const bool during_pause : {false, true}) {
      VirtualObserver observer;
      if (during_pause) {
        observer.time_passes = [request](std::int64_t, std::int64_t, bool is_pause) {
          if (is_pause) request();
        };
      }
      StartVirtualGraphics({}, observer);
      if (!during_pause) request();
      const std::int64_t pause_start_ns = VirtualNowNs();
      int code = -1;
      try {
        Pause(50);
      } catch (const VirtualExit& exit) {
        code = exit.code;
      }
      EXPECT_EQ(code, 255) << "during the pause: " << during_pause;
      EXPECT_FALSE(Graphics().active);
      EXPECT_EQ(VirtualNowNs() - pause_start_ns, during_pause ? 50'000'000 : 0);
    }
  }
}

TEST(TimeOfDay, TheVirtualClockRunsFromTheStartTimeAndWrapsAtMidnight) {
  StartVirtualMachine({.start_time = {23, 59, 59, 95}});
  Pause(40);
  TimeOfDay now = backend::LocalTimeOfDay();
  EXPECT_EQ((std::array{now.hours, now.minutes, now.seconds, now.hundredths}),
            (std::array{23, 59, 59, 99}));
  Pause(10);
  now = backend::LocalTimeOfDay();
  EXPECT_EQ((std::array{now.hours, now.minutes, now.seconds, now.hundredths}),
            (std::array{0, 0, 0, 0}));
}

}  // namespace
}  // namespace intro
