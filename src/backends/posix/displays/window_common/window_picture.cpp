// The windows' layout of the picture and the areas a change covers.
#include "backends/posix/displays/window_common/window_picture.h"

namespace intro::posix {

// The source lists are filled only for a shrunk picture and otherwise stay empty, so readers must
// check `shrunk` first, as Convert does.
WindowPicture LayOutPicture(int width_px, int height_px) {
  const PicturePlace place = PlacePicture(width_px, height_px, true);
  WindowPicture picture;
  picture.grid = GridOf(place);
  picture.shrunk = Shrinks(place);
  if (picture.shrunk) {
    picture.shown_column_source = FirstSources(place.width_px, kSurfaceWidthPx);
    picture.shown_row_source = FirstSources(place.height_px, kSurfaceHeightPx);
  }
  return picture;
}

std::vector<ShownArea> ShownAreasOf(const WindowPicture& picture,
                                    const std::vector<SurfaceRect>& rects) {
  std::vector<ShownArea> areas;
  areas.reserve(rects.size());
  for (const SurfaceRect& rect : rects) {
    // The same choice Convert makes, so the areas reported as changed match the pixels it writes.
    const ShownArea area =
        picture.shrunk ? ShrunkAreaOf(picture.grid, rect) : ShownAreaOf(picture.grid, rect);
    // Areas without pixels are dropped, so results need not line up with `rects` by index.
    if (area.width_px > 0 && area.height_px > 0) areas.push_back(area);
  }
  return areas;
}

}  // namespace intro::posix
