// The real display: an SDL window that shows the surface through the palette, scaled by nearest
// neighbour and letterboxed at 4:3, on a refresh grid of its own so that no vsync wait can stretch
// a pause. The picture is converted straight into the window's own surface, and only the tiles
// that changed since it was last shown are converted and sent, as a few rectangles in one update,
// which keeps a frame of a few moving pixels cheap. F11 and Alt+Enter toggle between the window
// and the whole screen. Standard error is silenced while the window is open: the show prints
// nothing, and the video libraries underneath may. On X11 a window destroyed under the program,
// or a lost connection, ends the show as a close does.
#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/changed_tiles.h"
#include "platform/picture_layout.h"
#include "platform/real/real_platform.h"
#include "platform/state.h"

namespace intro {
namespace {

constexpr int kDefaultRefreshHz = 60;

SDL_Window* window = nullptr;
// The connection to the X server, which the pause waits on; none on other video drivers.
Display* x_display = nullptr;
// Where each source column and row begins in the window's surface; entry 640 (480) is where the
// picture's last column (row) ends.
std::array<int, kSurfaceWidthPx + 1> column_start{};
std::array<int, kSurfaceHeightPx + 1> row_start{};
// The size of the window's surface when the picture was last drawn on it whole.
int laid_out_width_px = 0;
int laid_out_height_px = 0;
// Set when the window's surface is new or was resized: it is drawn whole at the next present.
bool redraw_whole = true;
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
  return std::max(1, WholeMultipleFitting(usable.w, usable.h));
}

Display* XConnection() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  return info.info.x11.display;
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
  x_display = XConnection();
  return true;
}

bool Fullscreen() {
  return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
         SDL_WINDOW_FULLSCREEN_DESKTOP;
}

// On the whole screen the picture keeps square pixels of a whole size where it can; in a window
// it takes the largest 4:3 size the user's window allows.
void LayOut(SDL_Surface* target) {
  SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  const PicturePlace place = PlacePicture(target->w, target->h, Fullscreen());
  for (int x = 0; x <= kSurfaceWidthPx; ++x)
    column_start[x] = place.left_px + x * place.width_px / kSurfaceWidthPx;
  for (int y = 0; y <= kSurfaceHeightPx; ++y)
    row_start[y] = place.top_px + y * place.height_px / kSurfaceHeightPx;
  laid_out_width_px = target->w;
  laid_out_height_px = target->h;
}

// A pixel of a surface of three bytes per pixel, its bytes in the order SDL keeps them.
struct ThreeBytePixel {
  std::uint8_t bytes[3];
};

template <typename WindowPixel>
WindowPixel FromMappedColour(std::uint32_t mapped) {
  if constexpr (std::is_same_v<WindowPixel, ThreeBytePixel>) {
    const auto byte = [mapped](int index) {
      return static_cast<std::uint8_t>(mapped >> (8 * index));
    };
    if constexpr (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
      return ThreeBytePixel{{byte(0), byte(1), byte(2)}};
    } else {
      return ThreeBytePixel{{byte(2), byte(1), byte(0)}};
    }
  } else {
    return static_cast<WindowPixel>(mapped);
  }
}

// Writes each surface pixel of the rectangles into the window's surface as the block of window
// pixels it covers, in the colour its palette entry shows.
template <typename WindowPixel>
void Convert(SDL_Surface* target, const std::vector<SurfaceRect>& rects) {
  const auto colours = ShownColours();
  WindowPixel shown[kPaletteEntries];
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    shown[entry] = FromMappedColour<WindowPixel>(
        SDL_MapRGB(target->format, colours[entry].red, colours[entry].green, colours[entry].blue));
  }
  const auto& pixels = Graphics().pixels;
  auto* base = static_cast<std::uint8_t*>(target->pixels);
  for (const SurfaceRect& rect : rects) {
    const int left_px = column_start[rect.left_px];
    const auto span_bytes =
        static_cast<std::size_t>(column_start[rect.right_px] - left_px) * sizeof(WindowPixel);
    for (int y = rect.top_px; y < rect.bottom_px; ++y) {
      if (row_start[y] == row_start[y + 1]) continue;
      std::uint8_t* first_row = base + row_start[y] * target->pitch;
      auto* row = reinterpret_cast<WindowPixel*>(first_row);
      const std::uint8_t* source = &pixels[static_cast<std::size_t>(y) * kSurfaceWidthPx];
      for (int x = rect.left_px; x < rect.right_px; ++x) {
        std::fill(row + column_start[x], row + column_start[x + 1], shown[source[x]]);
      }
      for (int copy = row_start[y] + 1; copy < row_start[y + 1]; ++copy) {
        std::memcpy(base + copy * target->pitch + left_px * sizeof(WindowPixel),
                    first_row + left_px * sizeof(WindowPixel), span_bytes);
      }
    }
  }
}

// Draws the changed tiles, or the whole picture on a new or resized surface, and sends them to the
// window in one update. False when the window has no surface to draw on.
bool Present() {
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (target == nullptr) return false;
  const bool whole =
      redraw_whole || target->w != laid_out_width_px || target->h != laid_out_height_px;
  redraw_whole = false;
  if (whole) LayOut(target);
  const std::vector<SurfaceRect> rects =
      whole ? std::vector<SurfaceRect>{{0, 0, kSurfaceWidthPx, kSurfaceHeightPx}}
            : ChangedRects(Graphics().changed_tiles);
  switch (target->format->BytesPerPixel) {
    case 1:
      Convert<std::uint8_t>(target, rects);
      break;
    case 2:
      Convert<std::uint16_t>(target, rects);
      break;
    case 3:
      Convert<ThreeBytePixel>(target, rects);
      break;
    default:
      Convert<std::uint32_t>(target, rects);
      break;
  }
  if (whole) {
    SDL_UpdateWindowSurface(window);
  } else {
    std::vector<SDL_Rect> sent;
    sent.reserve(rects.size());
    for (const SurfaceRect& rect : rects) {
      const SDL_Rect area{column_start[rect.left_px], row_start[rect.top_px],
                          column_start[rect.right_px] - column_start[rect.left_px],
                          row_start[rect.bottom_px] - row_start[rect.top_px]};
      if (area.w > 0 && area.h > 0) sent.push_back(area);
    }
    if (!sent.empty())
      SDL_UpdateWindowSurfaceRects(window, sent.data(), static_cast<int>(sent.size()));
  }
  MarkSurfaceShown();
  last_shown_ns = MonotonicNowNs();
  return true;
}

bool TogglesFullscreen(const SDL_KeyboardEvent& key) {
  if (key.repeat != 0) return false;
  const SDL_Keycode pressed = key.keysym.sym;
  return pressed == SDLK_F11 ||
         ((pressed == SDLK_RETURN || pressed == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0);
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

int WindowEventFd() {
  return WindowOpen() && x_display != nullptr ? ConnectionNumber(x_display) : -1;
}

void PresentIfChanged() {
  if (WindowOpen() && (redraw_whole || !Graphics().changed_tiles.Empty())) Present();
}

// Events are read from the connection once and then taken from SDL's queue, since every poll of
// SDL's own reads the connection again. Drawing the picture again waits for the X server, which
// may bring in more events meanwhile, as may SDL's own requests after it read the connection:
// they are handled too, so that none is left waiting in Xlib's queue while the pause blocks on
// the connection.
void ServiceWindow() {
  if (!WindowOpen()) return;
  while (true) {
    SDL_PumpEvents();
    bool exposed = false;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      if (event.type == SDL_QUIT) RequestWindowClose();
      if (event.type == SDL_KEYDOWN && TogglesFullscreen(event.key)) {
        SDL_SetWindowFullscreen(window, Fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        redraw_whole = true;
      }
      if (event.type != SDL_WINDOWEVENT) continue;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          RequestWindowClose();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          redraw_whole = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          exposed = true;
          break;
        default:
          break;
      }
    }
    if (redraw_whole) {
      if (!Present()) return;
    } else if (exposed) {
      // The window's surface still holds the picture: it is only sent again.
      SDL_UpdateWindowSurface(window);
    } else if (x_display == nullptr || XEventsQueued(x_display, QueuedAlready) == 0) {
      return;
    }
  }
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
  // The window's own framebuffer takes just the changed rectangle; one behind a 3D renderer
  // would send the whole window every time.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    RestoreStandardError();
    return false;
  }
  if (InvisibleDriverChosenBySdl(requested) || !CreateWindow()) {
    CloseDisplay();
    return false;
  }
  redraw_whole = true;
  grid_origin_ns = MonotonicNowNs();
  last_shown_ns = grid_origin_ns;
  drawing_since_ns = grid_origin_ns;
  return true;
}

void CloseDisplay() {
  x_display = nullptr;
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
void SurfaceChanged() {
  if (WindowOpen() &&
      MonotonicNowNs() >= NextRefreshNs(std::max(last_shown_ns, drawing_since_ns))) {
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
