// The pause of the POSIX program. Each pause counts from its own call (less the lateness of the
// wake before it, as the shared pacing keeps it); showing the picture happens inside it, not
// before it. The old machine's pause was a busy wait; this one blocks until the display has
// events, a signal comes or the deadline is near, so that a show of pauses costs next to no
// processor time, and spins only the last tenth of a millisecond for precision.
#include "backends/backend.h"
#include "backends/posix/clock.h"
#include "backends/posix/display.h"
#include "backends/posix/terminal.h"
#include "machine/early_end.h"

namespace intro::backend {

void PauseFor(std::uint16_t pause_ms) {
  using namespace posix;
  const std::int64_t deadline_ns = PauseDeadlineNs(pause_ms);
  ShowIfChanged();
  // A wake that only the time brought has nothing for the display to handle.
  bool woken_for_events = true;
  while (true) {
    TakeTerminalBackIfContinued();
    if (woken_for_events) ServiceDisplay();
    if (ShowInterrupted()) return;
    if (ShowClockNowNs() >= deadline_ns - kSpinNs) {
      SpinUntil(deadline_ns);
      PauseEnds(deadline_ns);
      return;
    }
    woken_for_events = WaitForDisplayEvents(deadline_ns - kSpinNs);
  }
}

}  // namespace intro::backend
