// The monotonic clock of the POSIX program and the sleeps the pause loop is made of.
#pragma once

#include <cstdint>

namespace intro::posix {

std::int64_t MonotonicNowNs();
// Sleeps until `deadline_ns` on the monotonic clock, spinning only for the last stretch.
void SleepUntil(std::int64_t deadline_ns);

}  // namespace intro::posix
