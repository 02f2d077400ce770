// The web page backend: the show compiled to WebAssembly and played in a browser page. Pauses
// and refresh waits sleep on the page's show clock (Asyncify turns the show's blocking calls into
// returns to the browser's event loop, so one timer wakes each wait, or a break ends it early),
// the picture is a canvas in the palette's RGB (640x480, or where the page shows it smaller, at
// the size it shows, shrunk by the shared rule rather than by the browser, which would drop thin
// lines), the text phase a grid of characters
// redrawn from the console model, the time of day the browser's. The page's own script (page.js)
// keeps the show clock (standing still while the page is hidden), lays these out and hands back
// Ctrl-C; this file tells it what to show.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "backends/backend.h"
#include "backends/shared/pacing/pacing.h"
#include "backends/shared/pacing/show_clock.h"
#include "backends/shared/pacing/time_units.h"
#include "backends/shared/picture_layout.h"
#include "machine/early_end.h"
#include "machine/machine_state.h"
#include "machine/surface.h"

namespace intro {
namespace {

// The canvas is painted with the page, at the browser's own rate; the palette's writes wait on a
// grid of this rate.
constexpr int kRefreshHz = 60;

std::int64_t start_ns = 0;
// A browser's timers wake a few milliseconds late; the pacing takes that lateness off the next
// deadline, so the show keeps to its timeline.
pacing::Pacing show_pacing;
bool display_open = false;
bool console_stale = true;
// The picture in the canvas's byte order (red, green, blue, opaque alpha), which the page reads
// straight out of the module's memory, row by row at the canvas's width, and the colours it was
// converted in.
std::array<std::uint32_t, kSurfaceWidthPx * kSurfaceHeightPx> picture{};
std::array<Rgb, kPaletteEntries> picture_colours{};
// The size the page shows the picture at, in device pixels, and the size of the canvas.
PixelSize wanted_size{kSurfaceWidthPx, kSurfaceHeightPx};
PixelSize canvas_size{kSurfaceWidthPx, kSurfaceHeightPx};
// Where the canvas is smaller than the surface: the surface pixels each canvas pixel covers.
std::vector<int> column_sources;
std::vector<int> row_sources;

// clang-format off
EM_JS(double, PageHundredthsOfDay, (), {
  const now = new Date();
  return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 100 +
         Math.floor(now.getMilliseconds() / 10);
});
EM_JS(bool, PageOpenDisplay, (const std::uint32_t* picture, int bytes), {
  return Module.page.openDisplay(new Uint8ClampedArray(HEAPU8.buffer, picture, bytes));
});
EM_JS(void, PageCloseDisplay, (), { Module.page.closeDisplay(); });
EM_JS(void, PageSizePicture, (const std::uint32_t* picture, int width_px, int height_px), {
  Module.page.sizePicture(new Uint8ClampedArray(HEAPU8.buffer, picture, width_px * height_px * 4),
                          width_px, height_px);
});
EM_JS(void, PagePresent, (int left, int top, int width, int height), {
  Module.page.present(left, top, width, height);
});
EM_JS(void, PageShowConsole, (const char* rows, int column, int row), {
  Module.page.showConsole(UTF8ToString(rows), column, row);
});
EM_JS(double, PageShowClockMs, (), { return Module.page.nowMs(); });
// Returns at `deadline_ms` on the show clock, or earlier when a break is requested. The page
// wakes it from its own timer, where the end of the programme (thrown out of the show as it
// exits) is caught.
EM_JS(void, PageSleepUntil, (double deadline_ms), {
  Asyncify.handleSleep((wake) => Module.page.sleepUntil(deadline_ms, wake));
});
// True where the viewer asks for reduced motion: the palette's changes at refreshes are not shown.
EM_JS(bool, PageHoldsPaletteFlicker, (), { return Module.page.holdsPaletteFlicker(); });
// clang-format on

// Sleeps to `deadline_ns` on the show clock, or until a break ends the show, and tells the
// pacing how late it woke. A break during the report wakes the sleep too, but the report's pause
// lasts to its end.
void SleepUntil(std::int64_t deadline_ns) {
  while (ShowClockNowNs() < deadline_ns && !ShowInterrupted())
    PageSleepUntil(static_cast<double>(deadline_ns) / kNsPerMs);
  show_pacing.Woke(ShowClockNowNs(), deadline_ns);
}

// Gives the canvas the size the page shows it at, when that changed.
bool SizeCanvas() {
  if (canvas_size == wanted_size) return false;
  canvas_size = wanted_size;
  column_sources = FirstSources(canvas_size.width_px, kSurfaceWidthPx);
  row_sources = FirstSources(canvas_size.height_px, kSurfaceHeightPx);
  PageSizePicture(picture.data(), canvas_size.width_px, canvas_size.height_px);
  return true;
}

// Converts the surface's `area` into the canvas in `colours` and hands it to the page: pixel for
// pixel, or shrunk, each canvas pixel the area reaches in the colour that stands out where it
// lies.
void Convert(const ChangedArea& area, const std::array<Rgb, kPaletteEntries>& colours) {
  std::array<std::uint32_t, kPaletteEntries> shown{};
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    shown[entry] = 0xFF000000u | static_cast<std::uint32_t>(colours[entry].blue) << 16 |
                   static_cast<std::uint32_t>(colours[entry].green) << 8 | colours[entry].red;
  }
  const auto& pixels = Graphics().pixels;
  const PicturePlace place{0, 0, canvas_size.width_px, canvas_size.height_px};
  if (!Shrinks(place)) {
    for (int y = area.top; y <= area.bottom; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * kSurfaceWidthPx;
      for (int x = area.left; x <= area.right; ++x)
        picture[row + x] = shown[pixels[row + x]];
    }
    PagePresent(area.left, area.top, area.right - area.left + 1, area.bottom - area.top + 1);
    return;
  }
  const ShownArea reached = ShrunkAreaOf(
      GridOf(place), SurfaceRect{area.left, area.top, area.right + 1, area.bottom + 1});
  const ShownColourClasses classes = ClassesOf(colours);
  for (int y = reached.top_px; y < reached.top_px + reached.height_px; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * canvas_size.width_px;
    for (int x = reached.left_px; x < reached.left_px + reached.width_px; ++x) {
      picture[row + x] = shown[StandOutColour(pixels.data(), kSurfaceWidthPx, column_sources,
                                              row_sources, x, y, classes)];
    }
  }
  PagePresent(reached.left_px, reached.top_px, reached.width_px, reached.height_px);
}

constexpr ChangedArea kWholeSurface{0, 0, kSurfaceWidthPx - 1, kSurfaceHeightPx - 1};

// Converts the part of the surface that changed since it was last shown into `colours` (the
// whole of it when those differ from the colours the canvas shows, or the canvas changed size),
// hands it to the canvas and marks the surface shown.
void Present(const std::array<Rgb, kPaletteEntries>& colours) {
  if (!display_open) return;
  ChangedArea area = BoundingBox(Graphics().changed_tiles);
  if (SizeCanvas() || colours != picture_colours) {
    area = kWholeSurface;
    picture_colours = colours;
  }
  if (!area.Empty()) Convert(area, colours);
  MarkSurfaceShown();
  show_pacing.Shown(ShowClockNowNs());
}

void ShowConsoleIfChanged() {
  if (!console_stale) return;
  std::string rows;
  for (int row = 1; row <= kConsoleRows; ++row)
    rows += ConsoleRowText(row) + '\n';
  PageShowConsole(rows.c_str(), Console().column, Console().row);
  console_stale = false;
}

}  // namespace

// The page's show clock, in ms with a fraction, as whole ns. It stands still while the page is
// hidden, as a stopped program's does.
std::int64_t ShowClockNowNs() {
  return std::llround(PageShowClockMs() * kNsPerMs);
}

namespace backend {

// The refresh grid is counted from here.
void Start() {
  start_ns = ShowClockNowNs();
}

TimeOfDay LocalTimeOfDay() {
  const auto hundredths = static_cast<int>(PageHundredthsOfDay());
  return TimeOfDay{hundredths / 360000, hundredths / 6000 % 60, hundredths / 100 % 60,
                   hundredths % 100};
}

// What the show drew or wrote is on the page when the pause begins; the browser paints it while
// the show sleeps.
void PauseFor(std::uint16_t pause_ms) {
  const std::int64_t deadline_ns = show_pacing.PauseDeadlineNs(ShowClockNowNs(), pause_ms);
  Present(ShownColours());
  ShowConsoleIfChanged();
  SleepUntil(deadline_ns);
}

// For a viewer who asks for reduced motion the canvas keeps its colours through refresh waits
// (the palette flicker, which would flash the whole picture many times a second), and the next
// pause shows the palette as it stands; the timeline is the same.
void WaitForRefresh() {
  if (!display_open) return;
  SleepUntil(show_pacing.RefreshWaitDeadlineNs(ShowClockNowNs()));
  Present(PageHoldsPaletteFlicker() ? picture_colours : ShownColours());
}

// The palette's writes wait on a grid counted from the start of the program, as a display of the
// old machine refreshed whether or not anybody looked, and as the virtual machine's display
// does: the page plays the palette flicker on the same instants as intro-capture.
bool OpenDisplay() {
  display_open = PageOpenDisplay(picture.data(), sizeof picture);
  picture_colours = ShownColours();
  if (display_open) show_pacing.DisplayOpens(ShowClockNowNs(), kRefreshHz, start_ns);
  return display_open;
}

void CloseDisplay() {
  if (display_open) PageCloseDisplay();
  display_open = false;
}

// The page shows what the show drew only when the show yields, at its next pause or refresh
// wait; drawing between two pauses is shown at once, as on the virtual machine's display.
void SurfaceChanged() {}

// The console model is the page's text; the terminal bytes that mirror it are not needed.
void WriteTerminal(std::string_view) {
  console_stale = true;
}

// A page keeps no typed-ahead keys.
void DiscardTypedInput() {}

void EndProcess(int code) {
  CloseDisplay();
  ShowConsoleIfChanged();
  emscripten_force_exit(code);
}

}  // namespace backend
}  // namespace intro

// The page shows the picture at `width_px` x `height_px` device pixels: the canvas takes that size
// where it is smaller than the surface, else the surface's, and is drawn again at once in the
// colours it shows (also during a pause: a resized page shows no stale size meanwhile).
extern "C" EMSCRIPTEN_KEEPALIVE void intro_show_picture_at(int width_px, int height_px) {
  using namespace intro;
  wanted_size = PixelSize{std::clamp(width_px, 1, kSurfaceWidthPx),
                          std::clamp(height_px, 1, kSurfaceHeightPx)};
  if (display_open && SizeCanvas()) Convert(kWholeSurface, picture_colours);
}

// Ctrl-C on the page: the same break a terminal's Ctrl-C requests.
extern "C" EMSCRIPTEN_KEEPALIVE void intro_request_break() {
  intro::RequestBreak();
}
