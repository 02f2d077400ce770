// The text console, the millisecond pause, the random integers and the process exit: the text
// screen, clock and process services the report and the scenes rely on.
#pragma once

#include <cstdint>
#include <string_view>

namespace intro {

inline constexpr int kConsoleColumns = 80;
inline constexpr int kConsoleRows = 25;

void ClearScreen();
// Column 1..80 and row 1..25; anything outside leaves the cursor where it was.
void MoveCursor(std::uint8_t column, std::uint8_t row);
void WriteText(std::string_view text);
void WriteText(char ch);
void WriteTextLine(std::string_view text);

void Pause(std::uint16_t pause_ms);

void SeedRandomFromClock();
// A uniform integer from 0 to n - 1 (0 when n is 0).
std::uint16_t RandomBelow(std::uint16_t n);

// Puts the terminal back as it was found and ends the process with `code`, printing nothing.
[[noreturn]] void ExitProgram(std::uint8_t code);

}  // namespace intro
