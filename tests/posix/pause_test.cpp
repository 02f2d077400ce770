// The real program's pause on the system's monotonic clock, with no display open: a pause lasts
// its length, a run of pauses their lengths added up, never less and only a little more. The
// upper bounds leave room for a loaded machine; the lower ones are exact.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "platform/pause.h"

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

}  // namespace
}  // namespace intro
