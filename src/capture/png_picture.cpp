// A picture as an 8-bit indexed PNG written with libpng. The pixel rows are handed over as they
// stand, one colour number per byte.
#include "capture/png_picture.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace intro::capture {
namespace {

struct PngFailure {
  std::string reason;
};

struct PictureRef {
  std::span<const std::uint8_t, kSurfaceWidthPx * kSurfaceHeightPx> pixels;
  const std::array<Rgb, kPaletteEntries>& colours;
};

void OnPngError(png_structp png, png_const_charp message) {
  static_cast<PngFailure*>(png_get_error_ptr(png))->reason = message;
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Kept apart from WriteSurfacePng so that no object with a destructor lives across the setjmp.
bool WritePng(std::FILE* file, const PictureRef& picture, PngFailure& failure) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, kSurfaceWidthPx, kSurfaceHeightPx, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[kPaletteEntries];
  const std::array<Rgb, kPaletteEntries>& colours = picture.colours;
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    palette[entry] = png_color{colours[entry].red, colours[entry].green, colours[entry].blue};
  }
  png_set_PLTE(png, info, palette, kPaletteEntries);
  // Row filters do not pay on pictures of few colours and long runs.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  const std::uint8_t* row = picture.pixels.data();
  for (int y = 0; y < kSurfaceHeightPx; ++y, row += kSurfaceWidthPx) {
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string WritePicturePng(
    const std::string& path,
    std::span<const std::uint8_t, kSurfaceWidthPx * kSurfaceHeightPx> pixels,
    const std::array<Rgb, kPaletteEntries>& colours) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return std::strerror(errno);
  PngFailure failure{"out of memory"};
  const bool written = WritePng(file, PictureRef{pixels, colours}, failure);
  const bool closed = std::fclose(file) == 0;
  if (!written) return failure.reason;
  if (!closed) return std::strerror(errno);
  return {};
}

}  // namespace intro::capture
