// The show driver: the programme from the start-up report to the exit.
#pragma once

namespace intro {

// The scene calls are numbered from 1 to this, after the start-up report (call 0).
inline constexpr int kLastSceneCall = 17;

// Plays the report, then the graphics (PlayGraphics) to the last scene call.
[[noreturn]] void RunShow();
// Starts graphics, plays the scene calls from 1 to `last_call` (at most kLastSceneCall), closes
// graphics and ends the process with exit code 0, or with 1 when graphics cannot start. The show
// plays them all after its report; test builds of the program start here, at the graphics, to
// reach a moment of them without sitting through the report first.
[[noreturn]] void PlayGraphics(int last_call);
// Starts 640x480 graphics with 16 colours by auto-detection; ends the process with exit code 1
// when they cannot start.
void StartGraphics();

}  // namespace intro
