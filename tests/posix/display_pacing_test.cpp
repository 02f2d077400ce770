// The real program's pacing of an open display, on the system's monotonic clock, with a display
// of the test's own that counts what it is asked to show: the drawing before a pause is shown as
// the pause begins, drawing right after a pause waits for a refresh to pass, and drawing that runs
// on without a pause is shown at the refreshes it runs past, no more often, and palette writes wait
// for the display's refreshes; a break that comes during a pause ends the show at once. The bounds
// leave room for a loaded machine.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "backends/backend.h"
#include "backends/posix/clock.h"
#include "backends/posix/display.h"
#include "machine/early_end.h"
#include "machine/graph.h"
#include "machine/pause.h"
#include "machine/surface.h"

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

  // What the drawing changed since it was last shown is shown as the pause begins.
  PutPixel(30, 30, 4);
  const int before_pause = presents;
  Pause(1);
  EXPECT_TRUE(Graphics().changed_tiles.Empty());
  EXPECT_LE(presents, before_pause + 1);

  // Each write to a palette entry after the first waits for the next refresh of the 60 Hz grid:
  // eleven of them wait through ten refreshes and a part of one (less what the wake before them
  // was late by), and eleven at most.
  const int before_palette = presents;
  const auto palette_start = std::chrono::steady_clock::now();
  for (std::int16_t colour = 1; colour <= 12; ++colour)
    SetPalette(1, colour);
  const double palette_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - palette_start)
          .count();
  EXPECT_GE(palette_ms, 9.5 * 1000.0 / 60);
  EXPECT_LT(palette_ms, 11 * 1000.0 / 60 + 30);
  EXPECT_GE(presents - before_palette, 11)
      << "each palette set is shown at the refresh it waited for";
  backend::CloseDisplay();
}

// Ctrl-C in the window, or a SIGINT, during one of the show's long pauses ends the program then,
// not when the pause would have ended. The break comes from another thread as the signal handler
// makes it: the request, then the pause woken. The program ends itself, so it runs in a child.
TEST(RealPauseDeathTest, ABreakDuringAPauseOfTheGraphicsEndsTheShowAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EXIT(
      {
        // The console is cleared as the show ends; not onto the terminal the tests run in.
        dup2(open("/dev/null", O_WRONLY), STDOUT_FILENO);
        std::int16_t driver = Detect;
        std::int16_t mode = 0;
        InitGraph(driver, mode, "");
        std::thread([] {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          RequestBreak();
          posix::WakePause();
        }).detach();
        Pause(5000);
      },
      testing::ExitedWithCode(255), "");
  const double took_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(took_ms, 2000) << "the pause ran on after the break";
}

}  // namespace
}  // namespace intro
