// The square spiral: the corners of a frame on their own, the squares as the scene draws them
// frame by frame, and the palette flicker against a replay of the random draws it must make.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "machine/machine_state.h"
#include "machine/pause.h"
#include "machine/random.h"
#include "machine/surface.h"
#include "scenes/scenes.h"
#include "scenes/square_spiral.h"
#include "support.h"

namespace intro {
namespace {

using square_spiral::Point;
using square_spiral::SquareCorners;
using testing::CountPixels;
using testing::StartVirtualGraphics;

constexpr int kFrames = 150;
constexpr int kFlickerPasses = 150;
constexpr int kDrawsPerPass = 16;
constexpr std::int64_t kFramePauseNs = 10'000'000;

std::int16_t RadiusOfFrame(int frame) {
  return static_cast<std::int16_t>(3 * frame - 2);
}

struct CornerCase {
  std::int16_t frame;
  std::array<Point, 4> corners;
};

// Frame 1 is a 2x2 block; frame 82 is the first with corners off the surface; frame 149 has
// corners left of and above it, truncated toward zero (-61.44 gives -61).
TEST(SquareCorners, AreTruncatedTowardZeroAfterTheCentreIsAdded) {
  const CornerCase cases[] = {
      {1, {{{320, 240}, {319, 240}, {319, 239}, {320, 239}}}},
      {2, {{{323, 240}, {319, 243}, {316, 239}, {320, 236}}}},
      {82, {{{353, 481}, {78, 273}, {286, -1}, {561, 206}}}},
      {149, {{{-61, 469}, {90, -141}, {701, 10}, {549, 621}}}},
  };
  for (const CornerCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "frame " << c.frame);
    EXPECT_EQ(SquareCorners(c.frame, RadiusOfFrame(c.frame)), c.corners);
  }
}

bool OnSurface(const Point& point) {
  return point.first >= 0 && point.first < kSurfaceWidthPx && point.second >= 0 &&
         point.second < kSurfaceHeightPx;
}

// During the pause after frame k the current colour is that frame's and its corners on the
// surface show it, since both sides meeting at a corner include it.
TEST(SquareSpiral, DrawsEachFrameInTheNextColourOfTheCycleAtItsCorners) {
  std::vector<int> frame_colours;
  int pauses_of_other_length = 0;
  VirtualObserver observer;
  observer.time_passes = [&](std::int64_t from_ns, std::int64_t to_ns, bool is_pause) {
    if (!is_pause) return;
    if (to_ns - from_ns != kFramePauseNs) ++pauses_of_other_length;
    const int colour = Graphics().color;
    frame_colours.push_back(colour);
    const int frame = static_cast<int>(frame_colours.size());
    if (frame > kFrames) return;
    SCOPED_TRACE(::testing::Message() << "frame " << frame);
    for (const Point& corner : SquareCorners(frame, RadiusOfFrame(frame))) {
      if (OnSurface(corner)) {
        EXPECT_EQ(PixelAt(corner.first, corner.second), colour);
      }
    }
    if (frame == 1) {
      EXPECT_EQ(CountPixels(1), 4);
      EXPECT_EQ(CountPixels(1, 319, 239, 320, 240), 4);
    }
  };
  StartVirtualGraphics({}, observer);

  RunSquareSpiral();

  // The flicker makes no pause.
  ASSERT_EQ(frame_colours.size(), static_cast<std::size_t>(kFrames));
  EXPECT_EQ(pauses_of_other_length, 0);
  const std::vector<int> first_ten(frame_colours.begin(), frame_colours.begin() + 10);
  EXPECT_EQ(first_ten, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 1}));
  for (int frame = 2; frame <= kFrames; ++frame) {
    EXPECT_EQ(frame_colours[frame - 1], frame_colours[frame - 2] % 9 + 1) << "frame " << frame;
  }
  EXPECT_EQ(frame_colours.back(), 6);
  EXPECT_EQ(Graphics().color, 6);
}

// The flicker continues the sequence that the scene before seeded; replaying it from the same
// seed gives the 16 values of each pass, the one for entry 16 included. Each pass writes entry 1
// again after the pass before, so passes 2 to 150 each begin by waiting for the display's next
// refresh, which shows the whole pass before: 149 refreshes in the flicker. The first pass needs
// no wait, and the last is seen by the first refresh after the scene.
TEST(SquareSpiral, FlickerSetsEntries1To15SixteenDrawsAPassAndEveryPassIsSeen) {
  VirtualConfig config;
  config.start_time = {14, 27, 3, 61};
  StartVirtualMachine(config);
  SeedRandomFromClock();
  std::vector<int> draws;
  for (int draw = 0; draw < kFlickerPasses * kDrawsPerPass; ++draw) {
    draws.push_back(RandomBelow(16));
  }
  const auto pass_value = [&draws](int pass, int entry) {
    return draws[static_cast<std::size_t>((pass - 1) * kDrawsPerPass + entry - 1)];
  };

  std::int64_t squares_end_ns = 0;
  int pauses = 0;
  std::vector<PaletteType> flicker_refreshes;
  VirtualObserver observer;
  observer.time_passes = [&](std::int64_t, std::int64_t to_ns, bool is_pause) {
    if (is_pause && ++pauses == kFrames) squares_end_ns = to_ns;
  };
  observer.refresh = [&](std::int64_t at_ns) {
    if (pauses >= kFrames && at_ns >= squares_end_ns)
      flicker_refreshes.push_back(Graphics().palette);
  };
  StartVirtualGraphics(config, observer);
  const int entry_0_before = Graphics().palette.Colors[0];
  SeedRandomFromClock();

  RunSquareSpiral();

  EXPECT_EQ(RandomDrawCount(), static_cast<std::uint64_t>(kFlickerPasses * kDrawsPerPass));
  EXPECT_EQ(int{Graphics().palette.Colors[0]}, entry_0_before);
  for (int entry = 1; entry <= 15; ++entry) {
    EXPECT_EQ(int{Graphics().palette.Colors[entry]}, pass_value(kFlickerPasses, entry))
        << "entry " << entry;
  }
  ASSERT_EQ(flicker_refreshes.size(), static_cast<std::size_t>(kFlickerPasses - 1));
  Pause(20);
  ASSERT_EQ(flicker_refreshes.size(), static_cast<std::size_t>(kFlickerPasses));
  for (int pass = 1; pass <= kFlickerPasses; ++pass) {
    SCOPED_TRACE(::testing::Message() << "pass " << pass);
    const PaletteType& shown = flicker_refreshes[pass - 1];
    EXPECT_EQ(int{shown.Colors[0]}, entry_0_before);
    for (int entry = 1; entry <= 15; ++entry) {
      EXPECT_EQ(int{shown.Colors[entry]}, pass_value(pass, entry)) << "entry " << entry;
    }
  }
}

}  // namespace
}  // namespace intro
