// The X11 watch of the SDL window. Xlib's defaults would print the error and end the process with
// code 1 and the terminal uncleared; here the show ends as on a close request instead.
#include "backends/posix/displays/sdl_window/x11_watch.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>

#include <array>

#include "machine/early_end.h"

namespace intro::sdl {
namespace {

bool window_lost = false;
Window x_window = 0;
Display* x_display = nullptr;
XErrorHandler sdl_x_error_handler = nullptr;
// Set when the X server reports a held key's repeats as presses alone.
bool repeats_without_release = false;
// Which keys (by X key code) are down, from the server's own events, and whether the last press
// came after a release.
std::array<bool, 256> key_down{};
bool last_press_after_release = true;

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

bool FrameMayCome(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return true;
  }
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long bytes_after = 0;
  unsigned char* value = nullptr;
  const bool announced =
      XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                         &format, &items, &bytes_after, &value) == Success &&
      type == XA_WINDOW && items == 1;
  if (value != nullptr) XFree(value);
  return announced;
}

void WatchXWindow(SDL_Window* window) {
  x_display = nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  x_window = info.info.x11.window;
  x_display = info.info.x11.display;
  Bool detectable = False;
  repeats_without_release = XkbSetDetectableAutoRepeat(x_display, True, &detectable) && detectable;
  key_down.fill(false);
  SDL_EventState(SDL_SYSWMEVENT, repeats_without_release ? SDL_ENABLE : SDL_DISABLE);
  sdl_x_error_handler = XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXConnectionLost);
}

void NoteXEvent(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11) return;
  const XEvent& event = message.msg.x11.event;
  if (event.type != KeyPress && event.type != KeyRelease) return;
  bool& down = key_down[event.xkey.keycode % key_down.size()];
  if (event.type == KeyPress) last_press_after_release = !down;
  down = event.type == KeyPress;
}

bool XKeyRepeats(bool sdl_repeat) {
  return repeats_without_release ? !last_press_after_release : sdl_repeat;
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
