// The real backend's own operations: the terminal and signal set-up made at program start, the
// monotonic clock, and the window's services that the pause calls between its sleeps. The
// terminal display, the other display, has its own header.
#pragma once

#include <cstdint>

namespace intro {

// Takes the terminal (no echo while the show runs) and installs the signal handlers; everything
// it changes is put back on every way out.
void StartRealPlatform();

std::int64_t MonotonicNowNs();
// Sleeps until `deadline_ns` on the monotonic clock, spinning only for the last stretch.
void SleepUntil(std::int64_t deadline_ns);
// Sleeps about `duration_ns`; a signal may end it early.
void SleepFor(std::int64_t duration_ns);

// The SDL window, when a window system is there to show it.
bool OpenWindow();
void CloseWindow();
// Window services; they do nothing while no window is open.
bool WindowOpen();
// Shows the surface now if it changed since it was last shown.
void PresentIfChanged();
// Marks the end of a pause: the drawing that follows starts a new stretch of drawing.
void DrawingResumes();
// Handles pending window events: a close request, or an exposure that needs the picture again.
void ServiceWindow();
// While drawing goes on without a pause, the picture is shown at each refresh it reaches.
void WindowSurfaceChanged();
// Waits for the window's next refresh and shows the surface.
void WaitForWindowRefresh();

}  // namespace intro
