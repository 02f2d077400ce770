// The SDL window display of the POSIX program: the surface shown through the palette, scaled by
// nearest neighbour and letterboxed at 4:3. Only the part of the surface that changed since it
// was last shown is converted and sent, which keeps a frame of a few moving pixels cheap.
// Standard error is silenced while the window is open: the show prints nothing, and the video
// libraries underneath may.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/early_end.h"
#include "platform/posix/display.h"
#include "platform/sdl/x11_watch.h"
#include "platform/surface.h"

namespace intro::sdl {
namespace {

constexpr int kDefaultRefreshHz = 60;
// Tried before displays that show the graphics in the terminal.
constexpr int kWindowPreference = 10;

SDL_Window* window = nullptr;
// The window's picture at the window's size, letterbox included, in the window's own pixel format
// when that has 32 bits, so that sending it is a plain copy.
SDL_Surface* picture = nullptr;
// Where each source column and row begins in the picture; entry 640 (480) is where the picture's
// last column (row) ends.
std::array<int, kSurfaceWidthPx + 1> column_start{};
std::array<int, kSurfaceHeightPx + 1> row_start{};
bool layout_stale = true;
std::int64_t refresh_interval_ns = 1'000'000'000 / kDefaultRefreshHz;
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
  window =
      SDL_CreateWindow("intro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       kSurfaceWidthPx * scale, kSurfaceHeightPx * scale, SDL_WINDOW_RESIZABLE);
  if (window == nullptr || SDL_GetWindowSurface(window) == nullptr) return false;
  SDL_SetWindowMinimumSize(window, kSurfaceWidthPx / 4, kSurfaceHeightPx / 4);
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0 &&
      mode.refresh_rate > 0) {
    refresh_interval_ns = 1'000'000'000 / mode.refresh_rate;
  }
  SDL_RaiseWindow(window);
#ifdef INTRO_X11_WATCH
  WatchXWindow(window);
#endif
  return true;
}

// The largest 4:3 picture that fits the window, centred on black.
bool LayOut() {
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (target == nullptr) return false;
  const std::uint32_t format = target->format->BytesPerPixel == 4
                                   ? target->format->format
                                   : static_cast<std::uint32_t>(SDL_PIXELFORMAT_RGB888);
  if (picture == nullptr || picture->w != target->w || picture->h != target->h ||
      picture->format->format != format) {
    SDL_FreeSurface(picture);
    picture = SDL_CreateRGBSurfaceWithFormat(0, target->w, target->h, 32, format);
    if (picture == nullptr) return false;
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
  }
  SDL_FillRect(picture, nullptr, SDL_MapRGB(picture->format, 0, 0, 0));
  const int width = std::min(target->w, target->h * kSurfaceWidthPx / kSurfaceHeightPx);
  const int height = width * kSurfaceHeightPx / kSurfaceWidthPx;
  const int left = (target->w - width) / 2;
  const int top = (target->h - height) / 2;
  for (int x = 0; x <= kSurfaceWidthPx; ++x)
    column_start[x] = left + x * width / kSurfaceWidthPx;
  for (int y = 0; y <= kSurfaceHeightPx; ++y)
    row_start[y] = top + y * height / kSurfaceHeightPx;
  layout_stale = false;
  return true;
}

// Converts the changed part of the surface into the picture and sends that part to the window.
void Present() {
  ChangedArea area = Graphics().changed_since_shown;
  const bool whole_window = layout_stale;
  if (whole_window) {
    if (!LayOut()) return;
    area = ChangedArea{0, 0, kSurfaceWidthPx - 1, kSurfaceHeightPx - 1};
  }
  if (!area.Empty()) {
    const auto colours = ShownColours();
    std::uint32_t shown[kPaletteEntries];
    for (int entry = 0; entry < kPaletteEntries; ++entry) {
      shown[entry] = SDL_MapRGB(picture->format, colours[entry].red, colours[entry].green,
                                colours[entry].blue);
    }
    const auto& pixels = Graphics().pixels;
    auto* base = static_cast<std::uint8_t*>(picture->pixels);
    const int span_px = column_start[area.right + 1] - column_start[area.left];
    for (int y = area.top; y <= area.bottom; ++y) {
      if (row_start[y] == row_start[y + 1]) continue;
      auto* first_row = reinterpret_cast<std::uint32_t*>(base + row_start[y] * picture->pitch);
      const std::uint8_t* source = &pixels[static_cast<std::size_t>(y) * kSurfaceWidthPx];
      for (int x = area.left; x <= area.right; ++x) {
        std::fill(first_row + column_start[x], first_row + column_start[x + 1], shown[source[x]]);
      }
      for (int copy = row_start[y] + 1; copy < row_start[y + 1]; ++copy) {
        std::memcpy(base + copy * picture->pitch + column_start[area.left] * 4,
                    first_row + column_start[area.left], static_cast<std::size_t>(span_px) * 4);
      }
    }
  }
  SDL_Rect sent{0, 0, picture->w, picture->h};
  if (!whole_window) {
    sent = SDL_Rect{column_start[area.left], row_start[area.top],
                    column_start[area.right + 1] - column_start[area.left],
                    row_start[area.bottom + 1] - row_start[area.top]};
  }
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (target != nullptr && SDL_BlitSurface(picture, &sent, target, &sent) == 0) {
    SDL_UpdateWindowSurfaceRects(window, &sent, 1);
  }
}

bool ServiceEvents() {
  SDL_Event event;
  bool exposed = false;
  while (SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_QUIT) RequestWindowClose();
    if (event.type != SDL_WINDOWEVENT) continue;
    switch (event.window.event) {
      case SDL_WINDOWEVENT_CLOSE:
        RequestWindowClose();
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        layout_stale = true;
        break;
      case SDL_WINDOWEVENT_EXPOSED:
        exposed = true;
        break;
      default:
        break;
    }
  }
  if (exposed && !layout_stale) SDL_UpdateWindowSurface(window);
  return layout_stale;
}

void Close() {
  SDL_FreeSurface(picture);
  picture = nullptr;
#ifdef INTRO_X11_WATCH
  // The window or the connection to its display went away under the program: SDL's teardown
  // would only raise more X errors, and the process ends right after anyway.
  if (XWindowLost()) {
    window = nullptr;
    RestoreStandardError();
    return;
  }
#endif
  if (window != nullptr) SDL_DestroyWindow(window);
  window = nullptr;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  RestoreStandardError();
}

bool Open() {
  if (!posix::DisplayAllowed("window")) return false;
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  if (requested == nullptr && std::getenv("DISPLAY") == nullptr &&
      std::getenv("WAYLAND_DISPLAY") == nullptr) {
    return false;
  }
  SilenceStandardError();
  // The program's own handlers for Ctrl-C and the ending signals stay in force.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's own framebuffer takes just the changed rectangle; one behind a 3D renderer
  // would send the whole window every time.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    RestoreStandardError();
    return false;
  }
  if (InvisibleDriverChosenBySdl(requested) || !CreateWindow()) {
    Close();
    return false;
  }
  layout_stale = true;
  return true;
}

int NoEventDescriptor() {
  return -1;
}

std::int64_t RefreshIntervalNs() {
  return refresh_interval_ns;
}

// The window's events are looked at between the pause's sleeps rather than waited on: SDL reads
// them off the connection into a queue of its own.
[[maybe_unused]] const bool kRegistered = posix::RegisterDisplay(posix::Display{
    .preference = kWindowPreference,
    .open = Open,
    .close = Close,
    .present = Present,
    .service_events = ServiceEvents,
    .event_fd = NoEventDescriptor,
    .refresh_interval_ns = RefreshIntervalNs,
});

}  // namespace
}  // namespace intro::sdl
