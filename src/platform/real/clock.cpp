// The real clock: pauses on the monotonic clock, and the system's time of day for seeding.
#include <cerrno>
#include <ctime>

#include "platform/real/real_platform.h"
#include "platform/state.h"
#include "platform/terminal_display/terminal_display.h"

namespace intro {
namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;
constexpr std::int64_t kNsPerMs = 1'000'000;
// The last stretch of a sleep is spun, since waking from a sleep is late by up to tens of
// microseconds.
constexpr std::int64_t kSpinNs = 100'000;
// With a window open the pause looks at its events at least this often.
constexpr std::int64_t kEventIntervalNs = 10 * kNsPerMs;

timespec ToTimespec(std::int64_t ns) {
  return timespec{static_cast<std::time_t>(ns / kNsPerSecond),
                  static_cast<long>(ns % kNsPerSecond)};
}

}  // namespace

std::int64_t MonotonicNowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

void SleepUntil(std::int64_t deadline_ns) {
  const timespec wake = ToTimespec(deadline_ns - kSpinNs);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
  }
  while (MonotonicNowNs() < deadline_ns) {
  }
}

void SleepFor(std::int64_t duration_ns) {
  const timespec wake = ToTimespec(MonotonicNowNs() + duration_ns);
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
}

namespace backend {

TimeOfDay LocalTimeOfDay() {
  return SystemTimeOfDay();
}

// Each pause counts from its own call; showing the picture happens inside it, not before it.
// The old machine's pause was a busy wait; this one sleeps, so that a show of pauses costs next
// to no processor time, and spins only the last tenth of a millisecond for precision.
void PauseFor(std::uint16_t pause_ms) {
  const std::int64_t deadline_ns = MonotonicNowNs() + pause_ms * kNsPerMs;
  PresentIfChanged();
  if (terminal_display::TerminalDisplayOpen()) {
    terminal_display::PresentTerminalDisplay();
    terminal_display::WaitWithTerminalDisplay(deadline_ns);
    terminal_display::TerminalDrawingResumes();
    return;
  }
  while (true) {
    ServiceWindow();
    if (ShowInterrupted()) return;
    if (!WindowOpen() || deadline_ns - MonotonicNowNs() <= kEventIntervalNs) {
      SleepUntil(deadline_ns);
      DrawingResumes();
      return;
    }
    SleepFor(kEventIntervalNs);
  }
}

}  // namespace backend

}  // namespace intro
