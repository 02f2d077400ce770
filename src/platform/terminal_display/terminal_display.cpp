// The terminal display: the graphics shown in the terminal the program runs in, as sixel images,
// kitty images or truecolour half blocks, for when there is no window system (or when
// INTRO_DISPLAY asks for one of them). It has a non-blocking descriptor of its own on the
// controlling terminal; at graphics start it asks the terminal what it shows and sizes the
// picture to the text area. Output never holds the show up: each frame is followed by a status
// request, and nothing new is sent until the terminal has answered it; what changes meanwhile
// goes out with the next frame.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pacing/show_clock.h"
#include "platform/pacing/time_units.h"
#include "platform/posix/display.h"
#include "platform/surface.h"
#include "platform/terminal_display/frame_encoder.h"
#include "platform/terminal_display/half_blocks.h"
#include "platform/terminal_display/kitty_encoder.h"
#include "platform/terminal_display/terminal_answers.h"

namespace intro::terminal_display {
namespace {

constexpr std::int64_t kAnswerTimeoutNs = 1000 * kNsPerMs;
// A terminal that takes a frame in but never answers the status request after it still gets
// the next frame after this long.
constexpr std::int64_t kStatusPatienceNs = 1000 * kNsPerMs;
// Leaving waits this long at most for the terminal to take the last bytes.
constexpr std::int64_t kLeavingTimeoutNs = 1000 * kNsPerMs;
constexpr int kRefreshHz = 60;
// Tried after the window.
constexpr int kTerminalPreference = 20;

constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
constexpr std::string_view kTextAreaQuery = "\x1b[14t";
constexpr std::string_view kStatusRequest = "\x1b[5n";
constexpr std::string_view kStart = "\x1b[?25l\x1b[2J\x1b[H";
// Cancels an image cut short (CAN, then a string terminator for terminals that wait for one).
constexpr std::string_view kCancelImage = "\x18\x1b\\";
constexpr std::string_view kLeave = "\x1b[0m\x1b[2J\x1b[H\x1b[?25h";

struct DisplayState {
  DisplayKind kind = DisplayKind::none;
  PictureScale scale;
  FrameEncoder frames;
  // Surface changes not yet sent.
  ChangedArea pending;
  std::string output;
  std::size_t output_written = 0;
  bool awaiting_answer = false;
  std::int64_t answer_due_ns = 0;
  std::string unread;
};

DisplayState display;
// The descriptor, for the signal handlers; -1 while closed.
volatile sig_atomic_t display_fd = -1;
volatile sig_atomic_t display_is_kitty = 0;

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

// Asks the questions and reads the answers until the device attributes come, which every
// terminal of the VT line sends and sends after the answers to the questions before.
TerminalAnswers AskTerminal(bool ask_text_area) {
  std::string questions(kKittyQuery);
  if (ask_text_area) questions += kTextAreaQuery;
  questions += kDeviceAttributesQuery;
  const std::int64_t deadline_ns = ShowClockNowNs() + kAnswerTimeoutNs;
  display.output = questions;
  WriteAllBefore(deadline_ns);
  TerminalAnswers answers;
  while (!answers.device_attributes) {
    const std::int64_t left_ns = deadline_ns - ShowClockNowNs();
    if (left_ns <= 0) break;
    pollfd wait{Descriptor(), POLLIN, 0};
    if (poll(&wait, 1, static_cast<int>(left_ns / kNsPerMs) + 1) > 0) ReadStatusAnswers(answers);
  }
  return answers;
}

bool Choose(std::optional<DisplayKind> requested) {
  winsize size{};
  ioctl(Descriptor(), TIOCGWINSZ, &size);
  const bool pixels_known = size.ws_xpixel > 0 && size.ws_ypixel > 0;
  TerminalAnswers answers;
  if (requested != DisplayKind::blocks) answers = AskTerminal(!pixels_known);
  display.kind = requested ? *requested : TerminalGraphics(answers);
  if (display.kind == DisplayKind::none || size.ws_row == 0 || size.ws_col == 0) return false;

  int width_px = pixels_known ? size.ws_xpixel : answers.text_area_width_px;
  int height_px = pixels_known ? size.ws_ypixel : answers.text_area_height_px;
  if (display.kind == DisplayKind::blocks) {
    width_px = size.ws_col;
    height_px = size.ws_row * kCellHeightPx;
  } else if (display.kind == DisplayKind::sixel) {
    // A sixel image leaves the cursor on the row below it, and one that reaches the last row
    // scrolls the screen: the picture keeps clear of the last row.
    height_px -= height_px / size.ws_row;
  }
  display.scale = FitPicture(width_px, height_px);
  return true;
}

bool TerminalTakesFrames() {
  return !display.awaiting_answer && display.output.empty();
}

// Opens the display INTRO_DISPLAY names (sixel, kitty or blocks), or with the variable unset the
// graphics the terminal says it shows. False when there is no terminal, it shows no graphics, or
// the variable names another display; nothing is then left on the screen.
bool Open() {
  const std::optional<DisplayKind> requested = RequestedTerminalDisplay(posix::RequestedDisplay());
  if (requested == DisplayKind::none) return false;
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  display = DisplayState{};
  display_fd = fd;
  tcflush(fd, TCIFLUSH);
  if (!Choose(requested)) {
    close(fd);
    display_fd = -1;
    display = DisplayState{};
    return false;
  }
  display_is_kitty = display.kind == DisplayKind::kitty ? 1 : 0;
  display.frames = StartFrames(display.kind, display.scale);
  display.pending = ChangedArea{0, 0, kSurfaceWidthPx - 1, kSurfaceHeightPx - 1};
  Send(kStart);
  return true;
}

// Takes the picture away and shows the cursor again.
void Close() {
  if (display_fd < 0) return;
  std::string leaving;
  // What is still unwritten of a frame is dropped; the part already written is cancelled.
  if (display.output_written > 0) leaving += kCancelImage;
  if (display.kind == DisplayKind::kitty) leaving += kKittyDeleteImages;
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
  tcflush(Descriptor(), TCIFLUSH);
  close(Descriptor());
  display_fd = -1;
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
  display.awaiting_answer = true;
  display.answer_due_ns = ShowClockNowNs() + kStatusPatienceNs;
  WriteSome();
}

// Writes what the terminal takes without waiting, reads its answers, and sends the changes that
// waited for an answer.
bool ServiceEvents() {
  const bool written = WriteSome();
  TerminalAnswers answers;
  if (ReadStatusAnswers(answers)) display.awaiting_answer = false;
  if (written && display.awaiting_answer && ShowClockNowNs() >= display.answer_due_ns) {
    display.awaiting_answer = false;
  }
  if (TerminalTakesFrames() && !display.pending.Empty()) Present();
  return false;
}

int RefreshHz() {
  return kRefreshHz;
}

// Ends any image under way, clears the screen and shows the cursor. Async-signal-safe. The
// descriptor is made blocking, so that all of it goes out.
void LeaveOnSignal() {
  const int fd = display_fd;
  if (fd < 0) return;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const auto put = [fd](std::string_view bytes) {
    if (write(fd, bytes.data(), bytes.size()) < 0) return;
  };
  put(kCancelImage);
  if (display_is_kitty != 0) put(kKittyDeleteImages);
  put(kLeave);
}

// After a stop the shell has had the screen: what was left of a frame (cancelled at the stop) is
// dropped, and the screen is cleared and sent whole again.
void TakeTerminalBack() {
  fcntl(Descriptor(), F_SETFL, fcntl(Descriptor(), F_GETFL) | O_NONBLOCK);
  display.output.clear();
  display.output_written = 0;
  display.awaiting_answer = false;
  display.frames = StartFrames(display.kind, display.scale);
  display.pending = ChangedArea{0, 0, kSurfaceWidthPx - 1, kSurfaceHeightPx - 1};
  Send(kStart);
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
