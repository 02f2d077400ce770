// Frames for the terminal: what the terminal was last sent, and the bytes that bring it from
// there to the surface as it stands, in the display's protocol and at its scale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "backends/posix/displays/terminal/shown_picture.h"
#include "backends/posix/displays/terminal/terminal_protocols.h"
#include "backends/posix/displays/terminal/terminal_sizing.h"

namespace intro::terminal_display {

// The display's state of its terminal, kept here alone: the protocol, the sizing, and the picture.
struct FrameEncoder {
  DisplayKind kind = DisplayKind::kSixel;
  PictureSizing sizing;
  // The surface's colour numbers as last copied, and the picture as shown and as last sent.
  IndexedPicture surface;
  IndexedPicture shown;
  IndexedPicture sent;
  Colours sent_colours{};
};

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
