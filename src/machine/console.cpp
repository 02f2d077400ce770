// The text console: an 80x25 model of cells and cursor, mirrored to the terminal with VT
// sequences after every operation, so that what the terminal shows and where its cursor stands
// always match the model before the next operation begins.
#include <string>

#include "backends/backend.h"
#include "machine/console.h"
#include "machine/early_end.h"
#include "machine/exit.h"
#include "machine/machine_state.h"

namespace intro {
namespace {

ConsoleScreen BlankScreen() {
  ConsoleScreen blank;
  for (auto& row : blank.cells)
    row.fill(' ');
  return blank;
}

ConsoleScreen screen = BlankScreen();

// The terminal bytes of the operation under way.
std::string output;
bool repaint_needed = false;

void AppendCursorPosition(std::string& bytes, int column, int row) {
  bytes += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

void ScrollUp() {
  for (int row = 1; row < kConsoleRows; ++row)
    screen.cells[row - 1] = screen.cells[row];
  screen.cells[kConsoleRows - 1].fill(' ');
  repaint_needed = true;
}

void NewLine() {
  screen.column = 1;
  if (screen.row == kConsoleRows) {
    ScrollUp();
  } else {
    ++screen.row;
  }
}

void PutChar(char ch) {
  screen.cells[screen.row - 1][screen.column - 1] = ch;
  // Only printable characters reach the terminal, so that no text can act as a control sequence.
  output += (ch >= ' ' && ch <= '~') ? ch : '?';
  if (screen.column == kConsoleColumns) {
    NewLine();
  } else {
    ++screen.column;
  }
}

// Sends what the operation changed and places the terminal's cursor on the model's. After a
// scroll the whole screen is sent again, since the terminal may have more rows than the console.
void Flush() {
  if (repaint_needed) {
    output = "\x1b[H";
    for (int row = 1; row <= kConsoleRows; ++row) {
      AppendCursorPosition(output, 1, row);
      output += ConsoleRowText(row);
    }
    repaint_needed = false;
  }
  AppendCursorPosition(output, screen.column, screen.row);
  backend::WriteTerminal(output);
  output.clear();
}

}  // namespace

const ConsoleScreen& Console() {
  return screen;
}

std::string ConsoleRowText(int row) {
  const auto& cells = screen.cells[row - 1];
  return std::string(cells.begin(), cells.end());
}

void ResetConsole() {
  screen = BlankScreen();
  output.clear();
  repaint_needed = false;
}

void ClearConsole() {
  ResetConsole();
  output = "\x1b[H\x1b[2J";
  Flush();
}

// The terminal is cleared first, so each row is sent only up to its last character that is not
// a blank: a terminal narrower or shorter than the console then wraps and scrolls no more than
// it did when the rows were written.
void RedrawConsole() {
  std::string bytes = "\x1b[H\x1b[2J";
  for (int row = 1; row <= kConsoleRows; ++row) {
    std::string text = ConsoleRowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    if (text.empty()) continue;
    AppendCursorPosition(bytes, 1, row);
    bytes += text;
  }
  AppendCursorPosition(bytes, screen.column, screen.row);
  backend::WriteTerminal(bytes);
}

void ClearScreen() {
  HonourBreak();
  ClearConsole();
}

void MoveCursor(std::uint8_t column, std::uint8_t row) {
  if (column < 1 || column > kConsoleColumns || row < 1 || row > kConsoleRows) return;
  screen.column = column;
  screen.row = row;
  Flush();
}

void WriteText(std::string_view text) {
  HonourBreak();
  for (const char ch : text)
    PutChar(ch);
  Flush();
}

void WriteText(char ch) {
  WriteText(std::string_view(&ch, 1));
}

void WriteTextLine(std::string_view text) {
  HonourBreak();
  for (const char ch : text)
    PutChar(ch);
  NewLine();
  Flush();
}

// Every console write begins here, so that a break during the report takes effect at the next one.
void HonourBreak() {
  if (!BreakRequested()) return;
  backend::DiscardTypedInput();
  PutChar('^');
  PutChar('C');
  NewLine();
  Flush();
  ExitProgram(255);
}

}  // namespace intro
