// The POSIX program's clock: the show's clock the pauses are timed on (the monotonic clock,
// standing still while the program is stopped), the waits that block on it together with a
// display's events and a break, and the system's time of day for seeding.
#include "backends/posix/clock.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>

#include "backends/backend.h"
#include "backends/posix/terminal.h"
#include "backends/shared/pacing/time_units.h"
#include "machine/system_time.h"

namespace intro {
namespace {

// The time spent stopped so far, written by the stop handler alone.
std::atomic<std::int64_t> stopped_ns{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free, "written from a signal handler");
std::int64_t stopped_since_ns = 0;

// A timer on the system's monotonic clock, set to each wait's end: it wakes within microseconds
// of the time set, where a poll's own timeout may end a thousandth of the wait late.
int wait_timer = -1;
// Made readable by a break, whose signal may be handled on another thread than the waiting one.
volatile std::sig_atomic_t break_wake = -1;

timespec ToTimespec(std::int64_t ns) {
  return timespec{static_cast<std::time_t>(ns / kNsPerSecond),
                  static_cast<long>(ns % kNsPerSecond)};
}

std::int64_t SystemMonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

void OpenWaits() {
  if (wait_timer >= 0) return;
  wait_timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
  break_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

}  // namespace

std::int64_t ShowClockNowNs() {
  return SystemMonotonicNs() - stopped_ns;
}

namespace posix {

void ClockStops() {
  stopped_since_ns = SystemMonotonicNs();
}

void ClockGoesOn() {
  stopped_ns += SystemMonotonicNs() - stopped_since_ns;
}

// Without a timer (none could be made) the poll's own timeout stands in, less precise. A stop
// during the wait ends it early: the signal cuts the poll short, or the timer, set on the
// system's clock, runs out while the show's clock stands still.
bool BlockUntil(std::int64_t wake_ns, int event_fd) {
  OpenWaits();
  timespec remaining{};
  const timespec* timeout = nullptr;
  if (wait_timer >= 0) {
    const itimerspec expiry{{0, 0}, ToTimespec(std::max<std::int64_t>(wake_ns + stopped_ns, 1))};
    timerfd_settime(wait_timer, TFD_TIMER_ABSTIME, &expiry, nullptr);
  } else {
    remaining = ToTimespec(std::max<std::int64_t>(wake_ns - ShowClockNowNs(), 0));
    timeout = &remaining;
  }
  pollfd waits[] = {{wait_timer, POLLIN, 0}, {break_wake, POLLIN, 0}, {event_fd, POLLIN, 0}};
  if (ppoll(waits, 3, timeout, nullptr) < 0) return errno == EINTR;
  if (waits[1].revents != 0) {
    eventfd_t count = 0;
    eventfd_read(break_wake, &count);
  }
  return waits[1].revents != 0 || waits[2].revents != 0;
}

void SpinUntil(std::int64_t deadline_ns) {
  while (ShowClockNowNs() < deadline_ns) {
  }
}

// The wait is made again after a signal, or after a stop has moved the deadline on the system's
// clock.
void SleepUntil(std::int64_t deadline_ns) {
  while (deadline_ns - ShowClockNowNs() > kSpinNs) {
    if (BlockUntil(deadline_ns - kSpinNs, -1)) TakeTerminalBackIfContinued();
  }
  SpinUntil(deadline_ns);
}

// A signal handler calls it: errno is left as the interrupted code had it.
void WakePause() {
  const int saved_errno = errno;
  if (break_wake >= 0) eventfd_write(break_wake, 1);
  errno = saved_errno;
}

}  // namespace posix

namespace backend {

TimeOfDay LocalTimeOfDay() {
  return SystemTimeOfDay();
}

}  // namespace backend
}  // namespace intro
