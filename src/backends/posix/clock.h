// The waits the pause loop of the POSIX program is made of, on the show's clock (show_clock.h:
// the monotonic clock less the time the program spent stopped).
#pragma once

#include <cstdint>

#include "backends/shared/pacing/show_clock.h"

namespace intro::posix {

// The last stretch of a wait is spun, since waking from a sleep is late by up to tens of
// microseconds.
inline constexpr std::int64_t kSpinNs = 100'000;

// Called from the stop handler as the program stops and once it is continued; async-signal-safe.
void ClockStops();
void ClockGoesOn();
// Blocks until `wake_ns` on the show's clock, until `event_fd` (when not negative) turns
// readable, or until a signal comes; true unless the time alone ended it. The wake comes within
// microseconds after `wake_ns`, or early after a stop.
bool BlockUntil(std::int64_t wake_ns, int event_fd);
void SpinUntil(std::int64_t deadline_ns);
// Sleeps until `deadline_ns` on the show's clock, spinning only for the last stretch.
void SleepUntil(std::int64_t deadline_ns);
// Ends a BlockUntil under way, so that the pause looks for a break at once. Async-signal-safe.
void WakePause();

}  // namespace intro::posix
