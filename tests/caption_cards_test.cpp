// Caption cards and black wipes on the virtual machine: the caption as the screen shows it during
// its pause, the white field the card leaves, and both wipes over whatever the surface held.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "machine/surface.h"
#include "scenes/caption_cards.h"
#include "scenes/scenes.h"
#include "support.h"

namespace intro {
namespace {

using testing::CountPixels;
using testing::PauseLog;
using testing::StartVirtualGraphics;

using Surface = decltype(GraphicsState::pixels);

constexpr int kAllPixels = kSurfaceWidthPx * kSurfaceHeightPx;

// The caption alone in red at (53, 240), double size, as the surface draws text.
Surface CaptionAlone(std::string_view text) {
  StartVirtualGraphics();
  SetColor(4);
  SetTextStyle(DefaultFont, HorizDir, 2);
  OutTextXY(53, 240, text);
  return Graphics().pixels;
}

// Every pixel in a colour of its own, so that a wipe leaving any row or column shows.
void FillWithEveryColour() {
  for (int y_px = 0; y_px < kSurfaceHeightPx; ++y_px) {
    for (int x_px = 0; x_px < kSurfaceWidthPx; ++x_px) {
      PutPixel(static_cast<std::int16_t>(x_px), static_cast<std::int16_t>(y_px),
               static_cast<std::uint16_t>((x_px + 3 * y_px) % 16));
    }
  }
}

class CaptionCard : public ::testing::TestWithParam<std::string_view> {};

TEST_P(CaptionCard, HoldsTheCaptionInRedForFiveSecondsThenLeavesTheSurfaceWhite) {
  const std::string_view caption = GetParam();
  const Surface caption_alone = CaptionAlone(caption);
  std::vector<std::int64_t> pause_ms;
  Surface during_pause{};
  VirtualObserver observer;
  observer.time_passes = [&](std::int64_t from_ns, std::int64_t to_ns, bool is_pause) {
    if (!is_pause) return;
    pause_ms.push_back((to_ns - from_ns) / kNsPerMs);
    during_pause = Graphics().pixels;
  };
  StartVirtualGraphics({}, observer);
  ShowCaptionCard(caption);

  ASSERT_EQ(pause_ms, std::vector<std::int64_t>{5000});
  EXPECT_TRUE(during_pause == caption_alone);
  // The caption's cells, 16 pixels each, run from x = 53 and over y = 240 to 255: red inside,
  // nothing lit outside, and both the first and the last cell hold part of a glyph.
  const int right_px = 53 + 16 * static_cast<int>(caption.size()) - 1;
  int lit_outside_px = 0;
  int not_red_px = 0;
  int first_cell_px = 0;
  int last_cell_px = 0;
  for (int y_px = 0; y_px < kSurfaceHeightPx; ++y_px) {
    for (int x_px = 0; x_px < kSurfaceWidthPx; ++x_px) {
      const std::uint8_t color = during_pause[y_px * kSurfaceWidthPx + x_px];
      if (color == 0) continue;
      const bool in_caption = x_px >= 53 && x_px <= right_px && y_px >= 240 && y_px <= 255;
      lit_outside_px += in_caption ? 0 : 1;
      not_red_px += color == 4 ? 0 : 1;
      first_cell_px += in_caption && x_px <= 68 ? 1 : 0;
      last_cell_px += in_caption && x_px > right_px - 16 ? 1 : 0;
    }
  }
  EXPECT_EQ(lit_outside_px, 0);
  EXPECT_EQ(not_red_px, 0);
  EXPECT_GT(first_cell_px, 0);
  EXPECT_GT(last_cell_px, 0);

  EXPECT_EQ(CountPixels(15), kAllPixels);
  EXPECT_EQ(Graphics().color, 15);
  EXPECT_EQ(Graphics().text_size, 2);
}

INSTANTIATE_TEST_SUITE_P(BothCaptionsOfTheShow, CaptionCard,
                         ::testing::Values(kFirstCaption, kSecondCaption));

TEST(CaptionCardWipe, TurnsEveryPixelWhiteWhateverWasThere) {
  StartVirtualGraphics();
  FillWithEveryColour();
  ShowCaptionCard(kFirstCaption);
  EXPECT_EQ(CountPixels(15), kAllPixels);
}

TEST(WipeToBlack, TurnsEveryPixelBlackWhateverWasThereWithoutAPause) {
  PauseLog pauses;
  StartVirtualGraphics({}, pauses.Observer());
  FillWithEveryColour();
  WipeToBlack();
  EXPECT_EQ(CountPixels(0), kAllPixels);
  EXPECT_EQ(Graphics().color, 0);
  EXPECT_TRUE(pauses.pauses.empty());
}

}  // namespace
}  // namespace intro
