// Drawing the text screen: each character cell is the glyph the graphics surface draws text with,
// each of its eight rows shown twice, as the adapter's 16-row character cells showed a font of
// that shape.
#include "capture/text_screen.h"

#include <algorithm>

#include "backends/shared/pacing/time_units.h"
#include "machine/font.h"

namespace intro::capture {
namespace {

// The adapter's text mode shows the cursor for 16 of its 70 Hz frames, then hides it for 16.
constexpr std::int64_t kBlinkFramesPerPhase = 16;
constexpr std::int64_t kTextFramesPerSecond = 70;

}  // namespace

bool TextCursorShownAt(std::int64_t at_ns) {
  const std::int64_t phase = at_ns * kTextFramesPerSecond / (kBlinkFramesPerPhase * kNsPerSecond);
  return phase % 2 == 0;
}

void DrawTextScreen(const ConsoleScreen& screen, bool cursor_shown,
                    std::span<std::uint8_t, kSurfaceWidthPx * kSurfaceHeightPx> pixels) {
  std::fill(pixels.begin(), pixels.end(), kTextBackground);
  for (int row = 0; row < kConsoleRows; ++row) {
    for (int column = 0; column < kConsoleColumns; ++column) {
      const char ch = screen.cells[row][column];
      std::uint8_t* cell = pixels.data() +
                           (kTextTopPx + row * kTextCellHeightPx) * kSurfaceWidthPx +
                           column * kTextCellWidthPx;
      for (int glyph_row = 0; glyph_row < kGlyphSizePx; ++glyph_row) {
        const std::uint8_t bits = GlyphRow(ch, glyph_row);
        if (bits == 0) continue;
        for (int twice = 0; twice < 2; ++twice) {
          std::uint8_t* out = cell + (glyph_row * 2 + twice) * kSurfaceWidthPx;
          for (int x = 0; x < kTextCellWidthPx; ++x) {
            if (bits & (0x80 >> x)) out[x] = kTextForeground;
          }
        }
      }
    }
  }
  if (!cursor_shown) return;
  std::uint8_t* cursor_cell =
      pixels.data() + (kTextTopPx + (screen.row - 1) * kTextCellHeightPx) * kSurfaceWidthPx +
      (screen.column - 1) * kTextCellWidthPx;
  for (int y = kCursorFirstRowPx; y <= kCursorLastRowPx; ++y) {
    std::fill_n(cursor_cell + y * kSurfaceWidthPx, kTextCellWidthPx, kTextForeground);
  }
}

std::array<Rgb, kPaletteEntries> TextScreenColours() {
  std::array<Rgb, kPaletteEntries> colours{};
  colours[kTextForeground] = Rgb{170, 170, 170};
  return colours;
}

}  // namespace intro::capture
