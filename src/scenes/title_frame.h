// The frame the opening scenes build and the closing frame takes down: the centre of the screen
// and the two frame rows, on which the bars stop and the title card's frame lines stand, as far
// from the bottom edge as from the top.
#pragma once

#include <cstdint>

#include "machine/graph.h"

namespace intro {

inline constexpr std::int16_t kCentreX = kSurfaceWidthPx / 2;
inline constexpr std::int16_t kCentreY = kSurfaceHeightPx / 2;
inline constexpr std::int16_t kTopFrameY = 40;
inline constexpr std::int16_t kBottomFrameY = kSurfaceHeightPx - kTopFrameY;

}  // namespace intro
