// The real display: an SDL window that shows the surface through the palette, scaled by whole
// pixels and letterboxed, on a refresh grid of its own so that no vsync wait can stretch a pause.
// Standard error is silenced while the window is open: the show prints nothing, and the video
// libraries underneath may.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/real/real_platform.h"
#include "platform/state.h"

namespace intro {
namespace {

constexpr int kDefaultRefreshHz = 60;

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
std::int64_t refresh_interval_ns = 1'000'000'000 / kDefaultRefreshHz;
std::int64_t grid_origin_ns = 0;
std::int64_t last_shown_ns = 0;
int saved_stderr = -1;

void SilenceStandardError() {
  const int null_device = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_device < 0) return;
  saved_stderr = dup(STDERR_FILENO);
  dup2(null_device, STDERR_FILENO);
  close(null_device);
}

void RestoreStandardError() {
  if (saved_stderr < 0) return;
  dup2(saved_stderr, STDERR_FILENO);
  close(saved_stderr);
  saved_stderr = -1;
}

// Drivers that show nothing to anybody count as no display, unless the user asked for one.
bool InvisibleDriverChosenBySdl(const char* requested) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return true;
  const bool invisible = std::strcmp(driver, "offscreen") == 0 ||
                         std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "evdev") == 0;
  return invisible && (requested == nullptr || std::strcmp(requested, driver) != 0);
}

// The largest whole multiple of 640x480 that fits the desktop.
int WholeScale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  return std::max(1, std::min(usable.w / kSurfaceWidthPx, usable.h / kSurfaceHeightPx));
}

bool CreateWindow() {
  const int scale = WholeScale();
  window = SDL_CreateWindow("intro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            kSurfaceWidthPx * scale, kSurfaceHeightPx * scale,
                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) return false;
  SDL_SetWindowMinimumSize(window, kSurfaceWidthPx / 2, kSurfaceHeightPx / 2);
  renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) return false;
  SDL_RenderSetLogicalSize(renderer, kSurfaceWidthPx, kSurfaceHeightPx);
  texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              kSurfaceWidthPx, kSurfaceHeightPx);
  if (texture == nullptr) return false;
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0 &&
      mode.refresh_rate > 0) {
    refresh_interval_ns = 1'000'000'000 / mode.refresh_rate;
  }
  SDL_RaiseWindow(window);
  return true;
}

void Present() {
  const auto colours = ShownColours();
  std::uint32_t argb[kPaletteEntries];
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    argb[entry] = 0xFF000000u | (colours[entry].red << 16) | (colours[entry].green << 8) |
                  colours[entry].blue;
  }
  void* texels = nullptr;
  int pitch_bytes = 0;
  if (SDL_LockTexture(texture, nullptr, &texels, &pitch_bytes) == 0) {
    const auto& pixels = Graphics().pixels;
    for (int y = 0; y < kSurfaceHeightPx; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(texels) +
                                                   static_cast<std::ptrdiff_t>(y) * pitch_bytes);
      const std::uint8_t* source = &pixels[static_cast<std::size_t>(y) * kSurfaceWidthPx];
      for (int x = 0; x < kSurfaceWidthPx; ++x) row[x] = argb[source[x]];
    }
    SDL_UnlockTexture(texture);
  }
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
  MarkSurfaceShown();
  last_shown_ns = MonotonicNowNs();
}

// The first refresh of the window's grid that comes after `after_ns`.
std::int64_t NextRefreshNs(std::int64_t after_ns) {
  return grid_origin_ns + ((after_ns - grid_origin_ns) / refresh_interval_ns + 1) * refresh_interval_ns;
}

}  // namespace

bool WindowOpen() { return window != nullptr; }

void PresentIfChanged() {
  if (WindowOpen() && Graphics().changed_since_shown) Present();
}

void ServiceWindow() {
  if (!WindowOpen()) return;
  SDL_Event event;
  bool picture_lost = false;
  while (SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_QUIT) RequestWindowClose();
    if (event.type == SDL_WINDOWEVENT) {
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          RequestWindowClose();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          picture_lost = true;
          break;
        default:
          break;
      }
    }
  }
  if (picture_lost) Present();
}

namespace backend {

bool OpenDisplay() {
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  if (requested == nullptr && std::getenv("DISPLAY") == nullptr &&
      std::getenv("WAYLAND_DISPLAY") == nullptr) {
    return false;
  }
  SilenceStandardError();
  // The program's own handlers for Ctrl-C and the ending signals stay in force.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    RestoreStandardError();
    return false;
  }
  if (InvisibleDriverChosenBySdl(requested) || !CreateWindow()) {
    CloseDisplay();
    return false;
  }
  grid_origin_ns = MonotonicNowNs();
  last_shown_ns = grid_origin_ns;
  return true;
}

void CloseDisplay() {
  if (texture != nullptr) SDL_DestroyTexture(texture);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (window != nullptr) SDL_DestroyWindow(window);
  texture = nullptr;
  renderer = nullptr;
  window = nullptr;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  RestoreStandardError();
}

// While drawing goes on without a pause, the picture is shown at each refresh it reaches.
void SurfaceChanged() {
  if (WindowOpen() && MonotonicNowNs() >= NextRefreshNs(last_shown_ns)) {
    Present();
    ServiceWindow();
  }
}

void WaitForRefresh() {
  if (!WindowOpen()) return;
  SleepUntil(NextRefreshNs(std::max(MonotonicNowNs(), last_shown_ns)));
  Present();
  ServiceWindow();
}

}  // namespace backend
}  // namespace intro
