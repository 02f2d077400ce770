// The text console: an 80x25 screen of characters with a cursor, shown in the terminal the
// program was started from.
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

}  // namespace intro
