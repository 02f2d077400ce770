// The web page's pacing arithmetic: the 60 Hz refresh grid counted from the start of the program,
// and the lateness of a browser's timers carried from one deadline into the next.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace intro::web {

inline constexpr double kRefreshHz = 60;
// A longer stall (a hidden tab, a suspended machine) is not made up: the show goes on from where
// it stood rather than racing through what it missed.
inline constexpr double kLongestCarriedLatenessMs = 1000;

// When refresh `refresh` of the grid falls, in ms since the start.
inline double RefreshTimeMs(std::int64_t refresh) {
  return static_cast<double>(refresh) * 1000 / kRefreshHz;
}

// The refresh a wait begun at `show_ms` (since the start) ends on: the first at or after it that
// has not shown the picture yet, `first_unshown` or later. Multiplying first keeps an instant
// that falls on a refresh, such as 100 ms, on it.
inline std::int64_t RefreshToWaitFor(double show_ms, std::int64_t first_unshown) {
  return std::max(first_unshown, static_cast<std::int64_t>(std::ceil(show_ms * kRefreshHz / 1000)));
}

// How late a sleep meant to end at `deadline_ms` woke at `woke_ms`, as far as the next deadline
// makes it up.
inline double CarriedLatenessMs(double woke_ms, double deadline_ms) {
  return std::clamp(woke_ms - deadline_ms, 0.0, kLongestCarriedLatenessMs);
}

}  // namespace intro::web
