// The requests that end the show early: a break (Ctrl-C) and the display's close. Signal handlers
// and display events make them; once graphics are on, the show ends at its next pause.
#pragma once

namespace intro {

// Both are safe to call from a signal handler.
void RequestBreak();
void RequestWindowClose();
bool BreakRequested();
// True while graphics are on and a break or a window close is pending.
bool ShowInterrupted();
// Ends the show with exit code 255, graphics closed, when ShowInterrupted().
void EndShowIfInterrupted();

}  // namespace intro
