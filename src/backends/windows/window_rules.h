// The Windows program's decisions that need no system call, kept apart so that they are tested on
// any machine: which of the keys the windows act on a virtual-key code is, and the readings of the
// performance counter and the refresh rate.
#pragma once

#include <cstdint>

#include "backends/shared/window_keys.h"

namespace intro::windows {

// The virtual-key codes of the keys the window acts on, as Windows numbers them.
inline constexpr unsigned kKeyEnter = 0x0D;
inline constexpr unsigned kKeyEscape = 0x1B;
inline constexpr unsigned kKeyC = 0x43;
inline constexpr unsigned kKeyF11 = 0x7A;

// A virtual-key code as the windows' key rule knows it.
WindowKey WindowKeyOf(unsigned virtual_key);

// Performance-counter ticks as nanoseconds, exact for any run of the counter a process sees.
std::int64_t TicksToNs(std::int64_t ticks, std::int64_t ticks_per_second);

// The refresh rate the system reports, where 0 and 1 stand for the hardware's default, taken as
// 60 Hz.
int RefreshHz(int reported_hz);

}  // namespace intro::windows
