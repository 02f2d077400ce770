// Temporary files beside their targets, renamed into place once complete, and the signal
// handler that removes the one in the making. The handler only calls what a signal handler may
// (unlink, write, sigaction, raise), on names kept ready in fixed buffers.
#include "capture/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace intro::capture {
namespace {

// Names that do not fit are not watched; they are far beyond any path the system takes.
constexpr std::size_t kLongestName = 4096;

// The file in the making and its target, empty when none; written only with the signals held.
std::array<char, kLongestName> unfinished_path{};
std::array<char, kLongestName> unfinished_target{};
volatile std::sig_atomic_t progress_line_open = 0;

constexpr std::array<int, 3> kEndingSignals{SIGINT, SIGTERM, SIGHUP};

void WriteAll(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::string_view WhatHappened(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      return "interrupted (SIGINT)";
    case SIGTERM:
      return "terminated (SIGTERM)";
    default:
      return "hung up (SIGHUP)";
  }
}

void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  if (progress_line_open) WriteAll("\n");
  WriteAll("intro-capture: ");
  WriteAll(WhatHappened(signal_number));
  if (unfinished_path[0] != '\0') {
    unlink(unfinished_path.data());
    WriteAll("; ");
    WriteAll(unfinished_target.data());
    WriteAll(" is not written");
  }
  WriteAll("\n");
  errno = saved_errno;
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  raise(signal_number);
}

// Holds the ending signals back while it lives: a signal that comes meanwhile is handled after.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal_number : kEndingSignals)
      sigaddset(&ending, signal_number);
    sigprocmask(SIG_BLOCK, &ending, &before_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// Sets the file in the making with the ending signals held, so that the handler never sees half
// a name.
void SetUnfinished(const std::filesystem::path& temporary, const std::filesystem::path& target) {
  const EndingSignalsHeld held;
  const std::string temporary_name = temporary.string();
  const std::string target_name = target.string();
  if (temporary_name.size() < kLongestName && target_name.size() < kLongestName) {
    std::memcpy(unfinished_path.data(), temporary_name.c_str(), temporary_name.size() + 1);
    std::memcpy(unfinished_target.data(), target_name.c_str(), target_name.size() + 1);
  } else {
    unfinished_path[0] = '\0';
    unfinished_target[0] = '\0';
  }
}

// The mode a newly made file gets: what the umask leaves of rw-rw-rw-.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void RemoveUnfinishedFileOnSignals() {
  for (const int signal_number : kEndingSignals) {
    struct sigaction before {};
    sigaction(signal_number, nullptr, &before);
    if (before.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    for (const int other : kEndingSignals)
      sigaddset(&action.sa_mask, other);
    sigaction(signal_number, &action, nullptr);
  }
}

void SetProgressLineOpen(bool line_open) {
  progress_line_open = line_open ? 1 : 0;
}

void RemoveUnfinishedFile() {
  if (unfinished_path[0] == '\0') return;
  unlink(unfinished_path.data());
  SetUnfinished({}, {});
}

WholeFile::WholeFile(std::filesystem::path target) : target_(std::move(target)) {}

WholeFile::~WholeFile() {
  RemoveUnfinishedFile();
}

std::string WholeFile::Begin() {
  const std::filesystem::path folder = target_.parent_path();
  std::string pattern = (folder / ("." + target_.filename().string() + ".XXXXXX")).string();
  int fd = -1;
  int made_errno = 0;
  {
    // Held from before the name exists, so that a signal in between leaves nothing behind.
    const EndingSignalsHeld held;
    fd = mkstemp(pattern.data());
    made_errno = errno;
    if (fd >= 0) {
      temporary_ = pattern;
      SetUnfinished(temporary_, target_);
    }
  }
  if (fd < 0) return std::strerror(made_errno);
  const bool moded = fchmod(fd, NewFileMode()) == 0;
  const int mode_errno = errno;
  close(fd);
  if (!moded) return std::strerror(mode_errno);
  return {};
}

std::string WholeFile::Complete() {
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return std::strerror(errno);
  SetUnfinished({}, {});
  return {};
}

}  // namespace intro::capture
