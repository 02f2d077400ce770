// What the parts of the Windows program ask of one another: the waits' wake, which a break and
// the window's close set from threads of their own.
#pragma once

namespace intro::windows {

// Makes the wait timer and the wake event, once; the timer resolution is raised where it must be.
void OpenWaits();
// Puts the system's timer resolution back.
void CloseWaits();
// Ends a wait under way, or the next one at once; safe from any thread.
void WakeWait();

}  // namespace intro::windows
