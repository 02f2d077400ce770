// The terminal display: the graphics shown in the terminal the program runs in, as sixel images,
// kitty images or truecolour half blocks, for when there is no window system (or when
// INTRO_DISPLAY asks for one of them). It writes to the terminal the program took, through a
// non-blocking descriptor; at graphics start, and again whenever the window is resized, it asks
// the terminal what it shows and how large, and sizes the picture to fit. Output never holds the
// show up: each frame is followed by a status request, and nothing new is sent until the terminal
// has answered it (or, for a terminal that does not answer, has taken the frame in); what changes
// meanwhile goes out with the next frame.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "backends/posix/display.h"
#include "backends/posix/displays/terminal/frame_encoder.h"
#include "backends/posix/displays/terminal/terminal_answers.h"
#include "backends/posix/displays/terminal/terminal_protocols.h"
#include "backends/posix/displays/terminal/terminal_questions.h"
#include "backends/posix/displays/terminal/terminal_sizing.h"
#include "backends/shared/pacing/show_clock.h"
#include "backends/shared/pacing/time_units.h"
#include "machine/early_end.h"
#include "machine/surface.h"

namespace intro::terminal_display {
namespace {

// A terminal that takes a frame in but does not answer the status request after it still gets
// the next frame after this long; from then on frames no longer wait for its answers, until it
// answers one again.
constexpr std::int64_t kStatusPatienceNs = 1000 * kNsPerMs;
// Leaving waits this long at most for the terminal to take the last bytes; from a signal's
// handler, this long.
constexpr std::int64_t kLeavingTimeoutNs = 1000 * kNsPerMs;
constexpr int kLeavingOnSignalTimeoutMs = 200;
constexpr int kRefreshHz = 60;
// Tried after the window.
constexpr int kTerminalPreference = 20;

constexpr std::string_view kStatusRequest = "\x1b[5n";
constexpr std::string_view kStart = "\x1b[?25l\x1b[2J\x1b[H";
// Cancels an image cut short (CAN, then a string terminator for terminals that wait for one).
constexpr std::string_view kCancelImage = "\x18\x1b\\";
constexpr std::string_view kLeave = "\x1b[0m\x1b[2J\x1b[H\x1b[?25h";

struct DisplayState {
  // The protocol and the sizing, with what the terminal was sent.
  FrameEncoder frames;
  // Surface changes not yet sent.
  ChangedArea pending;
  std::string output;
  std::size_t output_written = 0;
  bool awaiting_answer = false;
  std::int64_t answer_due_ns = 0;
  bool answers_status = true;
  std::string unread;
};

DisplayState display;
// The descriptor, for the signal handlers; -1 while closed.
volatile sig_atomic_t display_fd = -1;
// The protocol shown, for its leaving bytes.
std::atomic<const TerminalProtocol*> shown_protocol{nullptr};
static_assert(std::atomic<const TerminalProtocol*>::is_always_lock_free,
              "read from a signal handler");
volatile sig_atomic_t resized = 0;

int Descriptor() {
  return display_fd;
}

// Writes what the terminal takes now; true when nothing is left to write.
bool WriteSome() {
  while (display.output_written < display.output.size()) {
    const ssize_t written = write(Descriptor(), display.output.data() + display.output_written,
                                  display.output.size() - display.output_written);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) return false;
    // A terminal that has gone away takes nothing more; the show goes on without it.
    if (written <= 0) {
      display.output.clear();
      display.output_written = 0;
      return true;
    }
    display.output_written += static_cast<std::size_t>(written);
  }
  display.output.clear();
  display.output_written = 0;
  return true;
}

void Send(std::string_view bytes) {
  display.output += bytes;
  WriteSome();
}

// Reads what the terminal sent; true when it answered a status request.
bool ReadStatusAnswers(TerminalAnswers& answers) {
  char buffer[4096];
  while (true) {
    const ssize_t got = read(Descriptor(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    display.unread.append(buffer, static_cast<std::size_t>(got));
  }
  const int before = answers.status_reports;
  ReadAnswers(display.unread, answers);
  return answers.status_reports > before;
}

// Writes everything, waiting for the terminal to take it until `deadline_ns` at most.
void WriteAllBefore(std::int64_t deadline_ns) {
  while (!WriteSome()) {
    const std::int64_t left_ns = deadline_ns - ShowClockNowNs();
    if (left_ns <= 0) return;
    pollfd wait{Descriptor(), POLLOUT, 0};
    poll(&wait, 1, static_cast<int>(left_ns / kNsPerMs) + 1);
  }
}

// Reads what comes until `until_ns` at most.
void ReadUntil(std::int64_t until_ns, std::string& into) {
  const std::int64_t left_ns = until_ns - ShowClockNowNs();
  if (left_ns <= 0) return;
  pollfd wait{Descriptor(), POLLIN, 0};
  if (poll(&wait, 1, static_cast<int>(left_ns / kNsPerMs) + 1) <= 0) return;
  char buffer[4096];
  while (true) {
    const ssize_t got = read(Descriptor(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    into.append(buffer, static_cast<std::size_t>(got));
  }
}

struct Choice {
  DisplayKind kind;
  PictureSizing sizing;
};

// Asks the terminal and sizes the picture for `requested` (none made: the terminal's own
// graphics); none when it shows nothing here. A stop while the answers are awaited waits until
// they are read; once continued the terminal is asked again, its size too.
std::optional<Choice> Choose(std::optional<DisplayKind> requested) {
  if (requested && ProtocolOf(*requested).needs_utf8 &&
      !LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"))) {
    return std::nullopt;
  }
  while (true) {
    winsize size{};
    ioctl(Descriptor(), TIOCGWINSZ, &size);
    const WindowSize window{size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel};
    TerminalAnswers answers;
    const std::string questions = TerminalQuestions(
        requested, InMultiplexer(std::getenv("TERM"), std::getenv("TMUX"), std::getenv("STY")),
        window.width_px > 0 && window.height_px > 0);
    if (!questions.empty()) {
      // In the background the answers would go to the shell, and reading them stop the program.
      if (!posix::TerminalInForeground()) return std::nullopt;
      posix::DeferStops();
      const std::int64_t asked_ns = ShowClockNowNs();
      display.output += questions;
      WriteAllBefore(asked_ns + kAnswerTimeoutNs);
      answers = AwaitAnswers(AnswerChannel{ShowClockNowNs, ReadUntil}, asked_ns, display.unread);
      if (posix::MakeDeferredStop()) {
        display.output.clear();
        display.output_written = 0;
        continue;
      }
    }
    const std::optional<DisplayKind> kind = requested ? requested : TerminalGraphics(answers);
    if (!kind) return std::nullopt;
    const std::optional<PictureSizing> sizing = SizePicture(*kind, window, answers);
    if (!sizing) return std::nullopt;
    return Choice{*kind, *sizing};
  }
}

void OnResize(int) {
  resized = 1;
}

bool TerminalTakesFrames() {
  return !display.awaiting_answer && display.output.empty();
}

// The screen cleared and the whole picture to be sent anew in `kind` at the sizing that fits
// (none: the one before), what was left of a frame dropped.
void StartOver(DisplayKind kind, const std::optional<PictureSizing>& fitting) {
  display.output.clear();
  display.output_written = 0;
  display.awaiting_answer = false;
  FreshStart fresh = StartAfresh(kind, fitting, display.frames.sizing);
  display.frames = std::move(fresh.frames);
  display.pending = fresh.pending;
  Send(kStart);
}

// Opens the display INTRO_DISPLAY names (sixel, kitty or blocks), or with the variable unset the
// graphics the terminal says it shows. False when there is no terminal, it shows no graphics, the
// variable names another display, or the program is in the terminal's background, where the
// terminal's answers cannot be read; nothing is then left on the screen.
bool Open() {
  const DisplayRequest requested = RequestedTerminalDisplay(posix::RequestedDisplay());
  if (!requested.terminal || !posix::TerminalInForeground()) return false;
  const int fd = fcntl(posix::TerminalDescriptor(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return false;
  display = DisplayState{};
  display_fd = fd;
  posix::DiscardKeysTyped();
  // A resize while the terminal is asked (a new terminal window settling on its size) is seen too.
  resized = 0;
  signal(SIGWINCH, OnResize);
  const std::optional<Choice> choice = Choose(requested.kind);
  // A break during the detection leaves the report standing: the show ends as a break during the
  // report ends it.
  if (!choice || BreakRequested()) {
    signal(SIGWINCH, SIG_DFL);
    close(fd);
    display_fd = -1;
    display = DisplayState{};
    return false;
  }
  shown_protocol = &ProtocolOf(choice->kind);
  StartOver(choice->kind, choice->sizing);
  return true;
}

// Takes the picture away and shows the cursor again.
void Close() {
  if (display_fd < 0) return;
  signal(SIGWINCH, SIG_DFL);
  std::string leaving;
  // What is still unwritten of a frame is dropped; the part already written is cancelled.
  if (display.output_written > 0) leaving += kCancelImage;
  leaving += ProtocolOf(display.frames.kind).leaving;
  leaving += kLeave;
  const std::int64_t deadline_ns = ShowClockNowNs() + kLeavingTimeoutNs;
  display.output = leaving;
  display.output_written = 0;
  WriteAllBefore(deadline_ns);
  // The answer to the last status request would otherwise reach the shell as typed keys.
  TerminalAnswers answers;
  while (display.awaiting_answer && ShowClockNowNs() < deadline_ns) {
    pollfd wait{Descriptor(), POLLIN, 0};
    if (poll(&wait, 1, 10) > 0 && ReadStatusAnswers(answers)) display.awaiting_answer = false;
  }
  posix::DiscardKeysTyped();
  close(Descriptor());
  display_fd = -1;
  shown_protocol = nullptr;
  display = DisplayState{};
}

// Sends what changed since the last frame, unless the terminal has yet to take that one in: then
// the changes wait for its answer.
void Present() {
  display.pending = Union(display.pending, BoundingBox(Graphics().changed_tiles));
  if (!TerminalTakesFrames() || display.pending.Empty()) return;
  const std::string frame =
      EncodeFrame(display.frames, Graphics().pixels.data(), ShownColours(), display.pending);
  display.pending = ChangedArea{};
  if (frame.empty()) return;
  display.output = frame;
  display.output += kStatusRequest;
  display.output_written = 0;
  display.awaiting_answer = display.answers_status;
  display.answer_due_ns = ShowClockNowNs() + kStatusPatienceNs;
  WriteSome();
}

// The terminal asked again and the picture sized anew and sent whole on a cleared screen, after
// `before` (what ends a frame cut short). A window too small for any picture keeps the size
// before.
void AskAgainAndStartOver(std::string_view before) {
  resized = 0;
  display.output = before;
  display.output_written = 0;
  const DisplayKind kind = display.frames.kind;
  const std::optional<Choice> choice = Choose(kind);
  StartOver(kind, choice ? std::optional(choice->sizing) : std::nullopt);
}

// The window was resized: the terminal is asked again (the largest sixel image may follow the
// window), since terminals crop or erase their images on a resize.
void Resize() {
  AskAgainAndStartOver(display.output_written > 0 ? kCancelImage : "");
}

// Writes what the terminal takes without waiting, reads its answers, and sends the changes that
// waited for an answer. True after a resize, for the whole surface to be shown.
bool ServiceEvents() {
  if (resized != 0) {
    Resize();
    return true;
  }
  const bool written = WriteSome();
  TerminalAnswers answers;
  if (ReadStatusAnswers(answers)) {
    display.awaiting_answer = false;
    display.answers_status = true;
  }
  if (written && display.awaiting_answer && ShowClockNowNs() >= display.answer_due_ns) {
    display.awaiting_answer = false;
    display.answers_status = false;
  }
  if (TerminalTakesFrames() && !display.pending.Empty()) Present();
  return false;
}

int RefreshHz() {
  return kRefreshHz;
}

// Ends any image under way, clears the screen and shows the cursor. Async-signal-safe. A terminal
// that takes nothing (stopped by XOFF) is waited for a bounded time, never by a blocking write.
void LeaveOnSignal() {
  const int fd = display_fd;
  const TerminalProtocol* protocol = shown_protocol;
  if (fd < 0 || protocol == nullptr) return;
  const auto put = [fd](std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = write(fd, bytes.data(), bytes.size());
      if (written > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(written));
        continue;
      }
      if (written < 0 && errno == EINTR) continue;
      pollfd wait{fd, POLLOUT, 0};
      if (written == 0 || errno != EAGAIN || poll(&wait, 1, kLeavingOnSignalTimeoutMs) <= 0) return;
    }
  };
  const int saved_errno = errno;
  put(kCancelImage);
  put(protocol->leaving);
  put(kLeave);
  errno = saved_errno;
}

// After a stop the shell has had the screen, and the window may have been resized meanwhile (its
// signal then went to the shell): what was left of a frame (cancelled at the stop) is dropped, the
// terminal asked again and the whole picture sent anew at the size that fits now.
void TakeTerminalBack() {
  AskAgainAndStartOver("");
}

// The answers to the status requests arrive on the descriptor; the output waiting to be written
// goes out at the next look, at least every 10 ms.
[[maybe_unused]] const bool kRegistered = posix::RegisterDisplay(posix::DisplayHooks{
    .preference = kTerminalPreference,
    .open = Open,
    .close = Close,
    .present = Present,
    .service_events = ServiceEvents,
    .event_fd = Descriptor,
    .refresh_hz = RefreshHz,
    .leave_on_signal = LeaveOnSignal,
    .take_terminal_back = TakeTerminalBack,
});

}  // namespace
}  // namespace intro::terminal_display
