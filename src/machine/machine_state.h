// What the virtual machine and the tests reach beyond the interface: the console model as it
// stands, the resets that put each part of the machine back to its state at program start, and
// the count of random draws.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "machine/console.h"

namespace intro {

struct ConsoleScreen {
  std::array<std::array<char, kConsoleColumns>, kConsoleRows> cells;
  int column = 1;
  int row = 1;
};

const ConsoleScreen& Console();
// Row 1..25 as 80 characters, trailing blanks kept.
std::string ConsoleRowText(int row);

void ResetGraphics();
void ResetConsole();
// Clears the console model and the terminal without the break check of the console writes; the
// graphics' close leaves the terminal so.
void ClearConsole();
// Shows the whole console on the terminal again, for when something else wrote on it meanwhile:
// the terminal cleared, every row as the model holds it, the cursor where the model has it.
void RedrawConsole();
// A pending break takes effect as it does at the console's writes: typed input dropped, "^C" and a
// line end shown, the program ended with exit code 255. Nothing when none is pending.
void HonourBreak();
void ResetRandom();
void ClearRequests();
// Draws made by RandomBelow since the last reset.
std::uint64_t RandomDrawCount();

}  // namespace intro
