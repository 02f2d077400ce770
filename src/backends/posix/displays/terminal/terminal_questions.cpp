// The questions to the terminal and the wait for its answers.
#include "backends/posix/displays/terminal/terminal_questions.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace intro::terminal_display {
namespace {

constexpr std::string_view kCellSizeQuery = "\x1b[16t";
constexpr std::string_view kTextAreaQuery = "\x1b[14t";
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";

// A variable set to nothing counts as unset, so it neither signals a multiplexer nor hides the
// next locale variable.
bool Set(const char* value) {
  return value != nullptr && *value != '\0';
}

}  // namespace

std::string TerminalQuestions(std::optional<DisplayKind> requested, bool in_multiplexer,
                              bool pixels_known) {
  // The empty result also tells the caller to skip the wait for answers.
  if (requested && ProtocolOf(*requested).sizing.character_width_px > 0) return {};
  std::string questions;
  for (const TerminalProtocol& protocol : TerminalProtocols()) {
    // A protocol without a choice question adds an empty string here.
    if (!requested && (protocol.choice_question_in_multiplexer || !in_multiplexer))
      questions += protocol.choice_question;
    // When the terminal is to choose, the winner is not known yet, so the sizing question of each
    // protocol it could offer goes out now.
    if (requested ? *requested == protocol.kind : protocol.offered != nullptr)
      questions += protocol.sizing_question;
  }
  // SizePicture prefers the window's own pixels, so with those known these two answers would go
  // unused.
  if (!pixels_known) {
    questions += kCellSizeQuery;
    questions += kTextAreaQuery;
  }
  // AwaitAnswers stops at this answer, so a question placed after it could have its answer left
  // unread.
  questions += kDeviceAttributesQuery;
  return questions;
}

bool InMultiplexer(const char* term, const char* tmux, const char* sty) {
  if (Set(tmux) || Set(sty)) return true;
  const std::string_view name = Set(term) ? term : "";
  // Only the start is compared, so "screen-256color" matches as well.
  return name.starts_with("screen") || name.starts_with("tmux");
}

bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  // The first one set decides alone: LC_ALL "C" with LANG "en_GB.UTF-8" gives false.
  const char* locale = Set(lc_all) ? lc_all : Set(lc_ctype) ? lc_ctype : Set(lang) ? lang : "C";
  std::string name;
  for (const char* at = locale; *at != '\0'; ++at) {
    // Lower case without dashes makes "UTF-8" and "utf8" equal. The cast keeps negative chars out
    // of tolower, which is undefined for them.
    if (*at != '-') name += static_cast<char>(std::tolower(static_cast<unsigned char>(*at)));
  }
  // The codeset follows the dot, before any modifier: "en_GB.UTF-8", "C.utf8@euro".
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) return false;
  // For "c.utf8@euro" the dot is at 1 and the "@" at 6, leaving 4 characters. Without "@", npos
  // makes the length huge and substr stops at the end.
  return name.substr(dot + 1, name.find('@', dot) - dot - 1) == "utf8";
}

TerminalAnswers AwaitAnswers(const AnswerChannel& channel, std::int64_t asked_ns,
                             std::string& unread) {
  TerminalAnswers answers;
  const std::int64_t deadline_ns = asked_ns + kAnswerTimeoutNs;
  // One read may bring only some of the answers, hence the loop. The time spent sending the
  // questions counts against the deadline.
  while (!answers.device_attributes && channel.now_ns() < deadline_ns) {
    channel.read_until(deadline_ns, unread);
    ReadAnswers(unread, answers);
  }
  if (answers.device_attributes) return answers;
  // Late answers go into a separate object, so the result holds only what came in time, which may
  // be part of the answers.
  TerminalAnswers late;
  const std::int64_t patience_ns = deadline_ns + kLateAnswerPatienceNs;
  while (!late.device_attributes && channel.now_ns() < patience_ns) {
    channel.read_until(patience_ns, unread);
    ReadAnswers(unread, late);
  }
  // After a timeout, a leftover fragment must not be joined to the bytes of the next read.
  unread.clear();
  return answers;
}

}  // namespace intro::terminal_display
