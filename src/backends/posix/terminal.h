// What the POSIX program's pause asks of its terminal between sleeps.
#pragma once

namespace intro::posix {

// After the program was continued (fg), takes the terminal again and shows the console on it as
// the model holds it; while the program stays in the background, leaves the terminal alone.
void TakeTerminalBackIfContinued();

}  // namespace intro::posix
