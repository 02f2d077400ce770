// The graphics surface as the show draws on it: 640x480 pixels of colour numbers 0..15 seen
// through a 16-entry palette, with the operations and names of the classic PC graphics interface.
#pragma once

#include <cstdint>
#include <string_view>

namespace intro {

inline constexpr int kSurfaceWidthPx = 640;
inline constexpr int kSurfaceHeightPx = 480;
inline constexpr int kPaletteEntries = 16;

// Driver code that asks InitGraph to detect the display itself, and the driver and mode it reports
// after a good start: the 16-colour adapter at 640x480.
inline constexpr std::int16_t Detect = 0;
inline constexpr std::int16_t VGA = 9;
inline constexpr std::int16_t VGAHi = 2;
inline constexpr std::uint16_t DefaultFont = 0;
inline constexpr std::uint16_t HorizDir = 0;

// GraphResult codes.
inline constexpr std::int16_t grOk = 0;
inline constexpr std::int16_t grNotDetected = -2;
inline constexpr std::int16_t grFileNotFound = -3;
inline constexpr std::int16_t grInvalidDriver = -4;
inline constexpr std::int16_t grNoLoadMem = -5;

// A colour value is six bits of the 16-colour adapter's scheme: bits 0..2 add blue, green and
// red at two-thirds intensity, bits 3..5 at one-third.
struct PaletteType {
  std::uint8_t Size;
  std::int8_t Colors[kPaletteEntries];
};

void InitGraph(std::int16_t& graph_driver, std::int16_t& graph_mode, std::string_view driver_path);
std::int16_t GraphResult();
void CloseGraph();

void SetColor(std::uint16_t color);
void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void PutPixel(std::int16_t x, std::int16_t y, std::uint16_t color);
void SetTextStyle(std::uint16_t font, std::uint16_t direction, std::uint16_t char_size);
void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text);

void GetPalette(PaletteType& palette);
void SetPalette(std::uint16_t color_num, std::int16_t color);

}  // namespace intro
