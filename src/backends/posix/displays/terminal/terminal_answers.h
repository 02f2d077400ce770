// What the terminal says back: the answers to the questions the display asks (kitty graphics,
// device attributes, text area and cell size, the largest sixel image, status), read out of
// whatever else comes in.
#pragma once

#include <string>
#include <string_view>

namespace intro::terminal_display {

struct TerminalAnswers {
  bool kitty_graphics = false;
  bool device_attributes = false;
  bool sixel = false;
  int text_area_width_px = 0;
  int text_area_height_px = 0;
  int cell_width_px = 0;
  int cell_height_px = 0;
  int sixel_max_width_px = 0;
  int sixel_max_height_px = 0;
  int status_reports = 0;
};

// Reads the complete answers at the front of `unread` into `answers` and drops them with every
// other byte (typed keys); an answer cut short at the end stays in `unread` for the next read.
void ReadAnswers(std::string& unread, TerminalAnswers& answers);

}  // namespace intro::terminal_display
