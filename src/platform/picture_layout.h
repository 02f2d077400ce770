// Where a display shows the 640x480 picture in an area of its own (a window, a screen): centred on
// black, at the largest 4:3 size that fits, or at the largest whole multiple of 640x480 that fits,
// where every pixel of the surface becomes a square of the same size.
#pragma once

namespace intro {

struct PicturePlace {
  int left_px;
  int top_px;
  int width_px;
  int height_px;
  bool operator==(const PicturePlace&) const = default;
};

// The largest whole multiple of 640x480 that fits the area; 0 when not even 640x480 fits.
int WholeMultipleFitting(int area_width_px, int area_height_px);

// The picture centred in the area at the largest 4:3 size that fits; with `whole_multiple`, at the
// largest whole multiple of 640x480 that fits, where one does.
PicturePlace PlacePicture(int area_width_px, int area_height_px, bool whole_multiple);

}  // namespace intro
