// The Windows program's decisions that need no system call, kept apart so that they are tested on
// any machine: what a key does in the window, and the readings of the performance counter and the
// refresh rate.
#pragma once

#include <cstdint>

namespace intro::windows {

// The virtual-key codes of the keys the window acts on, as Windows numbers them.
inline constexpr unsigned kKeyEnter = 0x0D;
inline constexpr unsigned kKeyEscape = 0x1B;
inline constexpr unsigned kKeyC = 0x43;
inline constexpr unsigned kKeyF11 = 0x7A;

enum class KeyAction { kNone, kToggleFullscreen, kLeaveFullscreen, kBreak };
// F11 and Alt+Enter toggle the whole screen, Esc leaves it, Ctrl-C breaks; a key held down and
// repeating toggles nothing more.
KeyAction ActionForKey(unsigned virtual_key, bool control_down, bool alt_down, bool repeated,
                       bool fullscreen);

// Performance-counter ticks as nanoseconds, exact for any run of the counter a process sees.
std::int64_t TicksToNs(std::int64_t ticks, std::int64_t ticks_per_second);

// The refresh rate the system reports, where 0 and 1 stand for the hardware's default, taken as
// 60 Hz.
int RefreshHz(int reported_hz);

}  // namespace intro::windows
