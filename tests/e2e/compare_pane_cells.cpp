// compare_pane_cells: compares what a tmux pane shows (capture-pane -e: text with its colour
// settings) with the half-block cells a still of the surface written by intro-capture (indexed PNG:
// colour numbers as pixel values, the shown colours as its palette) makes when shown at a whole
// fraction FRACTION: each shown pixel takes the colour that stands out in the FRACTION x FRACTION
// pixels it covers, by the shared shrink rule (StandOutColour), and each cell shows two shown
// pixels, the upper one above the lower one; a lower half past the picture
// shows the terminal's background. Cells right of and below the picture must be blank.
// Usage: compare_pane_cells PANE_CAPTURE STILL.png FRACTION COLUMNS ROWS
// Exit status: 0 when every cell matches, 1 when some do not, 2 when the files cannot be read.
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "backends/shared/picture_layout.h"

namespace {

constexpr int kSurfaceWidthPx = 640;
constexpr int kSurfaceHeightPx = 480;

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const Rgb&) const = default;
};

// A cell as the eye sees it: the colour of its upper and its lower half, none for the terminal's
// own background.
struct Cell {
  std::optional<Rgb> upper;
  std::optional<Rgb> lower;
  bool operator==(const Cell&) const = default;
};

std::string Describe(const std::optional<Rgb>& colour) {
  if (!colour) return "background";
  return std::to_string(colour->red) + "," + std::to_string(colour->green) + "," +
         std::to_string(colour->blue);
}

[[noreturn]] void Unreadable(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "compare_pane_cells: cannot read %s: %s\n", path.c_str(), reason.c_str());
  std::exit(2);
}

struct Still {
  std::vector<std::uint8_t> colour_numbers;
  std::vector<Rgb> palette;
};

Still ReadStill(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) Unreadable(path, image.message);
  if (image.width != kSurfaceWidthPx || image.height != kSurfaceHeightPx ||
      (image.format & PNG_FORMAT_FLAG_COLORMAP) == 0) {
    png_image_free(&image);
    Unreadable(path, "not a 640x480 indexed picture");
  }
  image.format = PNG_FORMAT_RGB_COLORMAP;
  Still still;
  still.colour_numbers.resize(kSurfaceWidthPx * kSurfaceHeightPx);
  std::vector<std::uint8_t> colour_map(256 * 3);
  const unsigned entries = image.colormap_entries;
  if (png_image_finish_read(&image, nullptr, still.colour_numbers.data(), 0, colour_map.data()) ==
      0) {
    Unreadable(path, image.message);
  }
  for (unsigned entry = 0; entry < entries; ++entry) {
    still.palette.push_back(
        Rgb{colour_map[entry * 3], colour_map[entry * 3 + 1], colour_map[entry * 3 + 2]});
  }
  return still;
}

// The colour number of a shown pixel: the one that stands out in the block it covers.
int ShownPixel(const Still& still, int fraction, int shown_x, int shown_y) {
  std::array<intro::Rgb, intro::kPaletteEntries> colours{};
  for (std::size_t entry = 0; entry < colours.size() && entry < still.palette.size(); ++entry) {
    const Rgb rgb = still.palette[entry];
    colours[entry] =
        intro::Rgb{static_cast<std::uint8_t>(rgb.red), static_cast<std::uint8_t>(rgb.green),
                   static_cast<std::uint8_t>(rgb.blue)};
  }
  return intro::StandOutColour(still.colour_numbers.data(), kSurfaceWidthPx,
                               intro::SourcesOfWholeBlocks(fraction, kSurfaceWidthPx),
                               intro::SourcesOfWholeBlocks(fraction, kSurfaceHeightPx), shown_x,
                               shown_y, intro::ClassesOf(colours));
}

// Reads the pane's lines: SGR colour settings, blanks and block characters.
std::vector<std::vector<Cell>> ReadPane(const std::string& path, int columns, int rows) {
  std::ifstream file(path, std::ios::binary);
  if (!file) Unreadable(path, "no such file");
  std::vector<std::vector<Cell>> cells(rows, std::vector<Cell>(columns));
  std::optional<Rgb> foreground;
  std::optional<Rgb> background;
  std::string line;
  for (int row = 0; row < rows && std::getline(file, line); ++row) {
    int column = 0;
    for (std::size_t at = 0; at < line.size();) {
      if (line.compare(at, 2, "\x1b[") == 0) {
        const std::size_t end = line.find('m', at);
        if (end == std::string::npos) Unreadable(path, "a colour setting cut short");
        std::vector<int> numbers;
        std::stringstream parameters(line.substr(at + 2, end - at - 2));
        std::string number;
        while (std::getline(parameters, number, ';'))
          numbers.push_back(std::atoi(number.c_str()));
        if (numbers.empty()) numbers.push_back(0);
        for (std::size_t n = 0; n < numbers.size(); ++n) {
          const int code = numbers[n];
          if (code == 0) {
            foreground.reset();
            background.reset();
          } else if (code == 39) {
            foreground.reset();
          } else if (code == 49) {
            background.reset();
          } else if ((code == 38 || code == 48) && n + 4 < numbers.size() && numbers[n + 1] == 2) {
            (code == 38 ? foreground : background) =
                Rgb{numbers[n + 2], numbers[n + 3], numbers[n + 4]};
            n += 4;
          }
        }
        at = end + 1;
        continue;
      }
      Cell cell;
      if (line.compare(at, 3, "\u2580") == 0) {
        cell = Cell{foreground, background};
        at += 3;
      } else if (line.compare(at, 3, "\u2584") == 0) {
        cell = Cell{background, foreground};
        at += 3;
      } else if (line.compare(at, 3, "\u2588") == 0) {
        cell = Cell{foreground, foreground};
        at += 3;
      } else if (line[at] == ' ') {
        cell = Cell{background, background};
        at += 1;
      } else {
        Unreadable(path, "an unexpected character in row " + std::to_string(row + 1));
      }
      if (column < columns) cells[row][column] = cell;
      ++column;
    }
    // The blank cells at the end of a line, which tmux leaves out, stay blank on the background.
  }
  return cells;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr,
                 "usage: compare_pane_cells PANE_CAPTURE STILL.png FRACTION COLUMNS ROWS\n");
    return 2;
  }
  const Still still = ReadStill(argv[2]);
  const int fraction = std::atoi(argv[3]);
  const int columns = std::atoi(argv[4]);
  const int rows = std::atoi(argv[5]);
  const std::vector<std::vector<Cell>> pane = ReadPane(argv[1], columns, rows);
  const int shown_width = (kSurfaceWidthPx + fraction - 1) / fraction;
  const int shown_height = (kSurfaceHeightPx + fraction - 1) / fraction;
  int mismatches = 0;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      Cell expected;
      if (column < shown_width && row * 2 < shown_height) {
        expected.upper = still.palette[ShownPixel(still, fraction, column, row * 2)];
        if (row * 2 + 1 < shown_height) {
          expected.lower = still.palette[ShownPixel(still, fraction, column, row * 2 + 1)];
        }
      }
      const Cell& shown = pane[row][column];
      if (shown == expected) continue;
      if (++mismatches <= 10) {
        std::printf("cell column %d row %d shows %s over %s, expected %s over %s\n", column + 1,
                    row + 1, Describe(shown.upper).c_str(), Describe(shown.lower).c_str(),
                    Describe(expected.upper).c_str(), Describe(expected.lower).c_str());
      }
    }
  }
  if (mismatches > 0) {
    std::printf("%d of %d cells differ\n", mismatches, columns * rows);
    return 1;
  }
  return 0;
}
