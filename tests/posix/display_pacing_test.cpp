// The real program's pacing of an open display, on the system's monotonic clock, with a display
// of the test's own that counts what it is asked to show: the drawing before a pause is shown as
// the pause begins, drawing right after a pause waits for a refresh to pass, and drawing that runs
// on without a pause is shown at the refreshes it runs past, no more often. The bounds leave room
// for a loaded machine.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "platform/backend.h"
#include "platform/graph.h"
#include "platform/pause.h"
#include "platform/posix/display.h"

namespace intro {
namespace {

int presents = 0;

[[maybe_unused]] const bool kRegistered = posix::RegisterDisplay(posix::DisplayHooks{
    .preference = 0,
    .open = [] { return true; },
    .close = [] {},
    .present = [] { ++presents; },
    .service_events = [] { return false; },
    .event_fd = [] { return -1; },
    .refresh_hz = [] { return 60; },
});

TEST(RealPause, DrawingBetweenPausesIsShownAtTheRefreshesItRunsPast) {
  std::int16_t driver = Detect;
  std::int16_t mode = 0;
  InitGraph(driver, mode, "");
  ASSERT_EQ(driver, VGA);
  Pause(20);
  EXPECT_EQ(presents, 1) << "the whole surface, as the pause began";

  PutPixel(10, 10, 4);
  EXPECT_EQ(presents, 1) << "drawing right after a pause waits for the next refresh";

  // 60 ms of drawing runs past three or four refreshes of a 60 Hz grid.
  const auto start = std::chrono::steady_clock::now();
  for (std::uint16_t colour = 0;
       std::chrono::steady_clock::now() - start < std::chrono::milliseconds(60); ++colour) {
    PutPixel(20, 20, colour % 16);
  }
  EXPECT_GE(presents, 1 + 1);
  EXPECT_LE(presents, 1 + 4);

  const int before_pause = presents;
  Pause(1);
  EXPECT_EQ(presents, before_pause + 1) << "the drawing since the last refresh, at the pause";
  backend::CloseDisplay();
}

}  // namespace
}  // namespace intro
