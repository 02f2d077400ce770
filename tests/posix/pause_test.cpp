// The real program's pause and show clock on the system's monotonic clock, with no display open:
// a pause lasts its length, a run of pauses their lengths added up, never less and only a little
// more, and the clock stands still while the program is stopped. The upper bounds leave room for
// a loaded machine; the lower ones are exact.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "backends/posix/clock.h"
#include "backends/shared/pacing/time_units.h"
#include "machine/pause.h"

namespace intro {
namespace {

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Each pause may end early by what the wake before it was late; a run of pauses from the first of
// the process, which carries no earlier lateness, ends no earlier than their lengths added up.
TEST(RealPause, LastsItsLengthAndARunOfPausesTheirLengthsAddedUp) {
  const auto run_start = std::chrono::steady_clock::now();
  Pause(30);
  const double first_ms = MsSince(run_start);
  EXPECT_GE(first_ms, 30);
  EXPECT_LT(first_ms, 30 + 20);

  double lengths_ms = 30;
  for (const std::uint16_t pause_ms : {1, 10, 0, 50, 3, 20}) {
    const auto start = std::chrono::steady_clock::now();
    Pause(pause_ms);
    EXPECT_LT(MsSince(start), pause_ms + 20) << pause_ms << " ms";
    lengths_ms += pause_ms;
  }
  const double run_took_ms = MsSince(run_start);
  EXPECT_GE(run_took_ms, lengths_ms);
  EXPECT_LT(run_took_ms, lengths_ms + 30);
}

// The stop handler stops the show's clock and the continue handler sets it going again, so that a
// pause under way when the program was stopped goes on with what was left of it.
TEST(RealPause, TheShowClockStandsStillWhileTheProgramIsStopped) {
  const std::int64_t before_ns = ShowClockNowNs();
  posix::ClockStops();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  posix::ClockGoesOn();
  const std::int64_t stopped_for_ns = ShowClockNowNs() - before_ns;
  EXPECT_GE(stopped_for_ns, 0);
  EXPECT_LT(stopped_for_ns, 20 * kNsPerMs);

  // Running again, it keeps the system's pace.
  const auto start = std::chrono::steady_clock::now();
  const std::int64_t start_ns = ShowClockNowNs();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const double clock_ms = static_cast<double>(ShowClockNowNs() - start_ns) / kNsPerMs;
  EXPECT_NEAR(clock_ms, MsSince(start), 1);
}

}  // namespace
}  // namespace intro
