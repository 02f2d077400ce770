// The line snakes: the slot arithmetic of the ring on its own, then both scenes of the show played
// on the virtual machine and looked at during every pause against the paths the snakes must
// follow for the seed the start time gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "backends/backend.h"
#include "machine/line_raster.h"
#include "machine/random.h"
#include "machine/surface.h"
#include "scenes/line_snakes.h"
#include "scenes/scenes.h"
#include "support.h"

namespace intro {
namespace {

using testing::CountPixels;
using testing::StartVirtualGraphics;

constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kRed = 4;
constexpr std::uint8_t kWhite = 15;
constexpr int kFrames = 450;
constexpr std::int64_t kStepPauseNs = 50'000'000;

struct SlotCase {
  std::int16_t slot;
  std::int16_t ring_length;
  std::int16_t after;
  std::int16_t before;
};

TEST(LineSnakeSlots, WrapAtBothEndsOfTheRing) {
  const SlotCase cases[] = {
      {1, 10, 2, 10}, {2, 10, 3, 1}, {9, 10, 10, 8},   {10, 10, 1, 9},
      {1, 15, 2, 15}, {2, 15, 3, 1}, {14, 15, 15, 13}, {15, 15, 1, 14},
  };
  for (const SlotCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "slot " << c.slot << " of " << c.ring_length);
    EXPECT_EQ(line_snakes::SlotAfter(c.slot, c.ring_length), c.after);
    EXPECT_EQ(line_snakes::SlotBefore(c.slot, c.ring_length), c.before);
  }
}

struct SnakeLine {
  int x1;
  int y1;
  int x2;
  int y2;
};

// The line each snake shows after each step; entry 0 is its start line.
using SnakePath = std::vector<SnakeLine>;

// Draws the start values in the order the scene must, then moves each coordinate, turning it
// whenever the position before the move lies outside 0..far edge.
std::array<SnakePath, 2> ExpectedPaths(const VirtualConfig& config) {
  StartVirtualMachine(config);
  SeedRandomFromClock();
  std::array<SnakePath, 2> paths;
  for (SnakePath& path : paths) {
    SnakeLine line{};
    line.x1 = RandomBelow(640);
    line.x2 = RandomBelow(640);
    line.y1 = RandomBelow(480);
    line.y2 = RandomBelow(480);
    int vx1 = RandomBelow(30) - 15;
    int vy1 = RandomBelow(30) - 15;
    int vx2 = RandomBelow(30) - 15;
    int vy2 = RandomBelow(30) - 15;
    path.push_back(line);
    const auto move = [](int& position_px, int& velocity_px, int far_edge_px) {
      if (position_px < 0 || position_px > far_edge_px) velocity_px = -velocity_px;
      position_px += velocity_px;
    };
    for (int step = 1; step <= kFrames; ++step) {
      move(line.x1, vx1, 640);
      move(line.x2, vx2, 640);
      move(line.y1, vy1, 480);
      move(line.y2, vy2, 480);
      path.push_back(line);
    }
  }
  return paths;
}

bool PathHas(const SnakePath& path, int value, bool is_x) {
  for (const SnakeLine& line : path) {
    if (is_x ? (line.x1 == value || line.x2 == value) : (line.y1 == value || line.y2 == value)) {
      return true;
    }
  }
  return false;
}

std::vector<std::pair<int, int>> PixelsOf(const SnakeLine& line) {
  std::vector<std::pair<int, int>> pixels;
  ForEachLinePixel(line.x1, line.y1, line.x2, line.y2, kSurfaceWidthPx, kSurfaceHeightPx,
                   [&pixels](int x_px, int y_px) { pixels.emplace_back(x_px, y_px); });
  return pixels;
}

int CountOnLine(const SnakeLine& line, std::uint8_t color) {
  int count = 0;
  for (const auto& [x_px, y_px] : PixelsOf(line)) {
    count += PixelAt(x_px, y_px) == color ? 1 : 0;
  }
  return count;
}

using Surface = std::array<std::uint8_t, kSurfaceWidthPx * kSurfaceHeightPx>;

void DrawLine(Surface& surface, const SnakeLine& line, std::uint8_t color) {
  for (const auto& [x_px, y_px] : PixelsOf(line)) {
    surface[static_cast<std::size_t>(y_px) * kSurfaceWidthPx + x_px] = color;
  }
}

struct SnakeCase {
  std::int16_t ring_length;
  std::uint8_t field_colour;
  TimeOfDay start_time;
};

// Test names and failures show the case itself, not its bytes, so that they stay the same from
// run to run.
void PrintTo(const SnakeCase& snake, std::ostream* out) {
  *out << "ring of " << snake.ring_length << " on colour " << int{snake.field_colour};
}

class LineSnakes : public ::testing::TestWithParam<SnakeCase> {};

// At every pause the surface must be what the steps so far draw, in this order: snake A's step s,
// its pause, snake B's step s, its pause. A step draws the snake's line of step s in red, then,
// from step N - 1 on, its line of step s - N + 1 in black: the start line in step N - 1 and
// nothing before, since no line has been kept in the slots the filling ring erases.
TEST_P(LineSnakes, EachStepDrawsTheHeadAndErasesTheLineOfNMinus1StepsAgo) {
  const SnakeCase snake_case = GetParam();
  const int n = snake_case.ring_length;
  VirtualConfig config;
  config.start_time = snake_case.start_time;
  const std::array<SnakePath, 2> paths = ExpectedPaths(config);
  // Each start time takes coordinates exactly onto each edge, where they must not turn yet.
  for (const auto& [value, is_x] : {std::pair{0, true}, {640, true}, {0, false}, {480, false}}) {
    ASSERT_TRUE(PathHas(paths[0], value, is_x) || PathHas(paths[1], value, is_x)) << value;
  }

  Surface expected{};
  expected.fill(snake_case.field_colour);
  int pauses = 0;
  int pauses_of_other_length = 0;
  VirtualObserver observer;
  observer.time_passes = [&](std::int64_t from_ns, std::int64_t to_ns, bool is_pause) {
    if (!is_pause) return;
    const int pause = pauses++;
    if (to_ns - from_ns != kStepPauseNs) ++pauses_of_other_length;
    if (::testing::Test::HasFailure()) return;
    const int snake = pause % 2;
    const int step = pause / 2 + 1;
    SCOPED_TRACE(::testing::Message() << "snake " << (snake == 0 ? 'A' : 'B') << " step " << step);
    const SnakePath& path = paths[snake];
    DrawLine(expected, path[step], kRed);
    if (step >= n - 1) DrawLine(expected, path[step - n + 1], kBlack);

    if (Graphics().pixels != expected) {
      int differing = 0;
      while (Graphics().pixels[differing] == expected[differing]) {
        ++differing;
      }
      ADD_FAILURE() << "pixel " << differing % kSurfaceWidthPx << ", "
                    << differing / kSurfaceWidthPx << " is " << int{Graphics().pixels[differing]}
                    << ", not " << int{expected[differing]};
      return;
    }
    // Once the ring is full, the line drawn N - 1 steps ago is gone: its erase is drawn last.
    if (step >= n - 1) {
      EXPECT_EQ(CountOnLine(path[step - n + 1], kRed), 0);
    }
    // The start line, never drawn in red, turns up black on the white field.
    if (snake_case.field_colour == kWhite && pause == 2 * (n - 2)) {
      EXPECT_EQ(CountPixels(kBlack), static_cast<int>(PixelsOf(paths[0][0]).size()));
    }
  };
  StartVirtualGraphics(config, observer);
  SetColor(snake_case.field_colour);
  for (std::int16_t y = 0; y < kSurfaceHeightPx; ++y) {
    Line(0, y, kSurfaceWidthPx - 1, y);
  }

  RunLineSnakes(snake_case.ring_length);

  EXPECT_EQ(pauses, 2 * kFrames);
  EXPECT_EQ(pauses_of_other_length, 0);
  EXPECT_EQ(VirtualNowNs(), 2 * kFrames * kStepPauseNs);
  EXPECT_EQ(Graphics().color, kBlack);
}

INSTANTIATE_TEST_SUITE_P(Show, LineSnakes,
                         ::testing::Values(SnakeCase{10, kWhite, {9, 6, 21, 33}},
                                           SnakeCase{15, kBlack, {9, 3, 0, 33}}),
                         [](const ::testing::TestParamInfo<SnakeCase>& info) {
                           return "Ring" + std::to_string(info.param.ring_length) +
                                  (info.param.field_colour == kWhite ? "OnWhite" : "OnBlack");
                         });

}  // namespace
}  // namespace intro
