// The SDL window's decisions that need no window: which video drivers to try, in what order, and
// which of the keys the windows act on an SDL key code is.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "backends/shared/window_keys.h"

namespace intro::sdl {

// The video drivers to try, in order, from SDL_VIDEODRIVER's comma-separated list (blanks around
// a name ignored, empty names dropped); with the variable unset or naming none, one empty name:
// SDL's own choice, which takes X11 before Wayland where both are there.
std::vector<std::string> VideoDriverChoices(const char* requested);

// SDL's key code as the windows' key rule knows it; both Enter keys are Enter.
WindowKey WindowKeyOf(SDL_Keycode key);

// A key event as the windows' key rule takes it.
KeyPress KeyPressOf(SDL_Keycode key, Uint16 modifiers, bool repeat);

}  // namespace intro::sdl
