// Files written whole or not at all. Each file is written under a temporary name in its target's
// folder and renamed over the target only once complete, so that a failed write, a full disk or
// a signal leaves the target as it was: absent, or the file it was before. One file is in the
// making at a time; SIGINT, SIGTERM and SIGHUP remove it and say so before the program ends as
// the signal asks.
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
  // Where to write meanwhile.
  const std::filesystem::path& TemporaryPath() const { return temporary_; }
  // Puts the written file in the target's place; returns an empty text, or why it cannot.
  std::string Complete();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
};

// Removes the file in the making, if any: for a failure that ends the program at once.
void RemoveUnfinishedFile();

}  // namespace intro::capture
