// The credits card on the virtual machine: each line at its point as the screen shows it during
// every pause, the timing of the lines, and the card drawn in colour number 4 whatever entry 4 of
// the palette holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/surface.h"
#include "scenes/scenes.h"
#include "support.h"

namespace intro {
namespace {

using Surface = decltype(GraphicsState::pixels);

struct CardLine {
  std::int16_t x_px;
  std::int16_t y_px;
  std::string_view text;
};

// The closing line, then credits 1 to 10, in the order they come up.
constexpr CardLine kCardLines[] = {
    {35, 120, "I HoPe You eNJoYeD My PRoDuCTioN !!!"},
    {40, 250, "aMaZiNG CoDiNG ........... VEX-GLORB"},
    {40, 270, "WoNDeRFuLL BLaCK GFX ..... VEX-GLORB"},
    {40, 290, "PRoFeSioNNal DeSiGN ...... VEX-GLORB"},
    {40, 310, "eXTRa SouND .............. VEX-GLORB"},
    {40, 330, "CoMPiLeD BY .............. VEX-GLORB"},
    {40, 350, "PRoDuCTioN SuPeRViSoR .... VEX-GLORB"},
    {40, 370, "eXTeRNaL ReLaTioNZ ....... VEX-GLORB"},
    {40, 390, "SPeCiaL eFFeCTS .......... VEX-GLORB"},
    {40, 410, "SPoNSoRiSeD By ........... VEX-GLORB"},
    {40, 430, "MoRaL SuPPoRT ............ VEX-GLORB"},
};
constexpr int kCardLineCount = 11;
constexpr int kCellPx = 16;

// The card as it stands after each line: entry k holds lines 0..k drawn in colour number 4.
std::vector<Surface> CardAfterEachLine() {
  testing::StartVirtualGraphics();
  SetColor(4);
  SetTextStyle(DefaultFont, HorizDir, 2);
  std::vector<Surface> cards;
  for (const CardLine& line : kCardLines) {
    OutTextXY(line.x_px, line.y_px, line.text);
    cards.push_back(Graphics().pixels);
  }
  return cards;
}

bool InCellsOf(const CardLine& line, int x_px, int y_px) {
  const int width_px = static_cast<int>(line.text.size()) * kCellPx;
  return x_px >= line.x_px && x_px < line.x_px + width_px && y_px >= line.y_px &&
         y_px < line.y_px + kCellPx;
}

struct Snapshot {
  std::int64_t start_ms;
  std::int64_t length_ms;
  Surface pixels;
};

class CreditsCard : public ::testing::TestWithParam<std::int16_t> {};

TEST_P(CreditsCard, BringsUpTheLinesAtTheirPointsOnTimeInColourNumberFour) {
  const std::int16_t entry_4_colour_value = GetParam();
  const std::vector<Surface> card_after = CardAfterEachLine();
  std::vector<Snapshot> pauses;
  VirtualObserver observer;
  observer.time_passes = [&](std::int64_t from_ns, std::int64_t to_ns, bool is_pause) {
    if (is_pause)
      pauses.push_back({from_ns / kNsPerMs, (to_ns - from_ns) / kNsPerMs, Graphics().pixels});
  };
  testing::StartVirtualGraphics({}, observer);
  SetPalette(4, entry_4_colour_value);
  ShowCredits();

  // The closing line alone for 5 s, each credit 2 s before the next, the full card 8 s more.
  const std::vector<std::int64_t> expected_starts_ms = {0,     5000,  7000,  9000,  11000, 13000,
                                                        15000, 17000, 19000, 21000, 23000, 25000};
  ASSERT_EQ(pauses.size(), expected_starts_ms.size());
  for (std::size_t pause = 0; pause < pauses.size(); ++pause) {
    SCOPED_TRACE("pause " + std::to_string(pause + 1));
    EXPECT_EQ(pauses[pause].start_ms, expected_starts_ms[pause]);
    const std::size_t lines_shown = std::min<std::size_t>(pause, kCardLineCount - 1);
    EXPECT_TRUE(pauses[pause].pixels == card_after[lines_shown]);
  }
  EXPECT_EQ(pauses.front().length_ms, 5000);
  EXPECT_EQ(pauses.back().length_ms, 8000);
  EXPECT_EQ(VirtualNowNs(), 33'000'000'000);

  // Lit pixels only in colour number 4 and only inside the cells of the eleven lines; each line
  // lights some of its cells.
  std::vector<int> lit_in_line_px(kCardLineCount, 0);
  int stray_px = 0;
  for (int y_px = 0; y_px < kSurfaceHeightPx; ++y_px) {
    for (int x_px = 0; x_px < kSurfaceWidthPx; ++x_px) {
      const std::uint8_t color = PixelAt(x_px, y_px);
      if (color == 0) continue;
      bool in_a_line = false;
      for (int line = 0; line < kCardLineCount; ++line) {
        if (!InCellsOf(kCardLines[line], x_px, y_px)) continue;
        in_a_line = true;
        ++lit_in_line_px[line];
      }
      stray_px += in_a_line && color == 4 ? 0 : 1;
    }
  }
  EXPECT_EQ(stray_px, 0);
  for (int line = 0; line < kCardLineCount; ++line)
    EXPECT_GT(lit_in_line_px[line], 0) << line;

  EXPECT_EQ(Graphics().palette.Colors[4], entry_4_colour_value);
  EXPECT_EQ(Graphics().color, 4);
  EXPECT_EQ(Graphics().text_size, 2);
}

// Red as by default, black as entry 0 (the card black on black), and light blue.
INSTANTIATE_TEST_SUITE_P(EntryFourHolding, CreditsCard, ::testing::Values<std::int16_t>(4, 0, 57));

}  // namespace
}  // namespace intro
