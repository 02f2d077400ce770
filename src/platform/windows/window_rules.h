// The Windows program's decisions that need no system call, kept apart so that they are tested on
// any machine: the window's opening size, where a changed part of the surface lands in it, what a
// key does, and the conversions of the performance counter and the refresh rate.
#pragma once

#include <cstdint>

#include "platform/changed_tiles.h"
#include "platform/picture_layout.h"

namespace intro::windows {

// The virtual-key codes of the keys the window acts on, as Windows numbers them.
inline constexpr unsigned kKeyEnter = 0x0D;
inline constexpr unsigned kKeyEscape = 0x1B;
inline constexpr unsigned kKeyC = 0x43;
inline constexpr unsigned kKeyF11 = 0x7A;

struct ClientSize {
  int width_px;
  int height_px;
  bool operator==(const ClientSize&) const = default;
};

// The window opens with its inside at the largest whole multiple of 640x480 whose window, frame
// and caption included, fits the work area; at 640x480 when none does.
ClientSize OpeningClientSize(int work_width_px, int work_height_px, int frame_width_px,
                             int frame_height_px);

// The window's pixels a part of the surface covers when the picture stands at `place`: left and
// top included, right and bottom excluded, on the same grid as the whole picture's.
struct WindowRect {
  int left_px;
  int top_px;
  int right_px;
  int bottom_px;
  bool operator==(const WindowRect&) const = default;
};
WindowRect PlacedRect(const SurfaceRect& rect, const PicturePlace& place);

enum class KeyAction { kNone, kToggleFullscreen, kLeaveFullscreen, kBreak };
// F11 and Alt+Enter toggle the whole screen, Esc leaves it, Ctrl-C breaks; a key held down and
// repeating toggles nothing more.
KeyAction ActionForKey(unsigned virtual_key, bool control_down, bool alt_down, bool repeated,
                       bool fullscreen);

// Performance-counter ticks as nanoseconds, exact for any run of the counter a process sees.
std::int64_t TicksToNs(std::int64_t ticks, std::int64_t ticks_per_second);

// The time between refreshes at the rate the system reports; 0 and 1 stand for the hardware's
// default rate, taken as 60 Hz.
std::int64_t RefreshIntervalNs(int reported_hz);

}  // namespace intro::windows
