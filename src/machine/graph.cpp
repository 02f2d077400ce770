// The graphics surface: colour numbers in memory, the palette they are shown through, the current
// colour and text size, and the drawing operations. Every change lands on the surface at once and
// is handed to the backend, which decides when a display shows it.
#include <algorithm>
#include <utility>

#include "backends/backend.h"
#include "machine/early_end.h"
#include "machine/font.h"
#include "machine/graph.h"
#include "machine/line_raster.h"
#include "machine/machine_state.h"
#include "machine/surface.h"

namespace intro {
namespace {

// Black, blue, green, cyan, red, magenta, brown, light grey, dark grey, light blue, light green,
// light cyan, light red, light magenta, yellow, white.
constexpr std::int8_t kDefaultColours[kPaletteEntries] = {0,  1,  2,  3,  4,  5,  20, 7,
                                                          56, 57, 58, 59, 60, 61, 62, 63};
constexpr std::int16_t kLargestColourValue = 63;

GraphicsState graphics;

void Plot(int x_px, int y_px, std::uint8_t color) {
  std::uint8_t& pixel = graphics.pixels[static_cast<std::size_t>(y_px) * kSurfaceWidthPx + x_px];
  if (pixel == color) return;
  pixel = color;
  graphics.changed_tiles.MarkPixel(x_px, y_px);
}

bool OnSurface(int x_px, int y_px) {
  return x_px >= 0 && x_px < kSurfaceWidthPx && y_px >= 0 && y_px < kSurfaceHeightPx;
}

// Called once a drawing operation has marked the tiles it changed: the backend may show them.
void DrawingDone() {
  if (!graphics.changed_tiles.Empty()) backend::SurfaceChanged();
}

void WholeSurfaceChanged() {
  graphics.changed_tiles.MarkAll();
  DrawingDone();
}

void StartFresh() {
  graphics.pixels.fill(0);
  graphics.palette.Size = kPaletteEntries;
  std::copy(std::begin(kDefaultColours), std::end(kDefaultColours), graphics.palette.Colors);
  graphics.color = 15;
  graphics.text_size = 1;
  graphics.palette_written_since_shown = 0;
}

}  // namespace

Rgb ColourValueToRgb(std::int8_t colour_value) {
  const auto level = [colour_value](int strong_bit, int weak_bit) {
    return static_cast<std::uint8_t>(((colour_value >> strong_bit) & 1) * 0xAA +
                                     ((colour_value >> weak_bit) & 1) * 0x55);
  };
  return Rgb{level(2, 5), level(1, 4), level(0, 3)};
}

const GraphicsState& Graphics() {
  return graphics;
}

std::uint8_t PixelAt(int x_px, int y_px) {
  return graphics.pixels[static_cast<std::size_t>(y_px) * kSurfaceWidthPx + x_px];
}

std::array<Rgb, kPaletteEntries> ShownColours() {
  std::array<Rgb, kPaletteEntries> colours{};
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    colours[entry] = ColourValueToRgb(graphics.palette.Colors[entry]);
  }
  return colours;
}

void MarkSurfaceShown() {
  graphics.changed_tiles = ChangedTiles{};
  graphics.palette_written_since_shown = 0;
}

void ResetGraphics() {
  graphics = GraphicsState{};
}

// The display driver is part of the program, so nothing is loaded from `driver_path`; a display
// that cannot be opened is reported as not detected.
void InitGraph(std::int16_t& graph_driver, std::int16_t& graph_mode, std::string_view driver_path) {
  static_cast<void>(driver_path);
  if (!graphics.active && !backend::OpenDisplay()) {
    // A display that gave up for a break (a terminal's answers take a while) ends the program as a
    // break during the report does.
    HonourBreak();
    graphics.result = grNotDetected;
    graph_driver = grNotDetected;
    return;
  }
  graphics.active = true;
  graphics.result = grOk;
  graph_driver = VGA;
  graph_mode = VGAHi;
  StartFresh();
  WholeSurfaceChanged();
}

std::int16_t GraphResult() {
  return std::exchange(graphics.result, grOk);
}

void CloseGraph() {
  if (!graphics.active) return;
  backend::CloseDisplay();
  graphics.active = false;
  ClearConsole();
}

void SetColor(std::uint16_t color) {
  graphics.color = static_cast<std::uint8_t>(color & 15);
}

void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  if (!graphics.active) return;
  const std::uint8_t color = graphics.color;
  ForEachLinePixel(x1, y1, x2, y2, kSurfaceWidthPx, kSurfaceHeightPx,
                   [color](int x_px, int y_px) { Plot(x_px, y_px, color); });
  DrawingDone();
}

void PutPixel(std::int16_t x, std::int16_t y, std::uint16_t color) {
  if (!graphics.active || !OnSurface(x, y)) return;
  Plot(x, y, static_cast<std::uint8_t>(color & 15));
  DrawingDone();
}

// Only the 8x8 font drawn left to right exists, so the font and direction are not kept.
void SetTextStyle(std::uint16_t font, std::uint16_t direction, std::uint16_t char_size) {
  static_cast<void>(font);
  static_cast<void>(direction);
  graphics.text_size = std::max<std::uint16_t>(char_size, 1);
}

void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text) {
  if (!graphics.active) return;
  const int scale = graphics.text_size;
  const int cell_px = kGlyphSizePx * scale;
  int cell_x_px = x;
  for (const char ch : text) {
    if (cell_x_px >= kSurfaceWidthPx) break;
    for (int row = 0; row < kGlyphSizePx; ++row) {
      const std::uint8_t bits = GlyphRow(ch, row);
      for (int column = 0; column < kGlyphSizePx; ++column) {
        if ((bits & (0x80 >> column)) == 0) continue;
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            const int x_px = cell_x_px + column * scale + dx;
            const int y_px = y + row * scale + dy;
            if (OnSurface(x_px, y_px)) Plot(x_px, y_px, graphics.color);
          }
        }
      }
    }
    cell_x_px += cell_px;
  }
  DrawingDone();
}

void GetPalette(PaletteType& palette) {
  palette = graphics.palette;
}

// A second write to an entry before a display has shown the first waits for the next refresh, so
// that every palette a caller sets is seen at least once.
void SetPalette(std::uint16_t color_num, std::int16_t color) {
  if (!graphics.active || color_num >= graphics.palette.Size) return;
  if (color < 0 || color > kLargestColourValue) return;
  const auto entry_bit = static_cast<std::uint16_t>(1u << color_num);
  if (graphics.palette_written_since_shown & entry_bit) {
    backend::WaitForRefresh();
    EndShowIfInterrupted();
  }
  graphics.palette.Colors[color_num] = static_cast<std::int8_t>(color);
  graphics.palette_written_since_shown |= entry_bit;
  WholeSurfaceChanged();
}

}  // namespace intro
