// The Windows program's decisions that need no system call.
#include "platform/windows/window_rules.h"

#include <algorithm>

namespace intro::windows {
namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;
constexpr int kDefaultRefreshHz = 60;

}  // namespace

ClientSize OpeningClientSize(int work_width_px, int work_height_px, int frame_width_px,
                             int frame_height_px) {
  // The frame comes off first because only the inside is scaled: a 1920x1040 work area less a
  // 16x39 frame leaves 1904x1001, so the scale is 2.
  const int scale = std::max(
      1, WholeMultipleFitting(work_width_px - frame_width_px, work_height_px - frame_height_px));
  return ClientSize{kSurfaceWidthPx * scale, kSurfaceHeightPx * scale};
}

WindowRect PlacedRect(const SurfaceRect& rect, const PicturePlace& place) {
  // Each edge is scaled from its own surface coordinate, multiplying first, so neighbouring parts
  // meet without gap or overlap; at width 1000, x 3 lands on 4.
  const auto column = [&place](int x_px) {
    return place.left_px + x_px * place.width_px / kSurfaceWidthPx;
  };
  const auto row = [&place](int y_px) {
    return place.top_px + y_px * place.height_px / kSurfaceHeightPx;
  };
  return WindowRect{column(rect.left_px), row(rect.top_px), column(rect.right_px),
                    row(rect.bottom_px)};
}

KeyAction ActionForKey(unsigned virtual_key, bool control_down, bool alt_down, bool repeated,
                       bool fullscreen) {
  // Tested before `repeated`, so a held Ctrl-C goes on breaking; Alt is excluded because AltGr
  // arrives as Ctrl+Alt.
  if (virtual_key == kKeyC && control_down && !alt_down) return KeyAction::kBreak;
  if (repeated) return KeyAction::kNone;
  if (virtual_key == kKeyF11 || (virtual_key == kKeyEnter && alt_down)) {
    return KeyAction::kToggleFullscreen;
  }
  if (virtual_key == kKeyEscape && fullscreen) return KeyAction::kLeaveFullscreen;
  return KeyAction::kNone;
}

std::int64_t TicksToNs(std::int64_t ticks, std::int64_t ticks_per_second) {
  // Whole seconds and the remainder convert apart, since ticks times 1e9 would overflow 64 bits
  // after about 922 s at 10 MHz.
  return ticks / ticks_per_second * kNsPerSecond +
         ticks % ticks_per_second * kNsPerSecond / ticks_per_second;
}

std::int64_t RefreshIntervalNs(int reported_hz) {
  // Negative rates also take the default; the division rounds down, giving 16,666,666 ns at 60 Hz.
  return kNsPerSecond / (reported_hz > 1 ? reported_hz : kDefaultRefreshHz);
}

}  // namespace intro::windows
