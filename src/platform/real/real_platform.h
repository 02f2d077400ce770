// The real backend's own operations: the terminal and signal set-up made at program start, the
// show's clock, and the terminal's and the window's services that the pause calls between its
// sleeps.
#pragma once

#include <cstdint>

namespace intro {

// Takes the terminal (no echo while the show runs) and installs the signal handlers; everything
// it changes is put back on every way out and while the program is stopped.
void StartRealPlatform();
// After the program was continued (fg), takes the terminal again and shows the console on it as
// the model holds it; while the program stays in the background, leaves the terminal alone.
void TakeTerminalBackIfContinued();

// The show's clock: the monotonic clock less the time the program spent stopped, so that a
// stopped show goes on where it stood.
std::int64_t MonotonicNowNs();
// Called from the stop handler as the program stops and once it is continued; async-signal-safe.
void ClockStops();
void ClockGoesOn();
// Sleeps until `deadline_ns` on the show's clock, spinning only for the last stretch.
void SleepUntil(std::int64_t deadline_ns);
// Sleeps about `duration_ns`; a signal may end it early.
void SleepFor(std::int64_t duration_ns);

// Window services; they do nothing while no window is open.
bool WindowOpen();
// Shows the surface now if it changed since it was last shown.
void PresentIfChanged();
// Marks the end of a pause: the drawing that follows starts a new stretch of drawing.
void DrawingResumes();
// Handles pending window events: a close request, or an exposure that needs the picture again.
void ServiceWindow();

}  // namespace intro
