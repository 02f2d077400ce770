// The line snakes: two lines that bounce about the screen, each keeping its newest positions in a
// ring of slots. Every step draws the newest position in red and an old one again in black, so
// each snake trails its ring length less one red lines, and on a white field leaves a black tangle.
#include <algorithm>
#include <array>
#include <cstdint>

#include "machine/graph.h"
#include "machine/pause.h"
#include "machine/random.h"
#include "scenes/bounce.h"
#include "scenes/colours.h"
#include "scenes/line_snakes.h"
#include "scenes/scenes.h"

namespace intro {
namespace line_snakes {

std::int16_t SlotAfter(std::int16_t slot, std::int16_t ring_length) {
  const std::int16_t after = slot + 1;
  return after > ring_length ? 1 : after;
}

std::int16_t SlotBefore(std::int16_t slot, std::int16_t ring_length) {
  const std::int16_t before = slot - 1;
  return before < 1 ? ring_length : before;
}

}  // namespace line_snakes

namespace {

// The longest ring the show asks for. A longer one is cut to this and a shorter one than 2 raised
// to 2 (a ring starts by writing slot 2), so every slot number stays inside the arrays.
constexpr std::int16_t kLargestRingLength = 15;
constexpr std::int16_t kSmallestRingLength = 2;

constexpr int kFrames = 450;
constexpr std::uint16_t kStepPauseMs = 50;
constexpr std::uint16_t kStartVelocityRange = 30;
constexpr std::int16_t kStartVelocityOffset = 15;

using SlotValues = std::array<std::int16_t, kLargestRingLength + 1>;  // slot 0 unused

// The fields keep the programme's own short names (cur, prev, next), against the house style.
struct SnakeRing {
  SlotValues x1{};
  SlotValues y1{};
  SlotValues x2{};
  SlotValues y2{};
  // Slots that hold a line: the start line in slot 1, then each slot once a step has written it.
  // Erasing a slot that holds none draws nothing.
  std::array<bool, kLargestRingLength + 1> holds_line{};
  std::int16_t cur = 2;
  std::int16_t prev = 1;
  std::int16_t next = 0;
  std::int16_t vx1 = 0;
  std::int16_t vy1 = 0;
  std::int16_t vx2 = 0;
  std::int16_t vy2 = 0;
};

// The draws come in this order, ends before velocities, so one seed gives one pair of snakes.
SnakeRing StartSnake(std::int16_t ring_length) {
  SnakeRing ring;
  ring.next = ring_length;
  ring.x1[1] = RandomBelow(kSurfaceWidthPx);
  ring.x2[1] = RandomBelow(kSurfaceWidthPx);
  ring.y1[1] = RandomBelow(kSurfaceHeightPx);
  ring.y2[1] = RandomBelow(kSurfaceHeightPx);
  ring.vx1 = RandomBelow(kStartVelocityRange) - kStartVelocityOffset;
  ring.vy1 = RandomBelow(kStartVelocityRange) - kStartVelocityOffset;
  ring.vx2 = RandomBelow(kStartVelocityRange) - kStartVelocityOffset;
  ring.vy2 = RandomBelow(kStartVelocityRange) - kStartVelocityOffset;
  ring.holds_line[1] = true;
  return ring;
}

void StepSnake(SnakeRing& ring, std::int16_t ring_length) {
  ring.prev = line_snakes::SlotBefore(ring.cur, ring_length);
  // As for the bouncing line, a coordinate may stand on 640 or 480 without turning.
  ring.vx1 = VelocityAfterBounce(ring.x1[ring.prev], kSurfaceWidthPx, ring.vx1);
  ring.vx2 = VelocityAfterBounce(ring.x2[ring.prev], kSurfaceWidthPx, ring.vx2);
  ring.vy1 = VelocityAfterBounce(ring.y1[ring.prev], kSurfaceHeightPx, ring.vy1);
  ring.vy2 = VelocityAfterBounce(ring.y2[ring.prev], kSurfaceHeightPx, ring.vy2);

  ring.x1[ring.cur] = ring.x1[ring.prev] + ring.vx1;
  ring.x2[ring.cur] = ring.x2[ring.prev] + ring.vx2;
  ring.y1[ring.cur] = ring.y1[ring.prev] + ring.vy1;
  ring.y2[ring.cur] = ring.y2[ring.prev] + ring.vy2;
  ring.holds_line[ring.cur] = true;

  SetColor(kRed);
  Line(ring.x1[ring.cur], ring.y1[ring.cur], ring.x2[ring.cur], ring.y2[ring.cur]);
  SetColor(kBlack);
  if (ring.holds_line[ring.next]) {
    Line(ring.x1[ring.next], ring.y1[ring.next], ring.x2[ring.next], ring.y2[ring.next]);
  }

  ring.cur = line_snakes::SlotAfter(ring.cur, ring_length);
  ring.next = line_snakes::SlotAfter(ring.cur, ring_length);
  Pause(kStepPauseMs);
}

}  // namespace

void RunLineSnakes(std::int16_t ring_length) {
  const std::int16_t slots = std::clamp(ring_length, kSmallestRingLength, kLargestRingLength);
  SeedRandomFromClock();
  SnakeRing snake_a = StartSnake(slots);
  SnakeRing snake_b = StartSnake(slots);
  for (int frame = 1; frame <= kFrames; ++frame) {
    StepSnake(snake_a, slots);
    StepSnake(snake_b, slots);
  }
}

}  // namespace intro
