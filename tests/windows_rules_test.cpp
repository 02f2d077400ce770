// The Windows program's decisions that need no system call: the window's opening size, where a
// changed part of the surface lands in the window, what a key does, and the clock's conversions.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/windows/window_rules.h"

namespace intro::windows {
namespace {

TEST(OpeningClientSize, TakesTheLargestWholeMultipleWhoseFramedWindowFitsTheWorkArea) {
  const struct {
    int work_width_px, work_height_px, frame_width_px, frame_height_px;
    ClientSize size;
  } cases[] = {
      // 1920x1080 less a 40-pixel taskbar, a frame of 16 and a caption of 39 pixels.
      {1920, 1040, 16, 39, {1280, 960}},
      // The caption alone keeps 1280x960 off a 1280x1024 screen's work area of 984 rows.
      {1280, 984, 16, 39, {640, 480}},
      {2560, 1400, 16, 39, {1280, 960}},
      {2560, 1600, 16, 39, {1920, 1440}},
      {3840, 2100, 22, 50, {2560, 1920}},
      // Not even 640x480 fits: the window opens at 640x480 regardless, and the user may shrink it.
      {800, 500, 16, 39, {640, 480}},
      {0, 0, 0, 0, {640, 480}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        OpeningClientSize(c.work_width_px, c.work_height_px, c.frame_width_px, c.frame_height_px),
        c.size)
        << c.work_width_px << "x" << c.work_height_px << " framed by " << c.frame_width_px << "x"
        << c.frame_height_px;
  }
}

TEST(PlacedRect, LandsOnTheGridOfTheWholePicture) {
  const struct {
    SurfaceRect rect;
    PicturePlace place;
    WindowRect shown;
  } cases[] = {
      {{0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}},
      {{16, 8, 32, 24}, {320, 60, 1280, 960}, {352, 76, 384, 108}},
      {{624, 472, 640, 480}, {320, 60, 1280, 960}, {1568, 1004, 1600, 1020}},
      // 4:3 at 800x600 beside a black band: the tile's edges fall where the whole picture's do.
      {{16, 8, 32, 16}, {100, 0, 800, 600}, {120, 10, 140, 20}},
      // Shrunk below 640x480: a tile may cover no window pixel at all.
      {{16, 0, 32, 8}, {0, 0, 20, 15}, {0, 0, 1, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlacedRect(c.rect, c.place), c.shown)
        << c.rect.left_px << "," << c.rect.top_px << " in a picture of " << c.place.width_px << "x"
        << c.place.height_px;
  }
}

TEST(ActionForKey, TogglesTheWholeScreenLeavesItWithEscAndBreaksOnCtrlC) {
  const struct {
    const char* keys;
    unsigned key;
    bool control, alt, repeated, fullscreen;
    KeyAction action;
  } cases[] = {
      {"F11", kKeyF11, false, false, false, false, KeyAction::kToggleFullscreen},
      {"F11 on the whole screen", kKeyF11, false, false, false, true, KeyAction::kToggleFullscreen},
      {"F11 held down", kKeyF11, false, false, true, false, KeyAction::kNone},
      {"Alt+Enter", kKeyEnter, false, true, false, false, KeyAction::kToggleFullscreen},
      {"Alt+Enter held down", kKeyEnter, false, true, true, true, KeyAction::kNone},
      {"Enter", kKeyEnter, false, false, false, false, KeyAction::kNone},
      {"Esc on the whole screen", kKeyEscape, false, false, false, true,
       KeyAction::kLeaveFullscreen},
      {"Esc in the window", kKeyEscape, false, false, false, false, KeyAction::kNone},
      {"Ctrl-C", kKeyC, true, false, false, false, KeyAction::kBreak},
      {"Ctrl-C repeating", kKeyC, true, false, true, true, KeyAction::kBreak},
      {"C", kKeyC, false, false, false, false, KeyAction::kNone},
      // AltGr reaches Windows as Ctrl+Alt: AltGr+C types a character and breaks nothing.
      {"AltGr+C", kKeyC, true, true, false, false, KeyAction::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ActionForKey(c.key, c.control, c.alt, c.repeated, c.fullscreen), c.action) << c.keys;
  }
}

TEST(TicksToNs, StaysExactWhereTicksTimesABillionWouldOverflow) {
  const struct {
    std::int64_t ticks, ticks_per_second, ns;
  } cases[] = {
      {0, 10'000'000, 0},
      {1, 10'000'000, 100},
      {10'000'001, 10'000'000, 1'000'000'100},
      {3, 3'000'000, 1000},
      // A year of a 10 MHz counter, far past 2^63 / 10^9 ticks.
      {315'360'000'000'000, 10'000'000, 31'536'000'000'000'000},
      // The counter of some machines runs at the processor's clock.
      {2'400'000'000'000'000, 2'400'000'000, 1'000'000'000'000'000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TicksToNs(c.ticks, c.ticks_per_second), c.ns)
        << c.ticks << " ticks at " << c.ticks_per_second << " per second";
  }
}

TEST(RefreshIntervalNs, TakesTheReportedRateOr60HzForTheDefault) {
  const struct {
    int hz;
    std::int64_t ns;
  } cases[] = {{0, 16'666'666},  {1, 16'666'666},  {60, 16'666'666},
               {75, 13'333'333}, {144, 6'944'444}, {240, 4'166'666}};
  for (const auto& c : cases)
    EXPECT_EQ(RefreshIntervalNs(c.hz), c.ns) << c.hz << " Hz";
}

}  // namespace
}  // namespace intro::windows
