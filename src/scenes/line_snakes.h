// The ring arithmetic and the edge turn of the line snakes, apart from the scene so that they can
// be checked case by case.
#pragma once

#include <cstdint>

namespace intro::line_snakes {

// Slot numbers run 1..ring_length; the slot after the last is 1 and the one before 1 is the last.
std::int16_t SlotAfter(std::int16_t slot, std::int16_t ring_length);
std::int16_t SlotBefore(std::int16_t slot, std::int16_t ring_length);

// The velocity reversed when the position lies outside 0..far_edge_px, both bounds inside.
std::int16_t BouncedVelocity(std::int16_t position_px, std::int16_t velocity_px,
                             std::int16_t far_edge_px);

}  // namespace intro::line_snakes
