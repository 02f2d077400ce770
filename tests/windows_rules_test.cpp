// The Windows program's decisions that need no system call: which key a virtual-key code is, and
// the readings of the performance counter and the refresh rate.
#include <gtest/gtest.h>

#include <cstdint>

#include "backends/windows/window_rules.h"

namespace intro::windows {
namespace {

TEST(WindowKeyOf, NamesTheKeysTheWindowActsOn) {
  EXPECT_EQ(WindowKeyOf(kKeyF11), WindowKey::kF11);
  EXPECT_EQ(WindowKeyOf(kKeyEnter), WindowKey::kEnter);
  EXPECT_EQ(WindowKeyOf(kKeyEscape), WindowKey::kEscape);
  EXPECT_EQ(WindowKeyOf(kKeyC), WindowKey::kC);
  // 'Q', and F12 beside F11.
  EXPECT_EQ(WindowKeyOf(0x51), WindowKey::kOther);
  EXPECT_EQ(WindowKeyOf(0x7B), WindowKey::kOther);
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
