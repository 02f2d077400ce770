// The ring arithmetic of the line snakes, apart from the scene so that it can be checked case by
// case.
#pragma once

#include <cstdint>

namespace intro::line_snakes {

// Slot numbers run 1..ring_length; the slot after the last is 1 and the one before 1 is the last.
std::int16_t SlotAfter(std::int16_t slot, std::int16_t ring_length);
std::int16_t SlotBefore(std::int16_t slot, std::int16_t ring_length);

}  // namespace intro::line_snakes
