// Temporary files beside the files their targets name, renamed into place once complete, and
// the signal handler that removes those in the making. The handler only calls what a signal handler
// may (unlink, write, sigaction, raise), on names kept ready in fixed buffers.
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
// Symbolic links followed before a name is taken as looping, as the system counts them.
constexpr int kLongestLinkChain = 40;

// A file in the making: its temporary (empty when the target is written straight into) and its
// target. Written only with the ending signals held.
struct Unfinished {
  std::array<char, kLongestName> temporary{};
  std::array<char, kLongestName> target{};
  volatile std::sig_atomic_t in_use = 0;
};
std::array<Unfinished, 2> unfinished;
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
  for (const Unfinished& file : unfinished) {
    if (!file.in_use) continue;
    WriteAll("; ");
    WriteAll(file.target.data());
    if (file.temporary[0] == '\0') {
      WriteAll(" is written only in part");
    } else {
      unlink(file.temporary.data());
      WriteAll(" is not written");
    }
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

// Takes a free slot for a file in the making, with the ending signals held so that the handler
// never sees half a name; -1 when none is free or a name does not fit, and the file is not
// watched.
int TakeSlot(const std::string& temporary, const std::string& target) {
  const EndingSignalsHeld held;
  if (temporary.size() >= kLongestName || target.size() >= kLongestName) return -1;
  for (std::size_t slot = 0; slot < unfinished.size(); ++slot) {
    Unfinished& file = unfinished[slot];
    if (file.in_use) continue;
    std::memcpy(file.temporary.data(), temporary.c_str(), temporary.size() + 1);
    std::memcpy(file.target.data(), target.c_str(), target.size() + 1);
    file.in_use = 1;
    return static_cast<int>(slot);
  }
  return -1;
}

void FreeSlot(int slot) {
  if (slot >= 0) unfinished[slot].in_use = 0;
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

void RemoveUnfinishedFiles() {
  const EndingSignalsHeld held;
  for (Unfinished& file : unfinished) {
    if (file.in_use && file.temporary[0] != '\0') unlink(file.temporary.data());
    file.in_use = 0;
  }
}

std::filesystem::path FollowedLinks(const std::filesystem::path& target) {
  std::filesystem::path followed = target;
  for (int links = 0; links < kLongestLinkChain; ++links) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(followed, error))) break;
    const std::filesystem::path named = std::filesystem::read_symlink(followed, error);
    if (error) break;
    followed = named.is_absolute() ? named : followed.parent_path() / named;
  }
  return followed;
}

WholeFile::WholeFile(std::filesystem::path target) : target_(std::move(target)) {}

WholeFile::~WholeFile() {
  if (slot_ < 0) return;
  const EndingSignalsHeld held;
  if (unfinished[slot_].temporary[0] != '\0') unlink(unfinished[slot_].temporary.data());
  FreeSlot(slot_);
}

std::string WholeFile::Begin() {
  const std::filesystem::path file = FollowedLinks(target_);
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
      !std::filesystem::is_directory(status)) {
    write_path_ = target_;
    written_straight_ = true;
    slot_ = TakeSlot("", target_.string());
    return {};
  }
  std::string pattern =
      (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
  int fd = -1;
  int made_errno = 0;
  {
    // Held from before the name exists, so that a signal in between leaves nothing behind.
    const EndingSignalsHeld held;
    fd = mkstemp(pattern.data());
    made_errno = errno;
    if (fd >= 0) {
      write_path_ = pattern;
      replaced_ = file;
      slot_ = TakeSlot(pattern, target_.string());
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
  // The rename and the end of the watch are one step for the handler: a signal after the rename
  // finds the file complete and says nothing of it.
  const EndingSignalsHeld held;
  if (!written_straight_ && std::rename(write_path_.c_str(), replaced_.c_str()) != 0)
    return std::strerror(errno);
  FreeSlot(slot_);
  slot_ = -1;
  return {};
}

}  // namespace intro::capture
