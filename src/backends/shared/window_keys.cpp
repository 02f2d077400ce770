// The windows' one key rule.
#include "backends/shared/window_keys.h"

namespace intro {

KeyAction ActionOfKey(const KeyPress& press, bool fullscreen) {
  // Ctrl with Alt is how AltGr arrives on Windows and on many X keyboard layouts: AltGr+C types a
  // character and breaks nothing. A held Ctrl-C still breaks.
  if (press.key == WindowKey::kC && press.control_down && !press.alt_down) return KeyAction::kBreak;
  if (press.repeated) return KeyAction::kNone;
  if (press.key == WindowKey::kF11 || (press.key == WindowKey::kEnter && press.alt_down)) {
    return KeyAction::kToggleFullscreen;
  }
  if (press.key == WindowKey::kEscape && fullscreen) return KeyAction::kLeaveFullscreen;
  return KeyAction::kNone;
}

}  // namespace intro
