// Helpers for the tests that look at the surface while a scene pauses: a watch that hands every
// pause of the scene to a check while the surface shows what the screen shows through it, and the
// first pixel where the surface differs from an expected picture.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "machine/surface.h"
#include "support.h"

namespace intro::testing {

inline constexpr std::uint8_t kBlack = 0;
inline constexpr std::uint8_t kRed = 4;

using Picture = std::array<std::uint8_t, kSurfaceWidthPx * kSurfaceHeightPx>;

inline Picture CurrentPicture() {
  return Graphics().pixels;
}

inline std::uint8_t PixelOf(const Picture& picture, int x_px, int y_px) {
  return picture[static_cast<std::size_t>(y_px) * kSurfaceWidthPx + x_px];
}

// The first pixel where the surface differs from `expected(x_px, y_px)`, or "" when none does.
template <typename Expected>
std::string FirstDifference(Expected expected) {
  for (int y_px = 0; y_px < kSurfaceHeightPx; ++y_px) {
    for (int x_px = 0; x_px < kSurfaceWidthPx; ++x_px) {
      const int actual = PixelAt(x_px, y_px);
      const int wanted = expected(x_px, y_px);
      if (actual != wanted) {
        return "(" + std::to_string(x_px) + ", " + std::to_string(y_px) + ") has colour " +
               std::to_string(actual) + ", not " + std::to_string(wanted);
      }
    }
  }
  return "";
}

// Records the pauses of the scene under watch and runs `check` during each of them, numbered from
// 1; the first fault a check reports is kept, so a broken scene gives one message, not hundreds.
struct PauseWatch {
  std::function<std::string(int pause_number)> check;
  std::vector<std::int64_t> lengths_ms;
  std::string first_fault;

  VirtualObserver Observer() {
    VirtualObserver observer;
    observer.time_passes = [this](std::int64_t from_ns, std::int64_t to_ns, bool is_pause) {
      if (!is_pause) return;
      lengths_ms.push_back((to_ns - from_ns) / kNsPerMs);
      if (!check) return;
      const int pause_number = static_cast<int>(lengths_ms.size());
      std::string fault = check(pause_number);
      if (!fault.empty() && first_fault.empty()) {
        first_fault = "pause " + std::to_string(pause_number) + ": " + fault;
      }
    };
    return observer;
  }

  // Forgets the pauses of the scenes that set the stage and watches those that come next.
  void Watch(std::function<std::string(int pause_number)> new_check = {}) {
    check = std::move(new_check);
    lengths_ms.clear();
    first_fault.clear();
  }

  std::int64_t TotalMs() const {
    std::int64_t total_ms = 0;
    for (const std::int64_t length_ms : lengths_ms)
      total_ms += length_ms;
    return total_ms;
  }
};

// `count` pauses of `length_ms` each, to compare with PauseWatch::lengths_ms.
inline std::vector<std::int64_t> Repeated(int count, std::int64_t length_ms) {
  return std::vector<std::int64_t>(static_cast<std::size_t>(count), length_ms);
}

}  // namespace intro::testing
