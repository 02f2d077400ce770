// What the display asks the terminal at graphics start and after a resize, and the wait for the
// answers: over a channel given to it (the terminal's descriptor and the monotonic clock in the
// program, a script of arrivals in the tests), so that answers on time, late, partial, garbled or
// never sent can all be played through.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "backends/posix/displays/terminal/terminal_answers.h"
#include "backends/posix/displays/terminal/terminal_protocols.h"

namespace intro::terminal_display {

// The answers are waited for this long after the questions are sent...
inline constexpr std::int64_t kAnswerTimeoutNs = 1'000'000'000;
// ...and late ones are still read off and dropped this much longer, so that none of them reaches
// the shell as typed keys once the program has ended.
inline constexpr std::int64_t kLateAnswerPatienceNs = 2'000'000'000;

// The questions, the device attributes last (every terminal of the VT line answers them, and
// answers in the order asked): each protocol's choice question when the terminal is to choose
// (not those tmux or screen mistake, in them), its sizing question where it may be shown, the
// cell size and the text area where the window size gives no pixels. None for a protocol drawn
// with characters, which needs no answer.
std::string TerminalQuestions(std::optional<DisplayKind> requested, bool in_multiplexer,
                              bool pixels_known);

// True inside tmux or screen, as their variables and TERM tell.
bool InMultiplexer(const char* term, const char* tmux, const char* sty);

// True when the locale's characters are UTF-8, as LC_ALL, LC_CTYPE and LANG tell (the first set
// and not empty counts; none: the C locale).
bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang);

struct AnswerChannel {
  std::function<std::int64_t()> now_ns;
  // Waits for bytes until `until_ns` at most and appends those that came to `into`.
  std::function<void(std::int64_t until_ns, std::string& into)> read_until;
};

// The answers that came within kAnswerTimeoutNs of `asked_ns`: read until the device attributes
// come. When they do not come in time, what comes is read and dropped until they come or
// kLateAnswerPatienceNs has passed as well. An answer cut short stays in `unread`.
TerminalAnswers AwaitAnswers(const AnswerChannel& channel, std::int64_t asked_ns,
                             std::string& unread);

}  // namespace intro::terminal_display
