// The show driver: the programme from the start-up report to the exit.
#pragma once

namespace intro {

// Plays the report, starts graphics, plays the seventeen scene calls and ends the process with
// exit code 0, or with 1 when graphics cannot start.
[[noreturn]] void RunShow();
// Starts 640x480 graphics with 16 colours by auto-detection; ends the process with exit code 1
// when they cannot start.
void StartGraphics();

}  // namespace intro
