// The show from its graphics start to the end of the title card, on the display the POSIX program
// opens, and the end of a show after it: the graphics are closed, the terminal cleared and the
// process ends with 0. The window's end-to-end tests reach the title card's moments this way
// 25 s after the start rather than the 128 s of a whole show; the moments of the capture tool's
// timeline lie the report's length earlier here.
#include "backends/backend.h"
#include "driver/show.h"
#include "machine/exit.h"
#include "machine/graph.h"
#include "scenes/scenes.h"

int main() {
  intro::backend::Start();
  intro::StartGraphics();
  intro::ShowCentreDot();
  intro::GrowCentreLine();
  intro::SplitToFrame();
  intro::ShowTitleCard();
  intro::CloseGraph();
  intro::ExitProgram(0);
}
