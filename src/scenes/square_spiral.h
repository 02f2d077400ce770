// The corner arithmetic of the square spiral, apart from the scene so that it can be checked
// against known corners.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

namespace intro::square_spiral {

using Point = std::pair<std::int16_t, std::int16_t>;  // x, y in pixels

// The four corners of the square whose first corner stands at first_angle_deg, radius_px from the
// centre (320, 240), the others 90, 180 and 270 degrees on.
std::array<Point, 4> SquareCorners(std::int16_t first_angle_deg, std::int16_t radius_px);

}  // namespace intro::square_spiral
