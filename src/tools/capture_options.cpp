// Reading intro-capture's command line: every option and value is checked here, so that a bad
// command line is refused before any file or directory is made.
#include "tools/capture_options.h"
#include "platform/backend.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <limits>
#include <utility>

namespace intro::capture {
namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
// A still's instant is kept in nanoseconds, which bounds the milliseconds it can name.
constexpr std::int64_t kLargestStillMs = std::numeric_limits<std::int64_t>::max() / kNsPerMs;
// The message for a bad --fps value spells out "from 1 to 240" by hand, so a change to either
// bound has to be made there too.
constexpr int kLowestRefreshHz = 1;
constexpr int kHighestRefreshHz = 240;

struct NamedFormat {
  std::string_view extension;
  VideoFormat format;
};

// Extensions keep their leading dot, because that is how std::filesystem::path::extension returns
// them.
constexpr std::array<NamedFormat, 4> kVideoFormats{{{".mp4", VideoFormat::kMp4},
                                                    {".webm", VideoFormat::kWebm},
                                                    {".mkv", VideoFormat::kMkv},
                                                    {".gif", VideoFormat::kGif}}};

// Digits only: no sign, no blanks, no base prefix.
std::optional<std::int64_t> ParseWholeNumber(std::string_view text, std::int64_t lowest,
                                             std::int64_t highest) {
  // The empty text needs its own test, since a search for a non-digit finds nothing in it either.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return {};
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A run of digits too long for 64 bits, such as 9223372036854775808, passes the digit test and
  // is caught here; from_chars leaves value at 0 then, which would otherwise pass as a real 0.
  if (error != std::errc{} || end != text.data() + text.size()) return {};
  if (value < lowest || value > highest) return {};
  return value;
}

// Exactly HH:MM:SS.hh, two digits each.
std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text) {
  // The length is tested first, so the fixed positions read here and the two-digit pieces cut
  // below all lie inside the text.
  if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') return {};
  const auto field = [text](std::size_t at, int highest) {
    return ParseWholeNumber(text.substr(at, 2), 0, highest);
  };
  const auto hours = field(0, 23);
  const auto minutes = field(3, 59);
  const auto seconds = field(6, 59);
  const auto hundredths = field(9, 99);
  if (!hours || !minutes || !seconds || !hundredths) return {};
  return TimeOfDay{static_cast<int>(*hours), static_cast<int>(*minutes), static_cast<int>(*seconds),
                   static_cast<int>(*hundredths)};
}

// The match is exact and case counts: "show.MP4" is refused, and so is a bare ".mp4", which the
// library takes as a file name without an extension.
std::optional<VideoFormat> VideoFormatOf(std::string_view path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  for (const NamedFormat& named : kVideoFormats) {
    if (extension == named.extension) return named.format;
  }
  return {};
}

UsageError BadValue(std::string_view option, std::string_view wanted, std::string_view value) {
  return UsageError{std::string(option) + " wants " + std::string(wanted) + ", not \"" +
                    std::string(value) + "\""};
}

}  // namespace

// Reads the arguments once from left to right and returns the first fault it meets. A repeated
// --out, --time, --fps or --video replaces the earlier value, while each --still adds one more.
std::variant<CaptureOptions, UsageError> ParseCaptureArguments(
    std::span<const std::string_view> arguments) {
  CaptureOptions options;
  bool help_asked = false;
  bool version_asked = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string_view option = arguments[at];
    // Help and version are only noted here, so the arguments after them are still checked: "--help
    // --fps 0" is a usage error.
    if (option == "--help") {
      help_asked = true;
      continue;
    }
    if (option == "--version") {
      version_asked = true;
      continue;
    }
    // The final else below takes whatever passes this test as --video, so a new option with a
    // value needs both a name here and a branch of its own.
    if (option != "--out" && option != "--time" && option != "--fps" && option != "--still" &&
        option != "--video") {
      return UsageError{"unknown argument \"" + std::string(option) + "\""};
    }
    if (at + 1 == arguments.size()) return UsageError{std::string(option) + " needs a value"};
    // The next argument is taken as the value whatever it looks like: "--out --help" names a
    // directory "--help" and asks for no help.
    const std::string_view value = arguments[++at];
    if (option == "--out") {
      if (value.empty()) return BadValue(option, "a directory name", value);
      options.out_dir = value;
    } else if (option == "--time") {
      options.start_time = ParseTimeOfDay(value);
      if (!options.start_time) {
        return BadValue(option, "a time of day HH:MM:SS.hh from 00:00:00.00 to 23:59:59.99", value);
      }
    } else if (option == "--fps") {
      const auto refresh_hz = ParseWholeNumber(value, kLowestRefreshHz, kHighestRefreshHz);
      if (!refresh_hz) return BadValue(option, "a whole number from 1 to 240", value);
      options.refresh_hz = static_cast<int>(*refresh_hz);
    } else if (option == "--still") {
      const auto still_ms = ParseWholeNumber(value, 0, kLargestStillMs);
      if (!still_ms) return BadValue(option, "a whole number of milliseconds", value);
      // Instants stay in the order given, unsorted and with duplicates kept.
      options.still_ms.push_back(*still_ms);
    } else {
      const auto format = VideoFormatOf(value);
      if (!format)
        return BadValue(option, "a file name ending in .mp4, .webm, .mkv or .gif", value);
      options.video = VideoOutput{std::string(value), *format};
    }
  }
  // Help wins over version, whichever came first.
  if (help_asked) {
    options.action = Action::kHelp;
  } else if (version_asked) {
    options.action = Action::kVersion;
  }
  return options;
}

}  // namespace intro::capture
