// The whole programme on the virtual machine: the calls in their order with their pauses, what
// the surface holds as each call returns, the palette the credits inherit, and the three ways the
// program ends (the whole show, no display, a break).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "capture/virtual_show.h"
#include "machine/early_end.h"
#include "machine/machine_state.h"
#include "machine/surface.h"
#include "programme_fixture.h"
#include "support.h"

namespace intro {
namespace {

using testing::CountPixels;

// Plays the show on the virtual machine through PlayShow, whose observer turns each run into a
// ShowRecord that the tests then compare with the expected programme. A call's record opens when
// the call begins, gathers the time that passes, and is joined by the clock, surface and palette
// when the call ends. Graphics, console and virtual clock are shared state outside the record, so
// the tests read them after their own run, before another one starts.
constexpr int kAllPixels = kSurfaceWidthPx * kSurfaceHeightPx;

struct CallRecord {
  int call;
  std::string name;
  std::int64_t pause_ms = 0;
  std::int64_t refresh_wait_ns = 0;
  int refresh_waits = 0;
};

// The vectors filled at a call's end share the call number as index. An entry in calls is made
// when a call begins, so a show that stops inside a call can have more calls than surfaces.
struct ShowRecord {
  std::vector<CallRecord> calls;
  std::vector<std::int64_t> ended_at_ns;
  std::vector<std::array<std::uint8_t, kAllPixels>> surfaces;
  std::vector<PaletteType> palettes;
  // No expected ending has this code, so a value never set cannot pass for one.
  int code = -1;
};

// The hook during_call runs each time virtual time passes, after that time is added to the current
// call, and may act on the show, as the break test does.
ShowRecord PlayShow(const VirtualConfig& config, std::function<void(int call)> during_call = {}) {
  ShowRecord record;
  VirtualObserver observer;
  observer.call_begins = [&record](int call, std::string_view name) {
    record.calls.push_back({call, std::string(name)});
  };
  observer.call_ends = [&record](int, std::string_view) {
    record.ended_at_ns.push_back(VirtualNowNs());
    record.surfaces.push_back(Graphics().pixels);
    record.palettes.push_back(Graphics().palette);
  };
  observer.time_passes = [&record, &during_call](std::int64_t from_ns, std::int64_t to_ns,
                                                 bool is_pause) {
    // Guards back() below, which must not be called on an empty vector. ASSERT leaves only this
    // lambda; the show plays on.
    ASSERT_FALSE(record.calls.empty()) << "time passed outside the programme's calls";
    CallRecord& current = record.calls.back();
    if (is_pause) {
      current.pause_ms += (to_ns - from_ns) / kNsPerMs;
    } else {
      // Kept in nanoseconds because a sixtieth of a second is not a whole number of milliseconds.
      current.refresh_wait_ns += to_ns - from_ns;
      ++current.refresh_waits;
    }
    if (during_call) during_call(current.call);
  };
  record.code = RunVirtualShow(config, observer);
  return record;
}

TEST(Show, PlaysTheSeventeenCallsInOrderWithTheirPausesAndEndsWithCode0) {
  const ShowRecord show = PlayShow({.start_time = {21, 9, 4, 17}});
  EXPECT_EQ(show.code, 0);
  const std::vector<testing::ProgrammeCall>& expected = testing::ProgrammeCalls();
  // Must stop the test on a mismatch, as the loop indexes both lists by the same number.
  ASSERT_EQ(show.calls.size(), expected.size());
  for (std::size_t call = 0; call < show.calls.size(); ++call) {
    EXPECT_EQ(show.calls[call].call, static_cast<int>(call));
    EXPECT_EQ(show.calls[call].name, expected[call].name) << "call " << call;
    EXPECT_EQ(show.calls[call].pause_ms, expected[call].pauses_ms) << "call " << call;
    EXPECT_EQ(show.calls[call].refresh_waits, expected[call].refresh_waits) << "call " << call;
  }
  // The flicker's passes each wait for one refresh but the first, at 60 refreshes a second, and
  // the show ends when its last pause and that last wait are over.
  const std::size_t flicker = static_cast<std::size_t>(testing::CallNamed("RunSquareSpiral").call);
  const int waits = expected[flicker].refresh_waits;
  // The bounds leave room for a first wait that starts partway through a refresh. Three waits, for
  // example, must take more than 33,333,333 ns and at most 50,000,000 ns.
  EXPECT_GT(show.calls[flicker].refresh_wait_ns, (waits - 1) * kNsPerSecond / 60);
  EXPECT_LE(show.calls[flicker].refresh_wait_ns, waits * kNsPerSecond / 60);
  std::int64_t pauses_ms = 0;
  for (const testing::ProgrammeCall& call : expected)
    pauses_ms += call.pauses_ms;
  EXPECT_EQ(show.ended_at_ns.back(), pauses_ms * kNsPerMs + show.calls[flicker].refresh_wait_ns);
  // Adding half a microsecond before the division rounds to the nearest one: 1,499 ns gives 1 and
  // 1,500 ns gives 2.
  EXPECT_EQ((show.ended_at_ns.back() + kNsPerUs / 2) / kNsPerUs, testing::ProgrammeEnd().end_us);
  EXPECT_FALSE(Graphics().active);
  EXPECT_EQ(ConsoleRowText(1), std::string(80, ' '));
}

int Count(const std::array<std::uint8_t, kAllPixels>& surface, std::uint8_t color) {
  return static_cast<int>(std::count(surface.begin(), surface.end(), color));
}

// Comparing the whole set also catches a stray colour that a count of the expected ones would
// miss.
std::set<std::uint8_t> ColoursOf(const std::array<std::uint8_t, kAllPixels>& surface) {
  return std::set<std::uint8_t>(surface.begin(), surface.end());
}

TEST(Show, EachCallLeavesTheSurfaceItsSuccessorStartsFrom) {
  const ShowRecord show = PlayShow({.start_time = {8, 15, 0, 0}});
  // Calls are numbered from 0 to 17, so after[n] is the surface as call n returned.
  ASSERT_EQ(show.surfaces.size(), 18u);
  const auto& after = show.surfaces;
  // Pixels lie row by row: (320, 240) is at 240 * 640 + 320 = 153,920.
  const auto pixel = [&after](int call, int x, int y) { return after[call][y * 640 + x]; };
  EXPECT_EQ(Count(after[1], 4), 1);
  EXPECT_EQ(pixel(1, 320, 240), 4);
  // With the row check below, a count of exactly 640 proves that nothing outside row 240 has
  // colour 4.
  EXPECT_EQ(Count(after[2], 4), 640);
  for (int x = 0; x < 640; ++x)
    EXPECT_EQ(pixel(2, x, 240), 4) << x;
  EXPECT_EQ(Count(after[3], 0), kAllPixels);
  for (int x = 0; x < 640; ++x) {
    EXPECT_EQ(pixel(4, x, 40), 4) << x;
    EXPECT_EQ(pixel(4, x, 440), 4) << x;
  }
  EXPECT_EQ(ColoursOf(after[4]), (std::set<std::uint8_t>{0, 4}));
  // The fountain only ever blacks out pixels of the card.
  EXPECT_LT(Count(after[5], 4), Count(after[4], 4));
  for (int i = 0; i < kAllPixels; ++i) {
    if (after[5][i] == 4) {
      EXPECT_EQ(after[4][i], 4) << i;
    }
  }
  for (const int all_black : {6, 7, 10, 12, 15, 17}) {
    EXPECT_EQ(Count(after[all_black], 0), kAllPixels) << "call " << all_black;
  }
  for (const int all_white : {8, 13}) {
    EXPECT_EQ(Count(after[all_white], 15), kAllPixels) << "call " << all_white;
  }
  EXPECT_EQ(ColoursOf(after[9]), (std::set<std::uint8_t>{0, 4, 15}));
  EXPECT_EQ(ColoursOf(after[11]), (std::set<std::uint8_t>{0, 4}));
  // Colour 0 is absent from the set, so this call must leave no pixel at 0.
  EXPECT_EQ(ColoursOf(after[14]), (std::set<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 15}));
  EXPECT_EQ(ColoursOf(after[16]), (std::set<std::uint8_t>{0, 4}));
}

TEST(Show, TheCreditsShowThroughThePaletteTheFlickerLeft) {
  const ShowRecord show = PlayShow({.start_time = {0, 0, 0, 1}});
  ASSERT_EQ(show.palettes.size(), 18u);
  PaletteType before_flicker = show.palettes[13];
  const PaletteType& after_flicker = show.palettes[14];
  EXPECT_EQ(after_flicker.Colors[0], before_flicker.Colors[0]);
  int changed_entries = 0;
  // Starts at 1 because entry 0 has to stay as it was, which is checked above.
  for (int entry = 1; entry < kPaletteEntries; ++entry) {
    changed_entries += after_flicker.Colors[entry] != before_flicker.Colors[entry] ? 1 : 0;
    EXPECT_LT(after_flicker.Colors[entry], 16) << entry;
  }
  // One changed entry is enough, since a new value may equal the old one.
  EXPECT_GT(changed_entries, 0);
  for (const int later : {15, 16, 17}) {
    EXPECT_TRUE(std::equal(std::begin(after_flicker.Colors), std::end(after_flicker.Colors),
                           std::begin(show.palettes[later].Colors)))
        << "call " << later;
  }
}

TEST(Show, WithoutADisplayTheWholeReportPlaysAndTheProgramEndsWithCode1) {
  const ShowRecord show = PlayShow({.display_available = false});
  EXPECT_EQ(show.code, 1);
  ASSERT_EQ(show.calls.size(), 1u);
  EXPECT_EQ(show.calls[0].pause_ms, 103'150);
  // The clock equals the report's pauses exactly, 103,150 ms in nanoseconds, so no other time
  // passed before the exit.
  EXPECT_EQ(VirtualNowNs(), 103'150'000'000LL);
  EXPECT_TRUE(ConsoleRowText(17).starts_with("WARNING ! SOURCE CODE HAS BEEN MODIFIED !"));
  EXPECT_EQ(Console().row, 18);
}

TEST(Show, ABreakDuringTheFountainEndsTheShowAtOnceWithCode255) {
  bool requested = false;
  const ShowRecord show = PlayShow({}, [&requested](int call) {
    // The hook runs again whenever time passes in call 5; the flag limits it to one request.
    if (call == 5 && !requested) {
      requested = true;
      RequestBreak();
    }
  });
  EXPECT_EQ(show.code, 255);
  EXPECT_EQ(show.calls.back().call, 5);
  // Includes the interval at whose end the break was requested, as PlayShow adds time before it
  // runs the hook.
  EXPECT_EQ(show.calls.back().pause_ms, 70);
  EXPECT_FALSE(Graphics().active);
  EXPECT_EQ(ConsoleRowText(1), std::string(80, ' '));
}

}  // namespace
}  // namespace intro
