// A build step of the SDL window: reads the package's icon (a PNG) and writes its pixels out as
// C++ constants (width, height, RGBA bytes row by row), so that the window carries the icon
// without the program decoding a PNG, or linking the library that does, at every start.
// Usage: make_icon_pixels ICON_PNG OUTPUT_INC
#include <png.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_icon_pixels ICON_PNG OUTPUT_INC\n");
    return 2;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, argv[1]) == 0) {
    std::fprintf(stderr, "make_icon_pixels: cannot read %s: %s\n", argv[1], image.message);
    return 1;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "make_icon_pixels: cannot decode %s: %s\n", argv[1], image.message);
    return 1;
  }
  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  std::fprintf(out, "constexpr int kIconWidthPx = %u;\nconstexpr int kIconHeightPx = %u;\n",
               image.width, image.height);
  std::fprintf(out, "constexpr std::uint8_t kIconRgba[] = {");
  for (std::size_t index = 0; index < pixels.size(); ++index) {
    std::fprintf(out, "%s%u,", index % 16 == 0 ? "\n" : "", pixels[index]);
  }
  std::fprintf(out, "\n};\n");
  if (std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
