// The virtual backend: time passes only when the show pauses or waits for a refresh, the display
// refreshes on a fixed grid of virtual instants, and the terminal is a string.
#include "backends/virtual/virtual_machine.h"

#include <utility>

#include "backends/backend.h"
#include "backends/shared/pacing/pacing.h"
#include "backends/shared/pacing/time_units.h"
#include "machine/machine_state.h"
#include "machine/scene_calls.h"
#include "machine/surface.h"

namespace intro {
namespace {

constexpr std::int64_t kNsPerHundredth = kNsPerSecond / 100;
constexpr std::int64_t kHundredthsPerDay = 24LL * 60 * 60 * 100;

VirtualConfig config;
VirtualObserver observer;
// Counted from the machine's start, as a display of the old machine refreshed whether or not
// anybody looked.
pacing::RefreshGrid grid;
std::int64_t now_ns = 0;
bool display_open = false;
std::int64_t next_refresh = 0;
std::string terminal_bytes;

void ShowRefresh() {
  if (observer.refresh) observer.refresh(grid.RefreshAtNs(next_refresh));
  MarkSurfaceShown();
  ++next_refresh;
}

// Every refresh that falls within [now, to) shows the surface as it stands.
void AdvanceTo(std::int64_t to_ns, bool is_pause) {
  if (observer.time_passes) observer.time_passes(now_ns, to_ns, is_pause);
  while (display_open && grid.RefreshAtNs(next_refresh) < to_ns)
    ShowRefresh();
  now_ns = to_ns;
}

void CallBegins(int call, std::string_view name) {
  if (observer.call_begins) observer.call_begins(call, name);
}

void CallEnds(int call, std::string_view name) {
  if (observer.call_ends) observer.call_ends(call, name);
}

}  // namespace

void StartVirtualMachine(const VirtualConfig& new_config, VirtualObserver new_observer) {
  config = new_config;
  observer = std::move(new_observer);
  grid = pacing::RefreshGrid{0, config.refresh_hz};
  now_ns = 0;
  display_open = false;
  next_refresh = 0;
  terminal_bytes.clear();
  ResetGraphics();
  ResetConsole();
  ResetRandom();
  ClearRequests();
  SetSceneCallObserver({CallBegins, CallEnds});
}

std::int64_t VirtualNowNs() {
  return now_ns;
}
const std::string& VirtualTerminalBytes() {
  return terminal_bytes;
}

namespace backend {

void Start() {
  StartVirtualMachine({});
}

TimeOfDay LocalTimeOfDay() {
  const std::int64_t start = ((config.start_time.hours * 60LL + config.start_time.minutes) * 60 +
                              config.start_time.seconds) *
                                 100 +
                             config.start_time.hundredths;
  const std::int64_t hundredths = (start + now_ns / kNsPerHundredth) % kHundredthsPerDay;
  return TimeOfDay{static_cast<int>(hundredths / 360000), static_cast<int>(hundredths / 6000 % 60),
                   static_cast<int>(hundredths / 100 % 60), static_cast<int>(hundredths % 100)};
}

void PauseFor(std::uint16_t pause_ms) {
  AdvanceTo(now_ns + pause_ms * kNsPerMs, true);
}

void WaitForRefresh() {
  if (!display_open) return;
  const std::int64_t refresh_ns = grid.RefreshAtNs(next_refresh);
  if (refresh_ns > now_ns) {
    if (observer.time_passes) observer.time_passes(now_ns, refresh_ns, false);
    now_ns = refresh_ns;
  }
  ShowRefresh();
}

bool OpenDisplay() {
  if (!config.display_available) return false;
  display_open = true;
  next_refresh = grid.FirstRefreshFrom(now_ns);
  return true;
}

void CloseDisplay() {
  display_open = false;
}
void SurfaceChanged() {}
void WriteTerminal(std::string_view bytes) {
  terminal_bytes += bytes;
}
void DiscardTypedInput() {}
void EndProcess(int code) {
  throw VirtualExit{code};
}

}  // namespace backend
}  // namespace intro
