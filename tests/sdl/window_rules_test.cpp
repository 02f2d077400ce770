// The SDL window's choice of video drivers and which keys its key codes are.
#include <gtest/gtest.h>

#include "backends/posix/displays/sdl_window/window_rules.h"

namespace intro::sdl {
namespace {

// Runs two pure functions of the SDL window over tables of cases, with no window opened. A driver
// list is split at commas, blanks around a name and empty entries are dropped, and a list with no
// name left gives one empty string rather than an empty vector. A key code, its modifier bits and
// its repeat flag become one KeyPress.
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
    // Streaming a null char pointer is not allowed, so the null case prints a word of its own.
    EXPECT_EQ(VideoDriverChoices(c.requested), c.choices)
        << (c.requested != nullptr ? c.requested : "(unset)");
  }
}

// Left and right modifiers count alike, and Caps Lock changes nothing. Fields a case leaves out
// keep their defaults.
TEST(KeyPressOf, NamesTheKeysTheWindowsActOnAndTheirModifiers) {
  const struct {
    const char* what;
    SDL_Keycode key;
    Uint16 modifiers;
    bool repeat;
    KeyPress press;
  } cases[] = {
      {"F11", SDLK_F11, KMOD_NONE, false, {.key = WindowKey::kF11}},
      {"left Alt+Enter",
       SDLK_RETURN,
       KMOD_LALT,
       false,
       {.key = WindowKey::kEnter, .alt_down = true}},
      {"right Alt+keypad Enter",
       SDLK_KP_ENTER,
       KMOD_RALT,
       false,
       {.key = WindowKey::kEnter, .alt_down = true}},
      {"Esc held", SDLK_ESCAPE, KMOD_NONE, true, {.key = WindowKey::kEscape, .repeated = true}},
      {"right Ctrl-C", SDLK_c, KMOD_RCTRL, false, {.key = WindowKey::kC, .control_down = true}},
      {"Ctrl-C with Caps Lock on",
       SDLK_c,
       KMOD_LCTRL | KMOD_CAPS,
       false,
       {.key = WindowKey::kC, .control_down = true}},
      {"q", SDLK_q, KMOD_NONE, false, {.key = WindowKey::kOther}},
  };
  for (const auto& c : cases) {
    const KeyPress press = KeyPressOf(c.key, c.modifiers, c.repeat);
    // Comparing field by field lets a failure show which part differs.
    EXPECT_EQ(press.key, c.press.key) << c.what;
    EXPECT_EQ(press.control_down, c.press.control_down) << c.what;
    EXPECT_EQ(press.alt_down, c.press.alt_down) << c.what;
    EXPECT_EQ(press.repeated, c.press.repeated) << c.what;
  }
}

}  // namespace
}  // namespace intro::sdl
