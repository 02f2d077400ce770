// The show's icon: the package's picture, its pixels built in (window_icon_pixels.inc, written at
// build time by make_icon_pixels), so that the window shows the icon wherever it runs, from the
// package or not, at the cost of nothing but the pixels themselves.
#include "backends/posix/displays/sdl_window/window_icon.h"

#include <cstdint>

namespace intro::sdl {
namespace {

#include "backends/posix/displays/sdl_window/window_icon_pixels.inc"

static_assert(sizeof kIconRgba == 4u * kIconWidthPx * kIconHeightPx);

}  // namespace

void SetWindowIcon(SDL_Window* window) {
  // SDL only reads the pixels: the icon is copied out before the surface goes.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(kIconRgba),
                                                         kIconWidthPx, kIconHeightPx, 32,
                                                         4 * kIconWidthPx, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace intro::sdl
