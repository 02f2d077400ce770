// The terminal display of the real program on a pseudo-terminal, against a fake terminal of the
// test's own that answers its questions as a terminal would (at once, late, in pieces, or not
// at all), under a small shell of the test's own that does what an interactive shell does with
// job control (the program in a process group of its own in the foreground; on a stop, the
// terminal taken back and read as typed keys until told to continue the program). The program is
// the graphics of the show drawn at known instants, ended in each of the ways a show ends.
// Checked: each frame goes out well within one refresh of its change, whatever the terminal
// answers; every way out leaves the cursor shown and the images taken away; a stop or a break
// during the terminal's detection lets none of its answers reach the shell (the show plays after
// fg; the report stands after the break); a resize while stopped, or during the detection, is
// seen at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backends/backend.h"
#include "backends/shared/pacing/time_units.h"
#include "driver/show.h"
#include "machine/console.h"
#include "machine/exit.h"
#include "machine/graph.h"
#include "machine/pause.h"

namespace intro {
namespace {

// A frame is late when it goes out a refresh of the display's 60 Hz grid after its change.
constexpr std::int64_t kRefreshNs = kNsPerSecond / 60;
constexpr std::int64_t kChangeIntervalNs = 100 * kNsPerMs;
// Every case ends well within this; a display that hangs fails the test instead of holding it.
constexpr std::int64_t kCaseTimeoutNs = 15 * kNsPerSecond;

constexpr std::string_view kStatusRequest = "\x1b[5n";
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
constexpr std::string_view kKittyQueryStart = "\x1b_Gi=31,";
constexpr std::string_view kCursorShown = "\x1b[?25h";
constexpr std::string_view kCursorHidden = "\x1b[?25l";
// The display's start (afresh): the cursor hidden, the screen cleared.
constexpr std::string_view kDisplayStart = "\x1b[?25l\x1b[2J\x1b[H";
constexpr std::string_view kKittyDeleteImages = "\x1b_Ga=d,d=A,q=2\x1b\\";

std::int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

// The report, as far as the program writes one.
constexpr std::string_view kReportLine = "Starting the show";

// How the program's show ends.
enum class Ending { kEnd, kBreak, kTerm, kHangUp, kCrash, kStopThenBreak };

// The program: graphics on, then a change every 100 ms (a line of its own, its instant written to
// `times_fd` just before it is drawn), `changes` of them, the last held for 600 ms as the show
// holds its pictures; then the end of the show, or a crash, or more changes until a signal ends
// it.
[[noreturn]] void RunProgram(int times_fd, int changes, Ending ending) {
  backend::Start();
  WriteTextLine(kReportLine);
  StartGraphics();
  for (int change = 0;; ++change) {
    if (change == changes) {
      if (ending == Ending::kEnd) {
        CloseGraph();
        ExitProgram(0);
      }
      if (ending == Ending::kCrash) raise(SIGSEGV);
    }
    // The instant before the drawing, which may be shown as it is drawn.
    const std::int64_t changed_ns = NowNs();
    if (write(times_fd, &changed_ns, sizeof changed_ns) < 0) _exit(3);
    SetColor(1 + change % 15);
    // Lines 20 pixels apart: each shows in a column of its own at every scale.
    const auto x = static_cast<std::int16_t>(10 + change % 30 * 20);
    Line(x, 20, x, 460);
    Pause(change + 1 == changes ? 600 : 100);
  }
}

// The shell's reports to the test, one a line: "pid N", "stopped", "typed HEX" (what the shell
// read as typed keys after the program stopped or ended), "status N" (the program's wait status).
// The test's commands to the shell: 'f' (fg).
[[noreturn]] void RunShell(int report_fd, int command_fd, int times_fd, int changes, Ending ending,
                           int listen_ms) {
  signal(SIGTTOU, SIG_IGN);
  signal(SIGTTIN, SIG_IGN);
  signal(SIGTSTP, SIG_IGN);
  const auto report = [report_fd](const std::string& line) {
    const std::string text = line + "\n";
    if (write(report_fd, text.data(), text.size()) < 0) _exit(4);
  };
  const pid_t program = fork();
  if (program == 0) {
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpid());
    for (const int signal_number : {SIGTTOU, SIGTTIN, SIGTSTP})
      signal(signal_number, SIG_DFL);
    close(report_fd);
    close(command_fd);
    RunProgram(times_fd, changes, ending);
  }
  setpgid(program, program);
  tcsetpgrp(STDIN_FILENO, program);
  close(times_fd);
  report("pid " + std::to_string(program));
  termios shell_mode{};
  tcgetattr(STDIN_FILENO, &shell_mode);
  while (true) {
    int status = 0;
    if (waitpid(program, &status, WUNTRACED) < 0) _exit(5);
    // As an interactive shell does: the terminal back, in the shell's mode, and read as keys.
    tcsetpgrp(STDIN_FILENO, getpgrp());
    if (WIFSTOPPED(status)) report("stopped");
    termios raw = shell_mode;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    std::string typed;
    const std::int64_t until_ns = NowNs() + listen_ms * kNsPerMs;
    for (std::int64_t left_ns; (left_ns = until_ns - NowNs()) > 0;) {
      pollfd wait{STDIN_FILENO, POLLIN, 0};
      if (poll(&wait, 1, static_cast<int>(left_ns / kNsPerMs) + 1) <= 0) continue;
      char buffer[256];
      const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
      if (got > 0) typed.append(buffer, static_cast<std::size_t>(got));
    }
    std::string hex;
    for (const unsigned char byte : typed) {
      char digits[3];
      std::snprintf(digits, sizeof digits, "%02x", byte);
      hex += digits;
    }
    report("typed " + hex);
    tcsetattr(STDIN_FILENO, TCSANOW, &shell_mode);
    if (!WIFSTOPPED(status)) {
      report("status " + std::to_string(status));
      _exit(0);
    }
    char command = 0;
    if (read(command_fd, &command, 1) != 1) _exit(6);
    tcsetpgrp(STDIN_FILENO, program);
    kill(-program, SIGCONT);
  }
}

// How the fake terminal answers.
struct Answers {
  bool kitty = false;
  bool sixel = true;
  // Each detection's answers (kitty query, device attributes) come this late, the first first, as
  // at slow moments of the link; those past the list at once.
  std::vector<std::int64_t> detection_late_ns = {};
  // Status requests: answered this late, in two pieces this far apart; none: never answered.
  std::optional<std::int64_t> status_late_ns = 0;
  std::int64_t status_split_ns = 0;
};

struct SessionSetup {
  const char* display = nullptr;  // INTRO_DISPLAY; null: unset
  Answers answers = {};
  winsize size{.ws_row = 40, .ws_col = 100, .ws_xpixel = 800, .ws_ypixel = 640};
  int changes = 12;
  Ending ending = Ending::kEnd;
  // How long the shell reads keys after the program stops or ends.
  int listen_ms = 100;
};

// The fake terminal, the shell and the program, run by the test's loop.
class Session {
 public:
  explicit Session(const SessionSetup& setup) : setup_(setup) {
    int report_pipe[2];
    int command_pipe[2];
    int times_pipe[2];
    if (pipe(report_pipe) != 0 || pipe(command_pipe) != 0 || pipe(times_pipe) != 0) std::abort();
    winsize size = setup.size;
    const pid_t shell = forkpty(&master_, nullptr, nullptr, &size);
    if (shell == 0) {
      if (setup.display != nullptr) {
        setenv("INTRO_DISPLAY", setup.display, 1);
      } else {
        unsetenv("INTRO_DISPLAY");
      }
      for (const char* name : {"TMUX", "STY", "DISPLAY", "WAYLAND_DISPLAY"})
        unsetenv(name);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("LC_ALL");
      close(report_pipe[0]);
      close(command_pipe[1]);
      close(times_pipe[0]);
      RunShell(report_pipe[1], command_pipe[0], times_pipe[1], setup.changes, setup.ending,
               setup.listen_ms);
    }
    shell_ = shell;
    close(report_pipe[1]);
    close(command_pipe[0]);
    close(times_pipe[1]);
    report_fd_ = report_pipe[0];
    command_fd_ = command_pipe[1];
    times_fd_ = times_pipe[0];
    fcntl(master_, F_SETFL, O_NONBLOCK);
    deadline_ns_ = NowNs() + kCaseTimeoutNs;
  }
  ~Session() {
    if (!status_ && program_ > 0) kill(-program_, SIGKILL);
    kill(shell_, SIGKILL);
    waitpid(shell_, nullptr, 0);
    for (const int fd : {master_, report_fd_, command_fd_, times_fd_})
      close(fd);
  }

  // Runs the terminal until `done` holds or the case's time is up; false then.
  bool RunUntil(const std::function<bool()>& done) {
    while (!done()) {
      if (NowNs() >= deadline_ns_) return false;
      Step();
    }
    return true;
  }
  // Runs the terminal for `length_ns` more.
  void RunFor(std::int64_t length_ns) {
    const std::int64_t until_ns = NowNs() + length_ns;
    RunUntil([&] { return NowNs() >= until_ns; });
  }
  void Type(std::string_view keys) { Write(keys); }
  void Signal(int signal_number) {
    if (program_ > 0) kill(program_, signal_number);
  }
  void Resize(winsize size) { ioctl(master_, TIOCSWINSZ, &size); }
  void Continue() {
    if (write(command_fd_, "f", 1) != 1) ADD_FAILURE() << "the shell is gone";
  }

  const std::string& output() const { return output_; }
  // When each frame began to arrive: the first byte after the status request before it, or after
  // the display's start.
  const std::vector<std::int64_t>& frame_starts() const { return frame_starts_; }
  const std::vector<std::int64_t>& change_times() const { return change_times_; }
  const std::optional<int>& status() const { return status_; }
  int stops() const { return stops_; }
  // The output as it stood when the program stopped; what the shell read as keys then.
  const std::vector<std::string>& output_at_stops() const { return output_at_stops_; }
  const std::vector<std::string>& typed() const { return typed_; }
  // True once the program has stopped `count` times and the shell has read what came meanwhile.
  bool StoppedAndRead(int count) const {
    return stops_ == count && typed_.size() == static_cast<std::size_t>(count);
  }
  int detections() const { return detections_; }

 private:
  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = write(master_, bytes.data(), bytes.size());
      if (written <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  std::int64_t DetectionLateNs() const {
    const auto& late_ns = setup_.answers.detection_late_ns;
    return static_cast<std::size_t>(detections_) < late_ns.size() ? late_ns[detections_] : 0;
  }

  std::int64_t ArrivalOf(std::size_t place) const {
    for (const auto& [end, arrived_ns] : arrivals_) {
      if (place < end) return arrived_ns;
    }
    return arrivals_.back().second;
  }

  void Answer(std::int64_t late_ns, std::string bytes) {
    due_.emplace_back(NowNs() + late_ns, std::move(bytes));
  }

  // Answers the questions that came whole since the last look.
  void ReadQuestions() {
    const Answers& answers = setup_.answers;
    constexpr std::string_view kQuestions[] = {kStatusRequest, kDeviceAttributesQuery,
                                               kKittyQueryStart, kDisplayStart};
    while (true) {
      const std::size_t next = output_.find('\x1b', scanned_);
      if (next == std::string::npos) {
        scanned_ = output_.size();
        return;
      }
      const std::string_view rest = std::string_view(output_).substr(next);
      for (const std::string_view question : kQuestions) {
        if (rest.size() < question.size() && question.starts_with(rest)) {
          scanned_ = next;
          return;
        }
      }
      scanned_ = next + 1;
      if (rest.starts_with(kDisplayStart)) {
        frame_start_ = next + kDisplayStart.size();
      } else if (rest.starts_with(kStatusRequest)) {
        frame_starts_.push_back(ArrivalOf(frame_start_));
        frame_start_ = next + kStatusRequest.size();
        if (!answers.status_late_ns) continue;
        Answer(*answers.status_late_ns, "\x1b[0");
        Answer(*answers.status_late_ns + answers.status_split_ns, "n");
      } else if (rest.starts_with(kDeviceAttributesQuery)) {
        Answer(DetectionLateNs(), answers.sixel ? "\x1b[?62;4;22c" : "\x1b[?62;22c");
        ++detections_;
      } else if (rest.starts_with(kKittyQueryStart) && answers.kitty) {
        Answer(DetectionLateNs(), "\x1b_Gi=31;OK\x1b\\");
      }
    }
  }

  void ReadReport(std::string_view line) {
    if (line.starts_with("pid ")) {
      program_ = std::atoi(line.data() + 4);
    } else if (line == "stopped") {
      ++stops_;
      output_at_stops_.push_back(output_);
    } else if (line.starts_with("typed ")) {
      std::string bytes;
      for (std::size_t at = 6; at + 1 < line.size(); at += 2)
        bytes += static_cast<char>(std::stoi(std::string(line.substr(at, 2)), nullptr, 16));
      typed_.push_back(bytes);
    } else if (line.starts_with("status ")) {
      status_ = std::atoi(line.data() + 7);
    }
  }

  void Step() {
    int timeout_ms = 2;
    pollfd waits[3] = {{master_, POLLIN, 0}, {report_fd_, POLLIN, 0}, {times_fd_, POLLIN, 0}};
    poll(waits, 3, timeout_ms);
    char buffer[65536];
    for (ssize_t got; (got = read(master_, buffer, sizeof buffer)) > 0;) {
      output_.append(buffer, static_cast<std::size_t>(got));
      // Stamped once read: never before the bytes came.
      arrivals_.emplace_back(output_.size(), NowNs());
      ReadQuestions();
    }
    if (waits[1].revents & POLLIN) {
      const ssize_t got = read(report_fd_, buffer, sizeof buffer);
      if (got > 0) reports_.append(buffer, static_cast<std::size_t>(got));
      for (std::size_t end; (end = reports_.find('\n')) != std::string::npos;) {
        ReadReport(std::string_view(reports_).substr(0, end));
        reports_.erase(0, end + 1);
      }
    }
    if (waits[2].revents & POLLIN) {
      std::int64_t changed_ns = 0;
      if (read(times_fd_, &changed_ns, sizeof changed_ns) == sizeof changed_ns)
        change_times_.push_back(changed_ns);
    }
    while (!due_.empty() && due_.front().first <= NowNs()) {
      Write(due_.front().second);
      due_.pop_front();
    }
  }

  SessionSetup setup_;
  int master_ = -1;
  int report_fd_ = -1;
  int command_fd_ = -1;
  int times_fd_ = -1;
  pid_t shell_ = -1;
  pid_t program_ = -1;
  std::int64_t deadline_ns_ = 0;
  std::string output_;
  std::size_t scanned_ = 0;
  std::string reports_;
  std::deque<std::pair<std::int64_t, std::string>> due_;
  // The end of each read's bytes in the output, and when they came.
  std::vector<std::pair<std::size_t, std::int64_t>> arrivals_;
  std::size_t frame_start_ = 0;
  std::vector<std::int64_t> frame_starts_;
  std::vector<std::int64_t> change_times_;
  std::optional<int> status_;
  int stops_ = 0;
  int detections_ = 0;
  std::vector<std::string> output_at_stops_;
  std::vector<std::string> typed_;
};

// Where the last picture of `output` starts (a sixel image, a kitty image, a half block); 0 for
// none.
std::size_t LastPicture(std::string_view output) {
  std::size_t last = 0;
  for (const std::string_view start : {"\x1bP", "\x1b_Ga=T", "\u2580"}) {
    const std::size_t found = output.rfind(start);
    if (found != std::string_view::npos) last = std::max(last, found);
  }
  return last;
}

// The terminal as a way out leaves it: the cursor shown after the last picture and not hidden
// again, the kitty images taken away.
void ExpectLeft(std::string_view output, bool kitty, const std::string& how) {
  const std::size_t picture = LastPicture(output);
  ASSERT_GT(picture, 0u) << how << ": no picture was shown";
  const std::size_t shown = output.rfind(kCursorShown);
  EXPECT_TRUE(shown != std::string_view::npos && shown > picture)
      << how << ": the cursor is not shown after the last picture";
  EXPECT_EQ(output.find(kCursorHidden, picture), std::string_view::npos)
      << how << ": the cursor is hidden at the end";
  if (kitty) {
    const std::size_t deleted = output.rfind(kKittyDeleteImages);
    EXPECT_TRUE(deleted != std::string_view::npos && deleted > picture)
        << how << ": the kitty images are left on the screen";
  }
}

int ExitCode(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The instants of the changes that no frame showed within a refresh (and `waits_ns`), as
// "change k: N ms".
std::string LateChanges(const Session& session, std::int64_t from_ns, std::int64_t waits_ns) {
  std::string late;
  const auto& changes = session.change_times();
  for (std::size_t change = 0; change < changes.size(); ++change) {
    if (changes[change] < from_ns) continue;
    std::optional<std::int64_t> sent_ns;
    for (const std::int64_t start_ns : session.frame_starts()) {
      if (start_ns >= changes[change]) {
        sent_ns = start_ns;
        break;
      }
    }
    if (!sent_ns || *sent_ns - changes[change] >= waits_ns + kRefreshNs) {
      late += " change " + std::to_string(change) + ": " +
              (sent_ns ? std::to_string((*sent_ns - changes[change]) / kNsPerMs) + " ms" : "never");
    }
  }
  return late;
}

struct LoopCase {
  const char* what;
  const char* display;
  Answers answers;
  // Changes before this long after the first frame are not looked at.
  std::int64_t settle_ns = 0;
  // How long a change may wait for the answer to the frame before it.
  std::int64_t waits_ns = 0;
};

// The frames of a change every 100 ms: each goes out within a refresh of its change, whether the
// terminal answers the status request after each frame at once, late and in pieces, or never
// (then after its first request has gone unanswered for the second the display gives it). Answered
// after the next change, a change waits for the answer, and goes out with it even when nothing is
// drawn after it (the last change, held).
TEST(TerminalDisplayLoop, EachFrameGoesOutWithinARefreshOfItsChange) {
  const LoopCase cases[] = {
      {"sixel, status answered at once", nullptr, {}},
      {"sixel, status answered 40 ms late in two pieces",
       nullptr,
       {.status_late_ns = 40 * kNsPerMs, .status_split_ns = 5 * kNsPerMs}},
      {"kitty, status answered at once", nullptr, {.kitty = true}},
      {"half blocks, status answered at once", "blocks", {.sixel = false}},
      {"sixel, status never answered", "sixel", {.status_late_ns = std::nullopt}, 1100 * kNsPerMs},
      {"sixel, status answered 150 ms late",
       nullptr,
       {.status_late_ns = 150 * kNsPerMs},
       0,
       150 * kNsPerMs},
  };
  for (const LoopCase& c : cases) {
    SessionSetup setup{.display = c.display, .answers = c.answers, .changes = 24};
    Session session(setup);
    ASSERT_TRUE(session.RunUntil([&] { return session.status().has_value(); })) << c.what;
    EXPECT_EQ(ExitCode(*session.status()), 0) << c.what;
    ASSERT_EQ(session.change_times().size(), 24u) << c.what;
    ASSERT_FALSE(session.frame_starts().empty()) << c.what;
    EXPECT_EQ(LateChanges(session, session.frame_starts().front() + c.settle_ns, c.waits_ns), "")
        << c.what;
  }
}

struct Protocol {
  const char* name;
  const char* display;
  Answers answers;
  bool kitty;
};
const Protocol kProtocols[] = {
    {"sixel", nullptr, {}, false},
    {"kitty", nullptr, {.kitty = true}, true},
    {"half blocks", "blocks", {.sixel = false}, false},
};

// Every way out, in each protocol: the end of the show, Ctrl-C, the ending signals, a crash, and a
// stop (Ctrl-Z) with the show broken after fg.
TEST(TerminalDisplayLeaving, EveryWayOutShowsTheCursorAndTakesThePicturesAway) {
  const struct {
    const char* what;
    Ending ending;
    int exit_code;
  } endings[] = {
      {"the end of the show", Ending::kEnd, 0},
      {"Ctrl-C", Ending::kBreak, 255},
      {"SIGTERM", Ending::kTerm, 128 + SIGTERM},
      {"SIGHUP", Ending::kHangUp, 128 + SIGHUP},
      {"a crash", Ending::kCrash, 128 + SIGSEGV},
      {"Ctrl-Z, fg, Ctrl-C", Ending::kStopThenBreak, 255},
  };
  for (const Protocol& protocol : kProtocols) {
    for (const auto& e : endings) {
      const std::string how = std::string(protocol.name) + ", " + e.what;
      SessionSetup setup{.display = protocol.display,
                         .answers = protocol.answers,
                         .changes = 3,
                         .ending = e.ending};
      Session session(setup);
      const auto frames_at_least = [&session](std::size_t count) {
        return [&session, count] { return session.frame_starts().size() >= count; };
      };
      ASSERT_TRUE(session.RunUntil(frames_at_least(3))) << how;
      switch (e.ending) {
        case Ending::kEnd:
        case Ending::kCrash:
          break;
        case Ending::kBreak:
          session.Type("\x03");
          break;
        case Ending::kTerm:
          session.Signal(SIGTERM);
          break;
        case Ending::kHangUp:
          session.Signal(SIGHUP);
          break;
        case Ending::kStopThenBreak: {
          session.Type("\x1a");
          ASSERT_TRUE(session.RunUntil([&] { return session.StoppedAndRead(1); })) << how;
          ExpectLeft(session.output_at_stops().front(), protocol.kitty, how + ", at the stop");
          const std::size_t frames = session.frame_starts().size();
          session.Continue();
          ASSERT_TRUE(session.RunUntil(frames_at_least(frames + 2))) << how << ": after fg";
          session.Type("\x03");
          break;
        }
      }
      ASSERT_TRUE(session.RunUntil([&] { return session.status().has_value(); })) << how;
      EXPECT_EQ(ExitCode(*session.status()), e.exit_code) << how;
      ExpectLeft(session.output(), protocol.kitty, how);
    }
  }
}

// The size of the first sixel image from `from` on: "width x height", or "none".
std::string FirstImageSize(const std::string& output, std::size_t from) {
  constexpr std::string_view kRaster = "\x1bP0;1;0q\"1;1;";
  const std::size_t found = output.find(kRaster, from);
  if (found == std::string::npos) return "none";
  int width_px = 0;
  int height_px = 0;
  std::sscanf(output.c_str() + found + kRaster.size(), "%d;%d", &width_px, &height_px);
  return std::to_string(width_px) + "x" + std::to_string(height_px);
}

// Ctrl-Z while the terminal's answers are on their way (1.5 s late on a slow link), a shell
// reading keys after it: none of the answers reaches the shell, and after fg the terminal is asked
// again, the report shown again and the show plays. Ctrl-C at the same moment, the answers late
// within the wait for them or past it: they are read before the program ends with 255, and the
// report stands (no screen cleared), "^C" after it.
TEST(TerminalDisplayDetection, AStopOrABreakDuringItLetsNoAnswerReachTheShell) {
  const auto questions_asked = [](const Session& session) {
    return
        [&session] { return session.output().find(kDeviceAttributesQuery) != std::string::npos; };
  };
  {
    SessionSetup setup{
        .answers = {.detection_late_ns = {1500 * kNsPerMs}}, .changes = 5, .listen_ms = 2000};
    Session session(setup);
    ASSERT_TRUE(session.RunUntil(questions_asked(session)));
    session.RunFor(200 * kNsPerMs);
    session.Type("\x1a");
    ASSERT_TRUE(session.RunUntil([&] { return session.StoppedAndRead(1); }));
    EXPECT_EQ(session.typed().front(), "") << "the shell read the terminal's answers as keys";
    const std::size_t stopped_at = session.output_at_stops().front().size();
    session.Continue();
    ASSERT_TRUE(session.RunUntil([&] { return session.status().has_value(); }));
    EXPECT_EQ(ExitCode(*session.status()), 0);
    EXPECT_EQ(session.detections(), 2) << "asked again after fg";
    const std::string after_fg = session.output().substr(stopped_at);
    EXPECT_NE(after_fg.find(kReportLine), std::string::npos) << "the report shown again after fg";
    EXPECT_NE(after_fg.find(kDisplayStart), std::string::npos) << "no show after fg";
    EXPECT_GE(session.frame_starts().size(), 5u);
  }
  // Late, within the wait and past it.
  for (const std::int64_t late_ms : {600, 1500}) {
    SessionSetup setup{.answers = {.detection_late_ns = {late_ms * kNsPerMs}},
                       .ending = Ending::kBreak,
                       .listen_ms = 2000};
    Session session(setup);
    ASSERT_TRUE(session.RunUntil(questions_asked(session)));
    const std::size_t asked_at = session.output().find(kDeviceAttributesQuery);
    session.RunFor(200 * kNsPerMs);
    session.Type("\x03");
    ASSERT_TRUE(session.RunUntil([&] { return session.status().has_value(); })) << late_ms;
    EXPECT_EQ(ExitCode(*session.status()), 255) << late_ms;
    EXPECT_EQ(session.typed().back(), "") << late_ms << " ms: the shell read the answers as keys";
    const std::string after_questions = session.output().substr(asked_at);
    EXPECT_EQ(after_questions.find("\x1b[2J"), std::string::npos)
        << late_ms << " ms: the report was cleared";
    EXPECT_NE(after_questions.find("^C"), std::string::npos) << late_ms;
  }
}

// The window resized while the program is stopped (its signal goes to the shell then): after fg
// the terminal is asked again and the next frame is the whole picture at the size that fits now,
// 1/2 in 60x30 cells of 8x15 pixels (the last row kept free), after 1x in 100x40 cells of 8x16.
// A stop while the terminal is asked again waits for its answers as at the start.
TEST(TerminalDisplayAfterAStop, StartsAfreshAtTheSizeThatFitsNowAndAsksWithStopsHeld) {
  SessionSetup setup{.answers = {.detection_late_ns = {0, 0, 1500 * kNsPerMs}},
                     .changes = 1000,
                     .ending = Ending::kBreak,
                     .listen_ms = 2000};
  Session session(setup);
  ASSERT_TRUE(session.RunUntil([&] { return session.frame_starts().size() >= 3; }));
  EXPECT_EQ(FirstImageSize(session.output(), 0), "640x480");
  session.Type("\x1a");
  ASSERT_TRUE(session.RunUntil([&] { return session.StoppedAndRead(1); }));
  session.Resize({.ws_row = 30, .ws_col = 60, .ws_xpixel = 480, .ws_ypixel = 450});
  const std::size_t stopped_at = session.output_at_stops().front().size();
  session.Continue();
  ASSERT_TRUE(session.RunUntil([&] {
    return session.output().find(kDisplayStart, stopped_at) != std::string::npos &&
           FirstImageSize(session.output(), session.output().find(kDisplayStart, stopped_at)) !=
               "none";
  }));
  EXPECT_EQ(FirstImageSize(session.output(), session.output().find(kDisplayStart, stopped_at)),
            "320x240");

  // Stopped again while the terminal is asked again after fg, its answers 1.5 s late this time:
  // none reaches the shell, and after fg the show goes on.
  session.Type("\x1a");
  ASSERT_TRUE(session.RunUntil([&] { return session.StoppedAndRead(2); }));
  session.Continue();
  const std::size_t asked_at = session.output().size();
  ASSERT_TRUE(session.RunUntil([&] {
    return session.output().find(kDeviceAttributesQuery, asked_at) != std::string::npos;
  }));
  session.RunFor(200 * kNsPerMs);
  session.Type("\x1a");
  ASSERT_TRUE(session.RunUntil([&] { return session.StoppedAndRead(3); }));
  EXPECT_EQ(session.typed().back(), "") << "the shell read the terminal's answers as keys";
  const std::size_t frames = session.frame_starts().size();
  session.Continue();
  ASSERT_TRUE(session.RunUntil([&] { return session.frame_starts().size() >= frames + 2; }));
  session.Type("\x03");
  ASSERT_TRUE(session.RunUntil([&] { return session.status().has_value(); }));
  EXPECT_EQ(ExitCode(*session.status()), 255);
}

// The window resized while the terminal is asked at the start (a new terminal window settling on
// its size): the picture is sized again at once, 1/2 in 60x30 cells of 8x15 pixels.
TEST(TerminalDisplayResize, DuringTheDetectionIsSeen) {
  SessionSetup setup{.answers = {.detection_late_ns = {300 * kNsPerMs}},
                     .changes = 1000,
                     .ending = Ending::kBreak};
  Session session(setup);
  ASSERT_TRUE(session.RunUntil(
      [&] { return session.output().find(kDeviceAttributesQuery) != std::string::npos; }));
  session.Resize({.ws_row = 30, .ws_col = 60, .ws_xpixel = 480, .ws_ypixel = 450});
  const auto last_start_size = [&session] {
    const std::size_t start = session.output().rfind(kDisplayStart);
    return start == std::string::npos ? "none" : FirstImageSize(session.output(), start);
  };
  session.RunUntil([&] { return last_start_size() == "320x240"; });
  EXPECT_EQ(last_start_size(), "320x240");
  session.Type("\x03");
  ASSERT_TRUE(session.RunUntil([&] { return session.status().has_value(); }));
  EXPECT_EQ(ExitCode(*session.status()), 255);
}

}  // namespace
}  // namespace intro
