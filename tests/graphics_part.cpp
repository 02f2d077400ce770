// The real program started at its graphics, for the end-to-end tests whose moment lies in them:
// the show from graphics start, on the display the program opens there (the Linux program's window
// or terminal, as INTRO_DISPLAY and the environment choose; intro.exe's window), to the end of the
// title card or of the scene call given, then the end of a show after it: the graphics closed,
// the terminal cleared and exit code 0. Such a test reaches the title card 25 s after the start
// rather than the 128 s of a whole show; the moments of the capture tool's timeline lie the
// report's length earlier here. The report itself is the subject of tests of its own and of the
// whole shows.
// Usage: graphics_part [LAST_CALL]
#include <algorithm>
#include <cstdlib>

#include "backends/backend.h"
#include "driver/show.h"

namespace {

// ShowTitleCard.
constexpr int kTitleCardCall = 4;

}  // namespace

int main(int argc, char** argv) {
  const int last_call = argc > 1 ? std::atoi(argv[1]) : kTitleCardCall;
  intro::backend::Start();
  intro::PlayGraphics(std::clamp(last_call, 1, intro::kLastSceneCall));
}
