// The Wayland window's decisions that need no compositor: whether it is the window to open, its
// first size, and which of the keys the windows act on a key symbol is.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include "backends/shared/picture_layout.h"
#include "backends/shared/window_keys.h"

namespace intro::wayland {

// The show talks to the compositor itself where one is named (WAYLAND_DISPLAY) and SDL is not
// asked for a video driver of its choosing (SDL_VIDEODRIVER, which hands the choice to SDL).
bool WaylandWindowWanted(const char* wayland_display, const char* sdl_videodriver);

// A Wayland desktop tells a window neither its panels nor the title bar around it: a new window
// leaves this much of the output free, in the output's own (logical) pixels, for a panel and a
// title bar at most.
constexpr PixelSize kDesktopMarginPx{32, 80};

// The first size of the window's inside, in the output's logical pixels, on an output of
// `output_size` logical pixels shown at `scale` device pixels to one: the largest whole multiple of
// 640x480 device pixels that fits with the margin, or where none does, the largest 4:3 size that
// does, rounded up to whole logical pixels (the picture is centred in what is left over).
PixelSize FirstWindowSize(PixelSize output_size, int scale);

// The key symbol as the windows' key rule knows it; both Enter keys are Enter, C in either case.
WindowKey WindowKeyOf(xkb_keysym_t symbol);

}  // namespace intro::wayland
