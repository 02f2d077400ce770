// The four opening scenes of the graphics show: a red dot at the centre, the line that grows
// from it across the screen, the two bars that split off that line to the frame rows, and the
// title card standing between the frame lines that the fountain then plays over.
#include <cstdint>
#include <string_view>

#include "machine/graph.h"
#include "machine/pause.h"
#include "scenes/colours.h"
#include "scenes/scenes.h"
#include "scenes/title_frame.h"

namespace intro {
namespace {

constexpr std::uint16_t kCentreDotPauseMs = 1000;
constexpr std::uint16_t kGrowStepPauseMs = 20;
constexpr std::uint16_t kSplitStepPauseMs = 30;

constexpr std::uint16_t kTitleTextSize = 2;
constexpr std::int16_t kTitleXPx = 25;
constexpr std::int16_t kTitleYPx = 180;
constexpr std::int16_t kUnderlineYPx = 200;
constexpr std::int16_t kBylineYPx = 250;
constexpr std::int16_t kNoticeXPx = 190;
constexpr std::int16_t kNoticeYPx = 270;
constexpr std::uint16_t kTitlePauseMs = 6000;
constexpr std::uint16_t kBylinePauseMs = 1000;
constexpr std::uint16_t kNoticePauseMs = 5000;

constexpr std::string_view kTitle = "FiZZaLoN PRoDuCTioNZ PRouDLy PReSeNTS";
constexpr std::string_view kUnderline = "-------------------------------------";
// 688 pixels wide from x = 25, so its last characters run past the right edge and are clipped.
constexpr std::string_view kByline = "A GReaT PRoDuCTioN CoDeD By VEX-GLORB in KQ";
constexpr std::string_view kNotice = "(CoPYRiGHT 1994)";
static_assert(kNotice.size() == 16 && kNotice.front() == '(' && kNotice.back() == ')');

// The line ends on x = 640, one past the last column, off the surface, which clips it.
void FullWidthLine(std::int16_t y) {
  Line(0, y, kSurfaceWidthPx, y);
}

}  // namespace

void ShowCentreDot() {
  PutPixel(kCentreX, kCentreY, kRed);
  Pause(kCentreDotPauseMs);
}

// The last right-hand point lands on x = 640, off the surface, while the left one reaches x = 0;
// with the centre dot that makes the whole row red.
void GrowCentreLine() {
  for (std::int16_t i = 1; i <= kCentreX; ++i) {
    PutPixel(kCentreX + i, kCentreY, kRed);
    PutPixel(kCentreX - i, kCentreY, kRed);
    Pause(kGrowStepPauseMs);
  }
}

// Both bars start on the centre row, so the first black pass erases the grown line and the dot;
// every bar is erased after its pause, so the frame lines are left to the title card.
void SplitToFrame() {
  for (std::int16_t y = kCentreY; y >= kTopFrameY; --y) {
    SetColor(kRed);
    FullWidthLine(y);
    FullWidthLine(kSurfaceHeightPx - y);
    Pause(kSplitStepPauseMs);
    SetColor(kBlack);
    FullWidthLine(y);
    FullWidthLine(kSurfaceHeightPx - y);
  }
}

void ShowTitleCard() {
  SetColor(kRed);
  FullWidthLine(kTopFrameY);
  FullWidthLine(kBottomFrameY);
  SetTextStyle(DefaultFont, HorizDir, kTitleTextSize);
  OutTextXY(kTitleXPx, kTitleYPx, kTitle);
  OutTextXY(kTitleXPx, kUnderlineYPx, kUnderline);
  Pause(kTitlePauseMs);
  OutTextXY(kTitleXPx, kBylineYPx, kByline);
  Pause(kBylinePauseMs);
  OutTextXY(kNoticeXPx, kNoticeYPx, kNotice);
  Pause(kNoticePauseMs);
}

}  // namespace intro
