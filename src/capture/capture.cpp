// intro-capture: plays the show headless on the virtual machine and writes what it showed: the
// finished start-up report, its pauses, a timeline of the programme's calls, a picture of the
// surface as each scene call returns, stills at chosen instants and a video of the whole
// programme or a stretch of it, the report shown as the PC's text mode showed it. One start time
// gives the same files, byte for byte, on every run.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "backends/shared/pacing/pacing.h"
#include "backends/shared/pacing/time_units.h"
#include "backends/virtual/virtual_machine.h"
#include "capture/capture_options.h"
#include "capture/png_picture.h"
#include "capture/text_screen.h"
#include "capture/video_encoder.h"
#include "capture/virtual_show.h"
#include "capture/whole_file.h"
#include "machine/console.h"
#include "machine/machine_state.h"
#include "machine/surface.h"
#include "machine/system_time.h"

namespace intro::capture {
namespace {

constexpr int kReportCall = 0;
constexpr int kLastSceneCall = 17;

constexpr char kHelp[] =
    "Plays the show on a virtual machine, with no window and no terminal, and writes what it\n"
    "showed into a directory: report.txt (the finished start-up report), report-pauses.tsv (its\n"
    "pauses), timeline.tsv (when each call of the programme began and ended, in ms since the\n"
    "start), scene-01.png to scene-17.png (the screen as each scene call returns), and on request\n"
    "stills and a video.\n"
    "\n"
    "  --out DIR           write the files into DIR, made if missing (default: capture)\n"
    "  --time HH:MM:SS[.hh]\n"
    "                      the time of day at which the show starts (default: now; hundredths\n"
    "                      left out are 0); one time gives the same show, and the same files,\n"
    "                      on every run\n"
    "  --fps N             refresh rate of the virtual display, 1 to 240 (default: 60)\n"
    "  --still MS          also write still-MS.png, the screen as the display shows it MS ms\n"
    "                      after the start: its last refresh at or before then (during the\n"
    "                      report, the text screen as the PC's text mode showed it); may be\n"
    "                      repeated\n"
    "  --video FILE        also write a video of the whole programme into FILE, in the format its\n"
    "                      extension names: .mp4, .mkv (H.264, for sharing), .webm (VP9 in RGB,\n"
    "                      lossless: the exact colours in browsers), .gif (the exact colours) or\n"
    "                      .avi (ZMBV, the lossless master); FILE is taken as given, not placed\n"
    "                      in DIR, and replaced only once complete (through a symbolic link; a\n"
    "                      FIFO or device is written straight into)\n"
    "  --from MS, --to MS  record only that stretch of the programme; the video ends with the\n"
    "                      programme if --to lies beyond it\n"
    "  --graphics-only     record only the graphics, from the end of the report\n"
    "  --scale N           enlarge each pixel to NxN for .mp4 and .mkv, 1 to 4\n"
    "                      (default: 2)\n"
    "  --help              show this help\n"
    "  --version           show the version\n";

struct CallTimes {
  std::string name;
  std::int64_t start_ns = 0;
  std::int64_t end_ns = 0;
};

struct ReportPause {
  std::int64_t start_ns;
  std::int64_t length_ns;
  int column;
  int row;
};

// What the capture pass records while the show plays.
struct CaptureRecord {
  std::array<CallTimes, kLastSceneCall + 1> calls;
  std::vector<ReportPause> report_pauses;
};

[[noreturn]] void FailOutput(const std::filesystem::path& path, const std::string& reason) {
  RemoveUnfinishedFiles();
  std::fprintf(stderr, "intro-capture: cannot write %s: %s\n", path.c_str(), reason.c_str());
  std::exit(1);
}

// Writes a file whole through `write`, which writes to the path it is given and returns an
// empty text or why it failed; the target stays as it was on any failure.
void WriteWholeFile(const std::filesystem::path& path,
                    const std::function<std::string(const std::filesystem::path&)>& write) {
  WholeFile file(path);
  std::string failure = file.Begin();
  if (failure.empty()) failure = write(file.WritePath());
  if (failure.empty()) failure = file.Complete();
  if (!failure.empty()) FailOutput(path, failure);
}

void WriteTextFile(const std::filesystem::path& path, const std::string& text) {
  WriteWholeFile(path, [&text](const std::filesystem::path& temporary) {
    std::ofstream file(temporary, std::ios::binary);
    file << text;
    file.close();
    return file ? std::string() : std::string(std::strerror(errno));
  });
}

// The text screen as it stands, at the blink of the cursor `at_ns` into the programme.
std::span<const std::uint8_t, kFramePixels> DrawnTextScreen(std::int64_t at_ns) {
  static std::array<std::uint8_t, kFramePixels> pixels;
  DrawTextScreen(Console(), TextCursorShownAt(at_ns), pixels);
  return pixels;
}

// The screen as it stands `at_ns` into the programme: the surface once graphics are on, the text
// screen before.
void WritePicture(const std::filesystem::path& path, std::int64_t at_ns) {
  WriteWholeFile(path, [at_ns](const std::filesystem::path& temporary) {
    return Graphics().active
               ? WritePicturePng(temporary.string(), Graphics().pixels, ShownColours())
               : WritePicturePng(temporary.string(), DrawnTextScreen(at_ns), TextScreenColours());
  });
}

std::string ConsoleText() {
  std::string text;
  for (int row = 1; row <= kConsoleRows; ++row)
    text += ConsoleRowText(row) + '\n';
  return text;
}

std::string TimelineText(const CaptureRecord& record) {
  std::string text = "call\tname\tstart_ms\tend_ms\n";
  for (int call = kReportCall; call <= kLastSceneCall; ++call) {
    const CallTimes& times = record.calls[call];
    text += std::to_string(call) + '\t' + times.name + '\t' + FormatMs(times.start_ns) + '\t' +
            FormatMs(times.end_ns) + '\n';
  }
  return text;
}

std::string ReportPausesText(const CaptureRecord& record) {
  std::string text = "start_ms\tms\tcolumn\trow\n";
  for (const ReportPause& pause : record.report_pauses) {
    text += FormatMs(pause.start_ns) + '\t' + FormatMs(pause.length_ns) + '\t' +
            std::to_string(pause.column) + '\t' + std::to_string(pause.row) + '\n';
  }
  return text;
}

std::string SceneFileName(int call) {
  char name[16];
  std::snprintf(name, sizeof name, "scene-%02d.png", call);
  return name;
}

// Makes `observer` call `shown` at every refresh of the display's grid, with its instant and
// number, as the display shows a picture then: the text screen while graphics are off (at the
// instants of the grid that pass), the surface while they are on (at the display's own
// refreshes). What `observer` did as time passes it still does.
void WatchDisplay(VirtualObserver& observer, int refresh_hz,
                  std::function<void(std::int64_t at_ns, std::int64_t refresh)> shown) {
  const pacing::RefreshGrid grid{0, refresh_hz};
  observer.time_passes = [grid, shown, also = std::move(observer.time_passes)](
                             std::int64_t from_ns, std::int64_t to_ns, bool is_pause) {
    if (also) also(from_ns, to_ns, is_pause);
    if (Graphics().active) return;
    for (std::int64_t refresh = grid.FirstRefreshFrom(from_ns); grid.RefreshAtNs(refresh) < to_ns;
         ++refresh)
      shown(grid.RefreshAtNs(refresh), refresh);
  };
  observer.refresh = [grid, shown](std::int64_t at_ns) {
    shown(at_ns, grid.FirstRefreshFrom(at_ns));
  };
}

// Plays the show once, writing the report, the scene pictures and the stills as they happen;
// the stills are sorted, without repeats and before the programme's end. A still is what the
// display shows at the last refresh at or before its instant.
CaptureRecord CaptureShow(const VirtualConfig& config, const std::filesystem::path& out_dir,
                          const std::vector<std::int64_t>& still_ms) {
  CaptureRecord record;
  std::size_t next_still = 0;
  VirtualObserver observer;
  observer.call_begins = [&record](int call, std::string_view name) {
    record.calls[call].name = name;
    record.calls[call].start_ns = VirtualNowNs();
  };
  observer.call_ends = [&record, &out_dir](int call, std::string_view) {
    record.calls[call].end_ns = VirtualNowNs();
    if (call == kReportCall) {
      WriteTextFile(out_dir / "report.txt", ConsoleText());
    } else {
      WritePicture(out_dir / SceneFileName(call), VirtualNowNs());
    }
  };
  observer.time_passes = [&record](std::int64_t from_ns, std::int64_t to_ns, bool is_pause) {
    if (is_pause && !Graphics().active) {
      record.report_pauses.push_back({from_ns, to_ns - from_ns, Console().column, Console().row});
    }
  };
  WatchDisplay(observer, config.refresh_hz, [&](std::int64_t at_ns, std::int64_t refresh) {
    const std::int64_t next_refresh_ns =
        pacing::RefreshGrid{0, config.refresh_hz}.RefreshAtNs(refresh + 1);
    for (; next_still < still_ms.size() && still_ms[next_still] * kNsPerMs < next_refresh_ns;
         ++next_still) {
      WritePicture(out_dir / ("still-" + std::to_string(still_ms[next_still]) + ".png"), at_ns);
    }
  });
  const int exit_code = RunVirtualShow(config, observer);
  if (exit_code != 0) {
    std::fprintf(stderr, "intro-capture: the show ended with exit code %d\n", exit_code);
    std::exit(1);
  }
  return record;
}

struct ProgrammeTimes {
  std::int64_t report_end_ns = 0;
  std::int64_t end_ns = 0;
};

// Plays the show once without writing anything, to learn how long it runs.
ProgrammeTimes PlayThrough(const VirtualConfig& config) {
  ProgrammeTimes times;
  VirtualObserver observer;
  observer.call_ends = [&times](int call, std::string_view) {
    if (call == kReportCall) times.report_end_ns = VirtualNowNs();
  };
  RunVirtualShow(config, observer);
  times.end_ns = VirtualNowNs();
  return times;
}

// What a text screen showed at one refresh, to tell whether the next refresh shows the same.
struct TextScreenLook {
  ConsoleScreen screen;
  bool cursor_shown = false;

  bool operator==(const TextScreenLook& other) const {
    return screen.cells == other.screen.cells && screen.column == other.screen.column &&
           screen.row == other.screen.row && cursor_shown == other.cursor_shown;
  }
};

// Plays the show once more, offering the encoder the screen at every refresh of the virtual
// display within [from, to): the text screen during the report (unless only the graphics are
// recorded), then the surface.
// `file` is begun.
void EncodeVideo(const VirtualConfig& config, const VideoOutput& video, WholeFile& file,
                 std::int64_t from_ns, std::int64_t to_ns) {
  VideoOutput written = video;
  written.path = file.WritePath().string();
  VideoEncoder encoder;
  const std::string open_failure = encoder.Open(written, config.refresh_hz, from_ns, to_ns);
  if (!open_failure.empty()) FailOutput(video.path, open_failure);
  const bool show_progress = isatty(STDERR_FILENO) != 0;
  const std::int64_t length_s = (to_ns - from_ns) / kNsPerSecond;
  std::int64_t shown_s = -1;
  const auto progress = [&](std::int64_t at_ns) {
    const std::int64_t done_s = std::max<std::int64_t>(at_ns - from_ns, 0) / kNsPerSecond;
    if (!show_progress || done_s == shown_s) return;
    shown_s = done_s;
    std::fprintf(stderr, "\rintro-capture: video %" PRId64 " s / %" PRId64 " s", shown_s, length_s);
    SetProgressLineOpen(true);
  };
  // A failure ends the recording at once, the progress line where it stood.
  const auto fail = [&](const std::string& failure) {
    if (show_progress) std::fputc('\n', stderr);
    FailOutput(video.path, failure);
  };
  std::optional<TextScreenLook> text_shown;
  bool surface_offered = false;
  VirtualObserver observer;
  WatchDisplay(observer, config.refresh_hz, [&](std::int64_t at_ns, std::int64_t) {
    if (at_ns >= to_ns) return;
    if (Graphics().active) {
      encoder.Offer(at_ns, Graphics().pixels, ShownColours(),
                    surface_offered ? BoundingBox(Graphics().changed_tiles) : kWholeFrame);
      surface_offered = true;
    } else {
      if (video.graphics_only) return;
      const TextScreenLook look{Console(), TextCursorShownAt(at_ns)};
      if (text_shown == look) return;
      text_shown = look;
      encoder.Offer(at_ns, DrawnTextScreen(at_ns), TextScreenColours(), kWholeFrame);
    }
    if (!encoder.Failure().empty()) fail(encoder.Failure());
    progress(at_ns);
  });
  RunVirtualShow(config, observer);
  std::string failure = encoder.Finish();
  if (failure.empty()) failure = file.Complete();
  if (!failure.empty()) fail(failure);
  if (show_progress) {
    std::fprintf(stderr, "\rintro-capture: video %" PRId64 " s / %" PRId64 " s, %d frames\n",
                 length_s, length_s, encoder.FramesEncoded());
    SetProgressLineOpen(false);
  }
}

int RefuseUsage(const UsageError& usage_error) {
  std::fprintf(stderr, "intro-capture: %s\n%s\n", usage_error.message.c_str(), kUsage);
  return 2;
}

int RunCapture(const CaptureOptions& options) {
  RemoveUnfinishedFileOnSignals();
  const VirtualConfig config{options.start_time ? *options.start_time : SystemTimeOfDay(),
                             options.refresh_hz};
  // The stills and the video's stretch and target are checked before anything is written, and
  // the video's file is begun before the first picture, so that a bad line or a target that
  // cannot be made fails at once.
  ProgrammeTimes programme;
  if (options.video || !options.still_ms.empty()) {
    programme = PlayThrough(config);
    if (const auto usage_error = CheckAgainstProgramme(options, programme.end_ns))
      return RefuseUsage(*usage_error);
  }
  std::optional<WholeFile> video_file;
  if (options.video) {
    std::error_code ignored;
    if (std::filesystem::is_directory(options.video->path, ignored)) {
      return RefuseUsage(
          {"--video wants a file, not the directory \"" + options.video->path + "\""});
    }
    video_file.emplace(options.video->path);
    if (const std::string failure = video_file->Begin(); !failure.empty())
      FailOutput(options.video->path, failure);
  }
  const std::filesystem::path out_dir = options.out_dir;
  std::error_code error;
  std::filesystem::create_directories(out_dir, error);
  if (error) {
    std::fprintf(stderr, "intro-capture: cannot create directory %s: %s\n", out_dir.c_str(),
                 error.message().c_str());
    return 1;
  }
  std::vector<std::int64_t> still_ms = options.still_ms;
  std::sort(still_ms.begin(), still_ms.end());
  still_ms.erase(std::unique(still_ms.begin(), still_ms.end()), still_ms.end());

  const CaptureRecord record = CaptureShow(config, out_dir, still_ms);
  const std::int64_t show_ns = VirtualNowNs();
  WriteTextFile(out_dir / "timeline.tsv", TimelineText(record));
  WriteTextFile(out_dir / "report-pauses.tsv", ReportPausesText(record));
  if (options.video) {
    const VideoOutput& video = *options.video;
    const std::int64_t from_ns = video.graphics_only ? programme.report_end_ns : video.from_ns;
    EncodeVideo(config, video, *video_file, from_ns,
                std::min(video.to_ns.value_or(show_ns), show_ns));
  }
  return 0;
}

}  // namespace
}  // namespace intro::capture

int main(int argc, char** argv) {
  using namespace intro::capture;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const auto parsed = ParseCaptureArguments(arguments);
  if (const auto* usage_error = std::get_if<UsageError>(&parsed)) return RefuseUsage(*usage_error);
  const CaptureOptions& options = std::get<CaptureOptions>(parsed);
  switch (options.action) {
    case Action::kHelp:
      std::printf("%s\n\n%s", kUsage, kHelp);
      return 0;
    case Action::kVersion:
      std::printf("intro-capture %s\n", INTRO_VERSION);
      return 0;
    case Action::kCapture:
      return RunCapture(options);
  }
  return 1;
}
