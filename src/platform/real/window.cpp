// The real display: an SDL window that shows the surface through the palette, scaled by nearest
// neighbour and letterboxed at 4:3, on a refresh grid of its own so that no vsync wait can stretch
// a pause. Only the part of the surface that changed since it was last shown is converted and
// sent, which keeps a frame of a few moving pixels cheap. Standard error is silenced while the
// window is open: the show prints nothing, and the video libraries underneath may. On X11 a
// window destroyed under the program, or a lost connection, ends the show as a close does.
#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/real/real_platform.h"
#include "platform/state.h"

namespace intro {
namespace {

constexpr int kDefaultRefreshHz = 60;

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
std::int64_t grid_origin_ns = 0;
std::int64_t last_shown_ns = 0;
// When the show last came out of a pause: drawing that follows is shown at the next pause, or at
// the first refresh it runs past, so the time it takes is not lengthened by showing it.
std::int64_t drawing_since_ns = 0;
int saved_stderr = -1;
// The window or the connection to its display went away under the program: SDL's teardown would
// only raise more X errors, and the process ends right after anyway.
bool window_lost = false;
Window x_window = 0;
XErrorHandler sdl_x_error_handler = nullptr;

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

// A window destroyed under the program (xdotool windowclose, a forced close) is closed: the show
// ends at its next pause as on a close request. Xlib's default would print the error and end the
// process with code 1 and the terminal uncleared.
int OnXError(Display* display, XErrorEvent* error) {
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
      error->resourceid == x_window) {
    window_lost = true;
    RequestWindowClose();
    return 0;
  }
  return sdl_x_error_handler != nullptr ? sdl_x_error_handler(display, error) : 0;
}

// The connection is gone (the program killed off its display by xkill, or the server ended).
// Xlib ends the process once this returns, so the show ends here, as on a close.
int OnXConnectionLost(Display*) {
  window_lost = true;
  RequestWindowClose();
  EndShowIfInterrupted();
  return 0;
}

void WatchXWindow() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  x_window = info.info.x11.window;
  sdl_x_error_handler = XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXConnectionLost);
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
  WatchXWindow();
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
  MarkSurfaceShown();
  last_shown_ns = MonotonicNowNs();
}

// The first refresh of the window's grid that comes after `after_ns`.
std::int64_t NextRefreshNs(std::int64_t after_ns) {
  return grid_origin_ns +
         ((after_ns - grid_origin_ns) / refresh_interval_ns + 1) * refresh_interval_ns;
}

}  // namespace

bool WindowOpen() {
  return window != nullptr;
}

void DrawingResumes() {
  drawing_since_ns = MonotonicNowNs();
}

void PresentIfChanged() {
  if (WindowOpen() && (layout_stale || !Graphics().changed_since_shown.Empty())) Present();
}

void ServiceWindow() {
  if (!WindowOpen()) return;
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
  if (layout_stale) {
    Present();
  } else if (exposed) {
    SDL_UpdateWindowSurface(window);
  }
}

bool OpenWindow() {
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
    CloseWindow();
    return false;
  }
  layout_stale = true;
  grid_origin_ns = MonotonicNowNs();
  last_shown_ns = grid_origin_ns;
  drawing_since_ns = grid_origin_ns;
  return true;
}

void CloseWindow() {
  SDL_FreeSurface(picture);
  picture = nullptr;
  if (window_lost) {
    window = nullptr;
    RestoreStandardError();
    return;
  }
  if (window != nullptr) SDL_DestroyWindow(window);
  window = nullptr;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  RestoreStandardError();
}

// While drawing goes on without a pause, the picture is shown at each refresh it reaches.
void WindowSurfaceChanged() {
  if (WindowOpen() &&
      MonotonicNowNs() >= NextRefreshNs(std::max(last_shown_ns, drawing_since_ns))) {
    Present();
    ServiceWindow();
  }
}

void WaitForWindowRefresh() {
  if (!WindowOpen()) return;
  SleepUntil(NextRefreshNs(std::max(MonotonicNowNs(), last_shown_ns)));
  Present();
  ServiceWindow();
}

}  // namespace intro
