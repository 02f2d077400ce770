// The SDL window's choice of video drivers and what its keys do.
#include <gtest/gtest.h>

#include "backends/posix/displays/sdl_window/window_rules.h"

namespace intro::sdl {
namespace {

TEST(VideoDriverChoices, TriesTheListedDriversInOrderElseSdlsOwnChoice) {
  const struct {
    const char* requested;
    std::vector<std::string> choices;
  } cases[] = {
      {nullptr, {""}},
      {"", {""}},
      {" , ", {""}},
      {"x11", {"x11"}},
      {"wayland,x11", {"wayland", "x11"}},
      {" wayland , x11 ", {"wayland", "x11"}},
      {"wayland,,x11,", {"wayland", "x11"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VideoDriverChoices(c.requested), c.choices)
        << (c.requested != nullptr ? c.requested : "(unset)");
  }
}

TEST(ActionOfKey, TogglesLeavesAndBreaks) {
  const struct {
    const char* what;
    SDL_Keycode key;
    Uint16 modifiers;
    bool repeat, fullscreen;
    KeyAction action;
  } cases[] = {
      {"F11", SDLK_F11, KMOD_NONE, false, false, KeyAction::toggle_fullscreen},
      {"F11 on the whole screen", SDLK_F11, KMOD_NONE, false, true, KeyAction::toggle_fullscreen},
      {"F11 held", SDLK_F11, KMOD_NONE, true, false, KeyAction::none},
      {"Alt+Enter", SDLK_RETURN, KMOD_LALT, false, false, KeyAction::toggle_fullscreen},
      {"right Alt+keypad Enter", SDLK_KP_ENTER, KMOD_RALT, false, true,
       KeyAction::toggle_fullscreen},
      {"Enter alone", SDLK_RETURN, KMOD_NONE, false, true, KeyAction::none},
      {"Esc on the whole screen", SDLK_ESCAPE, KMOD_NONE, false, true, KeyAction::leave_fullscreen},
      {"Esc in the window", SDLK_ESCAPE, KMOD_NONE, false, false, KeyAction::none},
      {"Ctrl-C", SDLK_c, KMOD_LCTRL, false, false, KeyAction::break_show},
      {"right Ctrl-C held, on the whole screen", SDLK_c, KMOD_RCTRL, true, true,
       KeyAction::break_show},
      {"Ctrl-C with Caps Lock on", SDLK_c, KMOD_LCTRL | KMOD_CAPS, false, false,
       KeyAction::break_show},
      {"c alone", SDLK_c, KMOD_NONE, false, false, KeyAction::none},
      {"q", SDLK_q, KMOD_NONE, false, true, KeyAction::none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ActionOfKey(c.key, c.modifiers, c.repeat, c.fullscreen), c.action) << c.what;
  }
}

}  // namespace
}  // namespace intro::sdl
