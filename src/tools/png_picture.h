// Pictures of the graphics surface as PNG files: indexed colour whose pixel values are the colour
// numbers and whose palette holds the colours the entries show.
#pragma once

#include <string>

namespace intro::capture {

// Writes the surface as it stands now; returns an empty text, or why the file could not be written.
std::string WriteSurfacePng(const std::string& path);

}  // namespace intro::capture
