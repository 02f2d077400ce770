// The edge turn of the bouncing line and the line snakes.
#include "scenes/bounce.h"

namespace intro {

std::int16_t VelocityAfterBounce(std::int16_t position_px, std::int16_t far_edge_px,
                                 std::int16_t velocity_px_per_frame) {
  const bool outside = position_px < 0 || position_px > far_edge_px;
  return outside ? static_cast<std::int16_t>(-velocity_px_per_frame) : velocity_px_per_frame;
}

}  // namespace intro
