// The square spiral: 150 squares about the centre, each turned one degree further and 3 pixels
// larger than the one before, in colour numbers cycling 1 to 9 and never erased; then a burst of
// random palettes whose last one stays for the rest of the show.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <utility>

#include "machine/graph.h"
#include "machine/pause.h"
#include "machine/random.h"
#include "scenes/scenes.h"
#include "scenes/square_spiral.h"
#include "scenes/title_frame.h"

namespace intro {
namespace {

constexpr std::int16_t kFrames = 150;
constexpr std::int16_t kFirstRadiusPx = 1;
constexpr std::int16_t kRadiusGrowthPx = 3;
constexpr std::int16_t kFirstColour = 1;
// One past the last colour of the cycle: meeting it starts the cycle again.
constexpr std::int16_t kColourCycleEnd = 10;
constexpr std::uint16_t kFramePauseMs = 10;
constexpr std::int16_t kCornerStepDeg = 90;
constexpr double kCentreXPx = kCentreX;
constexpr double kCentreYPx = kCentreY;
constexpr std::int16_t kFlickerPasses = 150;

double DegreesToRadians(double x) {
  return ((x * 2) * std::numbers::pi) / 360;
}

}  // namespace

namespace square_spiral {

// The corners at first_angle_deg and 90, 180 and 270 degrees on, each computed once and shared by
// the two sides that meet there. The product comes first, then the centre is added and the sum cut
// toward zero, so a corner left of or above the surface keeps its place (-61.44 gives -61).
std::array<Point, 4> SquareCorners(std::int16_t first_angle_deg, std::int16_t radius_px) {
  std::array<Point, 4> corners{};
  for (std::size_t n = 0; n < corners.size(); ++n) {
    const std::int16_t angle_deg = first_angle_deg + kCornerStepDeg * static_cast<int>(n);
    const double theta = DegreesToRadians(angle_deg);
    corners[n] = {static_cast<std::int16_t>(radius_px * std::cos(theta) + kCentreXPx),
                  static_cast<std::int16_t>(radius_px * std::sin(theta) + kCentreYPx)};
  }
  return corners;
}

}  // namespace square_spiral

namespace {

// The loop runs to the palette size, so the last call of each pass names entry 16, one past the
// last; SetPalette ignores it, but its value is still drawn, 16 draws to a pass.
void FlickerPalette() {
  PaletteType palette;
  GetPalette(palette);
  for (std::int16_t pass = 1; pass <= kFlickerPasses; ++pass) {
    for (std::int16_t i = 1; i <= palette.Size; ++i) {
      const std::uint16_t v = RandomBelow(palette.Size);
      SetPalette(i, v);
    }
  }
}

}  // namespace

void RunSquareSpiral() {
  // r (radius in pixels), c (colour) and k (frame) keep the programme's own names.
  std::int16_t r = kFirstRadiusPx;
  std::int16_t c = kFirstColour;
  for (std::int16_t k = 1; k <= kFrames; ++k) {
    if (c == kColourCycleEnd) c = kFirstColour;
    SetColor(c);
    ++c;
    const auto corners = square_spiral::SquareCorners(k, r);
    for (std::size_t n = 0; n < corners.size(); ++n) {
      const auto& [from_x_px, from_y_px] = corners[n];
      const auto& [to_x_px, to_y_px] = corners[(n + 1) % corners.size()];
      Line(from_x_px, from_y_px, to_x_px, to_y_px);
    }
    Pause(kFramePauseMs);
    r += kRadiusGrowthPx;
  }
  FlickerPalette();
}

}  // namespace intro
