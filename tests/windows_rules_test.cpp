// The Windows program's decisions that need no system call: what a key does in the window, and the
// readings of the performance counter and the refresh rate.
#include <gtest/gtest.h>

#include <cstdint>

#include "backends/windows/window_rules.h"

namespace intro::windows {
namespace {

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

TEST(RefreshHz, TakesTheReportedRateOr60HzForTheHardwaresDefault) {
  const struct {
    int reported_hz, hz;
  } cases[] = {{0, 60}, {1, 60}, {59, 59}, {60, 60}, {75, 75}, {144, 144}};
  for (const auto& c : cases)
    EXPECT_EQ(RefreshHz(c.reported_hz), c.hz) << c.reported_hz << " Hz";
}

}  // namespace
}  // namespace intro::windows
