// The bouncing line: one red line whose two ends drift across the screen on their own and turn
// back at its edges. Each frame shows the line for one pause and then draws it again in black, so
// the screen holds one line at a time and is as black when the scene returns as it was before.
#include <cstdint>

#include "machine/graph.h"
#include "machine/pause.h"
#include "machine/random.h"
#include "scenes/bounce.h"
#include "scenes/colours.h"
#include "scenes/scenes.h"

namespace intro {
namespace {

constexpr int kFrames = 400;
constexpr std::uint16_t kFramePauseMs = 50;

// Both ends start in the left 400 columns and the lower 300 rows.
constexpr std::uint16_t kStartColumnsPx = 400;
constexpr std::uint16_t kStartRowsPx = 300;
constexpr std::uint16_t kStartTopPx = 180;
// Velocities run from -10 to 9 pixels per frame; 0 is kept and holds its coordinate still.
constexpr std::uint16_t kVelocityChoices = 20;
constexpr std::int16_t kLowestVelocityPxPerFrame = -10;

std::int16_t RandomVelocity() {
  return static_cast<std::int16_t>(RandomBelow(kVelocityChoices) + kLowestVelocityPxPerFrame);
}

}  // namespace

void RunBouncingLine() {
  SeedRandomFromClock();
  // One statement per draw: the draws are taken in this order, so one seed gives one line.
  std::int16_t x1 = static_cast<std::int16_t>(RandomBelow(kStartColumnsPx));
  std::int16_t x2 = static_cast<std::int16_t>(RandomBelow(kStartColumnsPx));
  std::int16_t y1 = static_cast<std::int16_t>(RandomBelow(kStartRowsPx) + kStartTopPx);
  std::int16_t y2 = static_cast<std::int16_t>(RandomBelow(kStartRowsPx) + kStartTopPx);
  std::int16_t vx1 = RandomVelocity();
  std::int16_t vy1 = RandomVelocity();
  std::int16_t vx2 = RandomVelocity();
  std::int16_t vy2 = RandomVelocity();

  for (int frame = 1; frame <= kFrames; ++frame) {
    SetColor(kRed);
    // A coordinate may stand on 640 or 480, one past the last pixel, without turning.
    vx1 = VelocityAfterBounce(x1, kSurfaceWidthPx, vx1);
    vx2 = VelocityAfterBounce(x2, kSurfaceWidthPx, vx2);
    vy1 = VelocityAfterBounce(y1, kSurfaceHeightPx, vy1);
    vy2 = VelocityAfterBounce(y2, kSurfaceHeightPx, vy2);
    x1 += vx1;
    x2 += vx2;
    y1 += vy1;
    y2 += vy2;
    Line(x1, y1, x2, y2);
    Pause(kFramePauseMs);
    SetColor(kBlack);
    Line(x1, y1, x2, y2);
  }
}

}  // namespace intro
