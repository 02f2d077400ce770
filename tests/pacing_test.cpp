// The shared pacing of the real-time backends: the refresh grid (which the virtual machine's
// display counts on too), the lateness a wake carries into the next deadline, the deadlines of
// pauses and refresh waits, and when drawing that runs on without a pause is shown.
#include "backends/shared/pacing/pacing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "backends/shared/pacing/time_units.h"

namespace intro::pacing {
namespace {

// 1/60 s, rounded down to the nanosecond.
constexpr std::int64_t kRefresh1Ns = 16'666'666;
// One more than twice kRefresh1Ns, because each refresh is rounded down from its whole count
// instead of being summed from rounded periods.
constexpr std::int64_t kRefresh2Ns = 33'333'333;

// Rounding each instant once from the origin keeps the grid from drifting: at 60 Hz refresh 3 is
// at exactly 50 ms, where three rounded periods would give 49'999'998 ns. Rounding goes down
// before the origin too, so refresh -1, at -16'666'666.67 ns, lands on -16'666'667.
TEST(RefreshGrid, RefreshesFallOnWholeCountsOfTheirRateFromTheOrigin) {
  struct Case {
    // Initialised as origin in nanoseconds, then rate in Hz.
    RefreshGrid grid;
    std::int64_t refresh;
    std::int64_t at_ns;
  };
  const Case cases[] = {
      {{0, 60}, 0, 0},
      {{0, 60}, 1, kRefresh1Ns},
      {{0, 60}, 3, 50 * kNsPerMs},
      {{0, 60}, 6, 100 * kNsPerMs},
      {{0, 60}, 17168, 286'133'333'333},
      {{5, 75}, 1, 5 + 13'333'333},
      {{1'000, 1}, 2, 1'000 + 2 * kNsPerSecond},
      {{0, 60}, -1, -kRefresh1Ns - 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.grid.RefreshAtNs(c.refresh), c.at_ns)
        << "refresh " << c.refresh << " at " << c.grid.refresh_hz << " Hz from "
        << c.grid.origin_ns;
  }
}

// The search has to agree with the rounded instants of RefreshAtNs: 16'666'666 ns already counts
// as refresh 1, and one nanosecond more gives 2. Before the origin the numbers go negative: with
// the origin at 7 ms, refresh -1 is at about -9.67 ms, the first one from -10 ms.
TEST(RefreshGrid, TheFirstRefreshFromAnInstantIsAtOrAfterIt) {
  struct Case {
    RefreshGrid grid;
    std::int64_t at_ns;
    std::int64_t refresh;
  };
  const Case cases[] = {
      {{0, 60}, 0, 0},
      {{0, 60}, 1, 1},
      {{0, 60}, 16'600'000, 1},
      {{0, 60}, kRefresh1Ns, 1},
      {{0, 60}, kRefresh1Ns + 1, 2},
      {{0, 60}, 16'700'000, 2},
      {{0, 60}, 100 * kNsPerMs, 6},
      {{0, 60}, 100'001'000, 7},
      {{0, 60}, 282'170 * kNsPerMs, 16931},
      {{0, 60}, 286'133'333'000, 17168},
      {{7 * kNsPerMs, 60}, 7 * kNsPerMs, 0},
      {{7 * kNsPerMs, 60}, 10 * kNsPerMs, 1},
      {{7 * kNsPerMs, 60}, 6 * kNsPerMs, 0},
      {{7 * kNsPerMs, 60}, -10 * kNsPerMs, -1},
      {{0, 240}, 4'166'666, 1},
      {{0, 240}, 4'166'667, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.grid.FirstRefreshFrom(c.at_ns), c.refresh)
        << "at " << c.at_ns << " ns, " << c.grid.refresh_hz << " Hz from " << c.grid.origin_ns;
  }
}

// Every millisecond of three seconds finds the refresh at or after it and none between.
TEST(RefreshGrid, NoRefreshLiesBetweenAnInstantAndTheFirstFromIt) {
  // At 1 Hz the refreshes fall on tested milliseconds (0, 1000, 2000, 3000), which exercises the
  // equal case; at the other rates most fall between them.
  for (const int refresh_hz : {60, 70, 1, 240}) {
    const RefreshGrid grid{0, refresh_hz};
    for (std::int64_t at_ms = 0; at_ms <= 3000; ++at_ms) {
      const std::int64_t refresh = grid.FirstRefreshFrom(at_ms * kNsPerMs);
      EXPECT_GE(grid.RefreshAtNs(refresh), at_ms * kNsPerMs) << at_ms << " ms, " << refresh_hz;
      // Strictly less, so that an instant lying on a refresh yields that refresh: at 60 Hz, 50 ms
      // must give 3, since an answer of 4 would leave refresh 3 at 50 ms. For 0 ms this looks at
      // refresh -1.
      EXPECT_LT(grid.RefreshAtNs(refresh - 1), at_ms * kNsPerMs) << at_ms << " ms, " << refresh_hz;
    }
  }
}

// An early wake carries nothing, not a negative amount. The limit is inclusive: 1'100 ms for a
// deadline of 100 ms carries its full 1000 ms, and a wake a minute late carries the same.
TEST(Pacing, LatenessIsCarriedUpToASecond) {
  struct Case {
    std::int64_t woke_ns;
    std::int64_t deadline_ns;
    std::int64_t carried_ns;
  };
  const Case cases[] = {
      {100 * kNsPerMs, 100 * kNsPerMs, 0},
      {103'500'000, 100 * kNsPerMs, 3'500'000},
      {99 * kNsPerMs, 100 * kNsPerMs, 0},
      {1'100 * kNsPerMs, 100 * kNsPerMs, 1000 * kNsPerMs},
      {60'000 * kNsPerMs, 100 * kNsPerMs, 1000 * kNsPerMs},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CarriedLatenessNs(c.woke_ns, c.deadline_ns), c.carried_ns)
        << "woke at " << c.woke_ns << " for " << c.deadline_ns;
  }
}

// A pause ends its length after its call, less what the wake before it was late by: never later
// than that, and never earlier.
TEST(Pacing, APauseEndsItsLengthAfterItsCallLessTheLastWakesLateness) {
  struct Case {
    const char* what;
    std::int64_t last_deadline_ns;
    std::int64_t last_woke_ns;
    std::int64_t called_ns;
    std::uint16_t pause_ms;
    std::int64_t deadline_ns;
  };
  // The deadline is call plus length less carried lateness: 4 + 10 - 3 = 11 ms after a late wake.
  // After the 5 s stall only 1 s is carried, so 5'000 + 50 - 1'000 = 4'050 ms, a deadline already
  // past when the pause is called.
  const Case cases[] = {
      {"on time", 0, 0, 5 * kNsPerMs, 100, 105 * kNsPerMs},
      {"one ms", 0, 0, 5 * kNsPerMs, 1, 6 * kNsPerMs},
      {"none", 0, 0, 5 * kNsPerMs, 0, 5 * kNsPerMs},
      {"the longest", 0, 0, 0, 65535, 65'535 * kNsPerMs},
      {"after a late wake", 0, 3 * kNsPerMs, 4 * kNsPerMs, 10, 11 * kNsPerMs},
      {"after an early wake", 10 * kNsPerMs, 9 * kNsPerMs, 12 * kNsPerMs, 10, 22 * kNsPerMs},
      {"after a stall", 0, 5'000 * kNsPerMs, 5'000 * kNsPerMs, 50, 4'050 * kNsPerMs},
  };
  for (const Case& c : cases) {
    Pacing pacing;
    // The wake comes first and its deadline second, the reverse of the order in Case; both are
    // plain 64-bit integers, so a swap would still compile.
    pacing.Woke(c.last_woke_ns, c.last_deadline_ns);
    EXPECT_EQ(pacing.PauseDeadlineNs(c.called_ns, c.pause_ms), c.deadline_ns) << c.what;
  }
}

// However late the wakes, a run of pauses with no drawing between them ends no earlier than
// their lengths added up, and its lateness does not grow beyond the last wake's.
TEST(Pacing, LateWakesDoNotAddUpOverARunOfPauses) {
  // The last wake is late on purpose, so that the closing check has a lateness other than zero to
  // find.
  const std::vector<std::int64_t> late_by_ns = {0, 2 * kNsPerMs, 5 * kNsPerMs, 0, 700'000,
                                                0, 3 * kNsPerMs};
  Pacing pacing;
  std::int64_t now_ns = 0;
  std::int64_t timeline_ns = 0;
  for (const std::int64_t late_ns : late_by_ns) {
    // The second wake comes at 42 ms for a deadline of 40, so the third pause is due at 42 + 20 -
    // 2 = 60 ms, back on the timeline.
    const std::int64_t deadline_ns = pacing.PauseDeadlineNs(now_ns, 20);
    timeline_ns += 20 * kNsPerMs;
    EXPECT_EQ(deadline_ns, timeline_ns);
    // The next pause is called at the very instant of this wake; time spent drawing in between
    // would push the deadlines off the plain sum.
    now_ns = deadline_ns + late_ns;
    pacing.Woke(now_ns, deadline_ns);
  }
  // Seven pauses make 140 ms and the run ends at 143, not at the 150.7 ms that the latenesses
  // added up would give.
  EXPECT_EQ(now_ns, timeline_ns + late_by_ns.back());
}

TEST(Pacing, ARefreshWaitEndsOnTheFirstRefreshAtOrAfterTheShowsTimeNotYetWaitedFor) {
  struct Case {
    const char* what;
    std::int64_t grid_origin_ns;
    std::int64_t carried_ns;
    // Runs parallel to deadlines_ns and must have the same length, as the loop below indexes both
    // by the wait.
    std::vector<std::int64_t> waits_begun_ns;
    std::vector<std::int64_t> deadlines_ns;
  };
  // The late show begins its wait at 18 ms but carries 3, so its time is 15 ms and it gets refresh
  // 1, already past; without the carry it would get refresh 2. A wait begun on the refresh just
  // waited for moves on to the next, while one begun at 40 ms skips refresh 2 and takes refresh 3
  // at 50 ms.
  const Case cases[] = {
      {"between refreshes", 0, 0, {10 * kNsPerMs}, {kRefresh1Ns}},
      {"on a refresh", 0, 0, {100 * kNsPerMs}, {100 * kNsPerMs}},
      {"a second wait on the instant of the first's refresh",
       0,
       0,
       {10 * kNsPerMs, kRefresh1Ns},
       {kRefresh1Ns, kRefresh2Ns}},
      {"two waits far apart", 0, 0, {1 * kNsPerMs, 40 * kNsPerMs}, {kRefresh1Ns, 50 * kNsPerMs}},
      {"a late show waits for the refresh its time comes to",
       0,
       3 * kNsPerMs,
       {18 * kNsPerMs},
       {kRefresh1Ns}},
      {"a grid counted from the start",
       5 * kNsPerMs,
       0,
       {10 * kNsPerMs},
       {5 * kNsPerMs + kRefresh1Ns}},
  };
  for (const Case& c : cases) {
    Pacing pacing;
    // With a deadline of 0, the wake's instant is itself the lateness. It is set before the
    // display opens and has to outlast the opening.
    pacing.Woke(c.carried_ns, 0);
    pacing.DisplayOpens(c.grid_origin_ns, 60, c.grid_origin_ns);
    for (std::size_t wait = 0; wait < c.waits_begun_ns.size(); ++wait) {
      EXPECT_EQ(pacing.RefreshWaitDeadlineNs(c.waits_begun_ns[wait]), c.deadlines_ns[wait])
          << c.what << ", wait " << wait;
    }
  }
}

// The refresh that counts is the first one strictly after the latest of the opening, the resumed
// drawing and the last showing. Shown at 20 ms, drawing is next due at 33.3 ms: not yet at 30, but
// due on that refresh itself.
TEST(Pacing, DrawingIsShownAtTheFirstRefreshItRunsPast) {
  struct Case {
    const char* what;
    std::int64_t opened_ns;
    std::int64_t drawing_since_ns;
    std::int64_t shown_ns;
    std::int64_t now_ns;
    bool due;
  };
  const Case cases[] = {
      {"before the refresh", 0, 5 * kNsPerMs, 0, 16 * kNsPerMs, false},
      {"on the refresh", 0, 5 * kNsPerMs, 0, kRefresh1Ns, true},
      {"past it", 0, 5 * kNsPerMs, 0, 20 * kNsPerMs, true},
      {"a stretch begun on a refresh waits for the next", 0, kRefresh1Ns, 0, 20 * kNsPerMs, false},
      {"shown since: counted from the showing", 0, 5 * kNsPerMs, 20 * kNsPerMs, 30 * kNsPerMs,
       false},
      {"shown since, past the next", 0, 5 * kNsPerMs, 20 * kNsPerMs, kRefresh2Ns, true},
      {"just opened", 10 * kNsPerMs, 0, 0, 12 * kNsPerMs, false},
      {"opened, past the refresh", 10 * kNsPerMs, 0, 0, 17 * kNsPerMs, true},
  };
  for (const Case& c : cases) {
    Pacing pacing;
    // The last argument is the grid's origin, kept at 0 even for a display opened at 10 ms, so its
    // first refresh comes at 16.7 ms and not a full period after the opening.
    pacing.DisplayOpens(c.opened_ns, 60, 0);
    // A table value no later than the opening means that the event did not happen, and its call is
    // left out. The calls follow the order of their instants.
    if (c.drawing_since_ns > c.opened_ns) pacing.DrawingResumes(c.drawing_since_ns);
    if (c.shown_ns > c.opened_ns) pacing.Shown(c.shown_ns);
    EXPECT_EQ(pacing.ShowDueDuringDrawing(c.now_ns), c.due) << c.what;
  }
}

}  // namespace
}  // namespace intro::pacing
