// The edge turn the bouncing line and the line snakes share, case by case: the velocity turns
// only when the coordinate lies outside the range, both bounds counting as inside.
#include <gtest/gtest.h>

#include <cstdint>

#include "scenes/bounce.h"

namespace intro {
namespace {

struct BounceCase {
  std::int16_t position_px;
  std::int16_t far_edge_px;
  std::int16_t velocity;
  std::int16_t expected_velocity;
};

TEST(VelocityAfterBounce, TurnsOnlyOutsideTheRangeWithBothBoundsInside) {
  const BounceCase cases[] = {
      // On the edges: no turn, whichever way the coordinate is heading.
      {0, 640, -5, -5},
      {0, 480, -9, -9},
      {640, 640, 7, 7},
      {480, 480, 3, 3},
      // One past the edges: the velocity turns back.
      {-1, 640, -5, 5},
      {-1, 480, -1, 1},
      {641, 640, 7, -7},
      {481, 480, 3, -3},
      // The farthest a bouncing line's end steps out (velocities -10..9).
      {-10, 640, -10, 10},
      {650, 640, 9, -9},
      {490, 480, 10, -10},
      // The farthest a snake's coordinate steps out (velocities -15..14).
      {-15, 640, -15, 15},
      {654, 640, 14, -14},
      {494, 480, 14, -14},
      // Inside: untouched.
      {320, 640, -10, -10},
      {240, 480, 9, 9},
      // A y of 481..640 is outside for y even though it would be inside for x.
      {600, 480, 4, -4},
      // A velocity of 0 stays 0.
      {200, 640, 0, 0},
      {-1, 640, 0, 0},
  };
  for (const BounceCase& bounce : cases) {
    EXPECT_EQ(VelocityAfterBounce(bounce.position_px, bounce.far_edge_px, bounce.velocity),
              bounce.expected_velocity)
        << "position " << bounce.position_px << " with edge " << bounce.far_edge_px
        << " and velocity " << bounce.velocity;
  }
}

}  // namespace
}  // namespace intro
