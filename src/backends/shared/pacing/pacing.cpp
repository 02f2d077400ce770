// The pacing's arithmetic and bookkeeping.
#include "backends/shared/pacing/pacing.h"

#include <algorithm>

namespace intro::pacing {
namespace {

// The quotient rounded up, for a divisor above zero and any dividend.
std::int64_t DivideRoundingUp(std::int64_t dividend, std::int64_t divisor) {
  const std::int64_t quotient = dividend / divisor;
  return quotient + (dividend % divisor > 0 ? 1 : 0);
}

// The quotient rounded down, for a divisor above zero and any dividend.
std::int64_t DivideRoundingDown(std::int64_t dividend, std::int64_t divisor) {
  const std::int64_t quotient = dividend / divisor;
  return quotient - (dividend % divisor < 0 ? 1 : 0);
}

}  // namespace

std::int64_t RefreshGrid::RefreshAtNs(std::int64_t refresh) const {
  return origin_ns + DivideRoundingDown(refresh * kNsPerSecond, refresh_hz);
}

// Since the rounding is down to whole nanoseconds, refresh k falls at or after `at_ns` exactly
// when k / refresh_hz seconds do.
std::int64_t RefreshGrid::FirstRefreshFrom(std::int64_t at_ns) const {
  return DivideRoundingUp((at_ns - origin_ns) * refresh_hz, kNsPerSecond);
}

std::int64_t CarriedLatenessNs(std::int64_t woke_ns, std::int64_t deadline_ns) {
  return std::clamp<std::int64_t>(woke_ns - deadline_ns, 0, kLongestCarriedLatenessNs);
}

void Pacing::DisplayOpens(std::int64_t now_ns, int refresh_hz, std::int64_t grid_origin_ns) {
  grid_ = RefreshGrid{grid_origin_ns, refresh_hz};
  first_unwaited_refresh_ = 0;
  last_shown_ns_ = now_ns;
  drawing_since_ns_ = now_ns;
}

std::int64_t Pacing::PauseDeadlineNs(std::int64_t now_ns, std::uint16_t pause_ms) const {
  return now_ns - carried_lateness_ns_ + pause_ms * kNsPerMs;
}

std::int64_t Pacing::RefreshWaitDeadlineNs(std::int64_t now_ns) {
  const std::int64_t refresh =
      std::max(first_unwaited_refresh_, grid_.FirstRefreshFrom(now_ns - carried_lateness_ns_));
  first_unwaited_refresh_ = refresh + 1;
  return grid_.RefreshAtNs(refresh);
}

void Pacing::Woke(std::int64_t woke_ns, std::int64_t deadline_ns) {
  carried_lateness_ns_ = pacing::CarriedLatenessNs(woke_ns, deadline_ns);
}

void Pacing::DrawingResumes(std::int64_t now_ns) {
  drawing_since_ns_ = now_ns;
}

bool Pacing::ShowDueDuringDrawing(std::int64_t now_ns) const {
  const std::int64_t stretch_from_ns = std::max(last_shown_ns_, drawing_since_ns_);
  return now_ns >= grid_.RefreshAtNs(grid_.FirstRefreshFrom(stretch_from_ns + 1));
}

void Pacing::Shown(std::int64_t now_ns) {
  last_shown_ns_ = now_ns;
}

}  // namespace intro::pacing
