// The choice of display at graphics start: the window where a window system is found, else the
// terminal's own graphics when it shows any; INTRO_DISPLAY names one display instead.
#include <cstdlib>

#include "platform/real/real_platform.h"
#include "platform/state.h"
#include "platform/terminal_display/terminal_display.h"

namespace intro::backend {

using terminal_display::DisplayKind;

bool OpenDisplay() {
  const auto requested = terminal_display::RequestedDisplay(std::getenv("INTRO_DISPLAY"));
  if (!requested) return OpenWindow() || terminal_display::OpenTerminalDisplay(std::nullopt);
  switch (*requested) {
    case DisplayKind::window:
      return OpenWindow();
    case DisplayKind::none:
      return false;
    default:
      return terminal_display::OpenTerminalDisplay(*requested);
  }
}

void CloseDisplay() {
  CloseWindow();
  terminal_display::CloseTerminalDisplay();
}

void SurfaceChanged() {
  WindowSurfaceChanged();
  terminal_display::TerminalSurfaceChanged();
}

void WaitForRefresh() {
  WaitForWindowRefresh();
  terminal_display::WaitForTerminalRefresh();
}

}  // namespace intro::backend
