// The Windows program's decisions that need no system call.
#include "backends/windows/window_rules.h"

#include "backends/shared/pacing/time_units.h"

namespace intro::windows {
namespace {

constexpr int kDefaultRefreshHz = 60;

}  // namespace

WindowKey WindowKeyOf(unsigned virtual_key) {
  switch (virtual_key) {
    case kKeyF11:
      return WindowKey::kF11;
    case kKeyEnter:
      return WindowKey::kEnter;
    case kKeyEscape:
      return WindowKey::kEscape;
    case kKeyC:
      return WindowKey::kC;
    default:
      return WindowKey::kOther;
  }
}

std::int64_t TicksToNs(std::int64_t ticks, std::int64_t ticks_per_second) {
  // Whole seconds are converted apart from the rest, since ticks times a billion would soon
  // overflow 64 bits; 25,000,001 ticks at 10,000,000 a second give 2,000,000,000 + 500,000,100 ns.
  return ticks / ticks_per_second * kNsPerSecond +
         ticks % ticks_per_second * kNsPerSecond / ticks_per_second;
}

int RefreshHz(int reported_hz) {
  // Negative values fall back too, and the window's rate starts as RefreshHz(0), so it is 60 until
  // a monitor is read.
  return reported_hz > 1 ? reported_hz : kDefaultRefreshHz;
}

}  // namespace intro::windows
