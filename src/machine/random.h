// The random integers of the show, seeded from the time of day.
#pragma once

#include <cstdint>

namespace intro {

void SeedRandomFromClock();
// A uniform integer from 0 to n - 1 (0 when n is 0).
std::uint16_t RandomBelow(std::uint16_t n);

}  // namespace intro
