// Frames for the terminal: what the terminal was last sent, and the bytes that bring it from
// there to the surface as it stands, in the display's protocol and at its scale. A sixel frame is
// an opaque image of the cells that changed for each run of adjacent text rows that changed (a
// run split where its rows' changes lie far apart), placed at its top-left cell (where the cells
// are not known, the whole picture from the top-left corner).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backends/posix/displays/terminal/shown_picture.h"
#include "backends/posix/displays/terminal/terminal_answers.h"
#include "backends/posix/displays/terminal/terminal_sizing.h"

namespace intro::terminal_display {

struct FrameEncoder {
  DisplayKind kind = DisplayKind::sixel;
  PictureSizing sizing;
  // The surface's colour numbers as last copied, and the picture as shown and as last sent.
  IndexedPicture surface;
  IndexedPicture shown;
  IndexedPicture sent;
  Colours sent_colours{};
};

// The cells a sixel image covers: columns and text rows, first and last included.
struct CellBox {
  int first_column = 0;
  int last_column = 0;
  int first_row = 0;
  int last_row = 0;
  bool operator==(const CellBox&) const = default;
};

// The images for the changed rows `rows` (their groups are text rows, `column_px` a cell's width):
// a run of adjacent changed rows shares an image, unless a row would make it cover more than
// kSplitCells cells beyond its own and the row's, as a diagonal line would: that row starts the
// next image.
std::vector<CellBox> SixelImageCells(const std::vector<ChangedSpan>& rows, int column_px);

// An encoder for a terminal that shows nothing yet: its first frame sends every pixel.
FrameEncoder StartFrames(DisplayKind kind, PictureSizing sizing);

// A cleared screen's encoder and the changes to send first, the whole surface: at the start, after
// a stop, and after a resize, at the sizing that fits now or, where none fits, the one before.
struct FreshStart {
  FrameEncoder frames;
  ChangedArea pending;
};
FreshStart StartAfresh(DisplayKind kind, const std::optional<PictureSizing>& fitting,
                       const PictureSizing& before);

// The frame for the surface `pixels` (640x480 colour numbers) under `colours`, given the area
// changed since the last frame; empty when nothing shown changes.
std::string EncodeFrame(FrameEncoder& encoder, const std::uint8_t* pixels, const Colours& colours,
                        ChangedArea changed);

}  // namespace intro::terminal_display
