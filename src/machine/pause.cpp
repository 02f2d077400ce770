// The pause: the backend's wait, with the early end of the show checked on both sides of it.
#include "machine/pause.h"

#include "backends/backend.h"
#include "machine/early_end.h"

namespace intro {

// During the text phase a break waits for the next console write; once graphics are on it ends
// the show at the pause.
void Pause(std::uint16_t pause_ms) {
  EndShowIfInterrupted();
  backend::PauseFor(pause_ms);
  EndShowIfInterrupted();
}

}  // namespace intro
