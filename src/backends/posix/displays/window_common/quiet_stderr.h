// Standard error silenced while a window is open: the show prints nothing, and the video
// libraries underneath may.
#pragma once

namespace intro::posix {

// Points standard error at /dev/null, keeping a copy to put back. Without a descriptor left for
// the copy it is left alone: silenced, it would stay so for the rest of the program.
void SilenceStandardError();
// Puts standard error back, if it was silenced.
void RestoreStandardError();

}  // namespace intro::posix
