// The show's fixed programme: each call in its slot, in order, marked so that an observer can
// tell which call is playing.
#include "driver/show.h"

#include <cstdint>
#include <string_view>

#include "machine/exit.h"
#include "machine/graph.h"
#include "machine/scene_calls.h"
#include "report/startup_report.h"
#include "scenes/caption_cards.h"
#include "scenes/scenes.h"

namespace intro {
namespace {

template <typename Scene>
void PlayCall(int call, std::string_view name, Scene scene) {
  SceneCallBegins(call, name);
  scene();
  SceneCallEnds(call, name);
}

}  // namespace

void StartGraphics() {
  std::int16_t graph_driver = Detect;
  std::int16_t graph_mode = 0;
  InitGraph(graph_driver, graph_mode, "");
  if (GraphResult() != grOk) ExitProgram(1);
}

void RunShow() {
  PlayCall(0, "StartupReport", StartupReport);
  StartGraphics();
  PlayCall(1, "ShowCentreDot", ShowCentreDot);
  PlayCall(2, "GrowCentreLine", GrowCentreLine);
  PlayCall(3, "SplitToFrame", SplitToFrame);
  PlayCall(4, "ShowTitleCard", ShowTitleCard);
  PlayCall(5, "RunFountain", RunFountain);
  PlayCall(6, "CloseFrame", CloseFrame);
  PlayCall(7, "RunBouncingLine", RunBouncingLine);
  PlayCall(8, "ShowCaptionCard", [] { ShowCaptionCard(kFirstCaption); });
  PlayCall(9, "RunLineSnakes", [] { RunLineSnakes(10); });
  PlayCall(10, "WipeToBlack", WipeToBlack);
  PlayCall(11, "RunLineSnakes", [] { RunLineSnakes(15); });
  PlayCall(12, "WipeToBlack", WipeToBlack);
  PlayCall(13, "ShowCaptionCard", [] { ShowCaptionCard(kSecondCaption); });
  PlayCall(14, "RunSquareSpiral", RunSquareSpiral);
  PlayCall(15, "WipeToBlack", WipeToBlack);
  PlayCall(16, "ShowCredits", ShowCredits);
  PlayCall(17, "WipeToBlack", WipeToBlack);
  CloseGraph();
  ExitProgram(0);
}

}  // namespace intro
