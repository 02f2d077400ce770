// The real clock: pauses on the show's clock (the monotonic clock, standing still while the
// program is stopped), and the system's time of day for seeding.
#include <atomic>
#include <cerrno>
#include <ctime>

#include "platform/real/real_platform.h"
#include "platform/state.h"

namespace intro {
namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;
constexpr std::int64_t kNsPerMs = 1'000'000;
// The last stretch of a sleep is spun, since waking from a sleep is late by up to tens of
// microseconds.
constexpr std::int64_t kSpinNs = 100'000;
// With a window open the pause looks at its events at least this often.
constexpr std::int64_t kEventIntervalNs = 10 * kNsPerMs;

// The time spent stopped so far, written by the stop handler alone.
std::atomic<std::int64_t> stopped_ns{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free, "written from a signal handler");
std::int64_t stopped_since_ns = 0;

timespec ToTimespec(std::int64_t ns) {
  return timespec{static_cast<std::time_t>(ns / kNsPerSecond),
                  static_cast<long>(ns % kNsPerSecond)};
}

std::int64_t SystemMonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

}  // namespace

void ClockStops() {
  stopped_since_ns = SystemMonotonicNs();
}

void ClockGoesOn() {
  stopped_ns += SystemMonotonicNs() - stopped_since_ns;
}

std::int64_t MonotonicNowNs() {
  return SystemMonotonicNs() - stopped_ns;
}

// The sleep is asked again after a signal, or after a stop has moved the deadline on the
// system's clock.
void SleepUntil(std::int64_t deadline_ns) {
  while (deadline_ns - MonotonicNowNs() > kSpinNs) {
    const timespec wake = ToTimespec(deadline_ns - kSpinNs + stopped_ns);
    if (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
      TakeTerminalBackIfContinued();
    }
  }
  while (MonotonicNowNs() < deadline_ns) {
  }
}

void SleepFor(std::int64_t duration_ns) {
  const timespec wake = ToTimespec(SystemMonotonicNs() + duration_ns);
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
  while (true) {
    TakeTerminalBackIfContinued();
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
