// The show's clock, which a backend that plays in real time supplies (the virtual machine has its
// own virtual one). The pacing reads no clock itself: it is handed the clock's readings.
#pragma once

#include <cstdint>

namespace intro {

// Nanoseconds on a monotonic scale that stands still while the program is stopped (where the
// system can stop a program and continue it), so that a deadline set before a stop keeps its
// distance after it and a stopped show goes on where it stood.
std::int64_t ShowClockNowNs();

}  // namespace intro
