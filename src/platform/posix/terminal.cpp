// The POSIX program's terminal and process: no echo while the show runs, the terminal's mode put
// back on every way out, Ctrl-C turned into a break request, and the console's bytes written
// straight to standard output.
#include <signal.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/early_end.h"

namespace intro {
namespace {

termios saved_mode{};
volatile sig_atomic_t mode_saved = 0;

// Async-signal-safe: used from the handlers of the signals that end the process.
void RestoreTerminal() {
  if (mode_saved == 0) return;
  tcflush(STDIN_FILENO, TCIFLUSH);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
}

void OnBreak(int) {
  RequestBreak();
}

// The process ends as the signal asks, with the terminal as it was found.
void OnEndingSignal(int signal_number) {
  RestoreTerminal();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void Install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

namespace backend {

// Takes the terminal (no echo while the show runs) and installs the signal handlers.
void Start() {
  // Sleeps wake within microseconds of their deadline rather than the default 50.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_mode) == 0) {
    mode_saved = 1;
    // Libraries that end the process through exit() (Xlib does on an X error it is left to
    // handle) leave the terminal as it was found too.
    std::atexit(RestoreTerminal);
    termios quiet = saved_mode;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  Install(SIGINT, OnBreak);
  // A closed output pipe makes writes fail instead of ending the process with the terminal quiet.
  signal(SIGPIPE, SIG_IGN);
  for (const int signal_number : {SIGTERM, SIGHUP, SIGQUIT})
    Install(signal_number, OnEndingSignal);
}

void WriteTerminal(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A terminal that has gone away takes nothing more; the show goes on without it.
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void DiscardTypedInput() {
  if (mode_saved != 0) tcflush(STDIN_FILENO, TCIFLUSH);
}

void EndProcess(int code) {
  CloseDisplay();
  std::fflush(nullptr);
  RestoreTerminal();
  std::_Exit(code);
}

}  // namespace backend
}  // namespace intro
