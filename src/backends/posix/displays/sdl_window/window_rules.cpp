// The SDL window's choice of video drivers and its key codes.
#include "backends/posix/displays/sdl_window/window_rules.h"

namespace intro::sdl {

std::vector<std::string> VideoDriverChoices(const char* requested) {
  std::vector<std::string> choices;
  const std::string list = requested != nullptr ? requested : "";
  std::size_t begin = 0;
  while (begin <= list.size()) {
    // The last name has no comma after it, so it ends at the list's size; begin then passes the
    // size and the loop stops.
    const std::size_t comma = std::min(list.find(',', begin), list.size());
    const std::size_t first = list.find_first_not_of(" \t", begin);
    // A comma is no blank, so in " ,x11" the search stops at the comma itself (first = comma = 1)
    // and the empty name is dropped.
    if (first != std::string::npos && first < comma) {
      const std::size_t last = list.find_last_not_of(" \t", comma - 1);
      choices.push_back(list.substr(first, last - first + 1));
    }
    begin = comma + 1;
  }
  // Guarantees the caller at least one driver to try; OpenOn turns the empty name into a null
  // hint.
  if (choices.empty()) choices.emplace_back();
  return choices;
}

WindowKey WindowKeyOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_F11:
      return WindowKey::kF11;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return WindowKey::kEnter;
    case SDLK_ESCAPE:
      return WindowKey::kEscape;
    case SDLK_c:
      return WindowKey::kC;
    default:
      return WindowKey::kOther;
  }
}

KeyPress KeyPressOf(SDL_Keycode key, Uint16 modifiers, bool repeat) {
  // Each mask covers the left and right keys, so either one counts.
  return {.key = WindowKeyOf(key),
          .control_down = (modifiers & KMOD_CTRL) != 0,
          .alt_down = (modifiers & KMOD_ALT) != 0,
          .repeated = repeat};
}

}  // namespace intro::sdl
