// The opening scenes on the virtual machine: the surface during every pause of the centre dot, the
// growing line and the splitting bars, the title card as it comes up in three instalments, and the
// pauses of each scene.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "machine/font.h"
#include "scenes/scenes.h"
#include "support.h"
#include "surface_watch.h"

namespace intro {
namespace {

using testing::FirstDifference;
using testing::kBlack;
using testing::kRed;
using testing::PauseWatch;
using testing::Repeated;
using testing::StartVirtualGraphics;

struct CardText {
  int x_px;
  int y_px;
  std::string_view text;
};

constexpr CardText kTitle{25, 180, "FiZZaLoN PRoDuCTioNZ PRouDLy PReSeNTS"};
constexpr CardText kUnderline{25, 200, "-------------------------------------"};
constexpr CardText kByline{25, 250, "A GReaT PRoDuCTioN CoDeD By VEX-GLORB in KQ"};
constexpr CardText kNotice{190, 270, "(CoPYRiGHT 1994)"};

// The card as it should stand with `texts` up: the two frame lines and each text in 16x16 cells
// of the 8x8 font doubled, anything past the right edge cut off; black everywhere else.
std::uint8_t CardPixel(const std::vector<CardText>& texts, int x_px, int y_px) {
  if (y_px == 40 || y_px == 440) return kRed;
  for (const CardText& text : texts) {
    if (y_px < text.y_px || y_px >= text.y_px + 16 || x_px < text.x_px) continue;
    const std::size_t cell = static_cast<std::size_t>(x_px - text.x_px) / 16;
    if (cell >= text.text.size()) continue;
    const std::uint8_t glyph_row = GlyphRow(text.text[cell], (y_px - text.y_px) / 2);
    const int glyph_column = (x_px - text.x_px) % 16 / 2;
    return (glyph_row & (0x80 >> glyph_column)) != 0 ? kRed : kBlack;
  }
  return kBlack;
}

TEST(ShowCentreDot, LightsTheCentrePixelAloneForOneSecond) {
  PauseWatch watch;
  StartVirtualGraphics({}, watch.Observer());
  const auto centre_dot_only = [](int x_px, int y_px) {
    return x_px == 320 && y_px == 240 ? kRed : kBlack;
  };
  watch.Watch([&](int) { return FirstDifference(centre_dot_only); });
  ShowCentreDot();
  EXPECT_EQ(watch.first_fault, "");
  EXPECT_EQ(watch.lengths_ms, Repeated(1, 1000));
  EXPECT_EQ(FirstDifference(centre_dot_only), "");
}

TEST(GrowCentreLine, GrowsOnePixelEachWayPerStepUntilTheWholeRowIsRed) {
  PauseWatch watch;
  StartVirtualGraphics({}, watch.Observer());
  ShowCentreDot();
  watch.Watch([](int step) {
    return FirstDifference([step](int x_px, int y_px) {
      return y_px == 240 && std::abs(x_px - 320) <= step ? kRed : kBlack;
    });
  });
  GrowCentreLine();
  EXPECT_EQ(watch.first_fault, "");
  EXPECT_EQ(watch.lengths_ms, Repeated(320, 20));
  EXPECT_EQ(watch.TotalMs(), 6400);
  EXPECT_EQ(testing::CountPixels(kRed, 0, 240, 639, 240), 640);
  EXPECT_EQ(testing::CountPixels(kRed), 640);
}

TEST(SplitToFrame, ShowsEachBarPairForOnePauseAndLeavesTheSurfaceBlack) {
  PauseWatch watch;
  StartVirtualGraphics({}, watch.Observer());
  ShowCentreDot();
  GrowCentreLine();
  // Step k shows the bars on rows 241 - k and 239 + k; in the first step both sit on row 240.
  std::vector<int> red_in_row_240;
  watch.Watch([&](int step) {
    red_in_row_240.push_back(testing::CountPixels(kRed, 0, 240, 639, 240));
    const int upper_y_px = 241 - step;
    return FirstDifference([upper_y_px](int, int y_px) {
      return y_px == upper_y_px || y_px == 480 - upper_y_px ? kRed : kBlack;
    });
  });
  SplitToFrame();
  EXPECT_EQ(watch.first_fault, "");
  ASSERT_GE(red_in_row_240.size(), 2u);
  EXPECT_EQ(red_in_row_240[0], 640) << "the first step shows both bars on the centre row";
  EXPECT_EQ(red_in_row_240[1], 0) << "the first step's black pass erases the centre line";
  EXPECT_EQ(watch.lengths_ms, Repeated(201, 30));
  EXPECT_EQ(watch.TotalMs(), 6030);
  EXPECT_EQ(testing::CountPixels(kBlack), kSurfaceWidthPx * kSurfaceHeightPx);
}

TEST(ShowTitleCard, ComesUpInThreeInstalmentsBetweenTheFrameLines) {
  PauseWatch watch;
  StartVirtualGraphics({}, watch.Observer());
  ShowCentreDot();
  GrowCentreLine();
  SplitToFrame();
  // Title and underline are up together at the first pause, the byline at the second, the notice
  // at the third; the byline's cells from x = 633 on are cut at the edge, not carried to a second
  // line, so nothing but the notice is lit between the byline's rows and the lower frame line.
  const std::vector<std::vector<CardText>> texts_up_during_pause = {
      {kTitle, kUnderline}, {kTitle, kUnderline, kByline}, {kTitle, kUnderline, kByline, kNotice}};
  watch.Watch([&](int pause) -> std::string {
    if (pause > static_cast<int>(texts_up_during_pause.size())) return "one pause too many";
    const std::vector<CardText>& texts = texts_up_during_pause[pause - 1];
    return FirstDifference([&](int x_px, int y_px) { return CardPixel(texts, x_px, y_px); });
  });
  ShowTitleCard();
  EXPECT_EQ(watch.first_fault, "");
  EXPECT_EQ(watch.lengths_ms, (std::vector<std::int64_t>{6000, 1000, 5000}));
  EXPECT_EQ(watch.TotalMs(), 12000);
  EXPECT_EQ(FirstDifference([&](int x_px, int y_px) {
              return CardPixel(texts_up_during_pause.back(), x_px, y_px);
            }),
            "");
}

}  // namespace
}  // namespace intro
