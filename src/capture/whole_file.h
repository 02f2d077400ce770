// Files written whole or not at all. Each file is written under a temporary name in its target's
// folder and renamed over the target only once complete, so that a failed write, a full disk or
// a signal leaves the target as it was: absent, or the file it was before. A target that is a
// symbolic link is written through: the file it names is replaced, the link kept. A target that
// is not a regular file (a FIFO, a terminal, /dev/null) is written straight into, since nothing
// can stand in for it. At most two files are in the making at a time (the video and one picture
// or table); SIGINT, SIGTERM and SIGHUP remove their temporaries and say what became of each
// before the program ends as the signal asks.
#pragma once

#include <filesystem>
#include <string>

namespace intro::capture {

// Ends the program on SIGINT, SIGTERM or SIGHUP (unless ignored, as under nohup) by removing the
// file in the making, writing one line that says what happened and then ending by the signal
// itself. `line_open` tells that a progress line may stand unfinished on standard error.
void RemoveUnfinishedFileOnSignals();
void SetProgressLineOpen(bool line_open);

class WholeFile {
 public:
  explicit WholeFile(std::filesystem::path target);
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  // Makes the empty temporary file; returns an empty text, or why it cannot be made.
  std::string Begin();
  // Where to write meanwhile: the temporary file, or the target itself when it is written
  // straight into.
  const std::filesystem::path& WritePath() const { return write_path_; }
  // Puts the written file in the target's place; returns an empty text, or why it cannot.
  std::string Complete();

 private:
  std::filesystem::path target_;
  std::filesystem::path write_path_;
  // The file the temporary is renamed over: the target with its links followed.
  std::filesystem::path replaced_;
  bool written_straight_ = false;
  int slot_ = -1;
};

// Removes the files in the making, if any: for a failure that ends the program at once.
void RemoveUnfinishedFiles();

// The file that `target` names once every symbolic link is followed (relative links from the
// folder of the link); `target` itself when it is no link, and the name a dangling link points
// to, where the file will be made.
std::filesystem::path FollowedLinks(const std::filesystem::path& target);

}  // namespace intro::capture
