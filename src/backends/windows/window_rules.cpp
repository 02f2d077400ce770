// The Windows program's decisions that need no system call.
#include "backends/windows/window_rules.h"

#include "backends/shared/pacing/time_units.h"

namespace intro::windows {
namespace {

constexpr int kDefaultRefreshHz = 60;

}  // namespace

KeyAction ActionForKey(unsigned virtual_key, bool control_down, bool alt_down, bool repeated,
                       bool fullscreen) {
  if (virtual_key == kKeyC && control_down && !alt_down) return KeyAction::kBreak;
  if (repeated) return KeyAction::kNone;
  if (virtual_key == kKeyF11 || (virtual_key == kKeyEnter && alt_down)) {
    return KeyAction::kToggleFullscreen;
  }
  if (virtual_key == kKeyEscape && fullscreen) return KeyAction::kLeaveFullscreen;
  return KeyAction::kNone;
}

std::int64_t TicksToNs(std::int64_t ticks, std::int64_t ticks_per_second) {
  return ticks / ticks_per_second * kNsPerSecond +
         ticks % ticks_per_second * kNsPerSecond / ticks_per_second;
}

int RefreshHz(int reported_hz) {
  return reported_hz > 1 ? reported_hz : kDefaultRefreshHz;
}

}  // namespace intro::windows
