// The Windows program's clock: the show's clock the pauses are timed on (the performance counter),
// and the waits that block on it until their time, a break or the window's close. A wait sleeps on
// a high-resolution waitable timer, which wakes within a fraction of a millisecond of its time;
// where the system has none (before Windows 10's 1803 update) on an ordinary one, with the
// system's timer resolution raised to 1 ms for as long as the program runs.
#include <windows.h>
// After windows.h, which it builds on.
#include <timeapi.h>

#include <algorithm>

#include "backends/backend.h"
#include "backends/shared/pacing/show_clock.h"
#include "backends/shared/pacing/time_units.h"
#include "backends/windows/process.h"
#include "backends/windows/window_rules.h"

namespace intro {
namespace {

constexpr std::int64_t kNsPerTimerUnit = 100;
// A timer wakes the program up to a quarter of a millisecond after its time, and some (wine's)
// later still by about a hundredth of the time asked: each wait is set that much short, and the
// callers, which wait again until their deadline, make up the rest with shorter and shorter
// waits, spinning the last stretch.
constexpr std::int64_t kShortenedBy = 16;
constexpr std::int64_t kWakeLatencyNs = 250'000;
// Windows 10's high-resolution timer, which MinGW-w64's headers do not name yet.
constexpr DWORD kHighResolutionTimer = 0x00000002;

HANDLE wait_timer = nullptr;
// Set by a break, from the console's handler thread, and by the window's close request, from the
// window's thread: either ends a wait under way.
HANDLE wake_event = nullptr;
bool timer_period_raised = false;

std::int64_t CounterFrequency() {
  static const std::int64_t frequency = [] {
    LARGE_INTEGER value{};
    QueryPerformanceFrequency(&value);
    return value.QuadPart;
  }();
  return frequency;
}

}  // namespace

void windows::OpenWaits() {
  if (wake_event != nullptr) return;
  wake_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  wait_timer = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
  if (wait_timer == nullptr) {
    wait_timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    timer_period_raised = timeBeginPeriod(1) == TIMERR_NOERROR;
  }
}

void windows::CloseWaits() {
  if (timer_period_raised) timeEndPeriod(1);
  timer_period_raised = false;
}

void windows::WakeWait() {
  if (wake_event != nullptr) SetEvent(wake_event);
}

std::int64_t ShowClockNowNs() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return windows::TicksToNs(now.QuadPart, CounterFrequency());
}

// Every event the show must see (a break, the window's close) sets the wake event; the window's
// thread handles the rest itself.
bool windows::WaitUntil(std::int64_t wake_ns) {
  OpenWaits();
  const std::int64_t remaining_ns = wake_ns - ShowClockNowNs();
  // Within the timer's own lateness of the time: the caller spins the rest.
  const std::int64_t timer_ns = remaining_ns - remaining_ns / kShortenedBy - kWakeLatencyNs;
  if (timer_ns <= 0) return WaitForSingleObject(wake_event, 0) == WAIT_OBJECT_0;
  DWORD wait_ms = INFINITE;
  HANDLE waits[] = {wake_event, wait_timer};
  LARGE_INTEGER due{};
  // A negative due time counts from now, in units of 100 ns.
  due.QuadPart = -std::max<std::int64_t>(timer_ns / kNsPerTimerUnit, 1);
  if (wait_timer == nullptr || !SetWaitableTimer(wait_timer, &due, 0, nullptr, nullptr, FALSE)) {
    wait_ms = static_cast<DWORD>(timer_ns / kNsPerMs);
  }
  const DWORD waited = WaitForMultipleObjects(wait_ms == INFINITE ? 2 : 1, waits, FALSE, wait_ms);
  return waited == WAIT_OBJECT_0;
}

void windows::SpinUntil(std::int64_t deadline_ns) {
  while (ShowClockNowNs() < deadline_ns) {
  }
}

void windows::SleepUntil(std::int64_t deadline_ns) {
  while (deadline_ns - ShowClockNowNs() > kSpinNs)
    WaitUntil(deadline_ns - kSpinNs);
  SpinUntil(deadline_ns);
}

namespace backend {

TimeOfDay LocalTimeOfDay() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return TimeOfDay{now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10};
}

}  // namespace backend
}  // namespace intro
