// The closing frame on the virtual machine, played on the title card as the fountain left it:
// the surface during every pause of the closing bars, the shrinking centre line and the blink,
// and the pauses of the scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/surface.h"
#include "scenes/scenes.h"
#include "support.h"
#include "surface_watch.h"

namespace intro {
namespace {

using testing::FirstDifference;
using testing::kBlack;
using testing::kRed;
using testing::PauseWatch;
using testing::Picture;
using testing::PixelOf;
using testing::Repeated;

constexpr int kBarSteps = 321;
constexpr int kShrinkSteps = 200;

// What the screen shows during each pause: in bar step i (0 to 320) the bars on columns i and
// 640 - i between the frame rows, black outside them and the pitted card inside; in shrink step
// j the centre column red from row 40 + j to 441 - j; in the blink the centre pixel alone, then
// nothing, then the centre pixel again. Nothing ever shows above row 40 or below row 440.
std::uint8_t ShownDuringPause(const Picture& card, int pause, int x_px, int y_px) {
  if (y_px < 40 || y_px > 440) return kBlack;
  if (pause <= kBarSteps) {
    const int i = pause - 1;
    if (x_px == i || x_px == 640 - i) return kRed;
    if (x_px < i || x_px > 640 - i) return kBlack;
    return PixelOf(card, x_px, y_px);
  }
  if (x_px != 320) return kBlack;
  if (pause <= kBarSteps + kShrinkSteps) {
    const int j = pause - kBarSteps;
    return y_px >= 40 + j && y_px <= 441 - j ? kRed : kBlack;
  }
  const int blink = pause - kBarSteps - kShrinkSteps;
  return y_px == 240 && blink != 2 ? kRed : kBlack;
}

TEST(CloseFrame, BarsCloseInThenTheCentreLineShrinksAndBlinksOut) {
  PauseWatch watch;
  testing::StartVirtualGraphics({}, watch.Observer());
  ShowTitleCard();
  RunFountain();
  const Picture card = testing::CurrentPicture();
  std::vector<int> row_40_after_step_160;
  std::vector<int> row_440_after_step_160;
  watch.Watch([&](int pause) {
    // During step 161 the frame lines hold what step 160 left, with the bars on their new ends.
    if (pause == 162) {
      for (int x_px = 0; x_px < kSurfaceWidthPx; ++x_px) {
        if (PixelAt(x_px, 40) == kRed) row_40_after_step_160.push_back(x_px);
        if (PixelAt(x_px, 440) == kRed) row_440_after_step_160.push_back(x_px);
      }
    }
    return FirstDifference(
        [&](int x_px, int y_px) { return ShownDuringPause(card, pause, x_px, y_px); });
  });
  CloseFrame();
  EXPECT_EQ(watch.first_fault, "");

  ASSERT_FALSE(row_40_after_step_160.empty());
  EXPECT_EQ(row_40_after_step_160.front(), 161);
  EXPECT_EQ(row_40_after_step_160.back(), 479);
  EXPECT_EQ(row_40_after_step_160.size(), 479u - 161u + 1u) << "the fountain never reaches row 40";
  ASSERT_FALSE(row_440_after_step_160.empty());
  EXPECT_EQ(row_440_after_step_160.front(), 161);
  EXPECT_EQ(row_440_after_step_160.back(), 479);

  std::vector<std::int64_t> expected_pauses_ms = Repeated(kBarSteps + kShrinkSteps, 30);
  expected_pauses_ms.insert(expected_pauses_ms.end(), {150, 150, 150});
  EXPECT_EQ(watch.lengths_ms, expected_pauses_ms);
  EXPECT_EQ(watch.TotalMs(), 16080);
  EXPECT_EQ(testing::CountPixels(kBlack), kSurfaceWidthPx * kSurfaceHeightPx)
      << "the blink ends dark";
}

}  // namespace
}  // namespace intro
