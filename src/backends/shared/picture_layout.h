// Where a display shows the 640x480 picture in an area of its own (a window, a screen, a terminal)
// and at what size: centred on black, at the largest 4:3 size that fits, or at the largest whole
// multiple of 640x480 that fits, where every pixel of the surface becomes a square of the same
// size. Where the picture is shown smaller than 640x480, each shown pixel takes the colour that
// stands out where it lies: of the colours it covers, the one it holds most of besides the ground
// about it, so that lines one pixel wide stay visible, light on dark and dark on light alike;
// every display that shrinks the picture does it by this rule.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/changed_tiles.h"
#include "machine/surface.h"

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

struct PixelSize {
  int width_px;
  int height_px;
  bool operator==(const PixelSize&) const = default;
};

// The size of a new window's inside on a desktop whose usable area (the screen less its panels)
// is `usable`, the window manager's frame adding `frame` around it: the largest whole multiple of
// 640x480 that fits with the frame, or where none does, the largest 4:3 size that does, never
// below 1x1.
PixelSize WindowSizeFitting(PixelSize usable, PixelSize frame);

// Where each surface column (row) begins on the display, entry 640 (480) being where the last one
// ends. A column with the same start as the next is one of several that share a shown column.
struct PictureGrid {
  std::array<int, kSurfaceWidthPx + 1> column_start_px;
  std::array<int, kSurfaceHeightPx + 1> row_start_px;
};

PictureGrid GridOf(const PicturePlace& place);

// True when the grid shows the picture smaller than the surface in either direction, so that
// several surface pixels share a shown one.
bool Shrinks(const PicturePlace& place);

// The display's pixels that show a part of the surface: every shown pixel that one of its pixels
// falls into, also where several surface pixels share one.
struct ShownArea {
  int left_px;
  int top_px;
  int width_px;
  int height_px;
  bool operator==(const ShownArea&) const = default;
};

ShownArea ShownAreaOf(const PictureGrid& grid, const SurfaceRect& rect);

// The shown pixels a change to the surface's `rect` reaches when the picture is shown shrunk: those
// its pixels fall into and, since a shrunk pixel's colour depends on the pixels around it too (see
// StandOutColour), one more on every side, within the picture.
ShownArea ShrunkAreaOf(const PictureGrid& grid, const SurfaceRect& rect);

// The first of the surface's pixels along one direction that a shown pixel covers when the
// picture is shown shrunk to `shown_length` of its `surface_length` pixels, as the picture's grid
// places them (surface pixel x lands on shown pixel x * shown_length / surface_length, rounded
// down); for the shown pixel `shown_length`, the surface's end.
int FirstSourceOf(int shown, int shown_length, int surface_length);

// FirstSourceOf for every shown pixel and the end: shown pixel i covers the surface pixels
// [sources[i], sources[i + 1]).
std::vector<int> FirstSources(int shown_length, int surface_length);

// The same for a picture shrunk by whole blocks of `block_length` surface pixels, the last block
// cut by the surface's end.
std::vector<int> SourcesOfWholeBlocks(int block_length, int surface_length);

// For each palette entry, the first entry that shows the same colour: what a shrunk pixel stands
// out from is what the eye sees, not the colour numbers.
using ShownColourClasses = std::array<std::uint8_t, kPaletteEntries>;
ShownColourClasses ClassesOf(const std::array<Rgb, kPaletteEntries>& colours);

// The colour number of the shown pixel (`column`, `row`) of a shrunk picture, from the colour
// numbers stored row by row, `row_length` to a row. Shown column c covers the surface columns
// [column_sources[c], column_sources[c + 1]), and likewise for rows; a shown pixel's surroundings
// are its block and the blocks of the eight shown pixels around it. The ground about it is the
// colour most common in the surroundings; the shown pixel takes the ground only where its block
// holds nothing else, and otherwise, of the block's other colours, the one it holds most of (ties
// go to the one rarer in the surroundings). Anything drawn on the ground, a line one pixel wide,
// a dot, a stroke, light on dark or dark on light alike, thus keeps every shown pixel it touches,
// while the ground, plentiful about it, keeps the rest; where lines of one colour lie so close
// that they become the ground, the gaps between them show instead, so dense hatching keeps its
// texture. Colours that show alike count as one; remaining ties go to the higher colour number.
std::uint8_t StandOutColour(const std::uint8_t* colour_numbers, int row_length,
                            const std::vector<int>& column_sources,
                            const std::vector<int>& row_sources, int column, int row,
                            const ShownColourClasses& classes);

}  // namespace intro
