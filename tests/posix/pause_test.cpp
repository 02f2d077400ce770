// The real program's pause on the system's monotonic clock, with no display open: a pause lasts
// its length, a run of pauses their lengths added up, never less and only a little more. The
// upper bounds leave room for a loaded machine; the lower ones are exact.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/pause.h"

namespace intro {
namespace {

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

TEST(RealPause, LastsItsLengthAndARunOfPausesTheirLengthsAddedUp) {
  // The first pause of the process carries no earlier wake's lateness: it lasts its length at
  // least. Later ones may end early by what the wake before them was late.
  const auto first_start = std::chrono::steady_clock::now();
  Pause(30);
  const double first_ms = MsSince(first_start);
  EXPECT_GE(first_ms, 30);
  EXPECT_LT(first_ms, 30 + 20);

  const std::vector<std::uint16_t> run_ms = {1, 10, 0, 50, 3, 20};
  double lengths_ms = 0;
  const auto run_start = std::chrono::steady_clock::now();
  for (const std::uint16_t pause_ms : run_ms) {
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
