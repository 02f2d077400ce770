// The command line of intro-capture: what it asks for, read into options or refused with a reason,
// before anything is written.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/backend.h"

namespace intro::capture {

enum class Action { kCapture, kHelp, kVersion };

// The container is chosen by the file's extension; each has its own encoder settings.
enum class VideoFormat { kMp4, kWebm, kMkv, kGif };

struct VideoOutput {
  std::string path;
  VideoFormat format;
};

struct CaptureOptions {
  Action action = Action::kCapture;
  std::string out_dir = "capture";
  // None: the show starts at the real local time of day.
  std::optional<TimeOfDay> start_time;
  int refresh_hz = 60;
  std::vector<std::int64_t> still_ms;
  std::optional<VideoOutput> video;
};

struct UsageError {
  std::string message;
};

inline constexpr char kUsage[] =
    "usage: intro-capture [--out DIR] [--time HH:MM:SS.hh] [--fps N] [--still MS]... "
    "[--video FILE] [--help] [--version]";

// `arguments` are the command line without the program name.
std::variant<CaptureOptions, UsageError> ParseCaptureArguments(
    std::span<const std::string_view> arguments);

}  // namespace intro::capture
