// send_window_close: asks an X window to close the way a window manager's close button does, with
// a WM_DELETE_WINDOW message of the WM_PROTOCOLS kind. The tests' X server runs no window manager,
// and nothing else at hand sends that message.
// Usage: send_window_close WINDOW_ID (decimal, or hexadecimal with 0x, as xdotool and xwininfo
// print it), on the X display named by DISPLAY.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: send_window_close WINDOW_ID\n");
    return 2;
  }
  char* id_end = nullptr;
  const Window window = std::strtoul(argv[1], &id_end, 0);
  if (*id_end != '\0' || window == 0) {
    std::fprintf(stderr, "send_window_close: not a window id: %s\n", argv[1]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "send_window_close: cannot open the X display\n");
    return 1;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return sent != 0 ? 0 : 1;
}
