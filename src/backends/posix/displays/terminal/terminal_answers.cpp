// Parsing of the terminal's answers: control sequences (ESC [ ... final byte) and application
// program commands (ESC _ ... ESC \), with every other byte passed over.
#include "backends/posix/displays/terminal/terminal_answers.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "backends/posix/displays/terminal/kitty_encoder.h"

namespace intro::terminal_display {
namespace {

constexpr char kEscape = '\x1b';
// A conformance level (61 for level 1 on) lists the terminal's attributes after it; 4 is sixel
// graphics. The older VT100 form (1;2) lists options of another meaning.
constexpr int kFirstListingClass = 61;
// A sequence that never ends (a stray ESC _ typed) is given up after this many bytes.
constexpr std::size_t kLongestAnswer = 4096;
constexpr int kSixelAttribute = 4;
// The graphics attribute that answers with the largest sixel image, as width;height after a
// status of 0 (success).
constexpr int kSixelGeometryItem = 2;

std::vector<int> Numbers(std::string_view text) {
  std::vector<int> numbers;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(';'), text.size());
    int value = 0;
    std::from_chars(text.data(), text.data() + end, value);
    numbers.push_back(value);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return numbers;
}

void ReadControlSequence(std::string_view body, char final_byte, TerminalAnswers& answers) {
  const bool private_answer = !body.empty() && body.front() == '?';
  if (private_answer) body.remove_prefix(1);
  const std::vector<int> numbers = Numbers(body);
  if (final_byte == 'c' && private_answer && !numbers.empty()) {
    answers.device_attributes = true;
    if (numbers.front() >= kFirstListingClass) {
      for (std::size_t at = 1; at < numbers.size(); ++at) {
        if (numbers[at] == kSixelAttribute) answers.sixel = true;
      }
    }
  } else if (final_byte == 'n' && !private_answer && numbers.size() == 1) {
    ++answers.status_reports;
  } else if (final_byte == 't' && !private_answer && numbers.size() == 3 && numbers[0] == 4) {
    answers.text_area_height_px = numbers[1];
    answers.text_area_width_px = numbers[2];
  } else if (final_byte == 't' && !private_answer && numbers.size() == 3 && numbers[0] == 6) {
    answers.cell_height_px = numbers[1];
    answers.cell_width_px = numbers[2];
  } else if (final_byte == 'S' && private_answer && numbers.size() == 4 &&
             numbers[0] == kSixelGeometryItem && numbers[1] == 0) {
    answers.sixel_max_width_px = numbers[2];
    answers.sixel_max_height_px = numbers[3];
  }
}

void ReadCommand(std::string_view body, TerminalAnswers& answers) {
  const std::string expected = "Gi=" + std::to_string(kKittyQueryId) + ";OK";
  if (body == expected) answers.kitty_graphics = true;
}

}  // namespace

void ReadAnswers(std::string& unread, TerminalAnswers& answers) {
  std::size_t at = 0;
  while (true) {
    const std::size_t start = unread.find(kEscape, at);
    if (start == std::string::npos || start + 1 >= unread.size()) {
      at = start == std::string::npos ? unread.size() : start;
      break;
    }
    const char kind = unread[start + 1];
    if (kind == '[') {
      std::size_t end = start + 2;
      while (end < unread.size() && (unread[end] < 0x40 || unread[end] > 0x7e))
        ++end;
      if (end == unread.size()) {
        at = start;
        break;
      }
      ReadControlSequence(std::string_view(unread).substr(start + 2, end - start - 2), unread[end],
                          answers);
      at = end + 1;
    } else if (kind == '_') {
      const std::size_t end = unread.find("\x1b\\", start + 2);
      if (end == std::string::npos) {
        at = start;
        break;
      }
      ReadCommand(std::string_view(unread).substr(start + 2, end - start - 2), answers);
      at = end + 2;
    } else {
      at = start + 1;
    }
  }
  unread.erase(0, at);
  if (unread.size() > kLongestAnswer) unread.clear();
}

}  // namespace intro::terminal_display
