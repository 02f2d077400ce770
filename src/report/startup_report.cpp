// The mock start-up report: joke hardware detection, a spinning cursor, pretend start-up steps
// filling up with dots, and a closing warning. Nothing is tested; every line, position and pause
// is scripted, and the only state carried between writes is the console's cursor.
#include "report/startup_report.h"

#include "machine/console.h"
#include "machine/pause.h"

namespace intro {
namespace {

constexpr std::uint8_t kSpinnerColumn = 1;
constexpr std::uint8_t kSpinnerRow = 4;
// Vertical bar, slash, hyphen, backslash.
constexpr std::array<char, 4> kSpinnerFrames = {124, 47, 45, 92};
constexpr std::uint16_t kSpinnerFrameMs = 100;
constexpr int kSpinnerCycles = 20;

constexpr std::uint16_t kDotPauseMs = 600;
constexpr int kSelfCheckEntry = 12;

constexpr int kDetectionLines = 3;
constexpr int kDoneLine = 4;
constexpr int kWarningLine = 5;

void PlayReportLine(int line) {
  PrintReportLine(kReportLines[line].text, kReportLines[line].pauseMs);
}

void PlayBootStepEntry(int entry) {
  const BootStep& step = BootStepTable[entry];
  PrintBootStep(step.text, step.row, step.dotSpan, step.leadInMs);
}

}  // namespace

void PrintReportLine(std::string_view text, std::uint16_t pauseMs) {
  WriteTextLine(text);
  Pause(pauseMs);
}

void SpinCursor() {
  for (int cycle = 1; cycle <= kSpinnerCycles; ++cycle) {
    for (const char frame : kSpinnerFrames) {
      MoveCursor(kSpinnerColumn, kSpinnerRow);
      WriteText(frame);
      Pause(kSpinnerFrameMs);
    }
    // The cursor rests on the spinner, so the first step's lead-in shows it there.
    MoveCursor(kSpinnerColumn, kSpinnerRow);
  }
}

void PrintBootStep(std::string_view text, std::uint8_t row, std::int16_t dotSpan,
                   std::uint16_t leadInMs) {
  Pause(leadInMs);
  MoveCursor(1, row);
  WriteTextLine(text);
  const auto label_length = static_cast<std::int16_t>(text.size());
  const std::int16_t first_dot_column = label_length + 2;
  for (std::int16_t column = first_dot_column; column <= first_dot_column + dotSpan; ++column) {
    MoveCursor(static_cast<std::uint8_t>(column), row);
    WriteTextLine(".");
    Pause(kDotPauseMs);
  }
}

void StartupReport() {
  ClearScreen();
  for (int line = 1; line <= kDetectionLines; ++line)
    PlayReportLine(line);
  SpinCursor();
  for (int entry = 1; entry < kSelfCheckEntry; ++entry)
    PlayBootStepEntry(entry);
  // "Done..." and the warning have no position of their own: each lands on the row below the
  // line end of the last dot before it.
  PlayReportLine(kDoneLine);
  PlayBootStepEntry(kSelfCheckEntry);
  PlayReportLine(kWarningLine);
}

}  // namespace intro
