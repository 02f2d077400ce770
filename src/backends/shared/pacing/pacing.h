// The pacing of a show played in real time, the same for every such backend: when a display shows
// the surface, the refresh grid a wait for a refresh lands on, and the deadlines of pauses and
// refresh waits, with the lateness of one wake taken off the next deadline. Nothing here reads a
// clock or waits: a backend hands in its show clock's readings and does the waiting its system
// offers, and the virtual machine counts its virtual refreshes on the same grid.
#pragma once

#include <cstdint>

#include "backends/shared/pacing/time_units.h"

namespace intro::pacing {

// A display's refreshes: refresh k falls k / refresh_hz seconds after the origin, rounded down to
// the nanosecond. Counting whole refreshes from one origin keeps every refresh of a 60 Hz grid on
// the instant a whole number of them makes (100 ms is refresh 6), where adding up a rounded
// interval would drift off it.
struct RefreshGrid {
  std::int64_t origin_ns = 0;
  int refresh_hz = 60;

  std::int64_t RefreshAtNs(std::int64_t refresh) const;
  // The first refresh that falls at or after `at_ns`.
  std::int64_t FirstRefreshFrom(std::int64_t at_ns) const;
};

// A longer stall (a hidden browser tab, a suspended machine) is not made up: the show goes on
// from where it stands rather than racing through what it missed.
inline constexpr std::int64_t kLongestCarriedLatenessNs = 1000 * kNsPerMs;

// How much of a wake at `woke_ns` for `deadline_ns` the next deadline makes up: its lateness, up
// to the longest carried; nothing for an early wake.
std::int64_t CarriedLatenessNs(std::int64_t woke_ns, std::int64_t deadline_ns);

// The pacing state of one program. Each pause counts from its own call, less the lateness of the
// wake before it, so that late wakes do not add up over a show; the drawing between pauses is
// not made up for. The old machine's busy wait was never late, so it counted from the call alone;
// here a pause may end that much sooner than its length, and a run of pauses never ends sooner
// than their lengths added up. A display shows the surface at each pause and each refresh wait, and
// drawing that runs on without a pause is shown at the first refresh it runs past, so that the time
// the drawing takes is not lengthened by showing it more often.
class Pacing {
 public:
  // The display opens at `now_ns`, refreshing `refresh_hz` times a second on a grid counted from
  // `grid_origin_ns`.
  void DisplayOpens(std::int64_t now_ns, int refresh_hz, std::int64_t grid_origin_ns);

  // When a pause of `pause_ms` called at `now_ns` ends.
  std::int64_t PauseDeadlineNs(std::int64_t now_ns, std::uint16_t pause_ms) const;
  // When a wait for the display's refresh begun at `now_ns` ends: on the first refresh of the
  // grid at or after the show's time that no wait has ended on yet (a second wait begun on the
  // instant of a refresh waits for the next one).
  std::int64_t RefreshWaitDeadlineNs(std::int64_t now_ns);
  // A wait for `deadline_ns` woke at `woke_ns`.
  void Woke(std::int64_t woke_ns, std::int64_t deadline_ns);
  // A pause ended at `now_ns`: the drawing that follows starts a new stretch.
  void DrawingResumes(std::int64_t now_ns);

  // True when the drawing under way has run past a refresh since the surface was last shown or
  // the last pause ended, whichever came later: the surface is then shown at once.
  bool ShowDueDuringDrawing(std::int64_t now_ns) const;
  void Shown(std::int64_t now_ns);

 private:
  RefreshGrid grid_;
  std::int64_t carried_lateness_ns_ = 0;
  std::int64_t first_unwaited_refresh_ = 0;
  std::int64_t last_shown_ns_ = 0;
  std::int64_t drawing_since_ns_ = 0;
};

}  // namespace intro::pacing
