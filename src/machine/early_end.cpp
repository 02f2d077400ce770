// The two requests that end the show early, a break (Ctrl-C) and the window being closed, and the
// end they bring once graphics are on.
#include "machine/early_end.h"

#include <csignal>

#include "machine/exit.h"
#include "machine/machine_state.h"
#include "machine/surface.h"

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

}  // namespace intro
