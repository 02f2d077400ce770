// The bouncing line on the virtual machine: whole scenes as the screen shows them during each
// pause, for start times chosen so that the runs hold the edge cases (a coordinate on an edge,
// one just past it, a velocity of 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "machine/line_raster.h"
#include "machine/machine_state.h"
#include "machine/random.h"
#include "machine/surface.h"
#include "scenes/bounce.h"
#include "scenes/scenes.h"
#include "support.h"

namespace intro {
namespace {

using testing::CountPixels;
using testing::StartVirtualGraphics;

struct LineState {
  std::int16_t x1, y1, x2, y2;
  std::int16_t vx1, vy1, vx2, vy2;
};

VirtualConfig StartingAt(int hundredths) {
  VirtualConfig config;
  config.start_time = {12, hundredths / 6000, hundredths / 100 % 60, hundredths % 100};
  return config;
}

// The start the scene draws at this start time: x1, x2, y1, y2, then vx1, vy1, vx2, vy2.
LineState StartFor(const VirtualConfig& config) {
  StartVirtualMachine(config);
  SeedRandomFromClock();
  LineState line{};
  line.x1 = RandomBelow(400);
  line.x2 = RandomBelow(400);
  line.y1 = RandomBelow(300) + 180;
  line.y2 = RandomBelow(300) + 180;
  line.vx1 = RandomBelow(20) - 10;
  line.vy1 = RandomBelow(20) - 10;
  line.vx2 = RandomBelow(20) - 10;
  line.vy2 = RandomBelow(20) - 10;
  return line;
}

// The start followed by the line of each of the 400 frames.
std::vector<LineState> Trajectory(LineState line) {
  std::vector<LineState> states{line};
  for (int frame = 1; frame <= 400; ++frame) {
    line.vx1 = VelocityAfterBounce(line.x1, 640, line.vx1);
    line.vx2 = VelocityAfterBounce(line.x2, 640, line.vx2);
    line.vy1 = VelocityAfterBounce(line.y1, 480, line.vy1);
    line.vy2 = VelocityAfterBounce(line.y2, 480, line.vy2);
    line.x1 += line.vx1;
    line.x2 += line.vx2;
    line.y1 += line.vy1;
    line.y2 += line.vy2;
    states.push_back(line);
  }
  return states;
}

constexpr std::string_view kEdgeCases[] = {"velocity 0", "x on 0",   "x on 640",
                                           "x on -1",    "x on 641", "y on 0",
                                           "y on 480",   "y on -1",  "y on 481"};

// The edge cases a run holds, named as in kEdgeCases: a coordinate standing on an edge before a
// move (it must not turn), one just past an edge, which only an overshoot drawn once reaches (it
// must turn and go back), and a velocity of 0, which must hold its coordinate for the whole scene.
std::vector<std::string> EdgeCasesIn(const std::vector<LineState>& states) {
  std::vector<std::string> found;
  const auto note = [&found](bool holds, const std::string& name) {
    if (holds && std::find(found.begin(), found.end(), name) == found.end()) found.push_back(name);
  };
  const LineState& start = states.front();
  note(start.vx1 == 0 || start.vy1 == 0 || start.vx2 == 0 || start.vy2 == 0, "velocity 0");
  for (std::size_t before_move = 0; before_move + 1 < states.size(); ++before_move) {
    const LineState& line = states[before_move];
    for (const int x_px : {line.x1, line.x2}) {
      for (const int edge_case_px : {0, 640, -1, 641}) {
        note(x_px == edge_case_px, "x on " + std::to_string(edge_case_px));
      }
    }
    for (const int y_px : {line.y1, line.y2}) {
      for (const int edge_case_px : {0, 480, -1, 481}) {
        note(y_px == edge_case_px, "y on " + std::to_string(edge_case_px));
      }
    }
  }
  return found;
}

// The first start times of the minute that give each edge case, enough to hold all of them.
std::map<std::string, int> StartTimesForEdgeCases() {
  std::map<std::string, int> start_for_case;
  for (int hundredths = 0; hundredths < 6000 && start_for_case.size() < std::size(kEdgeCases);
       ++hundredths) {
    for (const std::string& name : EdgeCasesIn(Trajectory(StartFor(StartingAt(hundredths))))) {
      start_for_case.emplace(name, hundredths);
    }
  }
  return start_for_case;
}

// True when the screen shows exactly the red line between the line's ends and nothing else.
bool ShowsOnly(const LineState& line) {
  int line_px = 0;
  bool all_red = true;
  ForEachLinePixel(line.x1, line.y1, line.x2, line.y2, kSurfaceWidthPx, kSurfaceHeightPx,
                   [&](int x_px, int y_px) {
                     ++line_px;
                     all_red = all_red && PixelAt(x_px, y_px) == 4;
                   });
  const auto& pixels = Graphics().pixels;
  const auto lit_px =
      std::count_if(pixels.begin(), pixels.end(), [](std::uint8_t color) { return color != 0; });
  return all_red && lit_px == line_px;
}

struct SceneRun {
  std::vector<std::int64_t> pause_ms;
  // Frames (1..400) during whose pause the screen showed anything but that frame's line.
  std::vector<int> wrong_frames;
};

SceneRun RunScene(const VirtualConfig& config, const std::vector<LineState>& states) {
  SceneRun run;
  VirtualObserver observer;
  observer.time_passes = [&](std::int64_t from_ns, std::int64_t to_ns, bool is_pause) {
    if (!is_pause) return;
    run.pause_ms.push_back((to_ns - from_ns) / kNsPerMs);
    const std::size_t frame = run.pause_ms.size();
    if (frame >= states.size() || !ShowsOnly(states[frame])) {
      run.wrong_frames.push_back(static_cast<int>(frame));
    }
  };
  StartVirtualGraphics(config, observer);
  RunBouncingLine();
  return run;
}

TEST(RunBouncingLine, ShowsOneRedLinePerFrameAlongItsBouncesAndLeavesTheScreenBlack) {
  const std::map<std::string, int> start_for_case = StartTimesForEdgeCases();
  for (const std::string_view name : kEdgeCases) {
    ASSERT_TRUE(start_for_case.contains(std::string(name))) << "no start time gives " << name;
  }
  for (const auto& [edge_case, hundredths] : start_for_case) {
    SCOPED_TRACE(edge_case + " at start hundredth " + std::to_string(hundredths));
    const VirtualConfig config = StartingAt(hundredths);
    const std::vector<LineState> states = Trajectory(StartFor(config));
    const SceneRun run = RunScene(config, states);

    EXPECT_EQ(run.pause_ms, std::vector<std::int64_t>(400, 50));
    EXPECT_TRUE(run.wrong_frames.empty()) << "first wrong frame " << run.wrong_frames.front();
    EXPECT_EQ(CountPixels(0), kSurfaceWidthPx * kSurfaceHeightPx);
    EXPECT_EQ(Graphics().color, 0);
    EXPECT_EQ(RandomDrawCount(), 8u);
  }
}

TEST(RunBouncingLine, LeavesThePaletteAndTextStyleAlone) {
  StartVirtualGraphics();
  const PaletteType palette_before = Graphics().palette;
  const std::uint16_t text_size_before = Graphics().text_size;
  RunBouncingLine();
  EXPECT_TRUE(std::equal(std::begin(palette_before.Colors), std::end(palette_before.Colors),
                         std::begin(Graphics().palette.Colors)));
  EXPECT_EQ(Graphics().text_size, text_size_before);
}

TEST(RunBouncingLine, DifferentStartTimesGiveDifferentLines) {
  std::vector<decltype(GraphicsState::pixels)> first_frames;
  for (const int hundredths : {0, 1}) {
    VirtualObserver observer;
    observer.time_passes = [&](std::int64_t, std::int64_t, bool is_pause) {
      if (is_pause && first_frames.size() < 2 && VirtualNowNs() == 0) {
        first_frames.push_back(Graphics().pixels);
      }
    };
    StartVirtualGraphics(StartingAt(hundredths), observer);
    RunBouncingLine();
  }
  ASSERT_EQ(first_frames.size(), 2u);
  EXPECT_FALSE(first_frames[0] == first_frames[1]);
}

}  // namespace
}  // namespace intro
