// The POSIX program's clock: the show's clock the pauses are timed on (the monotonic clock,
// standing still while the program is stopped), and the system's time of day for seeding.
#include "platform/posix/clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>

#include "platform/backend.h"
#include "platform/posix/terminal.h"
#include "platform/system_time.h"

namespace intro {
namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;
// The last stretch of a sleep is spun, since waking from a sleep is late by up to tens of
// microseconds.
constexpr std::int64_t kSpinNs = 100'000;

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

namespace posix {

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

}  // namespace posix

namespace backend {

TimeOfDay LocalTimeOfDay() {
  return SystemTimeOfDay();
}

}  // namespace backend
}  // namespace intro
