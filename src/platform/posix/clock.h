// The show's clock of the POSIX program and the sleeps the pause loop is made of.
#pragma once

#include <cstdint>

namespace intro::posix {

// The show's clock: the monotonic clock less the time the program spent stopped, so that a
// stopped show goes on where it stood.
std::int64_t MonotonicNowNs();
// Called from the stop handler as the program stops and once it is continued; async-signal-safe.
void ClockStops();
void ClockGoesOn();
// Sleeps until `deadline_ns` on the show's clock, spinning only for the last stretch.
void SleepUntil(std::int64_t deadline_ns);

}  // namespace intro::posix
