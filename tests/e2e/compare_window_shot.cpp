// compare_window_shot: compares a screenshot of the X screen (binary PPM) with a still of the
// surface written by intro-capture (indexed PNG: colour numbers as pixel values, the shown colours
// as its palette). The picture stands at LEFT, TOP in the screenshot, each surface pixel shown as a
// SCALE x SCALE block, or with SCALE 1/N each N x N block of surface pixels as one screen pixel in
// the colour that stands out among them, by the shared shrink rule (StandOutColour; a block cut
// by the far edge counts what it covers). Every screen pixel of the picture
// must show the still's colour for its colour number; with --random-palette (the palette after the
// flicker, which the real run drew from its own clock) colour numbers 1 to 15 may show any colour,
// but each one a single colour all over the picture, while 0 must still show the still's own entry
// 0. With --tolerance N each channel may differ by up to N (a terminal given its colours in whole
// percent shows them so). LEFT and TOP given as "find": the picture is looked for in the
// screenshot (for terminals whose text area lies under menus and borders of their own), and the
// place found printed.
//
// Usage: compare_window_shot SHOT.ppm STILL.png LEFT|find TOP|find SCALE|1/N [--random-palette]
//   [--tolerance N]
// Exit status: 0 when all pixels match, 1 when some do not, 2 when the files cannot be read.
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../ppm_picture.h"
#include "backends/shared/picture_layout.h"

namespace {

constexpr int kSurfaceWidthPx = 640;
constexpr int kSurfaceHeightPx = 480;
constexpr int kPaletteEntries = 16;

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

using Screenshot = intro::PpmPicture<Rgb>;

struct Still {
  std::vector<std::uint8_t> colour_numbers;
  std::array<Rgb, kPaletteEntries> palette{};
};

[[noreturn]] void Unreadable(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "compare_window_shot: cannot read %s: %s\n", path.c_str(), reason.c_str());
  std::exit(2);
}

Screenshot ReadScreenshot(const std::string& path) {
  auto shot = intro::ReadPpm<Rgb>(path);
  if (!shot) Unreadable(path, "not a whole 8-bit binary PPM");
  return *std::move(shot);
}

Still ReadStill(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) Unreadable(path, image.message);
  if (image.width != kSurfaceWidthPx || image.height != kSurfaceHeightPx ||
      (image.format & PNG_FORMAT_FLAG_COLORMAP) == 0 || image.colormap_entries > kPaletteEntries) {
    png_image_free(&image);
    Unreadable(path, "not a 640x480 picture of at most 16 colour numbers");
  }
  image.format = PNG_FORMAT_RGB_COLORMAP;
  Still still;
  still.colour_numbers.resize(static_cast<std::size_t>(kSurfaceWidthPx) * kSurfaceHeightPx);
  if (png_image_finish_read(&image, nullptr, still.colour_numbers.data(), 0,
                            still.palette.data()) == 0) {
    Unreadable(path, image.message);
  }
  return still;
}

bool Near(Rgb seen, Rgb due, int tolerance) {
  return std::abs(seen.red - due.red) <= tolerance &&
         std::abs(seen.green - due.green) <= tolerance &&
         std::abs(seen.blue - due.blue) <= tolerance;
}

}  // namespace

int main(int argc, char** argv) {
  bool random_palette = false;
  int tolerance = 0;
  bool usage_ok = argc >= 6;
  for (int at = 6; at < argc && usage_ok; ++at) {
    if (std::string_view(argv[at]) == "--random-palette") {
      random_palette = true;
    } else if (std::string_view(argv[at]) == "--tolerance" && at + 1 < argc) {
      tolerance = std::atoi(argv[++at]);
    } else {
      usage_ok = false;
    }
  }
  if (!usage_ok) {
    std::fprintf(stderr,
                 "usage: compare_window_shot SHOT.ppm STILL.png LEFT TOP SCALE "
                 "[--random-palette] [--tolerance N]\n");
    return 2;
  }
  const Screenshot shot = ReadScreenshot(argv[1]);
  const Still still = ReadStill(argv[2]);
  const bool find = std::string_view(argv[3]) == "find";
  int left_px = find ? 0 : std::atoi(argv[3]);
  int top_px = find ? 0 : std::atoi(argv[4]);
  const std::string_view scale_text = argv[5];
  const bool fraction = scale_text.starts_with("1/");
  const int scale = fraction ? 1 : std::atoi(argv[5]);
  const int reduce = fraction ? std::atoi(argv[5] + 2) : 1;
  const int width_px = (kSurfaceWidthPx * scale + reduce - 1) / reduce;
  const int height_px = (kSurfaceHeightPx * scale + reduce - 1) / reduce;
  if (scale < 1 || reduce < 1 || left_px < 0 || top_px < 0 || left_px + width_px > shot.width_px ||
      top_px + height_px > shot.height_px) {
    std::fprintf(stderr, "compare_window_shot: the picture does not lie within the screenshot\n");
    return 2;
  }

  // What each colour number shows: fixed by the still, or by its first pixel in the screenshot.
  std::array<std::optional<Rgb>, kPaletteEntries> shown_as{};
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    if (!random_palette || entry == 0) shown_as[entry] = still.palette[entry];
  }
  long differing_px = 0;
  std::array<intro::Rgb, kPaletteEntries> colours{};
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    colours[entry] =
        intro::Rgb{still.palette[entry].red, still.palette[entry].green, still.palette[entry].blue};
  }
  const intro::ShownColourClasses classes = intro::ClassesOf(colours);
  const std::vector<int> column_sources = intro::SourcesOfWholeBlocks(reduce, kSurfaceWidthPx);
  const std::vector<int> row_sources = intro::SourcesOfWholeBlocks(reduce, kSurfaceHeightPx);
  const auto number_at = [&](int x, int y) {
    if (reduce == 1)
      return still
          .colour_numbers[static_cast<std::size_t>(y / scale) * kSurfaceWidthPx + x / scale];
    return intro::StandOutColour(still.colour_numbers.data(), kSurfaceWidthPx, column_sources,
                                 row_sources, x, y, classes);
  };
  // Found: the first place where every 97th pixel of the picture shows its still colour.
  if (find) {
    bool found = false;
    for (top_px = 0; top_px + height_px <= shot.height_px && !found; ++top_px) {
      for (left_px = 0; left_px + width_px <= shot.width_px && !found; ++left_px) {
        found = true;
        for (int at = 0; at < width_px * height_px && found; at += 97) {
          const int x = at % width_px;
          const int y = at / width_px;
          const Rgb seen =
              shot.pixels[static_cast<std::size_t>(top_px + y) * shot.width_px + left_px + x];
          found = random_palette || Near(seen, still.palette[number_at(x, y)], tolerance);
        }
      }
    }
    if (!found) {
      std::printf("the picture is nowhere in the screenshot\n");
      return 1;
    }
    --top_px;
    --left_px;
    std::printf("the picture lies at %d,%d\n", left_px, top_px);
  }
  for (int y = 0; y < height_px; ++y) {
    for (int x = 0; x < width_px; ++x) {
      const std::uint8_t number = number_at(x, y);
      const Rgb seen =
          shot.pixels[static_cast<std::size_t>(top_px + y) * shot.width_px + left_px + x];
      if (!shown_as[number]) shown_as[number] = seen;
      if (Near(seen, *shown_as[number], tolerance)) continue;
      if (differing_px < 5) {
        std::printf("screen (%d, %d), colour number %d: shows %d,%d,%d where %d,%d,%d is due\n", x,
                    y, number, seen.red, seen.green, seen.blue, shown_as[number]->red,
                    shown_as[number]->green, shown_as[number]->blue);
      }
      ++differing_px;
    }
  }
  if (differing_px > 0) {
    std::printf("%ld of %d screen pixels differ from the still\n", differing_px,
                width_px * height_px);
    return 1;
  }
  return 0;
}
