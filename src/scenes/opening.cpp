// The four opening scenes of the graphics show: a red dot at the centre, the line that grows
// from it across the screen, the two bars that split off that line to the frame rows, and the
// title card standing between the frame lines that the fountain then plays over.
#include <cstdint>
#include <string_view>

#include "platform/graph.h"
#include "platform/pause.h"
#include "scenes/colours.h"
#include "scenes/scenes.h"
#include "scenes/title_frame.h"

namespace intro {
namespace {

// One past the last column, so the full-width lines end off the surface, which clips them.
constexpr std::int16_t kRightEdgeX = 640;

constexpr std::string_view kTitle = "FiZZaLoN PRoDuCTioNZ PRouDLy PReSeNTS";
constexpr std::string_view kUnderline = "-------------------------------------";
// 688 pixels wide from x = 25, so its last characters run past the right edge and are clipped.
constexpr std::string_view kByline = "A GReaT PRoDuCTioN CoDeD By VEX-GLORB in KQ";
constexpr std::string_view kNotice = "(CoPYRiGHT 1994)";
static_assert(kNotice.size() == 16 && kNotice.front() == '(' && kNotice.back() == ')');

void FullWidthLine(std::int16_t y) {
  Line(0, y, kRightEdgeX, y);
}

}  // namespace

void ShowCentreDot() {
  PutPixel(kCentreX, kCentreY, kRed);
  Pause(1000);
}

// The last right-hand point lands on x = 640, off the surface, while the left one reaches x = 0;
// with the centre dot that makes the whole row red.
void GrowCentreLine() {
  for (std::int16_t i = 1; i <= 320; ++i) {
    PutPixel(kCentreX + i, kCentreY, kRed);
    PutPixel(kCentreX - i, kCentreY, kRed);
    Pause(20);
  }
}

// Both bars start on the centre row, so the first black pass erases the grown line and the dot;
// every bar is erased after its pause, so the frame lines are left to the title card.
void SplitToFrame() {
  for (std::int16_t y = kCentreY; y >= kTopFrameY; --y) {
    SetColor(kRed);
    FullWidthLine(y);
    FullWidthLine(480 - y);
    Pause(30);
    SetColor(kBlack);
    FullWidthLine(y);
    FullWidthLine(480 - y);
  }
}

void ShowTitleCard() {
  SetColor(kRed);
  FullWidthLine(kTopFrameY);
  FullWidthLine(kBottomFrameY);
  SetTextStyle(DefaultFont, HorizDir, 2);
  OutTextXY(25, 180, kTitle);
  OutTextXY(25, 200, kUnderline);
  Pause(6000);
  OutTextXY(25, 250, kByline);
  Pause(1000);
  OutTextXY(190, 270, kNotice);
  Pause(5000);
}

}  // namespace intro
