// The SDL window's decisions that need no window: which video drivers to try, in what order, and
// what a key pressed in the window does.
#pragma once

#include <SDL.h>

#include <iosfwd>
#include <string>
#include <vector>

namespace intro::sdl {

// The video drivers to try, in order, from SDL_VIDEODRIVER's comma-separated list (blanks around
// a name ignored, empty names dropped); with the variable unset or naming none, one empty name:
// SDL's own choice, which takes X11 before Wayland where both are there.
std::vector<std::string> VideoDriverChoices(const char* requested);

enum class KeyAction {
  none,
  toggle_fullscreen,
  leave_fullscreen,
  // Ctrl-C typed in the window breaks the show as in the terminal.
  break_show,
};

std::ostream& operator<<(std::ostream& out, KeyAction action);

// F11 and Alt+Enter toggle the whole screen, Esc leaves it; a held key's repeats toggle nothing.
KeyAction ActionOfKey(SDL_Keycode key, Uint16 modifiers, bool repeat, bool fullscreen);

}  // namespace intro::sdl
