// The particle fountain on the virtual machine, played over the title card as in the show. The
// tests choose the fountain's draws through the start time of day and replay them: every spawn
// draws dx then dy, so the n-th spawn of the scene, for whichever particle, takes the n-th pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "machine/machine_state.h"
#include "machine/random.h"
#include "machine/surface.h"
#include "scenes/scenes.h"
#include "support.h"
#include "surface_watch.h"

namespace intro {
namespace {

using testing::kBlack;
using testing::kRed;
using testing::PauseWatch;
using testing::Picture;
using testing::PixelOf;
using testing::Repeated;
using testing::StartVirtualGraphics;

constexpr int kParticles = 15;

struct Velocity {
  int dx;
  int dy;
};

using Point = std::pair<int, int>;

void StartOnTitleCard(const VirtualConfig& config, VirtualObserver observer = {}) {
  StartVirtualGraphics(config, std::move(observer));
  ShowTitleCard();
}

// The velocities of the first `count` spawns, drawn as the fountain draws them when it starts
// on the title card at `config`'s time of day: dx = draw - 5, a result of 0 replaced by 15, then
// dy = -draw, a result of 0 replaced by +15.
std::vector<Velocity> SpawnVelocities(const VirtualConfig& config, int count) {
  StartOnTitleCard(config);
  SeedRandomFromClock();
  std::vector<Velocity> spawns;
  for (int spawn = 1; spawn <= count; ++spawn) {
    const int dx_draw = RandomBelow(10);
    const int dy_draw = RandomBelow(30);
    spawns.push_back({dx_draw == 5 ? 15 : dx_draw - 5, dy_draw == 0 ? 15 : -dy_draw});
  }
  return spawns;
}

// The first start time, counting on in hundredths from noon, whose first 16 spawns (the 15 first
// flights and the first rebirth) satisfy `wanted`.
VirtualConfig StartTimeWhere(const std::function<bool(const std::vector<Velocity>&)>& wanted) {
  VirtualConfig config;
  for (int hundredths = 0; hundredths < 360'000; ++hundredths) {
    config.start_time = {12, hundredths / 6000, hundredths / 100 % 60, hundredths % 100};
    if (wanted(SpawnVelocities(config, kParticles + 1))) return config;
  }
  ADD_FAILURE() << "no start time within the hour gives the wanted draws";
  return config;
}

// Where a particle stands after `moves` moves: the pull of 2 per move adds up to moves * (moves -
// 1).
Point PositionAfter(Velocity velocity, int moves) {
  return {320 + moves * velocity.dx, 400 + moves * velocity.dy + moves * (moves - 1)};
}

bool Visible(Point point) {
  return point.first > 0 && point.first < 640 && point.second > 0 && point.second < 480;
}

// The number of the move that takes the particle out of sight; it is drawn in that many frames.
int FramesDrawn(Velocity velocity) {
  int moves = 1;
  while (Visible(PositionAfter(velocity, moves)))
    ++moves;
  return moves;
}

// What a frame shows of the fountain: the red pixels that were not red on the card, and how many
// draws the generator had made by then.
struct FrameView {
  std::set<Point> red_off_card;
  std::uint64_t draws;
  bool operator==(const FrameView&) const = default;
};

struct FountainRun {
  Picture card;
  std::vector<FrameView> frames;  // frames[f - 1] is frame f, seen during its pause
  std::vector<std::int64_t> pauses_ms;
  int highest_changed_y_px = kSurfaceHeightPx;

  bool ShowsRed(int frame, Point point) const {
    return frames[frame - 1].red_off_card.count(point) > 0 ||
           PixelOf(card, point.first, point.second) == kRed;
  }
};

FountainRun PlayFountain(const VirtualConfig& config) {
  FountainRun run;
  PauseWatch watch;
  StartOnTitleCard(config, watch.Observer());
  run.card = testing::CurrentPicture();
  watch.Watch([&run](int) {
    FrameView view{{}, RandomDrawCount()};
    for (int y_px = 0; y_px < kSurfaceHeightPx; ++y_px) {
      for (int x_px = 0; x_px < kSurfaceWidthPx; ++x_px) {
        const std::uint8_t was = PixelOf(run.card, x_px, y_px);
        const std::uint8_t now = PixelAt(x_px, y_px);
        if (now != was && y_px < run.highest_changed_y_px) run.highest_changed_y_px = y_px;
        if (now == kRed && was != kRed) view.red_off_card.insert({x_px, y_px});
      }
    }
    run.frames.push_back(std::move(view));
    return std::string();
  });
  RunFountain();
  run.pauses_ms = watch.lengths_ms;
  return run;
}

TEST(RunFountain, FirstFrameIsOneRedPixelAtTheSource) {
  PauseWatch watch;
  StartOnTitleCard({}, watch.Observer());
  const Picture card = testing::CurrentPicture();
  watch.Watch([&card](int pause) {
    if (pause > 1) return std::string();
    return testing::FirstDifference([&card](int x_px, int y_px) {
      return x_px == 320 && y_px == 400 ? kRed : PixelOf(card, x_px, y_px);
    });
  });
  RunFountain();
  EXPECT_EQ(watch.first_fault, "");
}

struct FlightCase {
  const char* name;
  std::function<bool(const std::vector<Velocity>&)> wanted;
};

// Until the first particle to leave is reborn, the red pixels off the card are exactly the
// particles of their first flights; every particle is seen along its whole first flight.
TEST(RunFountain, FirstFlightsFollowTheirArcs) {
  const std::vector<FlightCase> cases = {
      {"any start", [](const std::vector<Velocity>&) { return true; }},
      {"particle 1 rightward, out through the right edge",
       [](const std::vector<Velocity>& spawns) {
         return spawns[0].dx == 15 && spawns[0].dy <= -17;
       }},
  };
  for (const FlightCase& flight_case : cases) {
    SCOPED_TRACE(flight_case.name);
    const VirtualConfig config = StartTimeWhere(flight_case.wanted);
    const std::vector<Velocity> spawns = SpawnVelocities(config, kParticles);
    const FountainRun run = PlayFountain(config);
    ASSERT_EQ(run.frames.size(), 250u);

    int first_gone_frame = 250;
    for (const Velocity& velocity : spawns) {
      first_gone_frame = std::min(first_gone_frame, FramesDrawn(velocity) + 1);
    }
    for (int frame = 1; frame <= first_gone_frame; ++frame) {
      std::set<Point> expected;
      for (const Velocity& velocity : spawns) {
        const Point point = PositionAfter(velocity, frame - 1);
        if (frame <= FramesDrawn(velocity) && PixelOf(run.card, point.first, point.second) != kRed)
          expected.insert(point);
      }
      EXPECT_EQ(run.frames[frame - 1].red_off_card, expected) << "frame " << frame;
    }
    for (int k = 1; k <= kParticles; ++k) {
      const Velocity velocity = spawns[k - 1];
      for (int frame = 1; frame <= FramesDrawn(velocity); ++frame) {
        const Point point = PositionAfter(velocity, frame - 1);
        EXPECT_TRUE(run.ShowsRed(frame, point))
            << "particle " << k << " in frame " << frame << " at (" << point.first << ", "
            << point.second << ")";
      }
    }
    EXPECT_GE(run.highest_changed_y_px, 175) << "no particle rises above its peak at y = 175";
  }
}

TEST(RunFountain, SteepestParticlePeaksAtRow175AfterFifteenMoves) {
  const VirtualConfig config =
      StartTimeWhere([](const std::vector<Velocity>& spawns) { return spawns[0].dy == -29; });
  const int dx = SpawnVelocities(config, 1)[0].dx;
  const FountainRun run = PlayFountain(config);
  EXPECT_TRUE(run.ShowsRed(16, {320 + 15 * dx, 175}));
  EXPECT_TRUE(run.ShowsRed(31, {320 + 30 * dx, 400}));
  EXPECT_TRUE(run.ShowsRed(33, {320 + 32 * dx, 464}));
  EXPECT_EQ(run.highest_changed_y_px, 175);
}

struct RebirthCase {
  const char* name;
  int dy;
  std::vector<int> y_px_per_frame;  // the rows of particle 1 in the frames it is drawn
};

// Particle 1 is the only one to leave this early, so the source pixel and the draw count tell
// when it is reborn: gone from frame L + 1, reborn by that frame's move pass, shown at the source
// in frame L + 2 and moving with the 16th pair of draws in frame L + 3.
TEST(RunFountain, LeavingParticleIsRebornOneFrameLater) {
  const std::vector<RebirthCase> cases = {
      {"dy replaced by +15, dropping straight out", 15, {400, 415, 432, 451, 472}},
      {"dy = -1, out at exactly y = 480 on its 10th move",
       -1,
       {400, 399, 400, 403, 408, 415, 424, 435, 448, 463}},
  };
  for (const RebirthCase& rebirth_case : cases) {
    SCOPED_TRACE(rebirth_case.name);
    const VirtualConfig config = StartTimeWhere([&](const std::vector<Velocity>& spawns) {
      if (spawns[0].dy != rebirth_case.dy) return false;
      for (int k = 2; k <= kParticles; ++k) {
        if (spawns[k - 1].dy == 15 || spawns[k - 1].dy == -1) return false;
      }
      return true;
    });
    const std::vector<Velocity> spawns = SpawnVelocities(config, kParticles + 1);
    const FountainRun run = PlayFountain(config);

    const int frames_drawn = static_cast<int>(rebirth_case.y_px_per_frame.size());
    for (int frame = 1; frame <= frames_drawn; ++frame) {
      const Point point{320 + (frame - 1) * spawns[0].dx, rebirth_case.y_px_per_frame[frame - 1]};
      EXPECT_TRUE(run.ShowsRed(frame, point)) << "frame " << frame;
    }
    for (int frame = 1; frame <= frames_drawn + 1; ++frame) {
      EXPECT_EQ(run.frames[frame - 1].draws, 30u) << "frame " << frame;
    }
    const Point source{320, 400};
    EXPECT_FALSE(run.ShowsRed(frames_drawn + 1, source));
    EXPECT_EQ(run.frames[frames_drawn + 1].draws, 32u);
    EXPECT_TRUE(run.ShowsRed(frames_drawn + 2, source));
    EXPECT_TRUE(run.ShowsRed(frames_drawn + 3, PositionAfter(spawns[kParticles], 1)));
  }
}

// Particles are erased in the frame that shows them, so the card is left as it was but for the
// black pits where they crossed its lit pixels.
TEST(RunFountain, LeavesTheCardPittedAndNoParticleBehind) {
  PauseWatch watch;
  StartOnTitleCard({}, watch.Observer());
  const Picture card = testing::CurrentPicture();
  watch.Watch();
  RunFountain();
  int red_not_on_card = 0;
  int pits = 0;
  for (int y_px = 0; y_px < kSurfaceHeightPx; ++y_px) {
    for (int x_px = 0; x_px < kSurfaceWidthPx; ++x_px) {
      const bool red_now = PixelAt(x_px, y_px) == kRed;
      const bool red_before = PixelOf(card, x_px, y_px) == kRed;
      red_not_on_card += red_now && !red_before ? 1 : 0;
      pits += red_before && PixelAt(x_px, y_px) == kBlack ? 1 : 0;
    }
  }
  EXPECT_EQ(red_not_on_card, 0);
  EXPECT_GT(pits, 0);
  EXPECT_EQ(watch.lengths_ms, Repeated(250, 70));
  EXPECT_EQ(watch.TotalMs(), 17500);
}

TEST(RunFountain, DifferentStartTimesGiveDifferentFountains) {
  VirtualConfig later;
  later.start_time.hundredths = 1;
  EXPECT_NE(PlayFountain({}).frames, PlayFountain(later).frames);
}

}  // namespace
}  // namespace intro
