// The pixels of a straight line, clipped to a width x height surface. Kept apart from the surface
// so that the rasterisation can be tested on its own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace intro {

// Calls plot(x, y) for each pixel of the line from (x1, y1) to (x2, y2), both ends included, that
// lies within 0 <= x < width and 0 <= y < height. The pixels are those of the whole line: one per
// step along the longer axis, the shorter coordinate rounded to the nearest, ties upwards. The ends
// are ordered by the longer axis first, so a line and its reverse cover the same pixels, and an
// erase that repeats a line in black removes it exactly. Only the steps that fall within the
// surface along the longer axis are walked, so far-off ends cost nothing.
template <typename Plot>
void ForEachLinePixel(int x1, int y1, int x2, int y2, int width, int height, Plot plot) {
  const bool x_major = std::abs(x2 - x1) >= std::abs(y2 - y1);
  int major1 = x_major ? x1 : y1;
  int major2 = x_major ? x2 : y2;
  int minor1 = x_major ? y1 : x1;
  int minor2 = x_major ? y2 : x2;
  if (major2 < major1) {
    std::swap(major1, major2);
    std::swap(minor1, minor2);
  }
  const int major_limit = x_major ? width : height;
  const int minor_limit = x_major ? height : width;
  const std::int64_t steps = major2 - major1;
  const std::int64_t rise = std::abs(minor2 - minor1);
  const int minor_sign = minor2 < minor1 ? -1 : 1;

  const std::int64_t first = std::max<std::int64_t>(0, -static_cast<std::int64_t>(major1));
  const std::int64_t last = std::min<std::int64_t>(steps, major_limit - 1 - major1);
  if (first > last) return;

  // Minor offset at step i is floor((2 * rise * i + steps) / (2 * steps)); walk it incrementally.
  const std::int64_t denominator = 2 * std::max<std::int64_t>(steps, 1);
  const std::int64_t numerator = 2 * rise * first + steps;
  std::int64_t offset = numerator / denominator;
  std::int64_t remainder = numerator % denominator;
  for (std::int64_t i = first; i <= last; ++i) {
    const std::int64_t minor = minor1 + minor_sign * offset;
    if (minor >= 0 && minor < minor_limit) {
      const int major = major1 + static_cast<int>(i);
      if (x_major) {
        plot(major, static_cast<int>(minor));
      } else {
        plot(static_cast<int>(minor), major);
      }
    }
    remainder += 2 * rise;
    if (remainder >= denominator) {
      remainder -= denominator;
      ++offset;
    }
  }
}

}  // namespace intro
