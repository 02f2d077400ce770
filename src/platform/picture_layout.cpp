// Where a display shows the picture in its area.
#include "platform/picture_layout.h"

#include <algorithm>

#include "platform/graph.h"

namespace intro {

int WholeMultipleFitting(int area_width_px, int area_height_px) {
  // Both divisions round down, so the smaller quotient fits both ways: 1920x1080 gives min(3, 2) =
  // 2.
  return std::min(area_width_px / kSurfaceWidthPx, area_height_px / kSurfaceHeightPx);
}

PicturePlace PlacePicture(int area_width_px, int area_height_px, bool whole_multiple) {
  // Zero means either that no whole multiple was asked for or that none fits; both fall back to
  // the 4:3 fit.
  const int scale = whole_multiple ? WholeMultipleFitting(area_width_px, area_height_px) : 0;
  const int width_px =
      scale > 0 ? kSurfaceWidthPx * scale
                : std::min(area_width_px, area_height_px * kSurfaceWidthPx / kSurfaceHeightPx);
  // Rounding down from the width keeps this within the area's height: 1920x1080 without whole
  // multiples gives 1440x1080, 240 from the left.
  const int height_px = width_px * kSurfaceHeightPx / kSurfaceWidthPx;
  return PicturePlace{(area_width_px - width_px) / 2, (area_height_px - height_px) / 2, width_px,
                      height_px};
}

}  // namespace intro
