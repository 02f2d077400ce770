// The web page's pacing arithmetic, compiled for the host: which refresh of the 60 Hz grid a
// wait ends on, and how much of a timer's lateness the next deadline makes up.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/virtual/virtual_machine.h"
#include "platform/web/pacing.h"

namespace intro {
namespace {

TEST(WebPacing, AWaitEndsOnTheFirstRefreshAtOrAfterItNotYetShown) {
  struct Case {
    double show_ms;
    std::int64_t first_unshown;
    std::int64_t refresh;
  };
  const Case cases[] = {
      {0, 0, 0},   {16.6, 0, 1},       {16.7, 0, 2},
      {100, 0, 6}, {100.001, 0, 7},    {100, 7, 7},
      {100, 9, 9}, {282170, 0, 16931}, {286133.333, 16000, 17168},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(web::RefreshToWaitFor(c.show_ms, c.first_unshown), c.refresh)
        << "at " << c.show_ms << " ms, refreshes from " << c.first_unshown << " unshown";
  }
}

// The page's grid falls where the virtual machine's does, so that the page plays the palette
// flicker on the same instants as intro-capture.
TEST(WebPacing, TheGridMatchesTheVirtualDisplays) {
  constexpr std::int64_t kNsPerMs = 1'000'000;
  for (std::int64_t at_ms = 0; at_ms <= 3000; ++at_ms) {
    const std::int64_t refresh = web::RefreshToWaitFor(static_cast<double>(at_ms), 0);
    EXPECT_GE(RefreshTimeNs(refresh, 60), at_ms * kNsPerMs) << at_ms;
    EXPECT_LT(RefreshTimeNs(refresh - 1, 60), at_ms * kNsPerMs) << at_ms;
    EXPECT_NEAR(web::RefreshTimeMs(refresh), RefreshTimeNs(refresh, 60) / 1e6, 1e-6) << at_ms;
  }
}

TEST(WebPacing, LatenessIsCarriedUpToASecond) {
  struct Case {
    double woke_ms;
    double deadline_ms;
    double carried_ms;
  };
  const Case cases[] = {
      {100, 100, 0}, {103.5, 100, 3.5}, {99, 100, 0}, {1100, 100, 1000}, {60000, 100, 1000},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(web::CarriedLatenessMs(c.woke_ms, c.deadline_ms), c.carried_ms)
        << "woke at " << c.woke_ms << " for " << c.deadline_ms;
  }
}

}  // namespace
}  // namespace intro
