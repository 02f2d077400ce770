// The colour numbers the scenes draw with, named for what the default palette shows them as.
#pragma once

#include <cstdint>

namespace intro {

inline constexpr std::uint16_t kBlack = 0;
inline constexpr std::uint16_t kRed = 4;
inline constexpr std::uint16_t kWhite = 15;

}  // namespace intro
