// On X11, the SDL window's watch for being destroyed under the program or losing its connection:
// either ends the show as a close request does, with the terminal put back.
#pragma once

#include <SDL.h>

namespace intro::sdl {

// Watches `window` when SDL shows it through X11; does nothing on any other video driver.
void WatchXWindow(SDL_Window* window);
// True once the watched window or its connection has gone.
bool XWindowLost();

}  // namespace intro::sdl
