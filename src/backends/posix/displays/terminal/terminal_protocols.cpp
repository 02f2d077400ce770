// The table of the terminal's graphics protocols.
#include "backends/posix/displays/terminal/terminal_protocols.h"

#include <iterator>

#include "backends/posix/displays/terminal/half_blocks.h"
#include "backends/posix/displays/terminal/kitty_encoder.h"
#include "backends/posix/displays/terminal/sixel_encoder.h"

namespace intro::terminal_display {
namespace {

// Held as TerminalProtocol's sizing question, so it is asked when sixel is requested by name and
// also when the terminal is to choose.
constexpr std::string_view kSixelGeometryQuery = "\x1b[?2;1;0S";

// The order counts twice: ProtocolOf uses a kind as an index here, and TerminalGraphics takes the
// first entry that the answers offer. Fields left out keep the header's defaults, so blocks, with
// a null `offered`, is shown only when asked for by name.
constexpr TerminalProtocol kProtocols[] = {
    {
        .kind = DisplayKind::kKitty,
        .name = "kitty",
        // tmux and screen take the query for a window title.
        .choice_question = kKittyQuery,
        .choice_question_in_multiplexer = false,
        .offered = [](const TerminalAnswers& answers) { return answers.kitty_graphics; },
        .encode =
            [](const FrameChanges& changes) {
              // The cursor goes to the top-left corner first, since the image is drawn from where
              // the cursor stands. The changed rows are not passed on: the encoder gets the whole
              // picture.
              return "\x1b[H" + EncodeKittyImage(changes.shown, changes.colours);
            },
        .leaving = kKittyDeleteImages,
    },
    {
        .kind = DisplayKind::kSixel,
        .name = "sixel",
        // The device attributes, asked of every terminal, tell whether it shows sixel.
        .sizing_question = kSixelGeometryQuery,
        .offered = [](const TerminalAnswers& answers) { return answers.sixel; },
        .sizing = {.last_row_free = true, .largest_sixel_image = true},
        .encode =
            [](const FrameChanges& changes) {
              return EncodeSixelCells(changes.shown, changes.colours, changes.column_width_px,
                                      changes.row_height_px, changes.rows);
            },
    },
    {
        .kind = DisplayKind::kBlocks,
        .name = "blocks",
        .sizing = {.character_width_px = 1, .character_height_px = kCellHeightPx},
        .needs_utf8 = true,
        .encode =
            [](const FrameChanges& changes) {
              // The picture and colours last sent go in beside the new ones, so StartOver has to
              // reset them whenever it clears the screen.
              return EncodeChangedCells(changes.shown, changes.colours, changes.sent,
                                        changes.sent_colours, changes.rows);
            },
    },
};

// Checked while compiling: an entry inserted or moved without the same change in DisplayKind stops
// the build, where ProtocolOf would otherwise return another protocol's entry.
constexpr bool InKindOrder() {
  for (std::size_t at = 0; at < std::size(kProtocols); ++at) {
    if (static_cast<std::size_t>(kProtocols[at].kind) != at) return false;
  }
  return true;
}
static_assert(InKindOrder(), "the table holds each protocol at its kind's place");

}  // namespace

std::span<const TerminalProtocol> TerminalProtocols() {
  return kProtocols;
}

// The index is not checked, so `kind` must be one of the enumerators. The entry lives as long as
// the program, which lets the signal handler keep a pointer to it.
const TerminalProtocol& ProtocolOf(DisplayKind kind) {
  return kProtocols[static_cast<std::size_t>(kind)];
}

// Names must match exactly, case included: null gives {true, none}, "sixel" gives {true, kSixel},
// and "Sixel" gives {false, none}.
DisplayRequest RequestedTerminalDisplay(const char* requested) {
  if (requested == nullptr) return {};
  for (const TerminalProtocol& protocol : kProtocols) {
    if (protocol.name == requested) return {true, protocol.kind};
  }
  return {false, std::nullopt};
}

// With both kitty_graphics and sixel set, kitty is returned because its entry comes first. The
// null test must precede the call, as blocks has no `offered`.
std::optional<DisplayKind> TerminalGraphics(const TerminalAnswers& answers) {
  for (const TerminalProtocol& protocol : kProtocols) {
    if (protocol.offered != nullptr && protocol.offered(answers)) return protocol.kind;
  }
  return std::nullopt;
}

}  // namespace intro::terminal_display
