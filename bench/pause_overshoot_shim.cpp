// An LD_PRELOAD shim for bench/show_pacing that measures, without touching the program, how far
// its waits run past their deadlines. Every pause and every wait for a refresh ends with an
// absolute sleep on the monotonic clock to shortly before its deadline, followed by a spin to the
// deadline itself; the shim passes each such sleep through and takes how late it woke. A pause
// also looks at its window every 10 ms with absolute sleeps of 10 ms from the moment of the call;
// those are left out, since one of them waking late delays nothing unless it wakes past the
// deadline, and then the final sleep, called already overdue, shows it.
// The largest lateness so far, in ns, is written to the file named by INTRO_LATENESS_FILE each
// time it grows, since the program ends with _Exit and runs no clean-up of ours.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;
constexpr std::int64_t kEventIntervalNs = 10'000'000;
// A window-event sleep is asked for from a clock reading taken just before the call.
constexpr std::int64_t kEventSleepSlackNs = 50'000;

using ClockNanosleep = int (*)(clockid_t, int, const timespec*, timespec*);

std::int64_t largest_lateness_ns = 0;

std::int64_t ToNs(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * kNsPerSecond + time.tv_nsec;
}

std::int64_t MonotonicNowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return ToNs(now);
}

void RecordLateness(std::int64_t lateness_ns) {
  if (lateness_ns <= largest_lateness_ns) return;
  largest_lateness_ns = lateness_ns;
  const char* path = std::getenv("INTRO_LATENESS_FILE");
  if (path == nullptr) return;
  const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) return;
  char text[32];
  const int length =
      std::snprintf(text, sizeof text, "%lld\n", static_cast<long long>(lateness_ns));
  if (write(file, text, static_cast<std::size_t>(length)) != length) std::perror("show_pacing");
  close(file);
}

}  // namespace

extern "C" int clock_nanosleep(clockid_t clock, int flags, const timespec* request,
                               timespec* remain) {
  static const auto real_clock_nanosleep =
      reinterpret_cast<ClockNanosleep>(dlsym(RTLD_NEXT, "clock_nanosleep"));
  if (clock != CLOCK_MONOTONIC || (flags & TIMER_ABSTIME) == 0) {
    return real_clock_nanosleep(clock, flags, request, remain);
  }
  const std::int64_t ahead_ns = ToNs(*request) - MonotonicNowNs();
  const int result = real_clock_nanosleep(clock, flags, request, remain);
  const bool event_sleep =
      ahead_ns <= kEventIntervalNs && ahead_ns > kEventIntervalNs - kEventSleepSlackNs;
  // A sleep cut short by a signal is called again by the program.
  if (result == 0 && !event_sleep) RecordLateness(MonotonicNowNs() - ToNs(*request));
  return result;
}
