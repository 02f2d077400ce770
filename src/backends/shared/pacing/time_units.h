// The units the program's times are counted in: every clock and deadline is in nanoseconds of
// 64 bits, and the show's pauses are in milliseconds.
#pragma once

#include <cstdint>

namespace intro {

inline constexpr std::int64_t kNsPerUs = 1'000;
inline constexpr std::int64_t kNsPerMs = 1'000'000;
inline constexpr std::int64_t kNsPerSecond = 1'000'000'000;

}  // namespace intro
