// The show's icon: the package's PNG, its bytes built in (window_icon_png.inc, written by CMake
// into the build), read with libpng when the window opens, so that the window shows the icon
// wherever it runs, from the package or not.
#include "backends/posix/displays/sdl_window/window_icon.h"

#include <png.h>

#include <cstdint>
#include <vector>

namespace intro::sdl {
namespace {

constexpr std::uint8_t kIconPng[] = {
#include "backends/posix/displays/sdl_window/window_icon_png.inc"
};

}  // namespace

void SetWindowIcon(SDL_Window* window) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, kIconPng, sizeof kIconPng) == 0) return;
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height), 32,
      static_cast<int>(PNG_IMAGE_ROW_STRIDE(image)), SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace intro::sdl
