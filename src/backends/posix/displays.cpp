// The displays the POSIX program can open, and the glue between the open one and the shared
// pacing: the drawing before a pause is shown in it; drawing that runs on without a pause is
// shown at the first refresh of the display's grid it runs past, and a wait for a refresh lands
// on the grid. The grid is the program's own, from the display's refresh rate, so no vsync wait
// can stretch a pause.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "backends/backend.h"
#include "backends/posix/clock.h"
#include "backends/posix/display.h"
#include "backends/shared/pacing/pacing.h"
#include "backends/shared/pacing/time_units.h"
#include "machine/surface.h"

namespace intro::posix {
namespace {

// A display that does not announce all its events on its descriptor is looked at this often
// during a pause.
constexpr std::int64_t kEventIntervalNs = 10 * kNsPerMs;

std::vector<DisplayHooks>& Registered() {
  static std::vector<DisplayHooks> displays;
  return displays;
}

// Read by the handlers of the signals that end or stop the process, which may run between any
// two instructions of the code that opens or closes it.
std::atomic<const DisplayHooks*> open_display{nullptr};
static_assert(std::atomic<const DisplayHooks*>::is_always_lock_free, "read from a signal handler");
pacing::Pacing show_pacing;

void Show() {
  open_display.load()->present();
  MarkSurfaceShown();
  show_pacing.Shown(ShowClockNowNs());
}

}  // namespace

// Kept in order of preference; registration ends before main begins, so the entries stay put.
bool RegisterDisplay(const DisplayHooks& display) {
  std::vector<DisplayHooks>& displays = Registered();
  const auto after = std::upper_bound(
      displays.begin(), displays.end(), display.preference,
      [](int preference, const DisplayHooks& other) { return preference < other.preference; });
  displays.insert(after, display);
  return true;
}

const char* RequestedDisplay() {
  return std::getenv("INTRO_DISPLAY");
}

bool DisplayAllowed(const char* name) {
  const char* requested = RequestedDisplay();
  return requested == nullptr || std::strcmp(requested, name) == 0;
}

void LeaveDisplayOnSignal() {
  const DisplayHooks* display = open_display.load();
  if (display != nullptr && display->leave_on_signal != nullptr) display->leave_on_signal();
}

void DisplayTakesTerminalBack() {
  const DisplayHooks* display = open_display.load();
  if (display != nullptr && display->take_terminal_back != nullptr) display->take_terminal_back();
}

bool DisplayOpen() {
  return open_display.load() != nullptr;
}

void ShowIfChanged() {
  if (DisplayOpen() && !Graphics().changed_tiles.Empty()) Show();
}

// Showing the whole surface may bring in more events, which are handled in turn.
void ServiceDisplay() {
  while (DisplayOpen() && open_display.load()->service_events())
    Show();
}

bool WaitForDisplayEvents(std::int64_t until_ns) {
  const DisplayHooks* display = open_display.load();
  if (display == nullptr) return BlockUntil(until_ns, -1);
  const int event_fd = display->event_fd();
  if (event_fd >= 0 && display->events_announced_on_fd) return BlockUntil(until_ns, event_fd);
  const std::int64_t look_ns = ShowClockNowNs() + kEventIntervalNs;
  return BlockUntil(std::min(until_ns, look_ns), event_fd) || look_ns < until_ns;
}

std::int64_t PauseDeadlineNs(std::uint16_t pause_ms) {
  return show_pacing.PauseDeadlineNs(ShowClockNowNs(), pause_ms);
}

void PauseEnds(std::int64_t deadline_ns) {
  const std::int64_t now_ns = ShowClockNowNs();
  show_pacing.Woke(now_ns, deadline_ns);
  show_pacing.DrawingResumes(now_ns);
}

}  // namespace intro::posix

namespace intro::backend {

bool OpenDisplay() {
  using namespace posix;
  for (const DisplayHooks& display : Registered()) {
    if (!display.open()) continue;
    const std::int64_t now_ns = ShowClockNowNs();
    show_pacing.DisplayOpens(now_ns, display.refresh_hz(), now_ns);
    open_display = &display;
    return true;
  }
  return false;
}

void CloseDisplay() {
  const posix::DisplayHooks* closing = posix::open_display.exchange(nullptr);
  if (closing != nullptr) closing->close();
}

void SurfaceChanged() {
  using namespace posix;
  if (DisplayOpen() && show_pacing.ShowDueDuringDrawing(ShowClockNowNs())) {
    Show();
    ServiceDisplay();
  }
}

void WaitForRefresh() {
  using namespace posix;
  if (!DisplayOpen()) return;
  const std::int64_t deadline_ns = show_pacing.RefreshWaitDeadlineNs(ShowClockNowNs());
  SleepUntil(deadline_ns);
  show_pacing.Woke(ShowClockNowNs(), deadline_ns);
  Show();
  ServiceDisplay();
}

}  // namespace intro::backend
