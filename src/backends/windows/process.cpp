// The Windows program's console and process. The console is the program's own whatever standard
// output and input were redirected to, as the Linux program writes to its controlling terminal:
// when they are not the console, the console is opened by name (CONOUT$, CONIN$), so that
// `intro.exe > out.txt` shows the report and writes nothing to the file. Only a process with no
// console at all (started detached) writes the console's bytes, VT sequences as they are, to
// standard output. The console's model is mirrored into the console window through the console's
// own calls, not VT sequences, which the classic console and wine's do not all understand: the
// rows that differ from what it shows are written in place, and its cursor is put where the
// model's stands. The 80x25 screen is the top left of the console window's view as the program
// found it; a clear blanks the whole view in the colours found at the start. Typed keys are
// neither echoed nor read, and are dropped at the end; Ctrl-C becomes a break request, and so does
// the console's close, which Windows follows with the end of the process a few seconds later. The
// console's input mode and cursor are put back on every way out.
#include <windows.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <string_view>

#include "backends/backend.h"
#include "backends/windows/process.h"
#include "machine/early_end.h"
#include "machine/machine_state.h"

namespace intro {
namespace {

HANDLE output = INVALID_HANDLE_VALUE;
HANDLE input = INVALID_HANDLE_VALUE;
bool output_is_console = false;
// Set from the console's handler thread when the console window closes.
std::atomic<bool> console_closing{false};
bool input_mode_taken = false;
DWORD found_input_mode = 0;
CONSOLE_CURSOR_INFO found_cursor{};
bool cursor_taken = false;
// The console window's view as found: where the 80x25 screen begins, what a clear blanks and in
// which colours.
SMALL_RECT view{};
WORD found_attributes = 0;
// The rows as the console window shows them, to write only those the model changed.
std::array<std::array<char, kConsoleColumns>, kConsoleRows> shown_rows{};

void BlankShownRows() {
  for (auto& row : shown_rows)
    row.fill(' ');
}

// The console's events, which it delivers on a thread of its own. Ctrl-C and Ctrl-Break are a
// break. Once this returns from the console's close, Windows ends the process with a code of its
// own, and it does so anyway a few seconds later (5 s by default): the show's thread ends the
// process with 255 within that time, its pause cut short, the console's mode put back, while this
// thread waits to be ended with it. Logoff and shutdown come to the window instead (a program
// that uses windows gets no console event for them).
BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      RequestBreak();
      windows::WakeWait();
      return TRUE;
    case CTRL_CLOSE_EVENT:
      console_closing = true;
      RequestBreak();
      windows::WakeWait();
      Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

// The standard handle when it is the console's, else the console itself, opened by `name` (with
// no console at all, the standard handle as it is). The process's end closes what it opened.
HANDLE ConsoleHandle(DWORD standard, const wchar_t* name) {
  const HANDLE given = GetStdHandle(standard);
  DWORD mode = 0;
  if (given != INVALID_HANDLE_VALUE && given != nullptr && GetConsoleMode(given, &mode)) {
    return given;
  }
  const HANDLE console =
      CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  return console != INVALID_HANDLE_VALUE ? console : given;
}

void GiveConsoleBack() {
  if (input_mode_taken) {
    FlushConsoleInputBuffer(input);
    SetConsoleMode(input, found_input_mode);
    input_mode_taken = false;
  }
  if (cursor_taken) {
    SetConsoleCursorInfo(output, &found_cursor);
    cursor_taken = false;
  }
}

void ClearView() {
  const DWORD cells = static_cast<DWORD>(view.Right - view.Left + 1) *
                      static_cast<DWORD>(view.Bottom - view.Top + 1);
  const COORD corner{view.Left, view.Top};
  DWORD written = 0;
  FillConsoleOutputCharacterA(output, ' ', cells, corner, &written);
  FillConsoleOutputAttribute(output, found_attributes, cells, corner, &written);
  BlankShownRows();
}

void MirrorConsole(std::string_view bytes) {
  if (bytes.find("\x1b[2J") != std::string_view::npos) ClearView();
  const ConsoleScreen& screen = Console();
  for (int row = 0; row < kConsoleRows; ++row) {
    std::array<char, kConsoleColumns> text = screen.cells[row];
    // Only printable characters reach the console, as in a terminal.
    for (char& ch : text) {
      if (ch < ' ' || ch > '~') ch = '?';
    }
    if (text == shown_rows[row]) continue;
    DWORD written = 0;
    WriteConsoleOutputCharacterA(output, text.data(), kConsoleColumns,
                                 COORD{view.Left, static_cast<SHORT>(view.Top + row)}, &written);
    shown_rows[row] = text;
  }
  SetConsoleCursorPosition(output, COORD{static_cast<SHORT>(view.Left + screen.column - 1),
                                         static_cast<SHORT>(view.Top + screen.row - 1)});
}

void WriteBytes(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    // Whatever takes the output and has gone takes nothing more; the show goes on without it.
    if (!WriteFile(output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written == 0) {
      return;
    }
    bytes.remove_prefix(written);
  }
}

}  // namespace

bool windows::ConsoleClosing() {
  return console_closing;
}

namespace backend {

void Start() {
  output = ConsoleHandle(STD_OUTPUT_HANDLE, L"CONOUT$");
  input = ConsoleHandle(STD_INPUT_HANDLE, L"CONIN$");
  CONSOLE_SCREEN_BUFFER_INFO buffer{};
  output_is_console = GetConsoleScreenBufferInfo(output, &buffer) != 0;
  if (output_is_console) {
    view = buffer.srWindow;
    found_attributes = buffer.wAttributes;
    BlankShownRows();
    // The report's spinner and dots are followed by the cursor.
    cursor_taken = GetConsoleCursorInfo(output, &found_cursor) != 0;
    if (cursor_taken) {
      CONSOLE_CURSOR_INFO shown = found_cursor;
      shown.bVisible = TRUE;
      SetConsoleCursorInfo(output, &shown);
    }
  }
  if (GetConsoleMode(input, &found_input_mode)) {
    input_mode_taken = true;
    SetConsoleMode(input,
                   (found_input_mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT | ENABLE_LINE_INPUT)) |
                       ENABLE_PROCESSED_INPUT);
  }
  windows::OpenWaits();
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void WriteTerminal(std::string_view bytes) {
  if (output_is_console) {
    MirrorConsole(bytes);
  } else {
    WriteBytes(bytes);
  }
}

void DiscardTypedInput() {
  if (input_mode_taken) FlushConsoleInputBuffer(input);
}

void EndProcess(int code) {
  CloseDisplay();
  std::fflush(nullptr);
  GiveConsoleBack();
  windows::CloseWaits();
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace backend
}  // namespace intro
