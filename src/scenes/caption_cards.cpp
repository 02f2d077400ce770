// The caption card, one line of red text held across the middle of the screen and then flooded
// over with white, and the black wipe the show plays between scenes. Both floods are the same
// sweep of full-width lines from the top down, without a pause.
#include <cstdint>
#include <string_view>

#include "machine/graph.h"
#include "machine/pause.h"
#include "scenes/colours.h"
#include "scenes/scenes.h"

namespace intro {
namespace {

constexpr std::int16_t kCaptionXPx = 53;
constexpr std::int16_t kCaptionYPx = kSurfaceHeightPx / 2;
constexpr std::uint16_t kCaptionTextSize = 2;
constexpr std::uint16_t kCaptionPauseMs = 5000;

// The sweep draws row 480 and each line's end at x = 640 as well; both lie just off the surface,
// which drops them.
void WipeInColor(std::uint16_t color) {
  for (std::int16_t y = 0; y <= kSurfaceHeightPx; ++y) {
    SetColor(color);
    Line(0, y, kSurfaceWidthPx, y);
  }
}

}  // namespace

void ShowCaptionCard(std::string_view text) {
  SetColor(kRed);
  SetTextStyle(DefaultFont, HorizDir, kCaptionTextSize);
  OutTextXY(kCaptionXPx, kCaptionYPx, text);
  Pause(kCaptionPauseMs);
  // The same text in black over the red glyphs takes the caption away before the white comes.
  SetColor(kBlack);
  OutTextXY(kCaptionXPx, kCaptionYPx, text);
  WipeInColor(kWhite);
}

void WipeToBlack() {
  WipeInColor(kBlack);
}

}  // namespace intro
