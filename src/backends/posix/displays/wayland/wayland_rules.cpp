// The Wayland window's choice to open, its first size and its keys.
#include "backends/posix/displays/wayland/wayland_rules.h"

#include <algorithm>

namespace intro::wayland {

// An empty WAYLAND_DISPLAY counts as unset, but SDL_VIDEODRIVER declines the window by being set
// at all, even to an empty string.
bool WaylandWindowWanted(const char* wayland_display, const char* sdl_videodriver) {
  return wayland_display != nullptr && wayland_display[0] != '\0' && sdl_videodriver == nullptr;
}

PixelSize FirstWindowSize(PixelSize output_size, int scale) {
  scale = std::max(scale, 1);
  // The fit is made in device pixels, so the margin is scaled too: at scale 2 it takes 64x160.
  const PixelSize device =
      WindowSizeFitting({output_size.width_px * scale, output_size.height_px * scale},
                        {kDesktopMarginPx.width_px * scale, kDesktopMarginPx.height_px * scale});
  // Rounding down could lose the multiple: at scale 3, 640 device pixels give 214 logical (642
  // device), where 213 would give only 639.
  return {(device.width_px + scale - 1) / scale, (device.height_px + scale - 1) / scale};
}

WindowKey WindowKeyOf(xkb_keysym_t symbol) {
  switch (symbol) {
    case XKB_KEY_F11:
      return WindowKey::kF11;
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter:
      return WindowKey::kEnter;
    case XKB_KEY_Escape:
      return WindowKey::kEscape;
    case XKB_KEY_c:
    case XKB_KEY_C:
      return WindowKey::kC;
    default:
      return WindowKey::kOther;
  }
}

}  // namespace intro::wayland
