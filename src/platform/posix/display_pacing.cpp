// The displays the POSIX program can open, and when the open one shows the surface: the
// drawing before a pause is shown in it; drawing that runs on without a pause is shown at the
// first refresh of the display's grid it runs past, and a wait for a refresh lands on the grid.
// The grid is the program's own, from the display's refresh interval, so no vsync wait can
// stretch a pause.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/posix/clock.h"
#include "platform/posix/display.h"
#include "platform/surface.h"

namespace intro::posix {
namespace {

// A display that does not announce all its events on its descriptor is looked at this often
// during a pause.
constexpr std::int64_t kEventIntervalNs = 10'000'000;

std::vector<Display>& Registered() {
  static std::vector<Display> displays;
  return displays;
}

const Display* open_display = nullptr;
std::int64_t grid_origin_ns = 0;
std::int64_t last_shown_ns = 0;
// When the show last came out of a pause: drawing that follows is shown at the next pause, or at
// the first refresh it runs past, so the time it takes is not lengthened by showing it.
std::int64_t drawing_since_ns = 0;

void Show() {
  open_display->present();
  MarkSurfaceShown();
  last_shown_ns = MonotonicNowNs();
}

// The first refresh of the display's grid that comes after `after_ns`.
std::int64_t NextRefreshNs(std::int64_t after_ns) {
  const std::int64_t interval_ns = open_display->refresh_interval_ns();
  return grid_origin_ns + ((after_ns - grid_origin_ns) / interval_ns + 1) * interval_ns;
}

}  // namespace

// Kept in order of preference; registration ends before main begins, so the entries stay put.
bool RegisterDisplay(const Display& display) {
  std::vector<Display>& displays = Registered();
  const auto after = std::upper_bound(
      displays.begin(), displays.end(), display.preference,
      [](int preference, const Display& other) { return preference < other.preference; });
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
  const Display* display = open_display;
  if (display != nullptr && display->leave_on_signal != nullptr) display->leave_on_signal();
}

void DisplayTakesTerminalBack() {
  if (DisplayOpen() && open_display->take_terminal_back != nullptr) {
    open_display->take_terminal_back();
  }
}

bool DisplayOpen() {
  return open_display != nullptr;
}

void ShowIfChanged() {
  if (DisplayOpen() && !Graphics().changed_tiles.Empty()) Show();
}

// Showing the whole surface may bring in more events, which are handled in turn.
void ServiceDisplay() {
  while (DisplayOpen() && open_display->service_events())
    Show();
}

bool WaitForDisplayEvents(std::int64_t until_ns) {
  if (!DisplayOpen()) return BlockUntil(until_ns, -1);
  const int event_fd = open_display->event_fd();
  if (event_fd >= 0 && open_display->events_announced_on_fd) {
    return BlockUntil(until_ns, event_fd);
  }
  const std::int64_t look_ns = MonotonicNowNs() + kEventIntervalNs;
  return BlockUntil(std::min(until_ns, look_ns), event_fd) || look_ns < until_ns;
}

void DrawingResumes() {
  drawing_since_ns = MonotonicNowNs();
}

}  // namespace intro::posix

namespace intro::backend {

bool OpenDisplay() {
  using namespace posix;
  for (const Display& display : Registered()) {
    if (!display.open()) continue;
    open_display = &display;
    grid_origin_ns = MonotonicNowNs();
    last_shown_ns = grid_origin_ns;
    drawing_since_ns = grid_origin_ns;
    return true;
  }
  return false;
}

void CloseDisplay() {
  if (!posix::DisplayOpen()) return;
  const posix::Display* closing = std::exchange(posix::open_display, nullptr);
  closing->close();
}

void SurfaceChanged() {
  using namespace posix;
  if (DisplayOpen() &&
      MonotonicNowNs() >= NextRefreshNs(std::max(last_shown_ns, drawing_since_ns))) {
    Show();
    ServiceDisplay();
  }
}

void WaitForRefresh() {
  using namespace posix;
  if (!DisplayOpen()) return;
  SleepUntil(NextRefreshNs(std::max(MonotonicNowNs(), last_shown_ns)));
  Show();
  ServiceDisplay();
}

}  // namespace intro::backend
