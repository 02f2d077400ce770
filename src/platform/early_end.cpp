// The pause, the process exit and the two requests that end the show early: a break (Ctrl-C)
// and the window being closed.
#include <csignal>

#include "platform/console.h"
#include "platform/state.h"

namespace intro {
namespace {

volatile std::sig_atomic_t break_requested = 0;
volatile std::sig_atomic_t window_close_requested = 0;

}  // namespace

void RequestBreak() {
  break_requested = 1;
}
void RequestWindowClose() {
  window_close_requested = 1;
}
bool BreakRequested() {
  return break_requested != 0;
}

void ClearRequests() {
  break_requested = 0;
  window_close_requested = 0;
}

bool ShowInterrupted() {
  return Graphics().active && (break_requested != 0 || window_close_requested != 0);
}

void EndShowIfInterrupted() {
  if (!ShowInterrupted()) return;
  CloseGraph();
  ExitProgram(255);
}

// During the text phase a break waits for the next console write; once graphics are on it ends
// the show at the pause.
void Pause(std::uint16_t pause_ms) {
  EndShowIfInterrupted();
  backend::PauseFor(pause_ms);
  EndShowIfInterrupted();
}

void ExitProgram(std::uint8_t code) {
  backend::EndProcess(code);
}

}  // namespace intro
