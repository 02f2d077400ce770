// The Windows program's pauses and refresh waits, timed by the shared pacing on the show's clock:
// the drawing before a pause is shown in the window within it, drawing that runs on without a
// pause is shown at the first refresh of the window's grid it runs past, and a wait for a refresh
// lands on the grid. A pause blocks on the wait timer until the last stretch, which it spins, and
// a break or the window's close ends it at once; the console's close ends the process from it.
#include "backends/backend.h"
#include "backends/shared/pacing/pacing.h"
#include "backends/shared/pacing/show_clock.h"
#include "backends/windows/process.h"
#include "machine/early_end.h"
#include "machine/surface.h"

namespace intro {
namespace {

pacing::Pacing show_pacing;
bool window_open = false;

void Show() {
  windows::PresentInWindow();
  MarkSurfaceShown();
  show_pacing.Shown(ShowClockNowNs());
}

}  // namespace

namespace backend {

void PauseFor(std::uint16_t pause_ms) {
  const std::int64_t deadline_ns = show_pacing.PauseDeadlineNs(ShowClockNowNs(), pause_ms);
  if (window_open && !Graphics().changed_tiles.Empty()) Show();
  while (!ShowInterrupted()) {
    // During the report a break waits for the report's next write; a closed console leaves no
    // time for that, and nobody sees the write.
    if (windows::ConsoleClosing()) EndProcess(255);
    if (ShowClockNowNs() >= deadline_ns - windows::kSpinNs) {
      windows::SpinUntil(deadline_ns);
      const std::int64_t now_ns = ShowClockNowNs();
      show_pacing.Woke(now_ns, deadline_ns);
      show_pacing.DrawingResumes(now_ns);
      return;
    }
    windows::WaitUntil(deadline_ns - windows::kSpinNs);
  }
}

void WaitForRefresh() {
  if (!window_open) return;
  const std::int64_t deadline_ns = show_pacing.RefreshWaitDeadlineNs(ShowClockNowNs());
  windows::SleepUntil(deadline_ns);
  show_pacing.Woke(ShowClockNowNs(), deadline_ns);
  Show();
}

void SurfaceChanged() {
  if (window_open && show_pacing.ShowDueDuringDrawing(ShowClockNowNs())) Show();
}

bool OpenDisplay() {
  window_open = windows::OpenShowWindow();
  if (window_open) {
    const std::int64_t now_ns = ShowClockNowNs();
    show_pacing.DisplayOpens(now_ns, windows::WindowRefreshHz(), now_ns);
  }
  return window_open;
}

void CloseDisplay() {
  if (!window_open) return;
  window_open = false;
  windows::CloseShowWindow();
}

}  // namespace backend
}  // namespace intro
