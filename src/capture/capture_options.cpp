// Reading intro-capture's command line: every option and value is checked here, so that a bad
// command line is refused before any file or directory is made.
#include "capture/capture_options.h"
#include "backends/backend.h"
#include "backends/shared/pacing/time_units.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <set>
#include <utility>

namespace intro::capture {
namespace {

// Instants are kept in nanoseconds, which bounds the milliseconds they can name.
constexpr std::int64_t kLargestInstantMs = std::numeric_limits<std::int64_t>::max() / kNsPerMs;
// The messages for --fps and --scale spell these bounds out as text, so a change here needs the
// same change there.
constexpr int kLowestRefreshHz = 1;
constexpr int kHighestRefreshHz = 240;
constexpr int kLargestVideoScale = 4;
constexpr char kInstantWanted[] = "a number of milliseconds with at most three decimals";

// VideoFormatOf lowers the case of a path's extension before it compares, so `extension` must be
// in lower case and begin with the dot.
struct NamedFormat {
  std::string_view extension;
  VideoFormat format;
};

constexpr std::array<NamedFormat, 5> kVideoFormats{{{".mp4", VideoFormat::kMp4},
                                                    {".webm", VideoFormat::kWebm},
                                                    {".mkv", VideoFormat::kMkv},
                                                    {".gif", VideoFormat::kGif},
                                                    {".avi", VideoFormat::kAvi}}};

// Digits only: no sign, no blanks, no base prefix.
std::optional<std::int64_t> ParseWholeNumber(std::string_view text, std::int64_t lowest,
                                             std::int64_t highest) {
  // from_chars alone would take a leading minus and stop quietly at the first stray character.
  // Leading zeros pass: "007" is 7.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return {};
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A row of digits too long for 64 bits passes the test above and is refused here, by
  // from_chars's range error.
  if (error != std::errc{} || end != text.data() + text.size()) return {};
  if (value < lowest || value > highest) return {};
  return value;
}

// Whole milliseconds, or milliseconds with one to three decimals (as the timeline writes them); in
// nanoseconds.
std::optional<std::int64_t> ParseInstant(std::string_view text) {
  // Without a point, `point` is npos and `whole` is the entire text.
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  std::string_view decimals;
  if (point != std::string_view::npos) {
    decimals = text.substr(point + 1);
    // "5." is refused here, and ".5" below, where the empty whole part is no number.
    if (decimals.empty() || decimals.size() > 3) return {};
  }
  // One less than the largest instant, so that adding up to 999 microseconds to the product below
  // cannot overflow.
  const auto ms = ParseWholeNumber(whole, 0, kLargestInstantMs - 1);
  if (!ms) return {};
  std::int64_t us = 0;
  if (!decimals.empty()) {
    const auto fraction = ParseWholeNumber(decimals, 0, 999);
    if (!fraction) return {};
    us = *fraction;
    // The decimals count by their place, not as a number: "2.5" reads 5, which grows to 500 us,
    // while "2.05" also reads 5 but grows only to 50 us.
    for (std::size_t digits = decimals.size(); digits < 3; ++digits)
      us *= 10;
  }
  return *ms * kNsPerMs + us * kNsPerUs;
}

// Exactly HH:MM:SS.hh or HH:MM:SS (hundredths 0), two digits each.
std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text) {
  // The length is tested first, here and on the next line, so that no character past the end of a
  // short text is read.
  const bool with_hundredths = text.size() == 11 && text[8] == '.';
  if ((text.size() != 8 && !with_hundredths) || text[2] != ':' || text[5] != ':') return {};
  // Both accepted lengths hold two characters at each place read, and ParseWholeNumber refuses a
  // sign or a blank among them.
  const auto field = [text](std::size_t at, int highest) {
    return ParseWholeNumber(text.substr(at, 2), 0, highest);
  };
  const auto hours = field(0, 23);
  const auto minutes = field(3, 59);
  const auto seconds = field(6, 59);
  const auto hundredths = with_hundredths ? field(9, 99) : std::optional<std::int64_t>{0};
  if (!hours || !minutes || !seconds || !hundredths) return {};
  return TimeOfDay{static_cast<int>(*hours), static_cast<int>(*minutes), static_cast<int>(*seconds),
                   static_cast<int>(*hundredths)};
}

// The extension in any case: "show.MP4" is an mp4.
std::optional<VideoFormat> VideoFormatOf(std::string_view path) {
  // Only what follows the last dot of the file name counts: "a.gif.mp4" is an mp4, and a file
  // named just ".mp4" has no extension and is refused.
  std::string extension = std::filesystem::path(path).extension().string();
  // std::tolower is undefined for negative values, which a plain char may hold for bytes outside
  // ASCII, hence the cast to unsigned char.
  for (char& ch : extension)
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (const NamedFormat& named : kVideoFormats) {
    if (extension == named.extension) return named.format;
  }
  return {};
}

UsageError BadValue(std::string_view option, std::string_view wanted, std::string_view value) {
  return UsageError{std::string(option) + " wants " + std::string(wanted) + ", not \"" +
                    std::string(value) + "\""};
}

// An option listed here also needs its own branch in ParseCaptureArguments; a branch for an option
// not listed is never reached. Options that stand alone are handled before this list is asked.
constexpr std::array<std::string_view, 8> kOptionsWithValue{
    "--out", "--time", "--fps", "--still", "--video", "--from", "--to", "--scale"};

bool TakesValue(std::string_view option) {
  for (const std::string_view named : kOptionsWithValue) {
    if (option == named) return true;
  }
  return false;
}

// The options that shape the video, as given; checked against one another once all are read.
struct VideoRequest {
  std::optional<VideoOutput> video;
  // These three stay as typed, so that a refusal can quote them. They are views into the caller's
  // arguments and own nothing.
  std::optional<std::string_view> from;
  std::optional<std::string_view> to;
  std::optional<std::string_view> scale;
  bool graphics_only = false;
};

// Gives one of three results: an empty optional when no video is asked for, the finished settings,
// or the first error found.
std::variant<std::optional<VideoOutput>, UsageError> CheckVideoRequest(
    const VideoRequest& request) {
  const std::pair<std::string_view, bool> video_options[] = {
      {"--from", request.from.has_value()},
      {"--to", request.to.has_value()},
      {"--scale", request.scale.has_value()},
      {"--graphics-only", request.graphics_only}};
  if (!request.video) {
    for (const auto& [option, given] : video_options) {
      if (given) return UsageError{std::string(option) + " needs --video"};
    }
    return std::optional<VideoOutput>{};
  }
  VideoOutput video = *request.video;
  if (request.graphics_only && (request.from || request.to)) {
    return UsageError{std::string(request.from ? "--from" : "--to") +
                      " and --graphics-only each choose the stretch recorded; give one of them"};
  }
  video.graphics_only = request.graphics_only;
  // --from is read before --to, whose check needs the start. Without --from the start is 0, so
  // "--to 0" is refused as an empty stretch.
  if (request.from) {
    const auto from_ns = ParseInstant(*request.from);
    if (!from_ns) return BadValue("--from", kInstantWanted, *request.from);
    video.from_ns = *from_ns;
  }
  if (request.to) {
    video.to_ns = ParseInstant(*request.to);
    if (!video.to_ns) return BadValue("--to", kInstantWanted, *request.to);
    if (*video.to_ns <= video.from_ns) {
      return BadValue("--to",
                      "an instant after the stretch's start at " + FormatMs(video.from_ns) + " ms",
                      *request.to);
    }
  }
  if (request.scale) {
    // Tested before the value is read, so even "--scale 1" is refused for these formats.
    if (KeepsSurfaceSize(video.format)) {
      return UsageError{
          "--scale does not apply to a .webm, .gif or .avi, which keep 640x480 in exact colours"};
    }
    const auto scale = ParseWholeNumber(*request.scale, 1, kLargestVideoScale);
    if (!scale) return BadValue("--scale", "a whole number from 1 to 4", *request.scale);
    video.scale = static_cast<int>(*scale);
  }
  // Replaces the default scale of 2, which `video` still carries when --scale was not given.
  if (KeepsSurfaceSize(video.format)) video.scale = 1;
  return std::optional<VideoOutput>{video};
}

}  // namespace

// Whole milliseconds stand alone; any other instant gets three decimals, rounded to the nearest
// microsecond.
std::string FormatMs(std::int64_t ns) {
  // Adding half a microsecond before the truncating division rounds to the nearest: 1,234,567 ns
  // becomes 1235 us and prints as "1.235", and 999,999,600 ns becomes 1,000,000 us and prints as
  // "1000".
  const std::int64_t us = (ns + kNsPerUs / 2) / kNsPerUs;
  char text[32];
  if (us % 1000 == 0) {
    std::snprintf(text, sizeof text, "%" PRId64, us / 1000);
  } else {
    // The fraction is padded to three digits, so 1005 us prints as "1.005" and not "1.5".
    std::snprintf(text, sizeof text, "%" PRId64 ".%03" PRId64, us / 1000, us % 1000);
  }
  return text;
}

// Walks the arguments once from left to right and returns the first error met. The video options
// are only collected on the way, and checked together after the loop.
std::variant<CaptureOptions, UsageError> ParseCaptureArguments(
    std::span<const std::string_view> arguments) {
  CaptureOptions options;
  VideoRequest video_request;
  bool help_asked = false;
  bool version_asked = false;
  // Every option but --still names one thing; given twice, one of the two would be lost.
  std::set<std::string_view> given;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string_view option = arguments[at];
    // The three options without a value skip the check for repeats, so giving one twice does no
    // harm.
    if (option == "--help") {
      help_asked = true;
      continue;
    }
    if (option == "--version") {
      version_asked = true;
      continue;
    }
    if (option == "--graphics-only") {
      video_request.graphics_only = true;
      continue;
    }
    // The whole argument must match, so "--fps=60" is unknown; the value is always the next
    // argument.
    if (!TakesValue(option)) return UsageError{"unknown argument \"" + std::string(option) + "\""};
    // Keeps the step to the next argument below within the span.
    if (at + 1 == arguments.size()) return UsageError{std::string(option) + " needs a value"};
    // The test for --still comes first, so that it never enters the set; insert reports false for
    // an option already there.
    if (option != "--still" && !given.insert(option).second) {
      return UsageError{std::string(option) + " given twice: give each option once (--still may " +
                        "be repeated)"};
    }
    // Whatever follows is the value, even if it looks like an option: "--out --fps" names a
    // directory "--fps".
    const std::string_view value = arguments[++at];
    if (option == "--out") {
      if (value.empty()) return BadValue(option, "a directory name", value);
      options.out_dir = value;
    } else if (option == "--time") {
      options.start_time = ParseTimeOfDay(value);
      if (!options.start_time) {
        return BadValue(option, "a time of day HH:MM:SS[.hh] from 00:00:00.00 to 23:59:59.99",
                        value);
      }
    } else if (option == "--fps") {
      const auto refresh_hz = ParseWholeNumber(value, kLowestRefreshHz, kHighestRefreshHz);
      if (!refresh_hz) return BadValue(option, "a whole number from 1 to 240", value);
      options.refresh_hz = static_cast<int>(*refresh_hz);
    } else if (option == "--still") {
      // The bound keeps each still's instant expressible in nanoseconds. Stills are kept in the
      // order given, repeats included.
      const auto still_ms = ParseWholeNumber(value, 0, kLargestInstantMs);
      if (!still_ms) return BadValue(option, "a whole number of milliseconds", value);
      options.still_ms.push_back(*still_ms);
    } else if (option == "--video") {
      const auto format = VideoFormatOf(value);
      if (!format)
        return BadValue(option, "a file name ending in .mp4, .webm, .mkv, .gif or .avi", value);
      // Only the path and format are set here; the rest keeps its defaults until CheckVideoRequest
      // fills it in.
      video_request.video.emplace();
      video_request.video->path = value;
      video_request.video->format = *format;
    } else if (option == "--from") {
      video_request.from = value;
    } else if (option == "--to") {
      video_request.to = value;
    } else if (option == "--scale") {
      video_request.scale = value;
    } else {
      return UsageError{"unknown argument \"" + std::string(option) + "\""};
    }
  }
  // Waiting until the loop is done lets --from or --scale stand before --video on the command
  // line.
  auto video = CheckVideoRequest(video_request);
  if (auto* usage_error = std::get_if<UsageError>(&video)) return std::move(*usage_error);
  options.video = std::get<std::optional<VideoOutput>>(video);
  // Set only after every check, so "--help --fps 0" is still an error. With both options given,
  // help wins over version.
  if (help_asked) {
    options.action = Action::kHelp;
  } else if (version_asked) {
    options.action = Action::kVersion;
  }
  return options;
}

// A still shows the display's last refresh at or before its instant, which the programme has
// only before its end. A stretch's start is compared as the timeline writes instants, to the
// microsecond: a stretch from the end it prints is empty.
std::optional<UsageError> CheckAgainstProgramme(const CaptureOptions& options,
                                                std::int64_t programme_ns) {
  const std::string before_the_end =
      "an instant before the programme ends at " + FormatMs(programme_ns) + " ms";
  for (const std::int64_t still_ms : options.still_ms) {
    // The end is rounded up to whole milliseconds, which compares exactly without multiplying: for
    // a programme of 1,500,000 ns the limit is 2, so a still at 1 passes and one at 2 is refused.
    if (still_ms >= (programme_ns + kNsPerMs - 1) / kNsPerMs)
      return BadValue("--still", before_the_end, std::to_string(still_ms));
  }
  if (!options.video) return {};
  const std::int64_t from_ns = options.video->from_ns;
  // Both sides round as FormatMs does. A programme of 2,000,400 ns is printed as ending at 2 ms,
  // so "--from 2" is refused although it lies 400 ns before the end. The stretch's end is not
  // compared with the programme's.
  if ((from_ns + kNsPerUs / 2) / kNsPerUs < (programme_ns + kNsPerUs / 2) / kNsPerUs) return {};
  // The start is quoted as FormatMs writes it, not as typed: "5.50" comes back as "5.500".
  return BadValue("--from", before_the_end, FormatMs(from_ns));
}

}  // namespace intro::capture
