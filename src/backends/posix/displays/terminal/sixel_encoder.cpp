// The sixel encoder. Each band is written colour by colour, its commonest colour first over the
// whole band, then each other one over it: a colour's pass starts at the image's left edge, skips
// the columns before the first that holds the colour with empty sixels, and ends at the last
// column holding it. Runs of one sixel are counted out with the repeat introducer. A frame's
// changed rows are joined into images, a run of rows split where joining costs more than it saves.
#include "backends/posix/displays/terminal/sixel_encoder.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace intro::terminal_display {
namespace {

constexpr char kEmptySixel = '?';
// An image costs its header and colours; past this many cells sent for nothing, two cost less.
// Rows are split, not columns, and only where the images' cells differ this much, so that a frame
// keeps few images: mlterm (3.9), sent an image for each changed row, stops drawing after some
// thousands of them and shows control sequences as text.
constexpr int kSplitCells = 40;

void AppendNumber(std::string& out, int value) {
  char digits[12];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (length > 0)
    out += digits[--length];
}

// Three or fewer sixels are shorter written out than counted.
void AppendRun(std::string& out, char sixel, int count) {
  if (count > 3) {
    out += '!';
    AppendNumber(out, count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

int Percent(std::uint8_t level) {
  return (level * 100 + 127) / 255;
}

}  // namespace

std::string EncodeSixelImage(const IndexedPicture& picture, const Colours& colours,
                             const PixelBox& box) {
  const int top_px = box.top_px;
  const int bottom_px = box.bottom_px;
  if (bottom_px <= top_px || box.right_px <= box.left_px) return {};
  const int width = picture.width_px;
  const int left = box.left_px;
  // bits[colour][x]: the rows of the band under way that hold the colour at x.
  std::vector<std::vector<std::uint8_t>> bits(kPaletteEntries, std::vector<std::uint8_t>(width));
  std::array<int, kPaletteEntries> first_x{};
  std::array<int, kPaletteEntries> last_x{};
  std::uint16_t all_used = 0;
  std::string body;
  for (int top = top_px; top < bottom_px; top += kSixelBandHeightPx) {
    if (top > top_px) body += '-';
    std::uint16_t used = 0;
    first_x.fill(width);
    last_x.fill(-1);
    std::array<int, kPaletteEntries> pixels{};
    const int bottom = std::min(top + kSixelBandHeightPx, bottom_px);
    for (int y = top; y < bottom; ++y) {
      const std::uint8_t bit = static_cast<std::uint8_t>(1u << (y - top));
      const std::uint8_t* row = &picture.colour_numbers[static_cast<std::size_t>(y) * width];
      for (int x = left; x < box.right_px; ++x) {
        const std::uint8_t colour = row[x];
        bits[colour][x] |= bit;
        ++pixels[colour];
        used |= static_cast<std::uint16_t>(1u << colour);
        first_x[colour] = std::min(first_x[colour], x);
        last_x[colour] = std::max(last_x[colour], x);
      }
    }
    all_used |= used;
    // The band's commonest colour goes first, over the whole band, and the others over it: the
    // pattern of its pixels, the others' gaps, is never spelled out.
    const int commonest =
        static_cast<int>(std::max_element(pixels.begin(), pixels.end()) - pixels.begin());
    body += '#';
    AppendNumber(body, commonest);
    AppendRun(body, static_cast<char>(kEmptySixel + (1 << (bottom - top)) - 1),
              box.right_px - left);
    std::fill(bits[commonest].begin() + left, bits[commonest].begin() + box.right_px, 0);
    for (int colour = 0; colour < kPaletteEntries; ++colour) {
      if ((used & (1u << colour)) == 0 || colour == commonest) continue;
      body += "$#";
      AppendNumber(body, colour);
      std::vector<std::uint8_t>& rows = bits[colour];
      AppendRun(body, kEmptySixel, first_x[colour] - left);
      int x = first_x[colour];
      while (x <= last_x[colour]) {
        const std::uint8_t value = rows[x];
        int run_end = x + 1;
        while (run_end <= last_x[colour] && rows[run_end] == value)
          ++run_end;
        AppendRun(body, static_cast<char>(kEmptySixel + value), run_end - x);
        x = run_end;
      }
      std::fill(rows.begin() + first_x[colour], rows.begin() + last_x[colour] + 1, 0);
    }
  }
  // Every pixel of the image is set, so the terminal's way with pixels left unset (kept,
  // cleared, or the cells under the image replaced whole) never shows.
  std::string out = "\x1bP0;1;0q\"1;1;";
  AppendNumber(out, box.right_px - left);
  out += ';';
  AppendNumber(out, bottom_px - top_px);
  for (int colour = 0; colour < kPaletteEntries; ++colour) {
    if ((all_used & (1u << colour)) == 0) continue;
    out += '#';
    AppendNumber(out, colour);
    out += ";2;";
    AppendNumber(out, Percent(colours[colour].red));
    out += ';';
    AppendNumber(out, Percent(colours[colour].green));
    out += ';';
    AppendNumber(out, Percent(colours[colour].blue));
  }
  out += body;
  out += "\x1b\\";
  return out;
}

std::vector<CellBox> SixelImageCells(const std::vector<ChangedSpan>& rows, int column_px) {
  std::vector<CellBox> boxes;
  for (const ChangedSpan& row : rows) {
    const CellBox own{row.left_px / column_px, row.right_px / column_px, row.group, row.group};
    if (!boxes.empty() && boxes.back().last_row + 1 == row.group) {
      const CellBox& last = boxes.back();
      const auto cells = [](const CellBox& box) {
        return (box.last_column - box.first_column + 1) * (box.last_row - box.first_row + 1);
      };
      const CellBox joined{std::min(last.first_column, own.first_column),
                           std::max(last.last_column, own.last_column), last.first_row, row.group};
      if (cells(joined) <= cells(last) + cells(own) + kSplitCells) {
        boxes.back() = joined;
        continue;
      }
    }
    boxes.push_back(own);
  }
  return boxes;
}

std::string EncodeSixelCells(const IndexedPicture& shown, const Colours& colours, int column_px,
                             int row_height_px, const std::vector<ChangedSpan>& rows) {
  if (column_px == 0) {
    return "\x1b[1;1H" + EncodeSixelImage(shown, colours, {0, 0, shown.width_px, shown.height_px});
  }
  std::string frame;
  for (const CellBox& cells : SixelImageCells(rows, column_px)) {
    const PixelBox box{cells.first_column * column_px, cells.first_row * row_height_px,
                       std::min((cells.last_column + 1) * column_px, shown.width_px),
                       std::min((cells.last_row + 1) * row_height_px, shown.height_px)};
    frame += "\x1b[" + std::to_string(cells.first_row + 1) + ';' +
             std::to_string(cells.first_column + 1) + 'H' + EncodeSixelImage(shown, colours, box);
  }
  return frame;
}

}  // namespace intro::terminal_display
