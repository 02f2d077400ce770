// The backend contract: every hook a backend defines, with what each must do. The machine's
// operations (graph.h, console.h, pause.h, random.h, exit.h) are written once on top of these
// hooks; a backend is one folder and one CMake target that defines all of them and nothing else,
// reading and marking the surface only through surface.h and the early-end requests only through
// early_end.h. The POSIX program (posix/: terminal, signals, pause loop, with a display chosen at
// graphics start, such as the SDL window of sdl/) is one backend; the virtual machine of the
// tests and the capture tool (virtual/) is another; the web page (web/, built by emscripten) is a
// third.
//
// A new backend that plays in real time supplies, besides the hooks below:
// - the show's clock (pacing/show_clock.h), standing still while the program is stopped where
//   the system can stop it;
// - a wait until a deadline on that clock that a break (RequestBreak from its signal or key
//   handler) and its display's events cut short;
// and leaves the pacing to pacing/pacing.h: one pacing::Pacing holds every pause's and refresh
// wait's deadline (PauseDeadlineNs, RefreshWaitDeadlineNs), is told how late each wait woke
// (Woke), when a pause ended (DrawingResumes) and when the surface was shown (Shown), and says
// when drawing that runs on without a pause is shown (ShowDueDuringDrawing, from SurfaceChanged).
// The backend's own part is the system's: waiting, the display, the terminal, signals.
#pragma once

#include <cstdint>
#include <string_view>

#include "machine/time_of_day.h"

namespace intro::backend {

// Takes the process in hand before the show plays: called once, first, by the program's entry.
// Whatever it changes (terminal mode, signal handlers) is put back on every way the process ends.
void Start();

// The time of day the show's clock reads now; random seeds are taken from it.
TimeOfDay LocalTimeOfDay();

// Waits `pause_ms` from the moment of the call. Obligations:
// - drawing made since the surface was last shown is shown within the pause, without lengthening
//   it, and the surface is then marked shown (MarkSurfaceShown);
// - while a display is open its events are serviced throughout the pause, so that a close
//   request reaches RequestWindowClose() and an uncovered or resized display shows the surface;
// - it may return early once ShowInterrupted(), and must return soon after that becomes true.
void PauseFor(std::uint16_t pause_ms);

// Waits for the display's next refresh, shows the surface as it stands at it and marks it shown.
// Returns at once when no display is open. Palette writes rely on it: the second write to an
// entry waits here, so every palette set is seen at least once.
void WaitForRefresh();

// Opens the display that shows the graphics surface; false when there is none to open, with
// nothing left open. The surface is then shown whole at the next pause or refresh.
bool OpenDisplay();
// Closes the display; does nothing when none is open. Called on every way out once open.
void CloseDisplay();

// Called after every drawing operation and palette change that leaves changed tiles unshown. A
// backend may show the surface here (drawing that runs a long time without a pause is shown at
// the refreshes it runs past); whenever it shows it, it marks it shown.
void SurfaceChanged();

// Writes the console's bytes (text and VT sequences) to the terminal, all of them or, when the
// terminal has gone, none; never blocks the show for good and never ends the process.
void WriteTerminal(std::string_view bytes);
// Drops keys typed but not yet read, so that a break leaves nothing for the shell.
void DiscardTypedInput();

// Ends the process with `code`: the display closed, output flushed and the terminal put back as
// Start found it. Never returns: the real program exits, the virtual machine throws its exit.
[[noreturn]] void EndProcess(int code);

}  // namespace intro::backend
