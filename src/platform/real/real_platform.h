// The real backend's own operations: the terminal and signal set-up made at program start, the
// monotonic clock, and the window's services that the pause calls between its sleeps.
#pragma once

#include <cstdint>

namespace intro {

// Takes the terminal (no echo while the show runs) and installs the signal handlers; everything
// it changes is put back on every way out.
void StartRealPlatform();

std::int64_t MonotonicNowNs();
// Sleeps until `deadline_ns` on the monotonic clock, spinning only for the last stretch.
void SleepUntil(std::int64_t deadline_ns);
// Ends the wait of a pause under way, so that it looks for a break at once. Safe to call from a
// signal handler.
void WakePause();

// Window services; they do nothing while no window is open.
bool WindowOpen();
// Readable when the window has events to handle; -1 when there is none to wait on (no window, or
// a video driver that gives none).
int WindowEventFd();
// Shows the surface now if it changed since it was last shown.
void PresentIfChanged();
// Marks the end of a pause: the drawing that follows starts a new stretch of drawing.
void DrawingResumes();
// Handles pending window events: a close request, or an exposure that needs the picture again.
void ServiceWindow();

}  // namespace intro
