// On X11, the SDL window's watch for being destroyed under the program or losing its connection:
// either ends the show as a close request does, with the terminal put back. The watch also keeps
// the connection, for the pause to wait on. Also whether a window manager runs there.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

namespace intro::sdl {

// False when SDL shows `window` through X11 and no window manager runs there (none announces
// itself on the root window, as every current one does): no frame will come around the window.
// True otherwise.
bool FrameMayCome(SDL_Window* window);
// Watches `window` when SDL shows it through X11; does nothing on any other video driver.
void WatchXWindow(SDL_Window* window);
// Takes note of an event of the X server, as SDL passes it on, for XKeyRepeats.
void NoteXEvent(const SDL_SysWMmsg& message);
// Whether the key SDL reports pressed now is held down and repeating: where the X server reports
// a held key's repeats without releases between them, pressed again after a release it is not,
// whatever SDL takes it for (`sdl_repeat`), which is the answer elsewhere.
bool XKeyRepeats(bool sdl_repeat);
// True once the watched window or its connection has gone.
bool XWindowLost();
// The watched window's connection, which turns readable when events arrive; -1 when none is
// watched.
int XConnectionFd();
// True when events have been read off the connection but not yet handled, which no wait on it
// would notice.
bool XEventsWaiting();

}  // namespace intro::sdl
