// The closing frame: two red bars sweep in from the sides between the frame rows and black out
// the pitted title card, then a red line at the centre shrinks from both ends to its middle pixel,
// which blinks and goes dark.
#include <cstdint>

#include "machine/graph.h"
#include "machine/pause.h"
#include "scenes/colours.h"
#include "scenes/scenes.h"
#include "scenes/title_frame.h"

namespace intro {
namespace {

constexpr std::uint16_t kStepPauseMs = 30;
constexpr std::uint16_t kBlinkPauseMs = 150;

void LineBetweenFrameRows(std::int16_t x) {
  Line(x, kTopFrameY, x, kBottomFrameY);
}

}  // namespace

// The right bar starts on x = 640, off the surface, and both bars meet on the centre column in
// the last step; the black half of each step eats the frame lines from their outer ends.
void CloseFrame() {
  for (std::int16_t i = 0; i <= kCentreX; ++i) {
    SetColor(kRed);
    LineBetweenFrameRows(i);
    LineBetweenFrameRows(kSurfaceWidthPx - i);
    Pause(kStepPauseMs);
    SetColor(kBlack);
    LineBetweenFrameRows(i);
    LineBetweenFrameRows(kSurfaceWidthPx - i);
  }

  SetColor(kRed);
  LineBetweenFrameRows(kCentreX);

  // The top end goes first and the bottom end after the pause, down to the centre pixel alone.
  for (std::int16_t j = 1; j <= kCentreY - kTopFrameY; ++j) {
    PutPixel(kCentreX, kTopFrameY - 1 + j, kBlack);
    Pause(kStepPauseMs);
    PutPixel(kCentreX, kBottomFrameY + 1 - j, kBlack);
  }

  Pause(kBlinkPauseMs);
  PutPixel(kCentreX, kCentreY, kBlack);
  Pause(kBlinkPauseMs);
  PutPixel(kCentreX, kCentreY, kRed);
  Pause(kBlinkPauseMs);
  PutPixel(kCentreX, kCentreY, kBlack);
}

}  // namespace intro
