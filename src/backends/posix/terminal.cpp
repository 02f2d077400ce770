// The POSIX program's terminal and process. The terminal the program shows on is taken for the
// show (no echo, no line mode) and handed back as it was found on every way out and on every
// stop (Ctrl-Z); when the program is continued in the foreground it is taken again and the
// console is shown on it anew. Ctrl-C becomes a break request. The console's bytes go to that
// terminal, whatever standard output is (standard output only where there is no terminal at all),
// through a non-blocking descriptor of the program's own, so that a terminal that takes nothing
// (stopped by XOFF) holds the program up for a bounded time only.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "backends/backend.h"
#include "backends/posix/clock.h"
#include "backends/posix/display.h"
#include "backends/posix/terminal.h"
#include "machine/early_end.h"
#include "machine/machine_state.h"

namespace intro {
namespace {

// The controlling terminal, else the first of standard input, output and error that is a
// terminal, opened anew (non-blocking, which must not reach the shell's own descriptors); -1 when
// there is none. Standard output may well be a pipe or a file while the keys are still typed on
// the controlling terminal.
int terminal_fd = -1;
// A terminal that takes no byte for this long has its write given up.
constexpr int kWritePatienceMs = 1000;
// Its mode as the program found it.
termios found_mode{};
volatile sig_atomic_t mode_taken = 0;
// Set when the program is continued, or starts in the background: the terminal is to be taken
// (again) as soon as the program is in the foreground.
volatile sig_atomic_t take_pending = 0;
// Set while a display waits for the terminal's answers: a stop that comes meanwhile is only noted,
// and made once the answers still due are read.
volatile sig_atomic_t stops_deferred = 0;
volatile sig_atomic_t stop_deferred = 0;

int FindTerminal() {
  constexpr int kFlags = O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
  const int controlling = open("/dev/tty", kFlags);
  if (controlling >= 0) return controlling;
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    const char* path = isatty(fd) ? ttyname(fd) : nullptr;
    const int own = path != nullptr ? open(path, kFlags) : -1;
    if (own >= 0) return own;
  }
  return -1;
}

// Job control lets only the foreground process group set the terminal's mode; a background one
// would be stopped by SIGTTOU, or would change the mode under the shell. A terminal that is not
// the controlling one has no foreground group to ask about.
bool InForeground() {
  if (terminal_fd < 0) return true;
  const pid_t group = tcgetpgrp(terminal_fd);
  return group < 0 || group == getpgrp();
}

// Every call that changes or flushes the terminal is made with SIGTTOU held off: from the
// background, job control would stop the program there for good when nothing brings it to the
// foreground (a process group of its own, as timeout makes, is never given the terminal).
// Async-signal-safe.
class StopsHeld {
 public:
  StopsHeld() {
    sigset_t hold;
    sigemptyset(&hold);
    sigaddset(&hold, SIGTTOU);
    sigprocmask(SIG_BLOCK, &hold, &before_);
  }
  ~StopsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  StopsHeld(const StopsHeld&) = delete;
  StopsHeld& operator=(const StopsHeld&) = delete;

 private:
  sigset_t before_{};
};

void TakeTerminal() {
  if (terminal_fd < 0 || !InForeground()) return;
  // Still held after a stop the program could not see coming (SIGSTOP): the mode found at the
  // start is the one to put back, not the quiet one.
  if (mode_taken == 0) {
    if (tcgetattr(terminal_fd, &found_mode) != 0) return;
    mode_taken = 1;
  }
  termios quiet = found_mode;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
  const StopsHeld held;
  tcsetattr(terminal_fd, TCSANOW, &quiet);
}

// Keys typed ahead are dropped, in the foreground only: in the background they are the shell's.
// Async-signal-safe.
void DropKeysTyped() {
  if (terminal_fd < 0 || !InForeground()) return;
  const StopsHeld held;
  tcflush(terminal_fd, TCIFLUSH);
}

// Async-signal-safe: used from the signal handlers too. Keys typed while the program held the
// terminal are dropped rather than handed to the shell. A program that finds itself in the
// background still puts the mode back.
void GiveTerminalBack() {
  if (mode_taken == 0) return;
  DropKeysTyped();
  const StopsHeld held;
  tcsetattr(terminal_fd, TCSANOW, &found_mode);
  mode_taken = 0;
}

// Calls that a handled signal cuts short are taken up again where the system can, so that a stop
// and a continue go unnoticed by the libraries underneath; sleeps never are, and the pause
// relies on that to look at what the signal asked for.
void Install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

void OnBreak(int) {
  RequestBreak();
  posix::WakePause();
}

// The process ends as the signal asks, with the terminal as it was found.
void OnEndingSignal(int signal_number) {
  posix::LeaveDisplayOnSignal();
  GiveTerminalBack();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// A crash (in the program or a library underneath) puts the terminal back too, then ends the
// process by the same signal as it would have: the faulting instruction runs again under the
// default action, and abort() raises its signal again. The handler runs on a stack of its own,
// so that a stack overflow is handled too.
void InstallCrashHandlers() {
  static char crash_stack[1 << 16];
  stack_t stack{};
  stack.ss_sp = crash_stack;
  stack.ss_size = sizeof crash_stack;
  sigaltstack(&stack, nullptr);
  for (const int signal_number : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
  }
}

// Ctrl-Z: the terminal goes back as it was found and the program stops as the signal asks, the
// show's clock with it. Once continued, the pause takes the terminal again.
void OnStop(int) {
  if (stops_deferred != 0) {
    stop_deferred = 1;
    return;
  }
  const int saved_errno = errno;
  posix::LeaveDisplayOnSignal();
  GiveTerminalBack();
  posix::ClockStops();
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  signal(SIGTSTP, SIG_DFL);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  // Continued, or never stopped: the system drops the stop of a process group that no shell
  // watches over (an orphaned one). Either way the show goes on and takes the terminal again. A
  // further Ctrl-Z waits until this one is accounted for.
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  posix::ClockGoesOn();
  take_pending = 1;
  Install(SIGTSTP, OnStop);
  errno = saved_errno;
}

void OnContinued(int) {
  take_pending = 1;
}

// After a stop, in the foreground: the terminal taken again and the console shown on it anew;
// false while there is nothing to take back.
bool TakeTerminalAndConsoleBack() {
  if (take_pending == 0 || !InForeground()) return false;
  take_pending = 0;
  TakeTerminal();
  // Whatever the shell wrote while the program was stopped goes; the console stands as before.
  // Standard output may be a pipe to the terminal too, so the console is sent again whatever it
  // is.
  RedrawConsole();
  return true;
}

}  // namespace

int posix::TerminalDescriptor() {
  return terminal_fd;
}

bool posix::TerminalInForeground() {
  return InForeground();
}

void posix::DiscardKeysTyped() {
  DropKeysTyped();
}

void posix::TakeTerminalBackIfContinued() {
  if (TakeTerminalAndConsoleBack()) posix::DisplayTakesTerminalBack();
}

void posix::DeferStops() {
  stop_deferred = 0;
  stops_deferred = 1;
}

bool posix::MakeDeferredStop() {
  stops_deferred = 0;
  if (stop_deferred == 0) return false;
  stop_deferred = 0;
  raise(SIGTSTP);
  TakeTerminalAndConsoleBack();
  return true;
}

namespace backend {

// Takes the terminal (no echo, no line mode while the show runs) and installs the signal
// handlers.
void Start() {
  // Sleeps wake within microseconds of their deadline rather than the default 50.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  terminal_fd = FindTerminal();
  // Libraries that end the process through exit() (Xlib does on an X error it is left to
  // handle) leave the terminal as it was found too.
  std::atexit(GiveTerminalBack);
  Install(SIGINT, OnBreak);
  // A closed output pipe makes writes fail instead of ending the process with the terminal quiet.
  signal(SIGPIPE, SIG_IGN);
  for (const int signal_number : {SIGTERM, SIGHUP, SIGQUIT})
    Install(signal_number, OnEndingSignal);
  InstallCrashHandlers();
  Install(SIGTSTP, OnStop);
  Install(SIGCONT, OnContinued);
  TakeTerminal();
  // Started in the background (intro &): the terminal is taken when the program is brought to
  // the foreground.
  if (terminal_fd >= 0 && mode_taken == 0) take_pending = 1;
}

void WriteTerminal(std::string_view bytes) {
  const int fd = terminal_fd >= 0 ? terminal_fd : STDOUT_FILENO;
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      pollfd wait{fd, POLLOUT, 0};
      if (poll(&wait, 1, kWritePatienceMs) > 0 || errno == EINTR) continue;
    }
    // A terminal that has gone away, or that takes nothing for long, takes nothing more; the show
    // goes on without it.
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void DiscardTypedInput() {
  if (mode_taken != 0) DropKeysTyped();
}

void EndProcess(int code) {
  CloseDisplay();
  std::fflush(nullptr);
  GiveTerminalBack();
  std::_Exit(code);
}

}  // namespace backend
}  // namespace intro
