// The X11 watch of the SDL window. Xlib's defaults would print the error and end the process with
// code 1 and the terminal uncleared; here the show ends as on a close request instead.
#include "backends/posix/displays/sdl_window/x11_watch.h"

#include <SDL_syswm.h>

#include "machine/early_end.h"

namespace intro::sdl {
namespace {

bool window_lost = false;
Window x_window = 0;
Display* x_display = nullptr;
XErrorHandler sdl_x_error_handler = nullptr;

// A window destroyed under the program (xdotool windowclose, a forced close) is closed: the show
// ends at its next pause as on a close request.
int OnXError(Display* display, XErrorEvent* error) {
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
      error->resourceid == x_window) {
    window_lost = true;
    RequestWindowClose();
    return 0;
  }
  return sdl_x_error_handler != nullptr ? sdl_x_error_handler(display, error) : 0;
}

// The connection is gone (the program killed off its display by xkill, or the server ended).
// Xlib ends the process once this returns, so the show ends here, as on a close.
int OnXConnectionLost(Display*) {
  window_lost = true;
  RequestWindowClose();
  EndShowIfInterrupted();
  return 0;
}

}  // namespace

void WatchXWindow(SDL_Window* window) {
  x_display = nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  x_window = info.info.x11.window;
  x_display = info.info.x11.display;
  sdl_x_error_handler = XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXConnectionLost);
}

bool XWindowLost() {
  return window_lost;
}

int XConnectionFd() {
  return x_display != nullptr ? ConnectionNumber(x_display) : -1;
}

bool XEventsWaiting() {
  return x_display != nullptr && XEventsQueued(x_display, QueuedAlready) > 0;
}

}  // namespace intro::sdl
