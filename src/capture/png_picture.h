// Pictures of the screen as PNG files: indexed colour whose pixel values are the colour numbers
// and whose palette holds the colours the entries show.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "machine/surface.h"

namespace intro::capture {

// Writes 640x480 colour numbers shown in `colours`; returns an empty text, or why the file could
// not be written.
std::string WritePicturePng(
    const std::string& path,
    std::span<const std::uint8_t, kSurfaceWidthPx * kSurfaceHeightPx> pixels,
    const std::array<Rgb, kPaletteEntries>& colours);

}  // namespace intro::capture
