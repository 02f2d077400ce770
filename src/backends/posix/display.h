// The seam between the POSIX program and the displays it can show the graphics on. A display
// (the SDL window, or another) lives in a folder of its own, fills in a DisplayHooks and registers
// it; linking its CMake target into the program is all it takes. At graphics start the program
// opens the registered display of lowest preference that opens. The POSIX part paces it as the
// shared pacing (pacing/pacing.h) decides, showing the surface at pauses and at the refreshes a
// long stretch of drawing runs past, and waits between the display's events.
#pragma once

#include <cstdint>

namespace intro::posix {

struct DisplayHooks {
  // Displays are tried from the lowest preference up.
  int preference;
  // Opens the display; false, with nothing left open, when it cannot show anything here.
  bool (*open)();
  // Closes it; also called when the display went away under the program.
  void (*close)();
  // Shows the surface as it stands, through the palette as it stands: at least the tiles changed
  // since it was last shown (Graphics().changed_tiles), more when the display needs it.
  // The POSIX part marks the surface shown afterwards.
  void (*present)();
  // Handles the events that are pending, without waiting: a close request calls
  // RequestWindowClose(). True when the display needs the whole surface shown again (it was
  // resized); it is then shown and this is called again, until it returns false. An uncovered
  // display repaints what it last showed by itself.
  bool (*service_events)();
  // A descriptor that turns readable when events arrive, for the pause to wait on; -1 for none.
  int (*event_fd)();
  // How many times a second the display refreshes, once open.
  int (*refresh_hz)();
  // For a display in the terminal itself; null for one that leaves the terminal alone.
  // From the handler of a signal that ends or stops the process: puts right what the display
  // changed in the terminal (a picture drawn there, the cursor hidden). Async-signal-safe.
  void (*leave_on_signal)() = nullptr;
  // Once the program is continued in the foreground, after the console is shown again: takes
  // the terminal's screen again and shows the whole surface on it anew.
  void (*take_terminal_back)() = nullptr;
  // True when every event the display must handle turns event_fd readable, once service_events
  // has returned false (events read off the descriptor but not yet handled count too): a pause
  // then blocks until one comes. Otherwise it also looks at the display every 10 ms, for work
  // that nothing announces (output the terminal has yet to take).
  bool events_announced_on_fd = false;
};

// Call from the initialiser of a constant at namespace scope in the display's own file.
bool RegisterDisplay(const DisplayHooks& display);

// INTRO_DISPLAY names the one display to open (window, sixel, kitty, blocks); any other value
// names none. Its value, or null when it is not set.
const char* RequestedDisplay();
// True when INTRO_DISPLAY is not set or names `name`.
bool DisplayAllowed(const char* name);
// The terminal the program shows on (non-blocking), or -1 when there is none. A display in the
// terminal writes there, so that everything the program shows goes to the one terminal.
int TerminalDescriptor();
// False while job control keeps the program in the background of that terminal, where reading
// the terminal's answers would stop it.
bool TerminalInForeground();
// Drops the keys typed ahead on that terminal; in the background, where they are the shell's,
// does nothing. Never stopped by job control. Async-signal-safe.
void DiscardKeysTyped();
// While a display waits for the terminal's answers, from DeferStops to MakeDeferredStop, a stop
// (Ctrl-Z) waits too, so that no answer still due reaches the shell as typed keys. Then
// MakeDeferredStop stops the process as that stop asked and, once it is continued in the
// foreground, takes the terminal and shows the console again; true when it stopped, the answers
// read meanwhile being then out of date.
void DeferStops();
bool MakeDeferredStop();
// For the handlers of the signals that end or stop the process; async-signal-safe.
void LeaveDisplayOnSignal();
// After a stop, once the program has the terminal again.
void DisplayTakesTerminalBack();

// What the pause loop asks of the display that is open; each does nothing while none is.
bool DisplayOpen();
// Shows the surface now if it changed since it was last shown.
void ShowIfChanged();
// Handles the display's pending events.
void ServiceDisplay();
// Blocks until the display's events arrive, a signal comes or `until_ns` on the show's clock;
// true unless the time alone ended it. Unless the display announces all its events on its
// descriptor, it ends every 10 ms.
bool WaitForDisplayEvents(std::int64_t until_ns);
// When a pause of `pause_ms` that begins now ends, on the show's clock.
std::int64_t PauseDeadlineNs(std::uint16_t pause_ms);
// Marks the end of a pause meant to end at `deadline_ns`: the drawing that follows starts a new
// stretch of drawing.
void PauseEnds(std::int64_t deadline_ns);

}  // namespace intro::posix
