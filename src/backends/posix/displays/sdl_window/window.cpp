// The SDL window display of the POSIX program: the surface shown through the palette, at the
// largest whole multiple that fits, centred on black, or below 640x480 shrunk by the shared rule,
// each shown pixel in the colour that stands out where it lies. The picture is converted straight
// into the window's own surface, and only the tiles that changed since it was last shown are
// converted and sent, as a few rectangles in one update, which keeps a frame of a few moving
// pixels cheap. F11 and Alt+Enter toggle between the window and the whole screen, Esc leaves the
// whole screen, Ctrl-C breaks the show as in the terminal. The window carries the show's icon and
// the desktop entry's name as its class (X11) or app id (Wayland). Standard error is silenced
// while the window is open: the show prints nothing, and the video libraries underneath may.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "backends/posix/display.h"
#include "backends/posix/displays/sdl_window/window_icon.h"
#include "backends/posix/displays/sdl_window/window_rules.h"
#include "backends/posix/displays/sdl_window/x11_watch.h"
#include "backends/posix/displays/window_common/quiet_stderr.h"
#include "backends/posix/displays/window_common/window_picture.h"
#include "backends/shared/pacing/show_clock.h"
#include "backends/shared/pacing/time_units.h"
#include "backends/shared/picture_layout.h"
#include "machine/changed_tiles.h"
#include "machine/early_end.h"
#include "machine/surface.h"

namespace intro::sdl {
namespace {

using posix::LayOutPicture;
using posix::RestoreStandardError;
using posix::ShownAreasOf;
using posix::SilenceStandardError;
using posix::WindowPicture;

constexpr int kDefaultRefreshHz = 60;
// How long a new window waits for the window manager to tell the size of its frame. Where no
// window manager runs on X11 it is not waited for; elsewhere, without a frame, the window is
// placed after this wait.
constexpr std::int64_t kFrameWaitNs = 100 * kNsPerMs;
// Tried before displays that show the graphics in the terminal.
constexpr int kWindowPreference = 10;
// For this long after a toggle, a state reported other than the one asked for is a late report
// of an earlier toggle; later, the desktop changed it itself (with a key of its own), and the
// next toggle starts from there.
constexpr std::int64_t kToggleSettleNs = 1000 * kNsPerMs;

SDL_Window* window = nullptr;
WindowPicture picture;
// The size of the window's surface when the picture was last drawn on it whole.
int laid_out_width_px = 0;
int laid_out_height_px = 0;
// Set when the window's surface is new or was resized: it is drawn whole at the next present.
bool redraw_whole = true;
int refresh_hz = kDefaultRefreshHz;
// Whether the last toggle asked for the whole screen, and when, on the show's clock. The window
// manager reports each change late, so a toggle acts on what the one before asked for, not on
// what was last reported.
bool fullscreen_asked = false;
std::int64_t fullscreen_asked_ns = 0;

// Drivers that show nothing to anybody count as no display, unless the user asked for one.
bool InvisibleDriverChosenBySdl(const char* requested) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return true;
  const bool invisible = std::strcmp(driver, "offscreen") == 0 ||
                         std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "evdev") == 0;
  return invisible && (requested == nullptr || std::strcmp(requested, driver) != 0);
}

// The usable area of the window's display (the screen less its panels) and the window manager's
// frame around the window, where SDL knows them.
PixelSize UsableArea(int display_index) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(display_index, &usable) != 0 &&
      SDL_GetDisplayBounds(display_index, &usable) != 0) {
    return PixelSize{kSurfaceWidthPx, kSurfaceHeightPx};
  }
  return PixelSize{usable.w, usable.h};
}

// The window takes the largest whole multiple of the picture that fits the usable area with its
// frame, centred there. The frame is known only once the window is shown; the window is then
// sized and placed again.
void FitWorkArea() {
  const int display_index = std::max(0, SDL_GetWindowDisplayIndex(window));
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
#ifdef INTRO_X11_WATCH
  const bool frame_may_come = FrameMayCome(window);
#else
  const bool frame_may_come = true;
#endif
  const std::int64_t since_ns = ShowClockNowNs();
  while (frame_may_come && SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
         top + left + bottom + right == 0 && ShowClockNowNs() - since_ns < kFrameWaitNs) {
    SDL_Delay(1);
    SDL_PumpEvents();
  }
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) {
    top = left = bottom = right = 0;
  }
  const PixelSize size = WindowSizeFitting(UsableArea(display_index), {left + right, top + bottom});
  SDL_Rect usable{};
  SDL_SetWindowSize(window, size.width_px, size.height_px);
  if (SDL_GetDisplayUsableBounds(display_index, &usable) == 0) {
    SDL_SetWindowPosition(window, usable.x + left + (usable.w - left - right - size.width_px) / 2,
                          usable.y + top + (usable.h - top - bottom - size.height_px) / 2);
  }
}

bool CreateWindow() {
  const PixelSize size = WindowSizeFitting(UsableArea(0), {0, 0});
  window = SDL_CreateWindow("intro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width_px,
                            size.height_px, SDL_WINDOW_RESIZABLE);
  if (window == nullptr) return false;
  SetWindowIcon(window);
  FitWorkArea();
  if (SDL_GetWindowSurface(window) == nullptr) return false;
  SDL_SetWindowMinimumSize(window, kSurfaceWidthPx / 4, kSurfaceHeightPx / 4);
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0 &&
      mode.refresh_rate > 0) {
    refresh_hz = mode.refresh_rate;
  }
  SDL_RaiseWindow(window);
#ifdef INTRO_X11_WATCH
  WatchXWindow(window);
#endif
  return true;
}

bool Fullscreen() {
  return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
         SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void LayOut(SDL_Surface* target) {
  SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  picture = LayOutPicture(target->w, target->h);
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

// Writes the rectangles into the window's surface, each palette entry in the colour it shows.
template <typename WindowPixel>
void Convert(SDL_Surface* target, const std::vector<SurfaceRect>& rects) {
  const auto colours = ShownColours();
  WindowPixel shown[kPaletteEntries];
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    shown[entry] = FromMappedColour<WindowPixel>(
        SDL_MapRGB(target->format, colours[entry].red, colours[entry].green, colours[entry].blue));
  }
  posix::Convert(picture, static_cast<std::uint8_t*>(target->pixels), target->pitch, rects, shown);
}

// Draws the changed tiles, or the whole picture on a new or resized surface, and sends them to the
// window in one update.
void Present() {
  SDL_Surface* target = SDL_GetWindowSurface(window);
  const bool whole = std::exchange(redraw_whole, false) || target == nullptr ||
                     target->w != laid_out_width_px || target->h != laid_out_height_px;
  if (target == nullptr) {
    // Drawn whole once it has a surface again.
    laid_out_width_px = 0;
    return;
  }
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
    return;
  }
  std::vector<SDL_Rect> sent;
  for (const ShownArea& area : ShownAreasOf(picture, rects)) {
    sent.push_back(SDL_Rect{area.left_px, area.top_px, area.width_px, area.height_px});
  }
  if (!sent.empty()) {
    SDL_UpdateWindowSurfaceRects(window, sent.data(), static_cast<int>(sent.size()));
  }
}

void SetFullscreen(bool fullscreen) {
  fullscreen_asked = fullscreen;
  fullscreen_asked_ns = ShowClockNowNs();
  SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  redraw_whole = true;
}

// On X11, SDL takes a key pressed again within the same millisecond it was released for a held
// key's repeat; the X server's own events tell them apart.
void HandleKey(const SDL_KeyboardEvent& key) {
#ifdef INTRO_X11_WATCH
  const bool repeat = XKeyRepeats(key.repeat != 0);
#else
  const bool repeat = key.repeat != 0;
#endif
  switch (ActionOfKey(KeyPressOf(key.keysym.sym, key.keysym.mod, repeat), fullscreen_asked)) {
    case KeyAction::kBreak:
      RequestBreak();
      break;
    case KeyAction::kToggleFullscreen:
      SetFullscreen(!fullscreen_asked);
      break;
    case KeyAction::kLeaveFullscreen:
      SetFullscreen(false);
      break;
    case KeyAction::kNone:
      break;
  }
}

// Events are read from the connection once and then taken from SDL's queue, since every poll of
// SDL's own reads the connection again. An uncovered window is sent again from its surface, which
// still holds the picture; that waits for the X server, as SDL's own requests may, and more events
// read off the connection meanwhile are handled too, so that none is left in Xlib's queue while
// the pause waits on the connection.
bool ServiceEvents() {
  while (true) {
    SDL_PumpEvents();
    bool exposed = false;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      if (event.type == SDL_QUIT) RequestWindowClose();
      if (event.type == SDL_KEYDOWN) HandleKey(event.key);
#ifdef INTRO_X11_WATCH
      if (event.type == SDL_SYSWMEVENT) NoteXEvent(*event.syswm.msg);
#endif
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
    if (Fullscreen() != fullscreen_asked &&
        ShowClockNowNs() - fullscreen_asked_ns >= kToggleSettleNs) {
      fullscreen_asked = Fullscreen();
    }
    if (redraw_whole) return true;
    if (exposed) {
      SDL_UpdateWindowSurface(window);
      continue;
    }
#ifdef INTRO_X11_WATCH
    if (XEventsWaiting()) continue;
#endif
    return false;
  }
}

void DestroyWindow() {
  if (window != nullptr) SDL_DestroyWindow(window);
  window = nullptr;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Close() {
#ifdef INTRO_X11_WATCH
  // The window or the connection to its display went away under the program: SDL's teardown
  // would only raise more X errors, and the process ends right after anyway.
  if (XWindowLost()) {
    window = nullptr;
    RestoreStandardError();
    return;
  }
#endif
  DestroyWindow();
  RestoreStandardError();
}

// Tries one video driver (SDL's own choice for an empty name) with a window on it.
bool OpenOn(const std::string& driver) {
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.empty() ? nullptr : driver.c_str(),
                          SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* chosen = SDL_GetCurrentVideoDriver();
  // On X11 the window's own framebuffer takes just the changed rectangles; one behind a 3D
  // renderer would send the whole window every time. A Wayland window has no framebuffer of its
  // own: it is shown through a renderer, which SDL picks.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION,
              chosen != nullptr && std::strcmp(chosen, "x11") == 0 ? "0" : nullptr);
  if (InvisibleDriverChosenBySdl(driver.empty() ? nullptr : driver.c_str()) || !CreateWindow()) {
    DestroyWindow();
    return false;
  }
  redraw_whole = true;
  fullscreen_asked = false;
  return true;
}

bool Open() {
  if (!posix::DisplayAllowed("window")) return false;
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  if (requested == nullptr && std::getenv("DISPLAY") == nullptr &&
      std::getenv("WAYLAND_DISPLAY") == nullptr) {
    return false;
  }
  const std::vector<std::string> drivers = VideoDriverChoices(requested);
  SilenceStandardError();
  // The program's own handlers for Ctrl-C and the ending signals stay in force.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's class (X11) and app id (Wayland) name the desktop entry, which gives the
  // desktop the show's name and icon; a class the user set stays.
  setenv("SDL_VIDEO_X11_WMCLASS", INTRO_APP_ID, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", INTRO_APP_ID, 0);
  for (const std::string& driver : drivers) {
    if (OpenOn(driver)) return true;
  }
  RestoreStandardError();
  return false;
}

// On X11 the pause waits on the connection, which announces every event: the events read off it
// meanwhile are handled before ServiceEvents returns. Other video drivers give nothing to wait on.
int EventDescriptor() {
#ifdef INTRO_X11_WATCH
  return XConnectionFd();
#else
  return -1;
#endif
}

int RefreshHz() {
  return refresh_hz;
}

[[maybe_unused]] const bool kRegistered = posix::RegisterDisplay(posix::DisplayHooks{
    .preference = kWindowPreference,
    .open = Open,
    .close = Close,
    .present = Present,
    .service_events = ServiceEvents,
    .event_fd = EventDescriptor,
    .refresh_hz = RefreshHz,
    .events_announced_on_fd = true,
});

}  // namespace
}  // namespace intro::sdl
