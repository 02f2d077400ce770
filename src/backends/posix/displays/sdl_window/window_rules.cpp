// The SDL window's choice of video drivers and its keys.
#include "backends/posix/displays/sdl_window/window_rules.h"

#include <ostream>

namespace intro::sdl {

std::vector<std::string> VideoDriverChoices(const char* requested) {
  std::vector<std::string> choices;
  const std::string list = requested != nullptr ? requested : "";
  std::size_t begin = 0;
  while (begin <= list.size()) {
    const std::size_t comma = std::min(list.find(',', begin), list.size());
    const std::size_t first = list.find_first_not_of(" \t", begin);
    if (first != std::string::npos && first < comma) {
      const std::size_t last = list.find_last_not_of(" \t", comma - 1);
      choices.push_back(list.substr(first, last - first + 1));
    }
    begin = comma + 1;
  }
  if (choices.empty()) choices.emplace_back();
  return choices;
}

std::ostream& operator<<(std::ostream& out, KeyAction action) {
  switch (action) {
    case KeyAction::none:
      return out << "none";
    case KeyAction::toggle_fullscreen:
      return out << "toggle_fullscreen";
    case KeyAction::leave_fullscreen:
      return out << "leave_fullscreen";
    case KeyAction::break_show:
      return out << "break_show";
  }
  return out;
}

KeyAction ActionOfKey(SDL_Keycode key, Uint16 modifiers, bool repeat, bool fullscreen) {
  if (key == SDLK_c && (modifiers & KMOD_CTRL) != 0) return KeyAction::break_show;
  if (repeat) return KeyAction::none;
  if (key == SDLK_F11) return KeyAction::toggle_fullscreen;
  if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT) != 0) {
    return KeyAction::toggle_fullscreen;
  }
  if (key == SDLK_ESCAPE && fullscreen) return KeyAction::leave_fullscreen;
  return KeyAction::none;
}

}  // namespace intro::sdl
