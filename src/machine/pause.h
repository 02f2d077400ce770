// The millisecond pause the show is timed by.
#pragma once

#include <cstdint>

namespace intro {

// Waits `pause_ms`; the drawing made before it is shown during it. Once graphics are on, a break
// or a window close ends the show here with exit code 255.
void Pause(std::uint16_t pause_ms);

}  // namespace intro
