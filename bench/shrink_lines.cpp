// shrink_lines: how much of a still's lines the shared shrink rule keeps at the sizes the displays
// shrink to: a half and a third (the terminal at 80x24 cells and below), 360x270 (a window or a
// phone's page at 0.56) and a seventh (half blocks in 100x40 cells). The ground is the still's most
// common colour; every other pixel is a line pixel. For each size it prints the share of line
// pixels whose shown pixel shows their own colour, the share whose shown pixel shows any line
// colour, and how many of the lines (8-connected runs of line pixels) keep no pixel of their
// colour at all, beside the most any shrink can keep in their own colour with one colour a shown
// pixel (each block showing the line colour it holds most of); with OUT_DIR it writes each shrunk
// picture there, enlarged by whole pixels to about 640 wide so that it can be looked at beside the
// still. Usage: shrink_lines STILL.png [OUT_DIR]
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "backends/shared/picture_layout.h"

namespace {

using intro::kPaletteEntries;
using intro::kSurfaceHeightPx;
using intro::kSurfaceWidthPx;

struct Still {
  std::vector<std::uint8_t> colour_numbers;
  std::array<intro::Rgb, kPaletteEntries> palette{};
};

bool ReadStill(const std::string& path, Still& still) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
  if (image.width != kSurfaceWidthPx || image.height != kSurfaceHeightPx ||
      (image.format & PNG_FORMAT_FLAG_COLORMAP) == 0) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGB_COLORMAP;
  still.colour_numbers.resize(static_cast<std::size_t>(kSurfaceWidthPx) * kSurfaceHeightPx);
  std::vector<std::uint8_t> colour_map(256 * 3);
  if (png_image_finish_read(&image, nullptr, still.colour_numbers.data(), 0, colour_map.data()) ==
      0) {
    return false;
  }
  for (unsigned entry = 0; entry < kPaletteEntries && entry < image.colormap_entries; ++entry) {
    still.palette[entry] = {colour_map[entry * 3], colour_map[entry * 3 + 1],
                            colour_map[entry * 3 + 2]};
  }
  return true;
}

struct Size {
  const char* name;
  std::vector<int> column_sources;
  std::vector<int> row_sources;
  int enlarge;
};

// Where each surface pixel lands along one direction.
std::vector<int> ShownOf(const std::vector<int>& sources) {
  std::vector<int> shown(static_cast<std::size_t>(sources.back()));
  for (std::size_t index = 0; index + 1 < sources.size(); ++index) {
    for (int source = sources[index]; source < sources[index + 1]; ++source)
      shown[static_cast<std::size_t>(source)] = static_cast<int>(index);
  }
  return shown;
}

// Each line pixel's line: the runs of 8-connected line pixels, numbered from 0.
std::vector<int> Lines(const std::vector<bool>& is_line, int& count) {
  std::vector<int> line(is_line.size(), -1);
  count = 0;
  std::vector<int> todo;
  for (int start = 0; start < static_cast<int>(is_line.size()); ++start) {
    if (!is_line[start] || line[start] >= 0) continue;
    line[start] = count;
    todo.push_back(start);
    while (!todo.empty()) {
      const int at = todo.back();
      todo.pop_back();
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int x = at % kSurfaceWidthPx + dx;
          const int y = at / kSurfaceWidthPx + dy;
          if (x < 0 || y < 0 || x >= kSurfaceWidthPx || y >= kSurfaceHeightPx) continue;
          const int next = y * kSurfaceWidthPx + x;
          if (is_line[next] && line[next] < 0) {
            line[next] = count;
            todo.push_back(next);
          }
        }
      }
    }
    ++count;
  }
  return line;
}

void WritePicture(const std::string& path, const std::vector<intro::Rgb>& pixels, int width_px,
                  int height_px, int enlarge) {
  std::vector<intro::Rgb> enlarged;
  for (int y = 0; y < height_px * enlarge; ++y) {
    for (int x = 0; x < width_px * enlarge; ++x)
      enlarged.push_back(pixels[static_cast<std::size_t>(y / enlarge) * width_px + x / enlarge]);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width_px * enlarge);
  image.height = static_cast<png_uint_32>(height_px * enlarge);
  image.format = PNG_FORMAT_RGB;
  if (png_image_write_to_file(&image, path.c_str(), 0, enlarged.data(), 0, nullptr) == 0)
    std::fprintf(stderr, "shrink_lines: cannot write %s\n", path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: shrink_lines STILL.png [OUT_DIR]\n");
    return 2;
  }
  Still still;
  if (!ReadStill(argv[1], still)) {
    std::fprintf(stderr, "shrink_lines: cannot read %s as a 640x480 indexed still\n", argv[1]);
    return 2;
  }
  const intro::ShownColourClasses classes = intro::ClassesOf(still.palette);
  std::array<long, kPaletteEntries> counts{};
  for (const std::uint8_t number : still.colour_numbers)
    ++counts[classes[number]];
  int ground = 0;
  for (int colour = 0; colour < kPaletteEntries; ++colour) {
    if (counts[colour] > counts[ground]) ground = colour;
  }
  std::vector<bool> is_line(still.colour_numbers.size());
  long line_px = 0;
  for (std::size_t at = 0; at < is_line.size(); ++at) {
    is_line[at] = classes[still.colour_numbers[at]] != ground;
    line_px += is_line[at] ? 1 : 0;
  }
  int line_count = 0;
  const std::vector<int> line_of = Lines(is_line, line_count);
  std::printf("%s: ground colour %d, %.1f%% of the picture; %ld line pixels in %d lines\n", argv[1],
              ground, 100.0 * counts[ground] / is_line.size(), line_px, line_count);

  const std::vector<Size> sizes = {
      {"half", intro::SourcesOfWholeBlocks(2, kSurfaceWidthPx),
       intro::SourcesOfWholeBlocks(2, kSurfaceHeightPx), 2},
      {"third", intro::SourcesOfWholeBlocks(3, kSurfaceWidthPx),
       intro::SourcesOfWholeBlocks(3, kSurfaceHeightPx), 3},
      {"360x270", intro::FirstSources(360, kSurfaceWidthPx),
       intro::FirstSources(270, kSurfaceHeightPx), 2},
      {"seventh", intro::SourcesOfWholeBlocks(7, kSurfaceWidthPx),
       intro::SourcesOfWholeBlocks(7, kSurfaceHeightPx), 7},
  };
  for (const Size& size : sizes) {
    const int width_px = static_cast<int>(size.column_sources.size()) - 1;
    const int height_px = static_cast<int>(size.row_sources.size()) - 1;
    std::vector<std::uint8_t> shown(static_cast<std::size_t>(width_px) * height_px);
    for (int y = 0; y < height_px; ++y) {
      for (int x = 0; x < width_px; ++x) {
        shown[static_cast<std::size_t>(y) * width_px + x] =
            intro::StandOutColour(still.colour_numbers.data(), kSurfaceWidthPx, size.column_sources,
                                  size.row_sources, x, y, classes);
      }
    }
    const std::vector<int> shown_column = ShownOf(size.column_sources);
    const std::vector<int> shown_row = ShownOf(size.row_sources);
    long kept_px = 0;
    long drawn_px = 0;
    std::vector<bool> line_kept(static_cast<std::size_t>(line_count));
    for (int y = 0; y < kSurfaceHeightPx; ++y) {
      for (int x = 0; x < kSurfaceWidthPx; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * kSurfaceWidthPx + x;
        if (!is_line[at]) continue;
        const int shown_class =
            classes[shown[static_cast<std::size_t>(shown_row[y]) * width_px + shown_column[x]]];
        if (shown_class == classes[still.colour_numbers[at]]) {
          ++kept_px;
          line_kept[static_cast<std::size_t>(line_of[at])] = true;
        }
        if (shown_class != ground) ++drawn_px;
      }
    }
    long best_px = 0;
    for (int y = 0; y < height_px; ++y) {
      for (int x = 0; x < width_px; ++x) {
        std::array<long, kPaletteEntries> in_block{};
        for (int sy = size.row_sources[y]; sy < size.row_sources[y + 1]; ++sy) {
          for (int sx = size.column_sources[x]; sx < size.column_sources[x + 1]; ++sx)
            ++in_block[classes[still.colour_numbers[static_cast<std::size_t>(sy) * kSurfaceWidthPx +
                                                    sx]]];
        }
        in_block[ground] = 0;
        best_px += *std::max_element(in_block.begin(), in_block.end());
      }
    }
    int lines_lost = 0;
    for (const bool kept : line_kept)
      lines_lost += kept ? 0 : 1;
    long shown_ground = 0;
    for (const std::uint8_t number : shown)
      shown_ground += classes[number] == ground ? 1 : 0;
    std::printf(
        "  %-8s %3dx%-3d own colour kept %5.1f%% (at most %5.1f%%), a line colour %5.1f%%, lines "
        "lost %d of %d, ground %.1f%% of the shown picture\n",
        size.name, width_px, height_px, line_px ? 100.0 * kept_px / line_px : 100.0,
        line_px ? 100.0 * best_px / line_px : 100.0, line_px ? 100.0 * drawn_px / line_px : 100.0,
        lines_lost, line_count, 100.0 * shown_ground / shown.size());
    if (argc == 3) {
      std::vector<intro::Rgb> pixels;
      for (const std::uint8_t number : shown)
        pixels.push_back(still.palette[number]);
      std::string name = argv[1];
      name = name.substr(name.rfind('/') + 1);
      name = name.substr(0, name.rfind('.'));
      WritePicture(std::string(argv[2]) + "/" + name + "-" + size.name + ".png", pixels, width_px,
                   height_px, size.enlarge);
    }
  }
  return 0;
}
