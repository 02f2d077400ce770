// The terminal's graphics protocols, one entry each in one table: the name the user chooses it
// by, the question the display asks for it and how the terminal's answer offers it, the limits
// its picture is sized by, its frame encoder and the bytes that take its pictures away. Adding a
// protocol is an entry here, its encoder and their tests.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "backends/posix/displays/terminal/shown_picture.h"
#include "backends/posix/displays/terminal/terminal_answers.h"

namespace intro::terminal_display {

// In the order the terminal's own graphics are preferred in, where it offers more than one; each
// has its entry at its place in the table.
enum class DisplayKind { kKitty, kSixel, kBlocks };

// What a protocol's encoder is given for a frame: the picture as shown now and as last sent, the
// cell in shown pixels (a width of 0 where it is only assumed) and the changed groups of rows, a
// group being a text row where the cell is known.
struct FrameChanges {
  const IndexedPicture& shown;
  const Colours& colours;
  const IndexedPicture& sent;
  const Colours& sent_colours;
  int column_width_px = 0;
  int row_height_px = 0;
  const std::vector<ChangedSpan>& rows;
};

// How a protocol's picture is fitted into the text area.
struct SizingLimits {
  // For a protocol that draws with characters, the shown pixels a cell holds; 0 for one that
  // draws images, sized by the terminal's pixels.
  int character_width_px = 0;
  int character_height_px = 0;
  // The last text row stays free: an image that reaches it scrolls the screen.
  bool last_row_free = false;
  // The largest image the terminal says it takes bounds the picture.
  bool largest_sixel_image = false;
};

struct TerminalProtocol {
  DisplayKind kind;
  // INTRO_DISPLAY's value for it.
  std::string_view name = {};
  // Asked when the terminal is to choose, to learn whether it speaks the protocol; left out
  // inside tmux or screen where those take it for something else.
  std::string_view choice_question = {};
  bool choice_question_in_multiplexer = true;
  // Asked wherever the protocol may be shown, for its sizing.
  std::string_view sizing_question = {};
  // Whether the answers offer the protocol; null for one never chosen by the terminal.
  bool (*offered)(const TerminalAnswers& answers) = nullptr;
  SizingLimits sizing = {};
  // The protocol's characters are UTF-8: a terminal of another character set shows other ones.
  bool needs_utf8 = false;
  // The frame that brings the terminal from what it was sent to what is shown now.
  std::string (*encode)(const FrameChanges& changes) = nullptr;
  // Sent on every way out, before the screen is cleared.
  std::string_view leaving = {};
};

// Every protocol, in the order of DisplayKind.
std::span<const TerminalProtocol> TerminalProtocols();
const TerminalProtocol& ProtocolOf(DisplayKind kind);

// What the user's choice of display (null: none made) asks of the terminal display: nothing
// chooses by itself; a protocol's name chooses it; any other name (the window's too) leaves the
// terminal display out.
struct DisplayRequest {
  bool terminal = true;
  std::optional<DisplayKind> kind;
  bool operator==(const DisplayRequest&) const = default;
};
DisplayRequest RequestedTerminalDisplay(const char* requested);

// The terminal's own graphics, as its answers offer them, the preferred first; none when it
// offers none.
std::optional<DisplayKind> TerminalGraphics(const TerminalAnswers& answers);

}  // namespace intro::terminal_display
