// What the platform's two backends (the real window and terminal, the virtual machine of the tests
// and the capture tool) share with the operations: the surface, palette and console as they stand,
// the break and window-close requests, and the hooks each backend provides.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/graph.h"

namespace intro {

struct Rgb {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  bool operator==(const Rgb&) const = default;
};

// The 8-bit RGB a six-bit colour value shows as.
Rgb ColourValueToRgb(std::int8_t colour_value);

// The rectangle of the surface changed since a display last showed it, both corners included;
// empty when right < left.
struct ChangedArea {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;

  bool Empty() const { return right < left; }
};

struct GraphicsState {
  bool active = false;
  std::int16_t result = grOk;
  std::array<std::uint8_t, kSurfaceWidthPx * kSurfaceHeightPx> pixels{};
  PaletteType palette{};
  std::uint8_t color = 15;
  std::uint16_t text_size = 1;
  // Grown by every change to pixels or palette (a palette change covers the whole surface),
  // emptied when a display shows the surface.
  ChangedArea changed_since_shown;
  // Bit n: palette entry n was written since a display last showed the surface.
  std::uint16_t palette_written_since_shown = 0;
};

const GraphicsState& Graphics();
std::uint8_t PixelAt(int x_px, int y_px);
// The colours the 16 palette entries show now.
std::array<Rgb, kPaletteEntries> ShownColours();
void MarkSurfaceShown();
void ResetGraphics();

struct ConsoleScreen {
  std::array<std::array<char, kConsoleColumns>, kConsoleRows> cells;
  int column = 1;
  int row = 1;
};

const ConsoleScreen& Console();
// Row 1..25 as 80 characters, trailing blanks kept.
std::string ConsoleRowText(int row);
void ResetConsole();
// Clears the console model and the terminal without the break check of the console writes.
void ClearConsole();
// Shows the whole console on the terminal again, for when something else wrote on it meanwhile:
// the terminal cleared, every row as the model holds it, the cursor where the model has it.
void RedrawConsole();

void ResetRandom();
// Draws made by RandomBelow since the last reset.
std::uint64_t RandomDrawCount();

// Requests made from signal handlers or window events; both end the show at its next pause
// once graphics are on. Safe to call from a signal handler.
void RequestBreak();
void RequestWindowClose();
bool BreakRequested();
void ClearRequests();
// True while graphics are on and a break or a window close is pending.
bool ShowInterrupted();
// Ends the show with exit code 255 when ShowInterrupted().
void EndShowIfInterrupted();

namespace backend {

struct TimeOfDay {
  int hours;
  int minutes;
  int seconds;
  int hundredths;
};

// The time of day the show's clock gives: the system's in the real backend, a virtual one on the
// virtual machine.
TimeOfDay LocalTimeOfDay();
// Waits `pause_ms`; may return early once ShowInterrupted().
void PauseFor(std::uint16_t pause_ms);
// Waits until the display next shows the surface, which it then shows.
void WaitForRefresh();
bool OpenDisplay();
void CloseDisplay();
// Called after every change to the surface or the palette.
void SurfaceChanged();
void WriteTerminal(std::string_view bytes);
void DiscardTypedInput();
[[noreturn]] void EndProcess(int code);

}  // namespace backend

// The system's local time of day, in hundredths.
backend::TimeOfDay SystemTimeOfDay();

}  // namespace intro
