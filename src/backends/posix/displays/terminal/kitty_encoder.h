// Kitty graphics: the whole shown picture as one RGB image, deflated, that replaces the one shown
// before at the top-left corner of the screen; and the query that tells whether a terminal
// speaks the protocol.
#pragma once

#include <string>
#include <string_view>

#include "backends/posix/displays/terminal/shown_picture.h"

namespace intro::terminal_display {

// Asks for an answer about a one-pixel image that is checked and never kept.
inline constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
inline constexpr int kKittyQueryId = 31;
// Takes away every image the program placed.
inline constexpr std::string_view kKittyDeleteImages = "\x1b_Ga=d,d=A,q=2\x1b\\";

// The protocol's largest chunk of payload.
inline constexpr std::size_t kKittyChunkLength = 4096;

// The payload (base64) as the protocol's chunks, the control keys (without m) on the first; each
// chunk but the last says more follow (m=1). An empty payload is one chunk.
std::string KittyChunks(std::string_view control, std::string_view payload);

// The picture sent and placed at the cursor, which stays where it is; the terminal answers
// nothing. A picture sent again replaces the one before.
std::string EncodeKittyImage(const IndexedPicture& picture, const Colours& colours);

}  // namespace intro::terminal_display
