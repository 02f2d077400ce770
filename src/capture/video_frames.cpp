// Frame differences and the conversions to planar RGB and to BT.709 4:2:0. The conversion works
// from the 16 colours of the frame: each is converted once, in 256ths of a level, and a
// colour-difference sample sums the four pixels under it before rounding, so that an enlarged pixel
// keeps its exact colour.
#include "capture/video_frames.h"
#include "backends/shared/pacing/time_units.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace intro::capture {
namespace {

// Finds which part of a new frame looks different, writes that part into the encoder's planes, and
// turns nanosecond offsets into clock ticks. The frame functions work on a ShownFrame owned by the
// caller: ShownDifference compares new pixels with it, TakeFrame brings it up to date, and the two
// converters read it. The comparison must therefore come before TakeFrame, which overwrites the
// old picture, and the conversion after it. Nothing is remembered here between calls.
constexpr std::int64_t kNsPerSecond = 1'000'000'000;
constexpr double kRedWeight = 0.2126;
constexpr double kBlueWeight = 0.0722;
// Derived so that the three weights sum to one: a grey then has a luma equal to its own level and
// colour differences of zero.
constexpr double kGreenWeight = 1.0 - kRedWeight - kBlueWeight;
constexpr double kLumaRange = 219.0;
constexpr double kChromaRange = 224.0;
constexpr double kFraction = 256.0;

// Limited-range levels multiplied by 256 and not yet rounded to bytes. The largest is 240 * 256 =
// 61440, so a sum of four fits easily in an int.
struct Levels256 {
  int y;
  int cb;
  int cr;
};

Levels256 LevelsOf(Rgb rgb) {
  const double red = rgb.red / 255.0;
  const double green = rgb.green / 255.0;
  const double blue = rgb.blue / 255.0;
  const double luma = kRedWeight * red + kGreenWeight * green + kBlueWeight * blue;
  // The divisors scale both differences to -0.5..0.5. Pure blue has luma 0.0722, so cb is 0.9278 /
  // 1.8556 = 0.5 and its level 128 + 112 = 240.
  const double cb = (blue - luma) / (2 * (1 - kBlueWeight));
  const double cr = (red - luma) / (2 * (1 - kRedWeight));
  return Levels256{static_cast<int>(std::lround((16 + kLumaRange * luma) * kFraction)),
                   static_cast<int>(std::lround((128 + kChromaRange * cb) * kFraction)),
                   static_cast<int>(std::lround((128 + kChromaRange * cr) * kFraction))};
}

// Divides a sum of `parts` levels in 256ths, adding half the divisor first so that it rounds to
// nearest. White's luma gives (60160 + 128) / 256 = 235. The sum must not be negative.
std::uint8_t RoundedLevel(int sum, int parts) {
  const int whole = parts * static_cast<int>(kFraction);
  return static_cast<std::uint8_t>((sum + whole / 2) / whole);
}

// The scale is a template argument, so the divisions in the inner loops are by a constant. Pixels
// just outside `area` may be read because of the widening, so `shown` must hold the whole current
// picture.
template <int kScale>
void ConvertScaled(const ShownFrame& shown, const ChangedArea& area, const FramePlanes& planes) {
  std::array<Levels256, kPaletteEntries> levels;
  std::array<std::uint8_t, kPaletteEntries> luma;
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    levels[entry] = LevelsOf(shown.colours[entry]);
    luma[entry] = RoundedLevel(levels[entry].y, 1);
  }
  // The output area, widened to whole colour-difference samples.
  const int x_from = area.left * kScale / 2 * 2;
  // The last column is made odd, as the first is made even. At scale 3, pixel 1 alone covers
  // columns 3..5, which become 2..5.
  const int x_to = ((area.right + 1) * kScale + 1) / 2 * 2 - 1;
  const int y_from = area.top * kScale / 2 * 2;
  const int y_to = ((area.bottom + 1) * kScale + 1) / 2 * 2 - 1;
  const std::uint8_t* pixels = shown.pixels.data();
  for (int y = y_from; y <= y_to; ++y) {
    std::uint8_t* out = planes.data[0] + static_cast<std::ptrdiff_t>(y) * planes.stride[0];
    // Output rows from the same source row are identical, so the one above is copied. The first
    // row is always computed, since the row above it was not written by this call.
    if (y > y_from && y / kScale == (y - 1) / kScale) {
      std::memcpy(out + x_from, out - planes.stride[0] + x_from, x_to - x_from + 1);
      continue;
    }
    const std::uint8_t* row = pixels + (y / kScale) * kSurfaceWidthPx;
    for (int x = x_from; x <= x_to; ++x)
      out[x] = luma[row[x / kScale]];
  }
  for (int chroma_y = y_from / 2; chroma_y <= y_to / 2; ++chroma_y) {
    const std::uint8_t* upper = pixels + (chroma_y * 2 / kScale) * kSurfaceWidthPx;
    const std::uint8_t* lower = pixels + ((chroma_y * 2 + 1) / kScale) * kSurfaceWidthPx;
    std::uint8_t* cb_out =
        planes.data[1] + static_cast<std::ptrdiff_t>(chroma_y) * planes.stride[1];
    std::uint8_t* cr_out =
        planes.data[2] + static_cast<std::ptrdiff_t>(chroma_y) * planes.stride[2];
    for (int chroma_x = x_from / 2; chroma_x <= x_to / 2; ++chroma_x) {
      // The two columns under a sample can fall in different pixels: at scale 3, sample 1 covers
      // columns 2 and 3, which are pixels 0 and 1. At scales 2 and 4 they always share a pixel.
      const int left = chroma_x * 2 / kScale;
      const int right = (chroma_x * 2 + 1) / kScale;
      const Levels256& a = levels[upper[left]];
      const Levels256& b = levels[upper[right]];
      const Levels256& c = levels[lower[left]];
      const Levels256& d = levels[lower[right]];
      cb_out[chroma_x] = RoundedLevel(a.cb + b.cb + c.cb + d.cb, 4);
      cr_out[chroma_x] = RoundedLevel(a.cr + b.cr + c.cr + d.cr, 4);
    }
  }
}

}  // namespace

ChangedArea ShownDifference(const ShownFrame& shown, FramePixels pixels,
                            const std::array<Rgb, kPaletteEntries>& colours,
                            const ChangedArea& changed) {
  const bool same_colours = colours == shown.colours;
  // New colours can alter the look of pixels whose numbers stayed the same, so the whole frame is
  // then searched.
  const ChangedArea looked_at = same_colours ? changed : kWholeFrame;
  ChangedArea difference;
  for (int y = looked_at.top; y <= looked_at.bottom && !looked_at.Empty(); ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * kSurfaceWidthPx;
    const std::uint8_t* before = shown.pixels.data() + row;
    const std::uint8_t* after = pixels.data() + row;
    const int width = looked_at.right - looked_at.left + 1;
    // Equal numbers prove equal looks only while the colours are unchanged. Unequal numbers may
    // still show the same colour, so such a row goes on to the comparison by colour.
    if (same_colours && std::memcmp(before + looked_at.left, after + looked_at.left, width) == 0)
      continue;
    // Starting values that cross over, so a row without a visible difference leaves `last` below
    // `first` and is skipped.
    int first = looked_at.right + 1;
    int last = looked_at.left - 1;
    for (int x = looked_at.left; x <= looked_at.right; ++x) {
      if (shown.colours[before[x]] == colours[after[x]]) continue;
      first = std::min(first, x);
      last = x;
    }
    if (last < first) continue;
    difference = Union(difference, ChangedArea{first, y, last, y});
  }
  return difference;
}

// Every pixel whose number differs from `shown` must lie inside `changed`; one left out would keep
// its old number and be shown in the new colours. The colours are replaced even when the area is
// empty.
void TakeFrame(ShownFrame& shown, FramePixels pixels,
               const std::array<Rgb, kPaletteEntries>& colours, const ChangedArea& changed) {
  shown.colours = colours;
  if (changed.Empty()) return;
  for (int y = changed.top; y <= changed.bottom; ++y) {
    const std::size_t start = static_cast<std::size_t>(y) * kSurfaceWidthPx + changed.left;
    std::memcpy(shown.pixels.data() + start, pixels.data() + start,
                changed.right - changed.left + 1);
  }
}

std::array<std::uint8_t, kPaletteEntries> LowestEntriesOfEachColour(
    const std::array<Rgb, kPaletteEntries>& colours) {
  std::array<std::uint8_t, kPaletteEntries> lowest{};
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    int first = 0;
    // Stops at `entry` itself at the latest, so it needs no bound. If entries 0 and 5 are both
    // black, entry 5 gets 0.
    while (!(colours[first] == colours[entry]))
      ++first;
    lowest[entry] = static_cast<std::uint8_t>(first);
  }
  return lowest;
}

YCbCr Bt709LimitedFromRgb(Rgb rgb) {
  const Levels256 levels = LevelsOf(rgb);
  return YCbCr{RoundedLevel(levels.y, 1), RoundedLevel(levels.cb, 1), RoundedLevel(levels.cr, 1)};
}

// Planar RGB has a sample for each pixel in every plane, so the area needs no widening. Samples
// outside it are left as they are.
void ConvertToGbr(const ShownFrame& shown, const ChangedArea& area, const FramePlanes& planes) {
  for (int y = area.top; y <= area.bottom && !area.Empty(); ++y) {
    const std::uint8_t* row = shown.pixels.data() + static_cast<std::size_t>(y) * kSurfaceWidthPx;
    std::uint8_t* green = planes.data[0] + static_cast<std::ptrdiff_t>(y) * planes.stride[0];
    std::uint8_t* blue = planes.data[1] + static_cast<std::ptrdiff_t>(y) * planes.stride[1];
    std::uint8_t* red = planes.data[2] + static_cast<std::ptrdiff_t>(y) * planes.stride[2];
    for (int x = area.left; x <= area.right; ++x) {
      const Rgb& colour = shown.colours[row[x]];
      green[x] = colour.green;
      blue[x] = colour.blue;
      red[x] = colour.red;
    }
  }
}

void ConvertToYuv420(const ShownFrame& shown, int scale, const ChangedArea& area,
                     const FramePlanes& planes) {
  if (area.Empty()) return;
  // Any scale other than 1 to 3 is handled as 4, so the planes must be large enough for that.
  switch (scale) {
    case 1:
      return ConvertScaled<1>(shown, area, planes);
    case 2:
      return ConvertScaled<2>(shown, area, planes);
    case 3:
      return ConvertScaled<3>(shown, area, planes);
    default:
      return ConvertScaled<4>(shown, area, planes);
  }
}

std::int64_t FirstTickAtOrAfter(std::int64_t offset_ns, std::int64_t ticks_per_second) {
  // Split so that the product stays far from overflow for any instant of the programme.
  const std::int64_t whole_seconds = offset_ns / kNsPerSecond;
  const std::int64_t rest_ns = offset_ns % kNsPerSecond;
  // Adding one less than the divisor rounds a partial tick up. At 60 ticks a second, 1,500,000,000
  // ns gives 60 + 30 = 90, and one nanosecond more gives 91.
  return whole_seconds * ticks_per_second +
         (rest_ns * ticks_per_second + kNsPerSecond - 1) / kNsPerSecond;
}

}  // namespace intro::capture
