// What a key pressed in a window does, one rule for every backend that shows the picture in a
// window of its own: F11 and Alt+Enter switch between the window and the whole screen, Esc leaves
// the whole screen, Ctrl-C breaks the show as it does in the terminal. Each window only tells
// which of these keys was pressed, from its own key codes.
#pragma once

namespace intro {

enum class WindowKey { kOther, kF11, kEnter, kEscape, kC };

struct KeyPress {
  WindowKey key = WindowKey::kOther;
  bool control_down = false;
  bool alt_down = false;
  // A key held down repeats; the repeats toggle nothing more.
  bool repeated = false;
};

enum class KeyAction { kNone, kToggleFullscreen, kLeaveFullscreen, kBreak };

KeyAction ActionOfKey(const KeyPress& press, bool fullscreen);

}  // namespace intro
