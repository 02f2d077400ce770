// Sizing, scaling and the comparison with what was sent, for every terminal protocol alike.
#include "backends/posix/displays/terminal/shown_picture.h"

#include <algorithm>

#include "backends/shared/picture_layout.h"

namespace intro::terminal_display {

// Every pixel starts as colour number 0.
IndexedPicture BlankPicture(int width_px, int height_px) {
  return IndexedPicture{width_px, height_px,
                        std::vector<std::uint8_t>(static_cast<std::size_t>(width_px) * height_px)};
}

PictureScale FitPicture(int area_width_px, int area_height_px) {
  if (area_width_px <= 0 || area_height_px <= 0) return PictureScale{};
  const int multiple = WholeMultipleFitting(area_width_px, area_height_px);
  if (multiple >= 1) return PictureScale{multiple, 1};
  // Ends at the latest when both lengths have shrunk to 1, as the area is at least 1x1 here. An
  // area of 300x200 refuses 1/2 (320 wide) and takes 1/3 (214x160).
  int fraction = 2;
  while (ShownLength(kSurfaceWidthPx, PictureScale{1, fraction}) > area_width_px ||
         ShownLength(kSurfaceHeightPx, PictureScale{1, fraction}) > area_height_px) {
    ++fraction;
  }
  return PictureScale{1, fraction};
}

int ShownLength(int source_px, PictureScale scale) {
  // Adding fraction - 1 rounds the division up: 640 at 1/3 gives 642 / 3 = 214, the last pixel
  // covering a single source column.
  return (source_px * scale.multiple + scale.fraction - 1) / scale.fraction;
}

void RenderRows(const IndexedPicture& source, const Colours& colours, PictureScale scale,
                int first_row, int last_row, IndexedPicture& shown) {
  if (scale.fraction == 1) {
    const int m = scale.multiple;
    for (int y = first_row; y <= last_row; ++y) {
      // Source row y fills the shown rows y * m to y * m + m - 1; this is the first, which the
      // loop below copies to the others. `shown` must be exactly m times the source's size.
      std::uint8_t* row = &shown.colour_numbers[static_cast<std::size_t>(y) * m * shown.width_px];
      const std::uint8_t* source_row =
          &source.colour_numbers[static_cast<std::size_t>(y) * source.width_px];
      if (m == 1) {
        std::copy_n(source_row, source.width_px, row);
        continue;
      }
      for (int x = 0; x < source.width_px; ++x)
        std::fill_n(row + x * m, m, source_row[x]);
      for (int copy = 1; copy < m; ++copy)
        std::copy_n(row, shown.width_px, row + copy * shown.width_px);
    }
    return;
  }
  const ShownColourClasses classes = ClassesOf(colours);
  const int n = scale.fraction;
  const std::vector<int> column_sources = SourcesOfWholeBlocks(n, source.width_px);
  const std::vector<int> row_sources = SourcesOfWholeBlocks(n, source.height_px);
  // A shown row is rendered whole even where the range starts or ends inside its block: at 1/3,
  // source rows 4 to 7 render shown rows 1 and 2.
  for (int shown_y = first_row / n; shown_y <= last_row / n; ++shown_y) {
    for (int shown_x = 0; shown_x < shown.width_px; ++shown_x) {
      shown.colour_numbers[static_cast<std::size_t>(shown_y) * shown.width_px + shown_x] =
          StandOutColour(source.colour_numbers.data(), source.width_px, column_sources, row_sources,
                         shown_x, shown_y, classes);
    }
  }
}

ChangedArea RowsReached(const ChangedArea& changed, PictureScale scale) {
  if (changed.Empty() || scale.fraction == 1) return changed;
  // One block more on each side, kept within the surface: at 1/3, rows 10 to 11 (shown row 3)
  // become 7 to 14, which reach shown rows 2 to 4.
  return ChangedArea{changed.left, std::max(changed.top - scale.fraction, 0), changed.right,
                     std::min(changed.bottom + scale.fraction, kSurfaceHeightPx - 1)};
}

std::vector<ChangedSpan> ChangedSpans(const IndexedPicture& now, const Colours& colours_now,
                                      const IndexedPicture& sent, const Colours& colours_sent,
                                      int group_height_px, int first_row, int last_row) {
  // Each pair of numbers is compared once here, so that the scans below need only a lookup for
  // each pixel.
  std::array<std::array<bool, kPaletteEntries>, kPaletteEntries> differs{};
  for (int a = 0; a < kPaletteEntries; ++a) {
    for (int b = 0; b < kPaletteEntries; ++b)
      differs[a][b] = colours_now[a] != colours_sent[b];
  }
  std::vector<ChangedSpan> spans;
  const int last_group = std::min(last_row, now.height_px - 1) / group_height_px;
  for (int group = std::max(first_row, 0) / group_height_px; group <= last_group; ++group) {
    // Starts inside out, so that the first differing row sets both edges and a right edge of -1
    // means no difference.
    ChangedSpan span{group, now.width_px, -1};
    const int bottom = std::min((group + 1) * group_height_px, now.height_px);
    for (int y = group * group_height_px; y < bottom; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * now.width_px;
      const std::uint8_t* shown = &now.colour_numbers[row];
      const std::uint8_t* before = &sent.colour_numbers[row];
      int left = 0;
      // Only columns outside the span found so far can widen it, so both scans stop at its edges.
      while (left < span.left_px && !differs[shown[left]][before[left]])
        ++left;
      // Only a group without a difference so far gets here; later scans stop at the span's left
      // edge, short of the width.
      if (left == now.width_px) continue;
      int right = now.width_px - 1;
      while (right > span.right_px && !differs[shown[right]][before[right]])
        --right;
      span.left_px = std::min(span.left_px, left);
      span.right_px = std::max(span.right_px, right);
    }
    if (span.right_px >= 0) spans.push_back(span);
  }
  return spans;
}

}  // namespace intro::terminal_display
