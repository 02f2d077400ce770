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

struct ProgrammeCall {
  std::string_view name;
  void (*play)();
};

// The scene calls, from call 1; the start-up report before them is call 0.
constexpr ProgrammeCall kSceneCalls[] = {
    {"ShowCentreDot", ShowCentreDot},
    {"GrowCentreLine", GrowCentreLine},
    {"SplitToFrame", SplitToFrame},
    {"ShowTitleCard", ShowTitleCard},
    {"RunFountain", RunFountain},
    {"CloseFrame", CloseFrame},
    {"RunBouncingLine", RunBouncingLine},
    {"ShowCaptionCard", [] { ShowCaptionCard(kFirstCaption); }},
    {"RunLineSnakes", [] { RunLineSnakes(10); }},
    {"WipeToBlack", WipeToBlack},
    {"RunLineSnakes", [] { RunLineSnakes(15); }},
    {"WipeToBlack", WipeToBlack},
    {"ShowCaptionCard", [] { ShowCaptionCard(kSecondCaption); }},
    {"RunSquareSpiral", RunSquareSpiral},
    {"WipeToBlack", WipeToBlack},
    {"ShowCredits", ShowCredits},
    {"WipeToBlack", WipeToBlack},
};
// std::size comes with <string_view>.
static_assert(std::size(kSceneCalls) == kLastSceneCall);

void PlayCall(int call, const ProgrammeCall& programme_call) {
  SceneCallBegins(call, programme_call.name);
  programme_call.play();
  SceneCallEnds(call, programme_call.name);
}

}  // namespace

void StartGraphics() {
  std::int16_t graph_driver = Detect;
  std::int16_t graph_mode = 0;
  InitGraph(graph_driver, graph_mode, "");
  // ExitProgram does not return, so a caller that gets control back knows graphics are on.
  if (GraphResult() != grOk) ExitProgram(1);
}

void PlayGraphics(int last_call) {
  StartGraphics();
  for (int call = 1; call <= last_call; ++call)
    PlayCall(call, kSceneCalls[call - 1]);
  CloseGraph();
  ExitProgram(0);
}

void RunShow() {
  PlayCall(0, {"StartupReport", StartupReport});
  PlayGraphics(kLastSceneCall);
}

}  // namespace intro
