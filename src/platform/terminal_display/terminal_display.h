// The terminal display: the graphics shown in the terminal the program runs in, as sixel images,
// kitty images or truecolour half blocks, for when there is no window system (or when asked).
// Output never blocks the show: each frame is followed by a status request, and nothing new is
// sent until the terminal has answered it; what changes meanwhile goes out with the next frame.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/terminal_display/terminal_answers.h"

namespace intro::terminal_display {

// Opens the display `requested` (sixel, kitty or blocks), or with nothing requested the graphics
// the terminal says it shows (its answers are awaited at most a second). False when there is no
// terminal or it shows no graphics; nothing is then left on the screen.
bool OpenTerminalDisplay(std::optional<DisplayKind> requested);
// Takes the picture away and shows the cursor again.
void CloseTerminalDisplay();
bool TerminalDisplayOpen();

// Sends what changed since the last frame, unless the terminal has yet to take that one in.
void PresentTerminalDisplay();
// Writes what the terminal takes without waiting, reads its answers, and sends the changes that
// waited for an answer.
void ServiceTerminalDisplay();
// Waits, servicing the terminal, until `deadline_ns` on the monotonic clock or until a break or
// close is requested.
void WaitWithTerminalDisplay(std::int64_t deadline_ns);
// While drawing goes on without a pause, sends a frame at each refresh it reaches.
void TerminalSurfaceChanged();
void TerminalDrawingResumes();
// Waits for the next refresh and presents the surface.
void WaitForTerminalRefresh();

// From a handler of a signal that ends the process: ends any image under way, clears the screen
// and shows the cursor. Async-signal-safe.
void LeaveTerminalDisplayOnSignal();

}  // namespace intro::terminal_display
