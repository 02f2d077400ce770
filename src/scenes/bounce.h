// The turn at the screen edges that the bouncing line and the line snakes share, apart from the
// scenes so that it can be checked case by case.
#pragma once

#include <cstdint>

namespace intro {

// The velocity a coordinate moves on with from `position_px`: reversed when the position lies
// outside 0..far_edge_px, both bounds counting as inside. Tested before the move, so a coordinate
// that stepped past an edge is drawn there once and then taken back to where it was.
std::int16_t VelocityAfterBounce(std::int16_t position_px, std::int16_t far_edge_px,
                                 std::int16_t velocity_px_per_frame);

}  // namespace intro
