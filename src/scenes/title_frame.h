// The frame the opening scenes build and the closing frame takes down: the centre of the screen
// and the two frame rows, on which the bars stop and the title card's frame lines stand.
#pragma once

#include <cstdint>

namespace intro {

inline constexpr std::int16_t kCentreX = 320;
inline constexpr std::int16_t kCentreY = 240;
inline constexpr std::int16_t kTopFrameY = 40;
inline constexpr std::int16_t kBottomFrameY = 440;

}  // namespace intro
