// The arithmetic of the video's frames, kept apart from the encoder library: which part of a
// frame shows something new, the colours as the encoded forms hold them (planar RGB, or BT.709 at
// limited range in 4:2:0) and the presentation instants on the encoder's clock.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/surface.h"

namespace intro::capture {

inline constexpr int kFramePixels = kSurfaceWidthPx * kSurfaceHeightPx;
using FramePixels = std::span<const std::uint8_t, kFramePixels>;

// A picture as a display shows it: 640x480 colour numbers and the colours they show.
struct ShownFrame {
  std::array<std::uint8_t, kFramePixels> pixels{};
  std::array<Rgb, kPaletteEntries> colours{};
};

inline constexpr ChangedArea kWholeFrame{0, 0, kSurfaceWidthPx - 1, kSurfaceHeightPx - 1};

// The smallest rectangle holding every pixel that `pixels` seen in `colours` shows in another
// colour than `shown`; empty when nothing looks different. With the colours unchanged only
// `changed` is looked at, since the numbers outside it are those of `shown`.
ChangedArea ShownDifference(const ShownFrame& shown, FramePixels pixels,
                            const std::array<Rgb, kPaletteEntries>& colours,
                            const ChangedArea& changed);
// Makes `shown` hold `pixels` in `colours`, copying only the area `changed`.
void TakeFrame(ShownFrame& shown, FramePixels pixels,
               const std::array<Rgb, kPaletteEntries>& colours, const ChangedArea& changed);

// For each entry, the lowest entry showing the same colour: a picture drawn in these shows the
// same, and no entry it uses repeats another's colour.
std::array<std::uint8_t, kPaletteEntries> LowestEntriesOfEachColour(
    const std::array<Rgb, kPaletteEntries>& colours);

// Luma and the two colour differences of BT.709 at limited range (16..235, 16..240), rounded.
struct YCbCr {
  std::uint8_t y;
  std::uint8_t cb;
  std::uint8_t cr;
  bool operator==(const YCbCr&) const = default;
};
YCbCr Bt709LimitedFromRgb(Rgb rgb);

struct FramePlanes {
  std::array<std::uint8_t*, 3> data;
  std::array<int, 3> stride;
};

// Writes the pixels of `area` of `shown` into planar RGB of 640x480, in the encoder's order of
// planes: green, blue, red.
void ConvertToGbr(const ShownFrame& shown, const ChangedArea& area, const FramePlanes& planes);

// Writes the part of the frame that covers `area` of `shown`, every pixel enlarged to
// scale x scale (1 to 4), into 4:2:0 planes of 640*scale x 480*scale. Each colour-difference
// sample is the mean of the four pixels it stands for.
void ConvertToYuv420(const ShownFrame& shown, int scale, const ChangedArea& area,
                     const FramePlanes& planes);

// The first tick of a clock of `ticks_per_second` at or after `offset_ns` (>= 0).
std::int64_t FirstTickAtOrAfter(std::int64_t offset_ns, std::int64_t ticks_per_second);

}  // namespace intro::capture
