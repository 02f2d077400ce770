// The real clock: pauses on the monotonic clock, which block until their deadline, the window's
// events or a break, whichever comes first; and the system's time of day for seeding.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>

#include "platform/real/real_platform.h"
#include "platform/state.h"

namespace intro {
namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;
constexpr std::int64_t kNsPerMs = 1'000'000;
// The last stretch of a wait is spun, since waking from a sleep is late by up to tens of
// microseconds.
constexpr std::int64_t kSpinNs = 100'000;
// With a window that gives nothing to wait on, the pause looks at its events this often.
constexpr std::int64_t kEventIntervalNs = 10 * kNsPerMs;

// A timer on the monotonic clock set to each wait's end: it wakes within microseconds of the
// time set, where a poll's own timeout may end a thousandth of the wait late.
int deadline_timer = -1;
// Made readable by a break, whose signal may be handled on another thread than the waiting one.
volatile std::sig_atomic_t break_wake = -1;

timespec ToTimespec(std::int64_t ns) {
  return timespec{static_cast<std::time_t>(ns / kNsPerSecond),
                  static_cast<long>(ns % kNsPerSecond)};
}

void OpenWakes() {
  if (deadline_timer >= 0) return;
  deadline_timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
  break_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

// Blocks until `wake_ns` on the monotonic clock, until `event_fd` (when not negative) is readable,
// or until a break. Returns true unless the time alone ended it.
bool Block(std::int64_t wake_ns, int event_fd) {
  OpenWakes();
  timespec remaining{};
  const timespec* timeout = nullptr;
  if (deadline_timer >= 0) {
    const itimerspec expiry{{0, 0}, ToTimespec(std::max<std::int64_t>(wake_ns, 1))};
    timerfd_settime(deadline_timer, TFD_TIMER_ABSTIME, &expiry, nullptr);
  } else {
    remaining = ToTimespec(std::max<std::int64_t>(wake_ns - MonotonicNowNs(), 0));
    timeout = &remaining;
  }
  pollfd waits[] = {{deadline_timer, POLLIN, 0}, {break_wake, POLLIN, 0}, {event_fd, POLLIN, 0}};
  if (ppoll(waits, 3, timeout, nullptr) < 0) return errno == EINTR;
  if (waits[1].revents != 0) {
    eventfd_t count = 0;
    eventfd_read(break_wake, &count);
  }
  return waits[1].revents != 0 || waits[2].revents != 0;
}

void SpinUntil(std::int64_t deadline_ns) {
  while (MonotonicNowNs() < deadline_ns) {
  }
}

}  // namespace

std::int64_t MonotonicNowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

void SleepUntil(std::int64_t deadline_ns) {
  while (MonotonicNowNs() < deadline_ns - kSpinNs)
    Block(deadline_ns - kSpinNs, -1);
  SpinUntil(deadline_ns);
}

void WakePause() {
  if (break_wake >= 0) eventfd_write(break_wake, 1);
}

namespace backend {

TimeOfDay LocalTimeOfDay() {
  return SystemTimeOfDay();
}

// Each pause counts from its own call; showing the picture happens inside it, not before it.
// The old machine's pause was a busy wait; this one sleeps until the window has events or the
// deadline comes, so that a show of pauses costs next to no processor time, and spins only the
// last tenth of a millisecond for precision.
void PauseFor(std::uint16_t pause_ms) {
  const std::int64_t deadline_ns = MonotonicNowNs() + pause_ms * kNsPerMs;
  OpenWakes();
  PresentIfChanged();
  ServiceWindow();
  while (!ShowInterrupted()) {
    if (MonotonicNowNs() >= deadline_ns - kSpinNs) {
      SpinUntil(deadline_ns);
      DrawingResumes();
      return;
    }
    const int event_fd = WindowEventFd();
    const bool look_regularly = WindowOpen() && event_fd < 0;
    const std::int64_t wake_ns =
        look_regularly ? std::min(deadline_ns, MonotonicNowNs() + kEventIntervalNs) - kSpinNs
                       : deadline_ns - kSpinNs;
    if (Block(wake_ns, event_fd) || look_regularly) ServiceWindow();
  }
}

}  // namespace backend

}  // namespace intro
