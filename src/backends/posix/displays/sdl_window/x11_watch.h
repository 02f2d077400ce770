// On X11, the SDL window's watch for being destroyed under the program or losing its connection:
// either ends the show as a close request does, with the terminal put back. The watch also keeps
// the connection, for the pause to wait on.
#pragma once

#include <SDL.h>

namespace intro::sdl {

// Watches `window` when SDL shows it through X11; does nothing on any other video driver.
void WatchXWindow(SDL_Window* window);
// True once the watched window or its connection has gone.
bool XWindowLost();
// The watched window's connection, which turns readable when events arrive; -1 when none is
// watched.
int XConnectionFd();
// True when events have been read off the connection but not yet handled, which no wait on it
// would notice.
bool XEventsWaiting();

}  // namespace intro::sdl
