// The mock start-up report on the virtual machine: the screen it leaves, its pauses with the
// cursor and the screen during each, single steps at the edges of their dot span, and a break
// pressed while it plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "machine/console.h"
#include "machine/early_end.h"
#include "machine/machine_state.h"
#include "programme_fixture.h"
#include "report/startup_report.h"
#include "support.h"

namespace intro {
namespace {

// The console's rows 1..25 at index 0..24.
using Screen = std::vector<std::string>;

Screen ConsoleRows() {
  Screen rows;
  for (int row = 1; row <= kConsoleRows; ++row)
    rows.push_back(ConsoleRowText(row));
  return rows;
}

Screen ReadExpectedScreen() {
  std::ifstream file(std::string(INTRO_TEST_FIXTURES) + "/report-screen.txt");
  Screen rows;
  for (std::string line; std::getline(file, line);)
    rows.push_back(line);
  return rows;
}

std::string Padded(std::string text) {
  text.resize(kConsoleColumns, ' ');
  return text;
}

// True when `shown` is `final_row` with everything from some column on still blank.
bool IsWrittenPartOf(const std::string& shown, const std::string& final_row) {
  std::size_t written = 0;
  while (written < shown.size() && shown[written] == final_row[written])
    ++written;
  return shown.find_first_not_of(' ', written) == std::string::npos;
}

// The pauses of one run, each with the screen as it stood during it, and the exit code if the run
// ended the program.
struct Recording {
  testing::PauseLog log;
  std::vector<Screen> screens;
  std::optional<int> exit_code;
};

// Plays `body` on a fresh virtual machine; a break is requested during pause `break_during_pause`
// (counted from 0), as if the key were pressed then.
template <typename Body>
void Record(Recording& recording, Body body,
            std::optional<std::size_t> break_during_pause = std::nullopt) {
  VirtualObserver observer = recording.log.Observer();
  observer.time_passes = [&recording, log_pause = observer.time_passes, break_during_pause](
                             std::int64_t from_ns, std::int64_t to_ns, bool is_pause) {
    log_pause(from_ns, to_ns, is_pause);
    if (!is_pause) return;
    recording.screens.push_back(ConsoleRows());
    if (recording.screens.size() - 1 == break_during_pause) RequestBreak();
  };
  StartVirtualMachine(VirtualConfig{}, std::move(observer));
  try {
    body();
  } catch (const VirtualExit& exit) {
    recording.exit_code = exit.code;
  }
}

constexpr std::size_t kFirstSpinnerPause = 3;
constexpr std::size_t kFirstLeadInPause = 83;
constexpr std::size_t kDonePause = 174;
constexpr std::size_t kSelfCheckLeadInPause = 175;
constexpr std::size_t kWarningPause = 187;
constexpr std::int64_t kDotPauseMs = 600;

TEST(StartupReport, LeavesTheScriptedScreenWithTheCursorBelowTheWarning) {
  const Screen expected = ReadExpectedScreen();
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(kConsoleRows));
  for (const std::string& row : expected)
    ASSERT_EQ(row.size(), static_cast<std::size_t>(kConsoleColumns));

  Recording recording;
  Record(recording, StartupReport);
  ASSERT_FALSE(recording.exit_code.has_value());
  const Screen shown = ConsoleRows();
  for (int row = 1; row <= kConsoleRows; ++row)
    EXPECT_EQ(shown[row - 1], expected[row - 1]) << row;

  // The trailing blank of entry 11 puts its dots at columns 18 to 21, after two blanks.
  EXPECT_EQ(shown[13].substr(14, 8), "S  .... ");
  // A span of 1 shows two dots, at columns 14 and 15.
  EXPECT_EQ(shown[11].substr(12, 4), " .. ");
  // "Done..." and the warning land where the dots before them left the cursor.
  EXPECT_EQ(shown[14].substr(0, 8), "Done... ");
  EXPECT_EQ(shown[16].substr(0, 10), "WARNING ! ");
  EXPECT_EQ(Console().column, 1);
  EXPECT_EQ(Console().row, 18);
}

// The whole timeline: three report lines, the spinner, each step's lead-in on its own row and its
// dots with the cursor on the row below, "Done...", the self-check and the warning, as the
// programme's fixture has it.
TEST(StartupReport, PausesInOrderWithTheCursorWhereTheScriptLeavesIt) {
  Recording recording;
  Record(recording, StartupReport);
  const std::vector<testing::PauseRecord>& pauses = recording.log.pauses;
  const std::vector<testing::FixturePause>& expected = testing::ReportPausesFixture();
  ASSERT_EQ(pauses.size(), expected.size());
  for (std::size_t index = 0; index < pauses.size(); ++index) {
    EXPECT_EQ(pauses[index].start_ns, expected[index].start_ms * kNsPerMs) << "pause " << index;
    EXPECT_EQ(pauses[index].length_ns, expected[index].ms * kNsPerMs) << "pause " << index;
    EXPECT_EQ(pauses[index].column, expected[index].column) << "pause " << index;
    EXPECT_EQ(pauses[index].row, expected[index].row) << "pause " << index;
  }
  EXPECT_EQ(recording.log.TotalMs(), testing::CallNamed("StartupReport").pauses_ms);
  // The phases the screen tests below count on.
  EXPECT_EQ(expected[kFirstSpinnerPause].ms, 100);
  EXPECT_EQ(expected[kFirstLeadInPause].row, 4);
  EXPECT_EQ(expected[kDonePause].row, 16);
  EXPECT_EQ(expected[kWarningPause].row, 18);
}

TEST(StartupReport, ShowsEachWriteBeforeThePauseThatFollowsIt) {
  Recording recording;
  Record(recording, StartupReport);
  const Screen final_screen = ReadExpectedScreen();
  ASSERT_EQ(recording.screens.size(), 188u);

  const std::string frames = "|/-\\";
  int dots_written = 0;
  for (std::size_t pause = 0; pause < recording.screens.size(); ++pause) {
    SCOPED_TRACE("pause " + std::to_string(pause));
    const Screen& screen = recording.screens[pause];
    const bool spinner_on_row_4 = pause >= kFirstSpinnerPause && pause <= kFirstLeadInPause;
    if (spinner_on_row_4) {
      // Through the first lead-in the spinner's last frame, the backslash, is still there.
      const std::size_t frame = std::min(pause - kFirstSpinnerPause, std::size_t{79}) % 4;
      EXPECT_EQ(screen[3], Padded(std::string(1, frames[frame])));
    }
    for (int row = 1; row <= kConsoleRows; ++row) {
      if (row == 4 && spinner_on_row_4) continue;
      EXPECT_TRUE(IsWrittenPartOf(screen[row - 1], final_screen[row - 1])) << "row " << row;
    }
    // Each dot is on screen through its own pause: the first right after its label, the rest one
    // per pause. Rows 1 and 15 hold dots of the report lines, not progress dots.
    if (recording.log.pauses[pause].length_ns == kDotPauseMs * kNsPerMs) ++dots_written;
    int dots_shown = 0;
    for (int row = 4; row <= 16; ++row) {
      if (row != 15)
        dots_shown +=
            static_cast<int>(std::count(screen[row - 1].begin(), screen[row - 1].end(), '.'));
    }
    EXPECT_EQ(dots_shown, dots_written);
  }
  // The first label covers the backslash without a pause between them.
  EXPECT_EQ(recording.screens[kFirstLeadInPause + 1][3], Padded("iNiT THe PRoCeSSoR ."));
  EXPECT_EQ(recording.screens[kDonePause][14], Padded("Done..."));
}

struct StepCase {
  const char* name;
  std::int16_t dotSpan;
  const char* row_shown;
  std::vector<std::int64_t> pauses_ms;
};

// Test names and failures show the case's name, not its bytes (pointers among them), so that
// they stay the same from run to run.
void PrintTo(const StepCase& step, std::ostream* out) {
  *out << step.name;
}

class PrintBootStepSpan : public ::testing::TestWithParam<StepCase> {};

TEST_P(PrintBootStepSpan, ShowsOneDotMoreThanTheSpan) {
  const StepCase& step = GetParam();
  Recording recording;
  Record(recording, [&] { PrintBootStep("iNiT PaLeTTe", 12, step.dotSpan, 3000); });
  EXPECT_EQ(ConsoleRowText(12), Padded(step.row_shown));
  ASSERT_EQ(recording.log.pauses.size(), step.pauses_ms.size());
  for (std::size_t pause = 0; pause < step.pauses_ms.size(); ++pause) {
    EXPECT_EQ(recording.log.pauses[pause].length_ns, step.pauses_ms[pause] * kNsPerMs);
    // Dots wait with the cursor on the row below the step.
    if (pause > 0) {
      EXPECT_EQ(recording.log.pauses[pause].row, 13);
    }
  }
  EXPECT_EQ(Console().column, 1);
  EXPECT_EQ(Console().row, 13);
}

INSTANTIATE_TEST_SUITE_P(Spans, PrintBootStepSpan,
                         ::testing::Values(StepCase{"Negative", -1, "iNiT PaLeTTe", {3000}},
                                           StepCase{"VeryNegative", -20, "iNiT PaLeTTe", {3000}},
                                           StepCase{"Zero", 0, "iNiT PaLeTTe .", {3000, 600}},
                                           StepCase{"One", 1, "iNiT PaLeTTe ..", {3000, 600, 600}}),
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                           return std::string(info.param.name);
                         });

struct BreakCase {
  const char* name;
  std::size_t break_during_pause;
  // Pauses made before the next console write, the interrupted one included.
  std::size_t pauses_made;
  // Where "^C" shows: where the next write would have started.
  int column;
  int row;
};

void PrintTo(const BreakCase& broken, std::ostream* out) {
  *out << broken.name;
}

class StartupReportBreak : public ::testing::TestWithParam<BreakCase> {};

TEST_P(StartupReportBreak, EchoesCaretCAtTheNextWriteAndEnds) {
  const BreakCase& broken = GetParam();
  Recording recording;
  Record(recording, StartupReport, broken.break_during_pause);
  EXPECT_EQ(recording.exit_code, 255);
  EXPECT_EQ(recording.log.pauses.size(), broken.pauses_made);
  const std::string row_text = ConsoleRowText(broken.row);
  // The interrupted write puts down nothing of its own.
  EXPECT_EQ(row_text.substr(broken.column - 1),
            Padded("^C").substr(0, kConsoleColumns + 1 - broken.column));
  EXPECT_EQ(Console().column, 1);
  EXPECT_EQ(Console().row, broken.row + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Pauses, StartupReportBreak,
    ::testing::Values(
        BreakCase{"AfterTheFirstReportLine", 0, 1, 1, 2},
        // The spinner moves the cursor back before it writes, so "^C" covers the bar.
        BreakCase{"DuringTheFirstSpinnerFrame", kFirstSpinnerPause, kFirstSpinnerPause + 1, 1, 4},
        BreakCase{"DuringTheFirstLeadIn", kFirstLeadInPause, kFirstLeadInPause + 1, 1, 4},
        BreakCase{"DuringTheFirstDot", kFirstLeadInPause + 1, kFirstLeadInPause + 2, 21, 4},
        // The self-check's lead-in comes before its first write, so it still runs.
        BreakCase{"DuringDone", kDonePause, kSelfCheckLeadInPause + 1, 1, 16}),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace intro
