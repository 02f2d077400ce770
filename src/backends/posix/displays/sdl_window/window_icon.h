// The show's icon, built into the program from the package's own picture.
#pragma once

#include <SDL.h>

namespace intro::sdl {

// Gives the window the show's icon; leaves it without one if the picture cannot be read.
void SetWindowIcon(SDL_Window* window);

}  // namespace intro::sdl
