// What the parts of the Windows program ask of one another: the waits on the show's clock, whose
// wake a break and the window's close set from threads of their own, and the window.
#pragma once

#include <cstdint>

namespace intro::windows {

// The last stretch of a wait is spun, since a timer wakes the program late by up to a quarter of
// a millisecond.
inline constexpr std::int64_t kSpinNs = 100'000;

// Makes the wait timer and the wake event, once; the timer resolution is raised where it must be.
void OpenWaits();
// Puts the system's timer resolution back.
void CloseWaits();
// Ends a wait under way, or the next one at once; safe from any thread.
void WakeWait();
// Blocks until about `wake_ns` on the show's clock, a little before it rather than after, or until
// the wake is set; true when the wake ended it.
bool WaitUntil(std::int64_t wake_ns);
void SpinUntil(std::int64_t deadline_ns);
// Waits until `deadline_ns`, spinning only for the last stretch; a set wake does not end it.
void SleepUntil(std::int64_t deadline_ns);

// True once the console's window has closed: the process has a few seconds left, and a pause of
// the report is not sat out.
bool ConsoleClosing();

// The window that shows the graphics, on a thread of its own. OpenShowWindow is false, with nothing
// left open, when no window can be made (no desktop to show it on).
bool OpenShowWindow();
void CloseShowWindow();
// Shows the surface as it stands: at least the tiles changed since it was last shown, the whole
// of it after a palette change.
void PresentInWindow();
// How many times a second the window's monitor refreshes.
int WindowRefreshHz();

}  // namespace intro::windows
