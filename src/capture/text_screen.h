// The report's text screen as a PC's colour text mode showed it, drawn as a 640x480 picture of
// colour numbers: light grey on black, 8x16 character cells (the surface's 8x8 glyphs with every
// row doubled) filling 640x400 in the middle of the frame, and the blinking underline cursor.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "machine/machine_state.h"
#include "machine/surface.h"

namespace intro::capture {

inline constexpr int kTextCellWidthPx = 8;
inline constexpr int kTextCellHeightPx = 16;
// The 400 rows of text stand in the middle of the 480 rows of the frame.
inline constexpr int kTextTopPx = (kSurfaceHeightPx - kConsoleRows * kTextCellHeightPx) / 2;
// The colour numbers of the report's text and of its background: light grey and black.
inline constexpr std::uint8_t kTextForeground = 7;
inline constexpr std::uint8_t kTextBackground = 0;
// The cursor covers these two pixel rows of its cell, as the adapter's default underline does.
inline constexpr int kCursorFirstRowPx = 13;
inline constexpr int kCursorLastRowPx = 14;

// Whether the blinking cursor is lit `at_ns` after the start of the programme.
bool TextCursorShownAt(std::int64_t at_ns);

// Draws `screen` into `pixels` (640x480, row by row), its cursor only when `cursor_shown`.
void DrawTextScreen(const ConsoleScreen& screen, bool cursor_shown,
                    std::span<std::uint8_t, kSurfaceWidthPx * kSurfaceHeightPx> pixels);

// The colours the text screen's colour numbers show: black and light grey (170, 170, 170); the
// other entries are never used and show black.
std::array<Rgb, kPaletteEntries> TextScreenColours();

}  // namespace intro::capture
