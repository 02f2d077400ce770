// An LD_PRELOAD shim for bench/show_pacing that measures, without touching the program, how far
// its waits run past their deadlines. Every pause and every wait for a refresh blocks in ppoll on
// a timer of the monotonic clock set to shortly before its deadline, and spins from the wake to
// the deadline itself; the shim notes the time each timer is set to, passes each ppoll through
// and takes how late it woke when the timer is what woke it.
// A wake up to 0.1 ms late is spun away by the program; what comes later is the wait's overshoot
// of its deadline. When the program ends, through _Exit as intro does, the largest lateness of a
// wake and the overshoot of all waits together (both in ns), the number of waits and of those
// that overshot by more than 0.5 ms are written to the file named by INTRO_LATENESS_FILE. Nothing
// is written while the show plays, since a write may block past a deadline.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "backends/shared/pacing/time_units.h"

namespace {

using intro::kNsPerSecond;

using TimerfdSettime = int (*)(int, int, const itimerspec*, itimerspec*);
using Exit = void (*)(int);
using Ppoll = int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*);

int timer_fd = -1;
std::int64_t timer_expiry_ns = 0;
constexpr std::int64_t kSpinNs = 100'000;
constexpr std::int64_t kLateNs = 500'000;

std::int64_t largest_lateness_ns = 0;
std::int64_t total_overshoot_ns = 0;
long waits = 0;
long late_waits = 0;

std::int64_t ToNs(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * kNsPerSecond + time.tv_nsec;
}

std::int64_t MonotonicNowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return ToNs(now);
}

void RecordLateness(std::int64_t lateness_ns) {
  largest_lateness_ns = std::max(largest_lateness_ns, lateness_ns);
  const std::int64_t overshoot_ns = std::max<std::int64_t>(lateness_ns - kSpinNs, 0);
  total_overshoot_ns += overshoot_ns;
  ++waits;
  if (overshoot_ns > kLateNs) ++late_waits;
}

void WriteRecord() {
  const char* path = std::getenv("INTRO_LATENESS_FILE");
  if (path == nullptr) return;
  const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) return;
  char text[96];
  const int length = std::snprintf(text, sizeof text, "%lld %lld %ld %ld\n",
                                   static_cast<long long>(largest_lateness_ns),
                                   static_cast<long long>(total_overshoot_ns), waits, late_waits);
  if (write(file, text, static_cast<std::size_t>(length)) != length) std::perror("show_pacing");
  close(file);
}

}  // namespace

extern "C" int timerfd_settime(int fd, int flags, const itimerspec* new_value,
                               itimerspec* old_value) {
  static const auto real_timerfd_settime =
      reinterpret_cast<TimerfdSettime>(dlsym(RTLD_NEXT, "timerfd_settime"));
  if ((flags & TFD_TIMER_ABSTIME) != 0) {
    timer_fd = fd;
    timer_expiry_ns = ToNs(new_value->it_value);
  }
  return real_timerfd_settime(fd, flags, new_value, old_value);
}

extern "C" int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask) {
  static const auto real_ppoll = reinterpret_cast<Ppoll>(dlsym(RTLD_NEXT, "ppoll"));
  const int result = real_ppoll(fds, count, timeout, mask);
  for (nfds_t index = 0; result > 0 && index < count; ++index) {
    if (fds[index].fd == timer_fd && (fds[index].revents & POLLIN) != 0) {
      RecordLateness(MonotonicNowNs() - timer_expiry_ns);
    }
  }
  return result;
}

extern "C" [[noreturn]] void _Exit(int status) {
  static const auto real_exit = reinterpret_cast<Exit>(dlsym(RTLD_NEXT, "_Exit"));
  WriteRecord();
  real_exit(status);
  __builtin_unreachable();
}
