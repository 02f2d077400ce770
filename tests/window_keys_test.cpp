// The windows' one key rule: what F11, Alt+Enter, Esc and Ctrl-C do in the window and on the
// whole screen, held down or not.
#include <gtest/gtest.h>

#include "backends/shared/window_keys.h"

namespace intro {
namespace {

TEST(ActionOfKey, TogglesTheWholeScreenLeavesItWithEscAndBreaksOnCtrlC) {
  constexpr bool kFullscreen = true;
  const struct {
    const char* keys;
    KeyPress press;
    bool fullscreen;
    KeyAction action;
  } cases[] = {
      {"F11", {.key = WindowKey::kF11}, false, KeyAction::kToggleFullscreen},
      {"F11 on the whole screen",
       {.key = WindowKey::kF11},
       kFullscreen,
       KeyAction::kToggleFullscreen},
      {"F11 held down", {.key = WindowKey::kF11, .repeated = true}, false, KeyAction::kNone},
      {"Alt+Enter",
       {.key = WindowKey::kEnter, .alt_down = true},
       false,
       KeyAction::kToggleFullscreen},
      {"Alt+Enter held down",
       {.key = WindowKey::kEnter, .alt_down = true, .repeated = true},
       kFullscreen,
       KeyAction::kNone},
      {"Enter alone", {.key = WindowKey::kEnter}, kFullscreen, KeyAction::kNone},
      {"Esc on the whole screen",
       {.key = WindowKey::kEscape},
       kFullscreen,
       KeyAction::kLeaveFullscreen},
      {"Esc in the window", {.key = WindowKey::kEscape}, false, KeyAction::kNone},
      {"Ctrl-C", {.key = WindowKey::kC, .control_down = true}, false, KeyAction::kBreak},
      {"Ctrl-C held down, on the whole screen",
       {.key = WindowKey::kC, .control_down = true, .repeated = true},
       kFullscreen,
       KeyAction::kBreak},
      {"C alone", {.key = WindowKey::kC}, false, KeyAction::kNone},
      // AltGr arrives as Ctrl and Alt together: AltGr+C types a character and breaks nothing.
      {"AltGr+C",
       {.key = WindowKey::kC, .control_down = true, .alt_down = true},
       false,
       KeyAction::kNone},
      {"Ctrl+another key",
       {.key = WindowKey::kOther, .control_down = true},
       kFullscreen,
       KeyAction::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ActionOfKey(c.press, c.fullscreen), c.action) << c.keys;
  }
}

}  // namespace
}  // namespace intro
