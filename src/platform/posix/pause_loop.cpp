// The pause of the POSIX program. Each pause counts from its own call; showing the picture
// happens inside it, not before it. The old machine's pause was a busy wait; this one sleeps, so
// that a show of pauses costs next to no processor time, and spins only the last tenth of a
// millisecond for precision.
#include "platform/backend.h"
#include "platform/early_end.h"
#include "platform/posix/clock.h"
#include "platform/posix/display.h"
#include "platform/posix/terminal.h"

namespace intro::backend {
namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
// With a display open the pause looks at its events at least this often.
constexpr std::int64_t kEventIntervalNs = 10 * kNsPerMs;

}  // namespace

void PauseFor(std::uint16_t pause_ms) {
  using namespace posix;
  const std::int64_t deadline_ns = MonotonicNowNs() + pause_ms * kNsPerMs;
  ShowIfChanged();
  while (true) {
    TakeTerminalBackIfContinued();
    ServiceDisplay();
    if (ShowInterrupted()) return;
    if (!DisplayOpen() || deadline_ns - MonotonicNowNs() <= kEventIntervalNs) {
      SleepUntil(deadline_ns);
      DrawingResumes();
      return;
    }
    WaitForDisplayEvents(kEventIntervalNs);
  }
}

}  // namespace intro::backend
