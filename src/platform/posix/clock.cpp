// The POSIX program's clock: the monotonic clock the pauses are timed on, and the system's time
// of day for seeding.
#include "platform/posix/clock.h"

#include <cerrno>
#include <ctime>

#include "platform/backend.h"
#include "platform/system_time.h"

namespace intro {
namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;
// The last stretch of a sleep is spun, since waking from a sleep is late by up to tens of
// microseconds.
constexpr std::int64_t kSpinNs = 100'000;

timespec ToTimespec(std::int64_t ns) {
  return timespec{static_cast<std::time_t>(ns / kNsPerSecond),
                  static_cast<long>(ns % kNsPerSecond)};
}

}  // namespace

namespace posix {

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

}  // namespace posix

namespace backend {

TimeOfDay LocalTimeOfDay() {
  return SystemTimeOfDay();
}

}  // namespace backend
}  // namespace intro
