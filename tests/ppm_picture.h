// Screenshots as the tests take them (xwd piped through ImageMagick, weston's and the terminals'
// shots converted the same way): 8-bit binary PPM, read into rows of three-byte pixels of the
// caller's own colour type.
#pragma once

#include <cstddef>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace intro {

template <typename Pixel>
struct PpmPicture {
  int width_px = 0;
  int height_px = 0;
  std::vector<Pixel> pixels;

  const Pixel& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width_px + x]; }
};

// Nothing when the file is missing, is not an 8-bit P6 picture or is cut short.
template <typename Pixel>
std::optional<PpmPicture<Pixel>> ReadPpm(const std::string& path) {
  static_assert(sizeof(Pixel) == 3, "a pixel is its red, green and blue bytes");
  std::ifstream file(path, std::ios::binary);
  std::string magic;
  int max_value = 0;
  PpmPicture<Pixel> picture;
  file >> magic >> picture.width_px >> picture.height_px >> max_value;
  file.get();
  if (!file || magic != "P6" || max_value != 255 || picture.width_px <= 0 ||
      picture.height_px <= 0) {
    return std::nullopt;
  }
  picture.pixels.resize(static_cast<std::size_t>(picture.width_px) * picture.height_px);
  file.read(reinterpret_cast<char*>(picture.pixels.data()),
            static_cast<std::streamsize>(picture.pixels.size() * sizeof(Pixel)));
  if (!file) return std::nullopt;
  return picture;
}

}  // namespace intro
