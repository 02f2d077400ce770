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

#include "machine/time_of_day.h"

namespace intro::capture {

enum class Action { kCapture, kHelp, kVersion };

// The container is chosen by the file's extension; each has its own encoder settings.
enum class VideoFormat { kMp4, kWebm, kMkv, kGif, kAvi };

inline constexpr int kDefaultVideoScale = 2;

// A .gif and an .avi hold the colour numbers and the palette, at 640x480: the exact colours.
inline bool KeepsColourNumbers(VideoFormat format) {
  return format == VideoFormat::kGif || format == VideoFormat::kAvi;
}

// A .webm holds the colours themselves, in RGB, exactly; like a .gif and an .avi it keeps the
// surface's 640x480, which needs no enlarging to keep each pixel's colour. Only the H.264 files,
// whose colour differences cover 2x2 pixels, are enlarged.
inline bool KeepsSurfaceSize(VideoFormat format) {
  return format != VideoFormat::kMp4 && format != VideoFormat::kMkv;
}

struct VideoOutput {
  std::string path;
  VideoFormat format;
  // Each surface pixel becomes scale x scale pixels of an .mp4 or .mkv; the others keep 1.
  int scale = kDefaultVideoScale;
  // The stretch of the programme recorded, in ns since its start; without an end, up to the end
  // of the programme. Only the graphics phase with `graphics_only`.
  std::int64_t from_ns = 0;
  std::optional<std::int64_t> to_ns;
  bool graphics_only = false;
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
    "[--video FILE [--from MS] [--to MS] [--graphics-only] [--scale N]] [--help] [--version]";

// `arguments` are the command line without the program name.
std::variant<CaptureOptions, UsageError> ParseCaptureArguments(
    std::span<const std::string_view> arguments);

// The checks that need the length of the programme, known once it has played: every still lies
// before the programme's end, and a video's stretch begins before it.
std::optional<UsageError> CheckAgainstProgramme(const CaptureOptions& options,
                                                std::int64_t programme_ns);

// An instant as the timeline writes it: whole milliseconds, or three decimals.
std::string FormatMs(std::int64_t ns);

}  // namespace intro::capture
