// pty_relay: runs a program on a terminal of its own and relays between that terminal and the one
// the relay runs in, as a slow link would: the program's output passes at most RATE bytes a
// second (none: as fast as it comes), and with --deaf nothing the outer terminal sends reaches
// the program, so that it looks like a terminal that answers nothing; with --late MS it reaches
// the program MS milliseconds after it came, as a terminal that answers late. The inner terminal
// takes the outer one's size, pixels included; with --hide-pixels it has no pixels, and the
// program's questions for the cell size and the text area (CSI 16 t, CSI 14 t) are taken out of
// what it writes, as a terminal would be that tells neither. The relay ends with the program's
// exit status (128 + the signal when a signal ended it), after passing on all it wrote, and writes
// the number of bytes the program wrote to BYTES_FILE when given.
// Usage: pty_relay [--rate BYTES_PER_S] [--deaf] [--late MS] [--hide-pixels] [--bytes BYTES_FILE]
//        -- PROGRAM [ARGUMENT]...
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

#include "backends/shared/pacing/time_units.h"

namespace {

using intro::kNsPerMs;
using intro::kNsPerSecond;
// The link passes its bytes in slices of this length.
constexpr std::int64_t kSliceNs = 5 * kNsPerMs;

std::int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: pty_relay [--rate BYTES_PER_S] [--deaf] [--late MS] [--hide-pixels] "
               "[--bytes FILE] -- PROGRAM ...\n");
  std::exit(2);
}

bool WriteAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::int64_t rate = 0;
  bool deaf = false;
  std::int64_t late_ns = 0;
  bool hide_pixels = false;
  const char* bytes_file = nullptr;
  int at = 1;
  for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
    if (std::strcmp(argv[at], "--rate") == 0 && at + 1 < argc) {
      rate = std::atoll(argv[++at]);
    } else if (std::strcmp(argv[at], "--deaf") == 0) {
      deaf = true;
    } else if (std::strcmp(argv[at], "--late") == 0 && at + 1 < argc) {
      late_ns = std::atoll(argv[++at]) * 1'000'000;
    } else if (std::strcmp(argv[at], "--hide-pixels") == 0) {
      hide_pixels = true;
    } else if (std::strcmp(argv[at], "--bytes") == 0 && at + 1 < argc) {
      bytes_file = argv[++at];
    } else {
      Usage();
    }
  }
  if (at + 1 >= argc) Usage();

  winsize size{};
  const bool sized = ioctl(STDIN_FILENO, TIOCGWINSZ, &size) == 0;
  if (hide_pixels) size.ws_xpixel = size.ws_ypixel = 0;
  termios outer_mode{};
  const bool outer_is_terminal = tcgetattr(STDIN_FILENO, &outer_mode) == 0;
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, sized ? &size : nullptr);
  if (child < 0) {
    std::perror("pty_relay: forkpty");
    return 2;
  }
  if (child == 0) {
    execvp(argv[at + 1], argv + at + 1);
    std::perror("pty_relay: exec");
    _exit(127);
  }
  // Keys and answers go to the program as they are; its own terminal handles Ctrl-C.
  if (outer_is_terminal) {
    termios raw = outer_mode;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  signal(SIGPIPE, SIG_IGN);

  std::int64_t relayed = 0;
  std::int64_t allowance = 0;
  std::int64_t slice_start_ns = NowNs();
  char buffer[65536];
  bool program_output_open = true;
  // What the outer terminal sent, and when it is due at the program.
  std::deque<std::pair<std::int64_t, std::string>> answers;
  while (program_output_open) {
    if (rate > 0) {
      const std::int64_t now_ns = NowNs();
      if (now_ns - slice_start_ns >= kSliceNs) {
        allowance =
            std::min<std::int64_t>(allowance + rate * (now_ns - slice_start_ns) / kNsPerSecond,
                                   rate * kSliceNs / kNsPerSecond);
        slice_start_ns = now_ns;
      }
    }
    const bool may_read_program = rate == 0 || allowance > 0;
    pollfd waits[2] = {{master, static_cast<short>(may_read_program ? POLLIN : 0), 0},
                       {STDIN_FILENO, POLLIN, 0}};
    int timeout_ms = may_read_program ? -1 : 1;
    if (!answers.empty()) {
      const int due_ms = static_cast<int>(
          std::max<std::int64_t>(0, (answers.front().first - NowNs()) / 1'000'000 + 1));
      timeout_ms = timeout_ms < 0 ? due_ms : std::min(timeout_ms, due_ms);
    }
    if (poll(waits, 2, timeout_ms) < 0 && errno != EINTR) break;
    if (waits[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      std::size_t wanted = sizeof buffer;
      if (rate > 0) wanted = static_cast<std::size_t>(std::min<std::int64_t>(allowance, wanted));
      const ssize_t got = read(master, buffer, wanted);
      if (got <= 0) {
        program_output_open = got < 0 && errno == EINTR;
      } else {
        std::string output(buffer, static_cast<std::size_t>(got));
        if (hide_pixels) {
          for (const std::string_view question : {"\x1b[14t", "\x1b[16t"}) {
            for (std::size_t found; (found = output.find(question)) != std::string::npos;)
              output.erase(found, question.size());
          }
        }
        WriteAll(STDOUT_FILENO, output.data(), output.size());
        relayed += got;
        allowance -= got;
      }
    }
    if (waits[1].revents & POLLIN) {
      const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
      if (got > 0 && !deaf) answers.emplace_back(NowNs() + late_ns, std::string(buffer, got));
    }
    while (!answers.empty() && answers.front().first <= NowNs()) {
      WriteAll(master, answers.front().second.data(), answers.front().second.size());
      answers.pop_front();
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (outer_is_terminal) tcsetattr(STDIN_FILENO, TCSANOW, &outer_mode);
  if (bytes_file != nullptr) {
    if (FILE* file = std::fopen(bytes_file, "w")) {
      std::fprintf(file, "%lld\n", static_cast<long long>(relayed));
      std::fclose(file);
    }
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
