// intro-capture: its command line, read by ParseCaptureArguments and refused by the built program
// before anything is written; the files a capture writes, their shapes and their bytes; stills
// taken inside pauses, in the report and in the graphics; the PNG format read back with libpng;
// and, where ffmpeg is at hand, the videos of every format decoded back against the stills.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <iostream>

#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/shared/pacing/time_units.h"
#include "capture/capture_options.h"
#include "capture_support.h"
#include "machine/font.h"
#include "machine/graph.h"
#include "machine/surface.h"
#include "programme_fixture.h"

namespace intro::capture {
namespace {

namespace fs = std::filesystem;
using testing::ChannelDistance;
using testing::DecodeFrames;
using testing::OnPath;
using testing::ProbedVideo;
using testing::ProbeVideo;
using testing::ReadFile;
using testing::RgbFrame;
using testing::RunInto;
using testing::ShellQuoted;
using testing::VideoToolsInstalled;
using testing::WorkRoot;

// --- The command line, read without running anything ---

std::variant<CaptureOptions, UsageError> Parse(const std::vector<std::string_view>& arguments) {
  return ParseCaptureArguments(arguments);
}

TEST(CaptureArguments, DefaultsWithoutOptions) {
  const auto parsed = Parse({});
  ASSERT_TRUE(std::holds_alternative<CaptureOptions>(parsed));
  const CaptureOptions& options = std::get<CaptureOptions>(parsed);
  EXPECT_EQ(options.action, Action::kCapture);
  EXPECT_EQ(options.out_dir, "capture");
  EXPECT_FALSE(options.start_time.has_value());
  EXPECT_EQ(options.refresh_hz, 60);
  EXPECT_TRUE(options.still_ms.empty());
  EXPECT_FALSE(options.video.has_value());
  const auto with_video = Parse({"--video", "show.mp4"});
  ASSERT_TRUE(std::holds_alternative<CaptureOptions>(with_video));
  const VideoOutput& video = *std::get<CaptureOptions>(with_video).video;
  EXPECT_EQ(video.scale, 2);
  EXPECT_EQ(video.from_ns, 0);
  EXPECT_FALSE(video.to_ns.has_value());
  EXPECT_FALSE(video.graphics_only);
}

TEST(CaptureArguments, ReadsEveryOptionAndKeepsTheStillsInOrder) {
  const auto parsed =
      Parse({"--out", "pictures", "--time", "23:59:59.99", "--fps", "240", "--still", "0",
             "--still", "250000", "--still", "120000", "--video", "out/show.webm"});
  ASSERT_TRUE(std::holds_alternative<CaptureOptions>(parsed))
      << std::get<UsageError>(parsed).message;
  const CaptureOptions& options = std::get<CaptureOptions>(parsed);
  EXPECT_EQ(options.action, Action::kCapture);
  EXPECT_EQ(options.out_dir, "pictures");
  ASSERT_TRUE(options.start_time.has_value());
  EXPECT_EQ(options.start_time->hours, 23);
  EXPECT_EQ(options.start_time->minutes, 59);
  EXPECT_EQ(options.start_time->seconds, 59);
  EXPECT_EQ(options.start_time->hundredths, 99);
  EXPECT_EQ(options.refresh_hz, 240);
  EXPECT_EQ(options.still_ms, (std::vector<std::int64_t>{0, 250000, 120000}));
  ASSERT_TRUE(options.video.has_value());
  EXPECT_EQ(options.video->path, "out/show.webm");
  EXPECT_EQ(options.video->format, VideoFormat::kWebm);
}

TEST(CaptureArguments, ReadsTheStretchAndTheScaleOfAVideo) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::int64_t from_ns;
    std::optional<std::int64_t> to_ns;
    int scale;
    bool graphics_only;
  };
  const std::vector<Case> cases{
      {{"--from", "282160", "--to", "286133.333", "--video", "spiral.gif"},
       282'160'000'000,
       286'133'333'000,
       1,
       false},
      {{"--video", "a.mp4", "--to", "0.001", "--scale", "4"}, 0, 1'000, 4, false},
      {{"--scale", "1", "--from", "7.5", "--video", "a.mkv"}, 7'500'000, {}, 1, false},
      {{"--video", "a.webm"}, 0, {}, 1, false},
      {{"--video", "a.mkv", "--graphics-only", "--scale", "3"}, 0, {}, 3, true},
      {{"--video", "master.avi"}, 0, {}, 1, false},
  };
  for (const Case& c : cases) {
    const auto parsed = Parse(c.arguments);
    ASSERT_TRUE(std::holds_alternative<CaptureOptions>(parsed))
        << std::get<UsageError>(parsed).message;
    const VideoOutput& video = *std::get<CaptureOptions>(parsed).video;
    EXPECT_EQ(video.from_ns, c.from_ns) << c.arguments.front();
    EXPECT_EQ(video.to_ns, c.to_ns) << c.arguments.front();
    EXPECT_EQ(video.scale, c.scale) << c.arguments.front();
    EXPECT_EQ(video.graphics_only, c.graphics_only) << c.arguments.front();
  }
}

TEST(CaptureArguments, ChoosesTheVideoFormatByExtension) {
  const std::vector<std::pair<std::string_view, VideoFormat>> cases{
      {"show.mp4", VideoFormat::kMp4},   {"a.b/show.webm", VideoFormat::kWebm},
      {"show.mkv", VideoFormat::kMkv},   {"show.gif", VideoFormat::kGif},
      {"master.avi", VideoFormat::kAvi}, {"SHOW.MP4", VideoFormat::kMp4},
      {"Clip.Gif", VideoFormat::kGif},   {"show.WebM", VideoFormat::kWebm}};
  for (const auto& [file, format] : cases) {
    const auto parsed = Parse({"--video", file});
    ASSERT_TRUE(std::holds_alternative<CaptureOptions>(parsed)) << file;
    EXPECT_EQ(std::get<CaptureOptions>(parsed).video->format, format) << file;
  }
}

TEST(CaptureArguments, TheLowestRateAndTheEarliestTimeAreAccepted) {
  const auto parsed = Parse({"--fps", "1", "--time", "00:00:00.00"});
  ASSERT_TRUE(std::holds_alternative<CaptureOptions>(parsed));
  EXPECT_EQ(std::get<CaptureOptions>(parsed).refresh_hz, 1);
  EXPECT_EQ(std::get<CaptureOptions>(parsed).start_time->hours, 0);
}

TEST(CaptureArguments, ATimeWithoutHundredthsHasHundredthsZero) {
  const auto parsed = Parse({"--time", "23:59:58"});
  ASSERT_TRUE(std::holds_alternative<CaptureOptions>(parsed))
      << std::get<UsageError>(parsed).message;
  const TimeOfDay& time = *std::get<CaptureOptions>(parsed).start_time;
  EXPECT_EQ(std::vector<int>({time.hours, time.minutes, time.seconds, time.hundredths}),
            std::vector<int>({23, 59, 58, 0}));
}

TEST(CaptureArguments, HelpComesBeforeVersionAndBothBeforeACapture) {
  const std::vector<std::pair<std::vector<std::string_view>, Action>> cases{
      {{"--help"}, Action::kHelp},
      {{"--version"}, Action::kVersion},
      {{"--version", "--help"}, Action::kHelp},
      {{"--fps", "30", "--version"}, Action::kVersion}};
  for (const auto& [arguments, action] : cases) {
    const auto parsed = Parse(arguments);
    ASSERT_TRUE(std::holds_alternative<CaptureOptions>(parsed));
    EXPECT_EQ(std::get<CaptureOptions>(parsed).action, action) << arguments.front();
  }
}

// Each bad command line, with the word its message must name.
struct BadUsage {
  std::vector<std::string> arguments;
  std::string named;
};

const std::vector<BadUsage>& BadUsages() {
  static const std::vector<BadUsage> cases{
      {{"--bogus"}, "--bogus"},
      {{"stray"}, "stray"},
      {{"-o", "dir"}, "-o"},
      {{"--out"}, "--out"},
      {{"--out", ""}, "--out"},
      {{"--fps", "30", "--time"}, "--time"},
      {{"--time", "24:00:00.00"}, "--time"},
      {{"--time", "12:60:00.00"}, "--time"},
      {{"--time", "12:00:60.00"}, "--time"},
      {{"--time", "1:00:00.00"}, "--time"},
      {{"--time", "12:00:00."}, "--time"},
      {{"--time", "12:00:00.5"}, "--time"},
      {{"--time", "12:00:0"}, "--time"},
      {{"--time", "12:00:00.0a"}, "--time"},
      {{"--time", "12-00-00.00"}, "--time"},
      {{"--fps"}, "--fps"},
      {{"--fps", "0"}, "--fps"},
      {{"--fps", "241"}, "--fps"},
      {{"--fps", "+5"}, "--fps"},
      {{"--fps", "6O"}, "--fps"},
      {{"--fps", ""}, "--fps"},
      {{"--still"}, "--still"},
      {{"--still", "-1"}, "--still"},
      {{"--still", "1.5"}, "--still"},
      {{"--still", "99999999999999999999"}, "--still"},
      {{"--video"}, "--video"},
      {{"--video", "show.mov"}, "--video"},
      {{"--video", "show.mp4.part"}, "--video"},
      {{"--video", "a.mp4", "--video", "b.gif"}, "--video"},
      {{"--video", "show"}, "--video"},
      {{"--video", ".mp4"}, "--video"},
      {{"--help", "--fps", "0"}, "--fps"},
      {{"--from", "1000"}, "--from"},
      {{"--to", "1000"}, "--to"},
      {{"--scale", "2"}, "--scale"},
      {{"--graphics-only"}, "--graphics-only"},
      {{"--video", "a.mp4", "--from"}, "--from"},
      {{"--video", "a.mp4", "--from", "-1"}, "--from"},
      {{"--video", "a.mp4", "--from", "1."}, "--from"},
      {{"--video", "a.mp4", "--from", ".5"}, "--from"},
      {{"--video", "a.mp4", "--from", "1.2345"},
       "--from wants a number of milliseconds with at most three decimals"},
      {{"--video", "a.mp4", "--to", "1.0000"},
       "--to wants a number of milliseconds with at most three decimals"},
      {{"--video", "a.mp4", "--from", "1e3"}, "--from"},
      {{"--video", "a.mp4", "--to", "abc"}, "--to"},
      {{"--video", "a.mp4", "--to", "0"}, "--to"},
      {{"--video", "a.mp4", "--from", "5000", "--to", "5000"}, "--to"},
      {{"--video", "a.mp4", "--from", "5000", "--to", "4999.999"}, "--to"},
      {{"--video", "a.mp4", "--graphics-only", "--from", "0"}, "--from"},
      {{"--to", "9", "--graphics-only", "--video", "a.mp4"}, "--to"},
      {{"--video", "a.mp4", "--scale", "0"}, "--scale"},
      {{"--video", "a.mp4", "--scale", "5"}, "--scale"},
      {{"--video", "a.mp4", "--scale", "2x"}, "--scale"},
      {{"--video", "a.gif", "--scale", "1"}, "--scale"},
      {{"--video", "a.avi", "--scale", "2"}, "--scale"},
      {{"--video", "a.webm", "--scale", "2"}, "--scale"},
      // Options that name one thing, given twice.
      {{"--video", "a.mp4", "--from", "1000", "--from", "2000"}, "--from given twice"},
      {{"--video", "a.mp4", "--to", "3000", "--to", "2000"}, "--to given twice"},
      {{"--video", "a.mp4", "--scale", "2", "--scale", "3"}, "--scale given twice"},
      {{"--out", "a", "--out", "b"}, "--out given twice"},
      {{"--fps", "60", "--fps", "60"}, "--fps given twice"},
      {{"--time", "12:00:00.00", "--time", "13:00:00.00"}, "--time given twice"},
      {{"--video", "a.mp4", "--video", "a.mp4"}, "--video given twice"}};
  return cases;
}

// The end of the programme as the timeline writes it, and the instants just before and after.
const testing::ProgrammeCall& kLastCall = testing::ProgrammeEnd();
const std::int64_t kProgrammeNs = kLastCall.end_us * kNsPerUs;
const std::int64_t kLastWholeMs = kLastCall.end_us / 1000;
std::string MsText(std::int64_t us) {
  return std::to_string(us / 1000) + "." + std::to_string(1000 + us % 1000).substr(1);
}

// Bad command lines that only the length of the programme shows to be bad.
const std::vector<BadUsage>& BadUsagesOfTheProgramme() {
  static const std::vector<BadUsage> cases{
      {{"--time", "12:34:56.78", "--still", "5", "--still", std::to_string(kLastWholeMs + 1)},
       "--still"},
      {{"--time", "12:34:56.78", "--still", "400000", "--to", "1000", "--video", "v.mp4"},
       "--still"},
      {{"--time", "12:34:56.78", "--video", "a.mp4", "--from", MsText(kLastCall.end_us + 1)},
       "--from"},
      // The end as the timeline writes it.
      {{"--time", "12:34:56.78", "--video", "a.gif", "--from", kLastCall.end_text}, "--from"},
      {{"--time", "12:34:56.78", "--from", "400000", "--to", "500000", "--video", "a.gif"},
       "--from"}};
  return cases;
}

TEST(CaptureArguments, RefusesBadUsageNamingTheProblem) {
  for (const BadUsage& bad : BadUsages()) {
    const std::vector<std::string_view> arguments(bad.arguments.begin(), bad.arguments.end());
    const auto parsed = Parse(arguments);
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << bad.arguments.front();
    const std::string& message = std::get<UsageError>(parsed).message;
    EXPECT_NE(message.find(bad.named), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

// --- Running the built program ---

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    lines.push_back(line);
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream stream(line);
  for (std::string field; std::getline(stream, field, '\t');)
    fields.push_back(field);
  return fields;
}

struct ProgramRun {
  int exit_code;
  std::string standard_output;
  std::string standard_error;
};

// Runs intro-capture with `arguments` in `work_dir`.
ProgramRun RunProgram(const std::vector<std::string>& arguments, const fs::path& work_dir) {
  static int run_count = 0;
  const fs::path output = WorkRoot() / ("stdout-" + std::to_string(++run_count));
  const fs::path errors = WorkRoot() / ("stderr-" + std::to_string(run_count));
  std::string command = "cd " + ShellQuoted(work_dir) + " && " + ShellQuoted(INTRO_CAPTURE_PROGRAM);
  for (const std::string& argument : arguments)
    command += " " + ShellQuoted(argument);
  command += " >" + ShellQuoted(output) + " 2>" + ShellQuoted(errors) + " </dev/null";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(output), ReadFile(errors)};
}

struct Capture {
  fs::path dir;
  ProgramRun run;
};

// A capture into WorkRoot()/name, played once per test process.
const Capture& CaptureOnce(const std::string& name, std::vector<std::string> arguments) {
  static std::map<std::string, Capture> captures;
  if (const auto found = captures.find(name); found != captures.end()) return found->second;
  const fs::path dir = WorkRoot() / name;
  arguments.insert(arguments.begin(), {"--out", dir.string()});
  return captures[name] = Capture{dir, RunProgram(arguments, WorkRoot())};
}

// Instants inside ShowTitleCard, which lasts 12000 ms: 3000 ms into the 6000 ms pause after the
// title; the instant that pause ends and the byline is drawn; and 2500 ms before its closing
// 5000 ms pause ends.
const std::int64_t kTitleCardStartMs = testing::CallNamed("ShowTitleCard").StartMs();
const std::int64_t kTitleOnlyStillMs = kTitleCardStartMs + 3000;
const std::int64_t kBylineDrawnStillMs = kTitleCardStartMs + 6000;
const std::int64_t kFinishedTitleStillMs = kTitleCardStartMs + 9500;
// The display shows the byline from its next refresh, 4 ms on (7355 / 60 s = 122583.333 ms).
const std::int64_t kBylineShownStillMs = kBylineDrawnStillMs + 4;

std::string StillName(std::int64_t ms) {
  return "still-" + std::to_string(ms) + ".png";
}

const Capture& NoonCapture(const std::string& name = "noon") {
  return CaptureOnce(
      name, {"--time", "12:34:56.78", "--still", std::to_string(kTitleOnlyStillMs), "--still",
             std::to_string(kFinishedTitleStillMs), "--still", std::to_string(kBylineDrawnStillMs),
             "--still", std::to_string(kBylineShownStillMs)});
}

TEST(CaptureArguments, StillsAndAStretchMustBeginBeforeTheProgrammeEnds) {
  for (const BadUsage& bad : BadUsagesOfTheProgramme()) {
    const std::vector<std::string_view> arguments(bad.arguments.begin(), bad.arguments.end());
    const auto parsed = Parse(arguments);
    ASSERT_TRUE(std::holds_alternative<CaptureOptions>(parsed)) << bad.arguments.back();
    const auto refused = CheckAgainstProgramme(std::get<CaptureOptions>(parsed), kProgrammeNs);
    ASSERT_TRUE(refused.has_value()) << bad.arguments.back();
    EXPECT_NE(refused->message.find(kLastCall.end_text), std::string::npos) << refused->message;
  }
  // The last instants that still lie within the programme, and a programme of whole ms.
  CaptureOptions last_instants;
  last_instants.still_ms = {0, kLastWholeMs};
  last_instants.video.emplace();
  last_instants.video->from_ns = kProgrammeNs - kNsPerUs;
  EXPECT_FALSE(CheckAgainstProgramme(last_instants, kProgrammeNs).has_value());
  CaptureOptions still_at;
  still_at.still_ms = {9};
  EXPECT_FALSE(CheckAgainstProgramme(still_at, 10 * kNsPerMs).has_value());
  still_at.still_ms = {10};
  EXPECT_TRUE(CheckAgainstProgramme(still_at, 10 * kNsPerMs).has_value());
}

TEST(CaptureProgram, BadUsageExitsWithTwoAndWritesNothing) {
  std::vector<BadUsage> all_bad = BadUsages();
  all_bad.insert(all_bad.end(), BadUsagesOfTheProgramme().begin(), BadUsagesOfTheProgramme().end());
  for (const BadUsage& bad : all_bad) {
    const fs::path work_dir = WorkRoot() / "bad-usage";
    fs::create_directories(work_dir);
    const ProgramRun run = RunProgram(bad.arguments, work_dir);
    EXPECT_EQ(run.exit_code, 2) << bad.arguments.front();
    EXPECT_TRUE(run.standard_output.empty()) << run.standard_output;
    const std::vector<std::string> lines = Lines(run.standard_error);
    ASSERT_EQ(lines.size(), 2u) << run.standard_error;
    EXPECT_NE(lines[0].find(bad.named), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], kUsage);
    EXPECT_TRUE(fs::is_empty(work_dir)) << bad.arguments.front() << " wrote something";
  }
}

// What a folder holds, by name.
std::set<std::string> FilesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

// A video target that is a directory, or a link to one, is refused before anything is played
// or written: no out directory, no temporary beside it.
TEST(CaptureProgram, AVideoTargetThatIsADirectoryIsRefusedAtOnce) {
  const fs::path work_dir = WorkRoot() / "directory-target";
  fs::create_directories(work_dir / "show.mp4");
  fs::create_directory_symlink("show.mp4", work_dir / "link.webm");
  for (const char* target : {"show.mp4", "link.webm"}) {
    const ProgramRun run =
        RunProgram({"--time", "12:34:56.78", "--to", "1000", "--video", target}, work_dir);
    EXPECT_EQ(run.exit_code, 2) << target;
    const std::vector<std::string> lines = Lines(run.standard_error);
    ASSERT_EQ(lines.size(), 2u) << run.standard_error;
    EXPECT_EQ(lines[0], "intro-capture: --video wants a file, not the directory \"" +
                            std::string(target) + "\"");
    EXPECT_EQ(FilesIn(work_dir), (std::set<std::string>{"show.mp4", "link.webm"})) << target;
    EXPECT_TRUE(fs::is_empty(work_dir / "show.mp4")) << target;
  }
}

TEST(CaptureProgram, HelpAndVersionPrintAndWriteNothing) {
  const fs::path work_dir = WorkRoot() / "help";
  fs::create_directories(work_dir);
  const ProgramRun help = RunProgram({"--help"}, work_dir);
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.standard_output.rfind(kUsage, 0), 0u) << help.standard_output;
  EXPECT_TRUE(help.standard_error.empty());
  const ProgramRun version = RunProgram({"--version"}, work_dir);
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_TRUE(
      std::regex_match(version.standard_output, std::regex("intro-capture \\d+\\.\\d+\\.\\d+\n")))
      << version.standard_output;
  EXPECT_TRUE(fs::is_empty(work_dir));
}

TEST(CaptureProgram, SucceedsQuietlyAndWritesEveryFile) {
  const Capture& capture = NoonCapture();
  EXPECT_EQ(capture.run.exit_code, 0) << capture.run.standard_error;
  EXPECT_TRUE(capture.run.standard_output.empty());
  EXPECT_TRUE(capture.run.standard_error.empty()) << capture.run.standard_error;
  std::set<std::string> expected{"report.txt",
                                 "report-pauses.tsv",
                                 "timeline.tsv",
                                 StillName(kTitleOnlyStillMs),
                                 StillName(kBylineDrawnStillMs),
                                 StillName(kBylineShownStillMs),
                                 StillName(kFinishedTitleStillMs)};
  for (int call = 1; call <= 17; ++call) {
    char name[16];
    std::snprintf(name, sizeof name, "scene-%02d.png", call);
    expected.insert(name);
  }
  std::set<std::string> written;
  for (const auto& entry : fs::directory_iterator(capture.dir)) {
    written.insert(entry.path().filename().string());
  }
  EXPECT_EQ(written, expected);
}

TEST(CaptureProgram, OneStartTimeGivesTheSameFilesByteForByte) {
  const Capture& first = NoonCapture();
  const Capture& second = NoonCapture("noon-again");
  ASSERT_EQ(first.run.exit_code, 0);
  ASSERT_EQ(second.run.exit_code, 0);
  int files_compared = 0;
  for (const auto& entry : fs::directory_iterator(first.dir)) {
    const fs::path other = second.dir / entry.path().filename();
    ASSERT_TRUE(fs::exists(other)) << other;
    EXPECT_TRUE(ReadFile(entry.path()) == ReadFile(other)) << entry.path().filename() << " differs";
    ++files_compared;
  }
  EXPECT_EQ(files_compared, 24);
}

TEST(CaptureProgram, AnotherStartTimeGivesAnotherFountain) {
  const Capture& noon = NoonCapture();
  const Capture& morning = CaptureOnce("morning", {"--time", "07:08:09.10"});
  ASSERT_EQ(noon.run.exit_code, 0);
  ASSERT_EQ(morning.run.exit_code, 0);
  EXPECT_FALSE(ReadFile(noon.dir / "scene-05.png") == ReadFile(morning.dir / "scene-05.png"));
}

TEST(CaptureProgram, ReportIsTheConsoleAsTheReportReturns) {
  const Capture& capture = NoonCapture();
  const std::string report = ReadFile(capture.dir / "report.txt");
  ASSERT_EQ(report.size(), 25u * 81u);
  const std::vector<std::string> lines = Lines(report);
  ASSERT_EQ(lines.size(), 25u);
  for (std::size_t row = 0; row < lines.size(); ++row) {
    EXPECT_EQ(lines[row].size(), 80u) << "row " << row + 1;
    EXPECT_EQ(report[row * 81 + 80], '\n') << "row " << row + 1;
  }
  // Graphics end on a cleared console, so a report taken any later would be blank.
  EXPECT_EQ(lines[16].rfind("WARNING ! SOURCE CODE HAS BEEN MODIFIED !   ", 0), 0u) << lines[16];
  EXPECT_EQ(lines[17], std::string(80, ' '));
}

// The timeline and the report's pauses are the programme's, as its fixture has them: the calls
// in order, each starting where the one before ended, and every pause of the report with the
// cursor through it.
TEST(CaptureProgram, TheTimelineAndTheReportPausesAreTheProgrammes) {
  EXPECT_EQ(ReadFile(NoonCapture().dir / "report-pauses.tsv"),
            testing::FixtureText("report-pauses.tsv"));
  const std::vector<std::string> written = Lines(ReadFile(NoonCapture().dir / "timeline.tsv"));
  const std::vector<testing::ProgrammeCall>& calls = testing::ProgrammeCalls();
  ASSERT_EQ(written.size(), 1 + calls.size());
  EXPECT_EQ(written[0], "call\tname\tstart_ms\tend_ms");
  for (std::size_t at = 0; at < calls.size(); ++at) {
    const testing::ProgrammeCall& call = calls[at];
    EXPECT_EQ(written[1 + at], std::to_string(call.call) + "\t" + call.name + "\t" +
                                   call.start_text + "\t" + call.end_text);
  }
}

struct TimelineRow {
  int call;
  std::string name;
  double start_ms;
  double end_ms;
};

std::vector<TimelineRow> ReadTimeline(const fs::path& dir) {
  const std::vector<std::string> lines = Lines(ReadFile(dir / "timeline.tsv"));
  EXPECT_EQ(lines.at(0), "call\tname\tstart_ms\tend_ms");
  const std::regex ms_format("\\d+(\\.\\d{3})?");
  std::vector<TimelineRow> rows;
  for (std::size_t at = 1; at < lines.size(); ++at) {
    const std::vector<std::string> fields = Fields(lines[at]);
    EXPECT_EQ(fields.size(), 4u) << lines[at];
    if (fields.size() != 4) continue;
    EXPECT_TRUE(std::regex_match(fields[2], ms_format)) << lines[at];
    EXPECT_TRUE(std::regex_match(fields[3], ms_format)) << lines[at];
    rows.push_back({std::stoi(fields[0]), fields[1], std::stod(fields[2]), std::stod(fields[3])});
  }
  return rows;
}

// --- PNG files read back ---

struct IndexedPicture {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bit_depth = 0;
  int color_type = 0;
  std::vector<Rgb> palette;
  std::vector<std::uint8_t> pixels;

  std::uint8_t At(int x_px, int y_px) const { return pixels.at(y_px * width + x_px); }
};

// Fills `picture` as the file holds it, with no conversion by libpng; false when it is no PNG.
bool ReadPng(std::FILE* file, IndexedPicture& picture) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  png_get_IHDR(png, info, &picture.width, &picture.height, &picture.bit_depth, &picture.color_type,
               nullptr, nullptr, nullptr);
  png_colorp palette = nullptr;
  int palette_entries = 0;
  if (png_get_PLTE(png, info, &palette, &palette_entries) == PNG_INFO_PLTE) {
    for (int entry = 0; entry < palette_entries; ++entry) {
      picture.palette.push_back({palette[entry].red, palette[entry].green, palette[entry].blue});
    }
  }
  const png_size_t row_bytes = png_get_rowbytes(png, info);
  picture.pixels.resize(row_bytes * picture.height);
  for (png_uint_32 y = 0; y < picture.height; ++y) {
    png_read_row(png, picture.pixels.data() + y * row_bytes, nullptr);
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

IndexedPicture ReadPicture(const fs::path& path) {
  IndexedPicture picture;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  EXPECT_NE(file, nullptr) << path;
  if (file == nullptr) return picture;
  EXPECT_TRUE(ReadPng(file, picture)) << path;
  std::fclose(file);
  return picture;
}

// The sixteen colours of the default palette, from black to white.
const std::vector<Rgb> kDefaultPaletteRgb{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

TEST(CapturePictures, AreIndexedWithColourNumbersAndTheShownPalette) {
  const Capture& capture = NoonCapture();
  const IndexedPicture dot = ReadPicture(capture.dir / "scene-01.png");
  EXPECT_EQ(dot.width, 640u);
  EXPECT_EQ(dot.height, 480u);
  EXPECT_EQ(dot.bit_depth, 8);
  EXPECT_EQ(dot.color_type, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(dot.palette, kDefaultPaletteRgb);
  ASSERT_EQ(dot.pixels.size(), 640u * 480u);
  EXPECT_EQ(dot.At(320, 240), 4);
  EXPECT_EQ(std::count(dot.pixels.begin(), dot.pixels.end(), 0), 640 * 480 - 1);
}

TEST(CapturePictures, KeepColourNumbersUnderTheFlickeredPalette) {
  const Capture& capture = NoonCapture();
  const IndexedPicture caption = ReadPicture(capture.dir / "scene-13.png");
  const IndexedPicture spiral = ReadPicture(capture.dir / "scene-14.png");
  const IndexedPicture credits = ReadPicture(capture.dir / "scene-16.png");
  EXPECT_EQ(caption.palette, kDefaultPaletteRgb);
  ASSERT_EQ(spiral.palette.size(), 16u);
  EXPECT_NE(spiral.palette, kDefaultPaletteRgb);
  EXPECT_EQ(spiral.palette[0], kDefaultPaletteRgb[0]);
  EXPECT_EQ(credits.palette, spiral.palette);
  // The squares in colour numbers 1 to 9 on the white field, whatever colours those now show.
  const std::set<std::uint8_t> numbers(spiral.pixels.begin(), spiral.pixels.end());
  EXPECT_EQ(numbers, (std::set<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 15}));
}

// Pixels other than black within rows y_from to y_to.
int LitPixels(const IndexedPicture& picture, int y_from, int y_to) {
  int lit = 0;
  for (int y = y_from; y <= y_to; ++y) {
    for (int x = 0; x < 640; ++x)
      lit += picture.At(x, y) != 0 ? 1 : 0;
  }
  return lit;
}

TEST(CapturePictures, StillsShowWhatTheDisplayShowsAtItsLastRefresh) {
  const Capture& capture = NoonCapture();
  const IndexedPicture title_only = ReadPicture(capture.dir / StillName(kTitleOnlyStillMs));
  const IndexedPicture byline_drawn = ReadPicture(capture.dir / StillName(kBylineDrawnStillMs));
  const IndexedPicture byline_shown = ReadPicture(capture.dir / StillName(kBylineShownStillMs));
  const IndexedPicture finished = ReadPicture(capture.dir / StillName(kFinishedTitleStillMs));
  const IndexedPicture title_card = ReadPicture(capture.dir / "scene-04.png");
  ASSERT_EQ(title_only.pixels.size(), 640u * 480u);
  ASSERT_EQ(byline_drawn.pixels.size(), 640u * 480u);
  // The title and underline (y 180 to 215) stand; the byline (y 250 to 265) and the notice
  // (y 270 to 285) are still to come.
  EXPECT_GT(LitPixels(title_only, 180, 215), 0);
  EXPECT_EQ(LitPixels(title_only, 250, 265), 0);
  // The byline drawn as the first pause ends is not on the display before its next refresh;
  // from that refresh on it is, and the notice, a second later, is not yet.
  EXPECT_EQ(LitPixels(byline_drawn, 250, 265), 0);
  EXPECT_TRUE(byline_drawn.pixels == title_only.pixels);
  EXPECT_GT(LitPixels(byline_shown, 250, 265), 0);
  EXPECT_EQ(LitPixels(byline_shown, 270, 285), 0);
  // The card's closing pause shows the finished card, as the call leaves it.
  EXPECT_TRUE(finished.pixels == title_card.pixels);
  EXPECT_EQ(finished.palette, title_card.palette);
}

TEST(CaptureProgram, StillsAtTheProgrammesFirstAndLastMillisecondAreWritten) {
  const Capture& capture = CaptureOnce("outside", {"--time", "12:34:56.78", "--still", "0",
                                                   "--still", std::to_string(kLastWholeMs)});
  EXPECT_EQ(capture.run.exit_code, 0) << capture.run.standard_error;
  EXPECT_TRUE(capture.run.standard_error.empty()) << capture.run.standard_error;
  EXPECT_TRUE(fs::exists(capture.dir / StillName(0)));
  EXPECT_TRUE(fs::exists(capture.dir / StillName(kLastWholeMs)));
}

// Instants inside the report's last pause, the warning held from 98150 to 103150 ms with the
// cursor at column 1 of row 18, in the middle of a blink phase of 16/70 s: 100000 ms is 437.5
// phases in, the cursor dark; 100229 ms is 438.5 phases in, the cursor lit.
constexpr std::int64_t kReportCursorDarkMs = 100000;
constexpr std::int64_t kReportCursorLitMs = 100229;

TEST(CapturePictures, StillsInTheReportShowItsTextScreenAsTheTextModeShowedIt) {
  const Capture& capture = CaptureOnce(
      "report-stills", {"--time", "12:34:56.78", "--still", std::to_string(kReportCursorDarkMs),
                        "--still", std::to_string(kReportCursorLitMs)});
  ASSERT_EQ(capture.run.exit_code, 0) << capture.run.standard_error;
  const std::vector<std::string> report = Lines(ReadFile(capture.dir / "report.txt"));
  ASSERT_EQ(report.size(), 25u);
  const IndexedPicture dark = ReadPicture(capture.dir / StillName(kReportCursorDarkMs));
  const IndexedPicture lit = ReadPicture(capture.dir / StillName(kReportCursorLitMs));
  ASSERT_EQ(dark.pixels.size(), 640u * 480u);
  ASSERT_EQ(lit.pixels.size(), 640u * 480u);
  ASSERT_GE(dark.palette.size(), 8u);
  EXPECT_EQ(dark.palette[0], (Rgb{0, 0, 0}));
  EXPECT_EQ(dark.palette[7], (Rgb{170, 170, 170}));
  // Light grey (7) on black (0): cell (column c, row r) at x = 8 (c - 1), y = 40 + 16 (r - 1),
  // each row of its 8x8 glyph shown twice; the warning is the last text, so the report as it
  // ends is the screen of its last pause.
  std::vector<std::uint8_t> expected(640 * 480, 0);
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      for (int y = 0; y < 16; ++y) {
        const std::uint8_t bits = GlyphRow(report[row][column], y / 2);
        for (int x = 0; x < 8; ++x) {
          if (bits & (0x80 >> x)) expected[(40 + row * 16 + y) * 640 + column * 8 + x] = 7;
        }
      }
    }
  }
  EXPECT_TRUE(dark.pixels == expected);
  // The lit cursor: rows 13 and 14 of the cell at column 1, row 18.
  for (const int y : {40 + 17 * 16 + 13, 40 + 17 * 16 + 14})
    std::fill_n(expected.begin() + y * 640, 8, 7);
  EXPECT_TRUE(lit.pixels == expected);
}

// The report's first pause ends at 3000 ms, a refresh, with the next line written then: the
// still at 3000 ms shows it, as does the one just before the next refresh; the one before shows
// the screen of the pause.
TEST(CapturePictures, AReportStillShowsWhatIsWrittenAtItsRefresh) {
  const Capture& capture = CaptureOnce(
      "report-refresh",
      {"--time", "12:34:56.78", "--still", "2999", "--still", "3000", "--still", "3016"});
  ASSERT_EQ(capture.run.exit_code, 0) << capture.run.standard_error;
  const auto shown = [&capture](std::int64_t ms) {
    return ReadPicture(capture.dir / StillName(ms)).pixels;
  };
  EXPECT_TRUE(shown(3000) == shown(3016));
  EXPECT_FALSE(shown(3000) == shown(2999));
}

TEST(CaptureProgram, AnOutputThatCannotBeWrittenFailsWithOneNamingIt) {
  // A file where the directory should go, a directory where a picture should go, and a file
  // where the video's directory should go.
  const fs::path file_in_the_way = WorkRoot() / "file-in-the-way";
  std::ofstream(file_in_the_way) << "not a directory";
  const fs::path picture_blocked = WorkRoot() / "picture-blocked";
  fs::create_directories(picture_blocked / "scene-03.png");
  const fs::path video_blocked = file_in_the_way / "show.mp4";
  const std::vector<std::pair<std::vector<std::string>, fs::path>> cases{
      {{"--out", file_in_the_way / "capture"}, file_in_the_way / "capture"},
      {{"--out", picture_blocked}, picture_blocked / "scene-03.png"},
      {{"--out", WorkRoot() / "video-blocked", "--to", "1000", "--video", video_blocked},
       video_blocked}};
  for (const auto& [arguments, named] : cases) {
    const ProgramRun run = RunProgram(arguments, WorkRoot());
    EXPECT_EQ(run.exit_code, 1) << named;
    EXPECT_NE(run.standard_error.find(named.string()), std::string::npos) << run.standard_error;
    EXPECT_TRUE(run.standard_output.empty());
  }
}

// A write that fails part way, through a file size limit or a full disk (a small tmpfs, where
// the test runs as root and may mount one): the target keeps what it held before, or stays
// absent, nothing else is left in its folder, and one line names it and the reason.
TEST(CaptureProgram, AFailedWriteLeavesTheTargetAsItWas) {
  struct Case {
    const char* what;
    const char* target;
    bool existing;
    bool full_disk;
    const char* reason;
  };
  const std::vector<Case> cases{
      {"an mp4 over the size limit", "show.mp4", true, false, "File too large"},
      {"a gif over the size limit", "show.gif", false, false, "File too large"},
      {"an avi on a full disk", "show.avi", true, true, "No space left on device"},
      {"a webm on a full disk", "show.webm", false, true, "No space left on device"},
  };
  const bool may_mount =
      geteuid() == 0 && std::system("unshare -m true >/dev/null 2>&1 </dev/null") == 0;
  for (const Case& c : cases) {
    if (c.full_disk && !may_mount) {
      std::cout << "skipped without root: " << c.what << "\n";
      continue;
    }
    const fs::path dir = WorkRoot() / ("failed-write-" + std::string(c.target));
    fs::create_directories(dir);
    const fs::path target = dir / c.target;
    const fs::path errors = WorkRoot() / ("failed-write-" + std::string(c.target) + ".errors");
    const std::string capture = ShellQuoted(INTRO_CAPTURE_PROGRAM) +
                                " --time 12:34:56.78 --graphics-only --out " +
                                ShellQuoted(WorkRoot() / "failed-write-out") + " --video " +
                                ShellQuoted(target) + " 2>" + ShellQuoted(errors);
    // The file and its folder are looked at inside the shell that mounted the disk.
    const fs::path seen = WorkRoot() / ("failed-write-" + std::string(c.target) + ".seen");
    const std::string look = "; echo $? >" + ShellQuoted(seen) + "; ls -A " + ShellQuoted(dir) +
                             " >>" + ShellQuoted(seen) + "; cat " + ShellQuoted(target) + " >>" +
                             ShellQuoted(seen) + " 2>/dev/null; true";
    const std::string precious = c.existing ? "printf precious >" + ShellQuoted(target) + "; " : "";
    const std::string script = c.full_disk
                                   ? "mount -t tmpfs -o size=256k none " + ShellQuoted(dir) +
                                         " && " + precious + capture + look
                                   : precious + "trap '' XFSZ; ulimit -f 100; " + capture + look;
    const std::string command =
        (c.full_disk ? "unshare -m sh -c " : "sh -c ") + ShellQuoted(script) + " </dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << c.what;
    const std::vector<std::string> lines = Lines(ReadFile(seen));
    ASSERT_FALSE(lines.empty()) << c.what;
    EXPECT_EQ(lines[0], "1") << c.what;
    const std::vector<std::string> expected_rest =
        c.existing ? std::vector<std::string>{c.target, "precious"} : std::vector<std::string>{};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), expected_rest) << c.what;
    const std::vector<std::string> messages = Lines(ReadFile(errors));
    ASSERT_EQ(messages.size(), 1u) << c.what << ": " << ReadFile(errors);
    EXPECT_EQ(messages[0].rfind("intro-capture: cannot write " + target.string() + ": ", 0), 0u)
        << messages[0];
    EXPECT_NE(messages[0].find(c.reason), std::string::npos) << messages[0];
  }
}

// On a terminal the progress line of a recording that fails stops where it failed and the
// failure follows on a line of its own; no line claims the end.
TEST(CaptureProgram, TheProgressLineOfAFailedRecordingStopsWhereItFailed) {
  if (!OnPath("script")) GTEST_SKIP() << "script is not on PATH";
  const fs::path dir = WorkRoot() / "progress";
  fs::create_directories(dir);
  const fs::path terminal = dir / "terminal";
  const std::string capture =
      ShellQuoted(INTRO_CAPTURE_PROGRAM) + " --time 12:34:56.78 --graphics-only --out " +
      ShellQuoted(dir / "out") + " --video " + ShellQuoted(dir / "show.mp4");
  const std::string inner = "trap '' XFSZ; ulimit -f 2000; exec " + capture;
  const std::string command = "script -qfec " + ShellQuoted("sh -c " + ShellQuoted(inner)) +
                              " /dev/null >" + ShellQuoted(terminal) + " </dev/null";
  EXPECT_NE(std::system(command.c_str()), 0);
  const std::string shown = ReadFile(terminal);
  std::vector<std::pair<int, int>> progress;
  const std::regex step(R"(intro-capture: video (\d+) s / (\d+) s)");
  for (auto at = std::sregex_iterator(shown.begin(), shown.end(), step);
       at != std::sregex_iterator(); ++at)
    progress.emplace_back(std::stoi((*at)[1]), std::stoi((*at)[2]));
  ASSERT_FALSE(progress.empty()) << shown;
  EXPECT_LT(progress.back().first, progress.back().second) << shown;
  EXPECT_EQ(shown.find(" frames"), std::string::npos) << shown;
  const std::string failure = "\nintro-capture: cannot write " + (dir / "show.mp4").string() +
                              ": writing failed: File too large";
  EXPECT_NE(shown.find(failure), std::string::npos) << shown;
}

// SIGINT, SIGTERM or SIGHUP while a video is written removes the unfinished file, leaves the
// file of the target's name as it was, says so in one line and ends the program by the signal.
TEST(CaptureProgram, ASignalRemovesTheUnfinishedVideoAndEndsByIt) {
  struct Case {
    int signal_number;
    const char* said;
  };
  const std::vector<Case> cases{{SIGINT, "interrupted (SIGINT)"},
                                {SIGTERM, "terminated (SIGTERM)"},
                                {SIGHUP, "hung up (SIGHUP)"}};
  for (const Case& c : cases) {
    const fs::path dir = WorkRoot() / ("signal-" + std::to_string(c.signal_number));
    fs::create_directories(dir);
    const fs::path target = dir / "show.mp4";
    std::ofstream(target) << "precious";
    const fs::path errors = dir.string() + ".errors";
    const std::string out = (dir.string() + ".out");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int error_fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(error_fd, STDERR_FILENO);
      execl(INTRO_CAPTURE_PROGRAM, INTRO_CAPTURE_PROGRAM, "--time", "12:34:56.78", "--out",
            out.c_str(), "--video", target.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Signalled once the unfinished file is there and being written.
    bool unfinished_seen = false;
    for (int tries = 0; tries < 600 && !unfinished_seen; ++tries) {
      for (const std::string& name : FilesIn(dir))
        unfinished_seen = unfinished_seen || name.starts_with(".show.mp4.");
      if (!unfinished_seen) usleep(50'000);
    }
    EXPECT_TRUE(unfinished_seen) << c.said;
    usleep(200'000);
    kill(child, c.signal_number);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << c.said << ": status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal_number);
    EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"show.mp4"})) << c.said;
    EXPECT_EQ(ReadFile(target), "precious") << c.said;
    // The stills are written beside the video as the show goes: one under way when the signal
    // comes (how far the show has gone in the 200 ms depends on the machine's load) is removed
    // and named too.
    const std::string said = ReadFile(errors);
    const std::string video_said =
        "intro-capture: " + std::string(c.said) + "; " + target.string() + " is not written";
    ASSERT_TRUE(said.starts_with(video_said)) << said;
    const std::string rest = said.substr(video_said.size());
    EXPECT_TRUE(rest == "\n" ||
                (rest.starts_with("; " + out + "/scene-") &&
                 rest.ends_with(".png is not written\n") && rest.find(';', 1) == std::string::npos))
        << said;
  }
}

// A signal while a video goes straight into a FIFO says that its reader has only part of it, and
// leaves the FIFO as it was, nothing beside it.
TEST(CaptureProgram, ASignalWhileWritingIntoAFifoSaysItIsWrittenInPart) {
  const fs::path dir = WorkRoot() / "signal-fifo";
  fs::create_directories(dir);
  ASSERT_EQ(mkfifo((dir / "show.webm").c_str(), 0644), 0);
  const fs::path errors = WorkRoot() / "signal-fifo.errors";
  const fs::path status = WorkRoot() / "signal-fifo.status";
  const std::string script =
      "cd " + ShellQuoted(dir) + " && { timeout 60 cat show.webm >/dev/null & " +
      ShellQuoted(INTRO_CAPTURE_PROGRAM) + " --time 12:34:56.78 --out ../signal-fifo-out " +
      "--video show.webm 2>" + ShellQuoted(errors) +
      " & capture=$!; sleep 2; kill -TERM $capture; " + "wait $capture; echo $? >" +
      ShellQuoted(status) + "; wait; }";
  ASSERT_EQ(std::system(("sh -c " + ShellQuoted(script) + " </dev/null").c_str()), 0);
  EXPECT_EQ(ReadFile(status), "143\n");
  EXPECT_EQ(ReadFile(errors),
            "intro-capture: terminated (SIGTERM); show.webm is written only in part\n");
  EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"show.webm"}));
  EXPECT_TRUE(fs::is_fifo(dir / "show.webm"));
}

// A video written over an existing file replaces it only once complete.
TEST(CaptureProgram, AVideoReplacesAnExistingFileOnceComplete) {
  const fs::path dir = WorkRoot() / "replaced";
  fs::create_directories(dir);
  const fs::path target = dir / "clip.gif";
  std::ofstream(target) << "old";
  const ProgramRun run = RunProgram({"--time", "12:34:56.78", "--out", (dir / "out").string(),
                                     "--from", "119000", "--to", "119100", "--video", target},
                                    dir);
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"clip.gif", "out"}));
  EXPECT_EQ(ReadFile(target).substr(0, 6), "GIF89a");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::owner_write, fs::perms::owner_write);
}

// A target that is a symbolic link is written through, the link kept, whether the file it names
// exists or not; a FIFO is written straight into, no temporary beside it, its reader given the
// whole video.
TEST(CaptureProgram, AVideoGoesThroughALinkAndStraightIntoAFifo) {
  const fs::path dir = WorkRoot() / "targets";
  fs::create_directories(dir / "kept");
  std::ofstream(dir / "kept" / "clip.gif") << "old";
  fs::create_symlink("kept/clip.gif", dir / "link.gif");
  fs::create_symlink("made.gif", dir / "to-be-made.gif");
  ASSERT_EQ(mkfifo((dir / "fifo.gif").c_str(), 0644), 0);
  const std::string capture = ShellQuoted(INTRO_CAPTURE_PROGRAM) +
                              " --time 12:34:56.78 --out out --from 119000 --to 119100 --video ";
  for (const char* target : {"link.gif", "to-be-made.gif"}) {
    EXPECT_EQ(std::system(("cd " + ShellQuoted(dir) + " && " + capture + target).c_str()), 0)
        << target;
  }
  // The reader gives up after a while, should the FIFO be taken for a file.
  const fs::path from_fifo = WorkRoot() / "from-fifo.gif";
  const std::string into_fifo = "cd " + ShellQuoted(dir) + " && { timeout 60 cat fifo.gif >" +
                                ShellQuoted(from_fifo) + " & " + capture + "fifo.gif; wait; }";
  EXPECT_EQ(std::system(into_fifo.c_str()), 0);
  const std::string read_from_fifo = ReadFile(from_fifo);
  EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"fifo.gif", "kept", "link.gif", "made.gif", "out",
                                                 "to-be-made.gif"}));
  EXPECT_EQ(FilesIn(dir / "kept"), (std::set<std::string>{"clip.gif"}));
  EXPECT_TRUE(fs::is_symlink(dir / "link.gif"));
  EXPECT_TRUE(fs::is_symlink(dir / "to-be-made.gif"));
  EXPECT_TRUE(fs::is_fifo(dir / "fifo.gif"));
  const std::string written = ReadFile(dir / "made.gif");
  EXPECT_EQ(written.substr(0, 6), "GIF89a");
  EXPECT_EQ(ReadFile(dir / "kept" / "clip.gif"), written);
  // Into a pipe a gif goes without its title, which needs going back.
  EXPECT_EQ(read_from_fifo.substr(0, 6), "GIF89a");
  EXPECT_EQ(read_from_fifo.size() + std::string("\x21\xFE\x05intro").size() + 1, written.size());
}

// --- The videos, where ffmpeg is at hand ---

const double kProgrammeS = static_cast<double>(testing::ProgrammeEnd().end_us) / 1e6;

std::vector<Rgb> StillRgb(const IndexedPicture& still) {
  std::vector<Rgb> rgb;
  for (const std::uint8_t number : still.pixels)
    rgb.push_back(still.palette.at(number));
  return rgb;
}

struct VideoCase {
  const char* extension;
  int scale;
  const char* codec;
  // The stills' exact colours, pixel for pixel.
  bool exact;
  // ffprobe's pix_fmt, color_space, color_transfer, color_primaries and color_range; none for
  // the formats that keep colour numbers.
  std::array<const char*, 5> colour_tags;
};

void PrintTo(const VideoCase& format, std::ostream* out) {
  *out << format.extension;
}

struct Clip {
  const char* name;
  std::int64_t from_ms;
  const char* to_ms;
  double duration_s;
  std::vector<std::int64_t> instants_ms;
  // The frame lines of the title card stand at every instant.
  bool red_frame_lines;
};

// The report's last pause with the cursor dark and lit, then the centre dot (one red pixel, from
// 103150 to 104150 ms); the title card with its one-pixel frame lines; the credits under the
// palette the flicker left, with a --to beyond the end of the programme.
const std::vector<Clip> kClips{
    {"report-end", 99500, "104000", 4.5, {kReportCursorDarkMs, kReportCursorLitMs, 103650}, false},
    {"title", 119000, "120000", 1.0, {kTitleOnlyStillMs}, true},
    {"credits", 299000, "400000", kProgrammeS - 299, {300000, 315000}, false},
};

// Allowed differences of a channel in a lossy video: away from the edges, where the surface is of
// one colour for 8 pixels all round (the codecs' transforms ring a few pixels beyond an edge),
// along the one-pixel frame lines, and anywhere.
constexpr int kInteriorMarginPx = 8;
constexpr int kInteriorTolerance = 8;
constexpr int kFrameLineTolerance = 24;
constexpr int kEdgeTolerance = 64;

// Whether each pixel of `still` has only pixels of its own colour within `margin` of it: no
// pixel next to one of another colour lies that near.
std::vector<bool> AwayFromEdges(const IndexedPicture& still, int margin) {
  // Pixels next to one of another colour, counted over the rectangle from (0, 0) to each pixel.
  std::vector<int> edges_above_left(641 * 481, 0);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      bool edge = false;
      for (int ny = std::max(0, y - 1); ny <= std::min(479, y + 1); ++ny) {
        for (int nx = std::max(0, x - 1); nx <= std::min(639, x + 1); ++nx)
          edge = edge || still.At(nx, ny) != still.At(x, y);
      }
      edges_above_left[(y + 1) * 641 + x + 1] = (edge ? 1 : 0) + edges_above_left[y * 641 + x + 1] +
                                                edges_above_left[(y + 1) * 641 + x] -
                                                edges_above_left[y * 641 + x];
    }
  }
  std::vector<bool> away(640 * 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int top = std::max(0, y - margin);
      const int bottom = std::min(480, y + margin + 1);
      const int left = std::max(0, x - margin);
      const int right = std::min(640, x + margin + 1);
      away[y * 640 + x] =
          edges_above_left[bottom * 641 + right] - edges_above_left[top * 641 + right] -
              edges_above_left[bottom * 641 + left] + edges_above_left[top * 641 + left] ==
          0;
    }
  }
  return away;
}

void ExpectFrameShowsStill(const RgbFrame& frame, int scale, const IndexedPicture& still,
                           bool exact, bool red_frame_lines, const std::string& what) {
  const std::vector<Rgb> expected = StillRgb(still);
  ASSERT_EQ(frame.size(), expected.size() * scale * scale) << what;
  if (exact) {
    int differing = 0;
    for (std::size_t pixel = 0; pixel < frame.size(); ++pixel)
      differing += frame[pixel] == expected[pixel] ? 0 : 1;
    EXPECT_EQ(differing, 0) << what;
    return;
  }
  const std::vector<bool> away_from_edges = AwayFromEdges(still, kInteriorMarginPx);
  int interior_worst = 0;
  int line_worst = 0;
  int worst = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool uniform = away_from_edges[y * 640 + x];
      const bool frame_line = red_frame_lines && (y == 40 || y == 440);
      for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) {
          const Rgb& got = frame[(y * scale + dy) * 640 * scale + x * scale + dx];
          const int distance = ChannelDistance(got, expected[y * 640 + x]);
          worst = std::max(worst, distance);
          if (uniform) interior_worst = std::max(interior_worst, distance);
          if (frame_line) line_worst = std::max(line_worst, ChannelDistance(got, Rgb{170, 0, 0}));
        }
      }
    }
  }
  EXPECT_LE(interior_worst, kInteriorTolerance) << what;
  EXPECT_LE(line_worst, kFrameLineTolerance) << what;
  EXPECT_LE(worst, kEdgeTolerance) << what;
}

class CaptureVideo : public ::testing::TestWithParam<VideoCase> {};

TEST_P(CaptureVideo, ClipsLastTheirStretchAndShowTheStillsOfTheirInstants) {
  ASSERT_TRUE(VideoToolsInstalled());
  const VideoCase& format = GetParam();
  const bool gif = std::string(format.extension) == "gif";
  const bool avi = std::string(format.extension) == "avi";
  const bool exact = format.exact;
  for (const Clip& clip : kClips) {
    const std::string name = std::string(clip.name) + "." + format.extension;
    const fs::path video = WorkRoot() / ("video-" + name);
    std::vector<std::string> arguments{
        "--time", "12:34:56.78", "--from",  std::to_string(clip.from_ms),
        "--to",   clip.to_ms,    "--video", video.string()};
    for (const std::int64_t ms : clip.instants_ms) {
      arguments.push_back("--still");
      arguments.push_back(std::to_string(ms));
    }
    const Capture& capture = CaptureOnce(name, arguments);
    ASSERT_EQ(capture.run.exit_code, 0) << name << ": " << capture.run.standard_error;
    EXPECT_TRUE(capture.run.standard_error.empty()) << capture.run.standard_error;
    const ProbedVideo probed = ProbeVideo(video);
    EXPECT_EQ(probed.Fact("codec_name"), format.codec) << name;
    EXPECT_EQ(probed.width, 640 * format.scale) << name;
    EXPECT_EQ(probed.height, 480 * format.scale) << name;
    const std::array<const char*, 5> tags{"pix_fmt", "color_space", "color_transfer",
                                          "color_primaries", "color_range"};
    for (std::size_t tag = 0; tag < tags.size() && format.colour_tags[0] != nullptr; ++tag)
      EXPECT_EQ(probed.Fact(tags[tag]), format.colour_tags[tag]) << name << " " << tags[tag];
    // Presented in steps of 20 ms, a gif ends on the first step at or after the end; an .avi,
    // in steps of a refresh, likewise.
    const double duration_tolerance_s = gif ? 0.02 : avi ? 1.0 / 60 : 0.001;
    EXPECT_NEAR(probed.DurationS(), clip.duration_s, duration_tolerance_s) << name;
    if (const auto stream_s = probed.StreamDurationS()) {
      EXPECT_NEAR(*stream_s, clip.duration_s, duration_tolerance_s) << name;
    }
    std::vector<int> frames;
    for (const std::int64_t ms : clip.instants_ms)
      frames.push_back(probed.FrameShownAt((ms - clip.from_ms) / 1000.0));
    const std::vector<RgbFrame> decoded = DecodeFrames(video, probed, frames);
    ASSERT_EQ(decoded.size(), frames.size()) << name;
    for (std::size_t at = 0; at < frames.size(); ++at) {
      const std::int64_t ms = clip.instants_ms[at];
      ExpectFrameShowsStill(decoded[at], format.scale, ReadPicture(capture.dir / StillName(ms)),
                            exact, clip.red_frame_lines,
                            name + " at " + std::to_string(ms) + " ms");
    }
    if (gif) {
      // Exact colours show that no frame repeats the one before, but for the three that close
      // the clip, 20 ms apart up to its last 20 ms.
      std::vector<int> every_frame(probed.frame_s.size());
      std::iota(every_frame.begin(), every_frame.end(), 0);
      const std::vector<RgbFrame> all = DecodeFrames(video, probed, every_frame);
      for (std::size_t frame = 1; frame < all.size(); ++frame) {
        if (probed.frame_s[frame] > probed.DurationS() - 0.08) continue;
        EXPECT_FALSE(all[frame] == all[frame - 1]) << name << " frame " << frame << " repeats";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryFormat, CaptureVideo,
    ::testing::Values(
        VideoCase{"mp4", 2, "h264", false, {"yuv420p", "bt709", "bt709", "bt709", "tv"}},
        VideoCase{"mkv", 2, "h264", false, {"yuv420p", "bt709", "bt709", "bt709", "tv"}},
        VideoCase{"webm", 1, "vp9", true, {"gbrp", "gbr", "iec61966-2-1", "bt709", "pc"}},
        VideoCase{"gif", 1, "gif", true, {}}, VideoCase{"avi", 1, "zmbv", true, {}}),
    [](const auto& info) { return std::string(info.param.extension); });

// A stretch recorded, each frame decoded and set beside the still of the instant it is shown
// from (the display's last refresh at or before it): the exact formats show the still pixel for
// pixel; the lossy ones keep each frame's colours within 8 of the still's on 95% of its pixels.
struct StretchCase {
  std::string extension;
  const char* from_ms;
  const char* to_ms;
  int scale;
  bool exact;
  // WebM keeps times in whole ms: a frame's instant is then the refresh nearest its time.
  bool times_in_ms;
};

void PrintTo(const StretchCase& stretch, std::ostream* out) {
  *out << stretch.extension;
}

// The instant, in whole ms rounded up, of a frame presented `frame_s` into a video that begins
// `from_ms` into the programme: no refresh lies within the part of a ms added. WebM keeps times
// in whole ms (`times_in_ms`): a frame's instant is then the refresh nearest its time.
std::int64_t FrameInstantMs(double frame_s, std::int64_t from_ms, bool times_in_ms) {
  std::int64_t at_us = from_ms * 1000 + std::llround(frame_s * 1e6);
  if (times_in_ms) at_us = std::llround(std::llround(at_us * 60 / 1e6) * 1e6 / 60);
  return (at_us + 999) / 1000;
}

class StretchFrames : public ::testing::TestWithParam<StretchCase> {};

TEST_P(StretchFrames, EveryFrameOfTheStretchShowsTheStillOfItsInstant) {
  ASSERT_TRUE(VideoToolsInstalled());
  constexpr int kTolerance = 8;
  constexpr double kShareWithinTolerance = 0.95;
  const StretchCase& c = GetParam();
  const fs::path video = WorkRoot() / ("flicker." + c.extension);
  const Capture& recorded = CaptureOnce(
      "flicker-" + c.extension,
      {"--time", "12:34:56.78", "--from", c.from_ms, "--to", c.to_ms, "--video", video.string()});
  ASSERT_EQ(recorded.run.exit_code, 0) << recorded.run.standard_error;
  const ProbedVideo probed = ProbeVideo(video);
  ASSERT_GT(probed.frame_s.size(), 20u);
  std::vector<std::string> arguments{"--time", "12:34:56.78"};
  std::vector<std::int64_t> instants_ms;
  std::vector<int> frames;
  for (std::size_t frame = 0; frame < probed.frame_s.size(); ++frame) {
    instants_ms.push_back(
        FrameInstantMs(probed.frame_s[frame], std::stoll(c.from_ms), c.times_in_ms));
    arguments.insert(arguments.end(), {"--still", std::to_string(instants_ms.back())});
    frames.push_back(static_cast<int>(frame));
  }
  const Capture& stills = CaptureOnce("flicker-stills-" + c.extension, arguments);
  ASSERT_EQ(stills.run.exit_code, 0) << stills.run.standard_error;
  const std::vector<RgbFrame> decoded = DecodeFrames(video, probed, frames);
  ASSERT_EQ(decoded.size(), frames.size());
  for (std::size_t frame = 0; frame < decoded.size(); ++frame) {
    const std::vector<Rgb> expected =
        StillRgb(ReadPicture(stills.dir / StillName(instants_ms[frame])));
    ASSERT_EQ(decoded[frame].size(), expected.size() * c.scale * c.scale);
    int differing = 0;
    int beyond_tolerance = 0;
    for (std::size_t pixel = 0; pixel < decoded[frame].size(); ++pixel) {
      const std::size_t x = pixel % (640 * c.scale) / c.scale;
      const std::size_t y = pixel / (640 * c.scale) / c.scale;
      const Rgb& wanted = expected[y * 640 + x];
      differing += decoded[frame][pixel] == wanted ? 0 : 1;
      beyond_tolerance += ChannelDistance(decoded[frame][pixel], wanted) > kTolerance ? 1 : 0;
    }
    const std::string where = c.extension + " frame " + std::to_string(frame) + " at " +
                              std::to_string(instants_ms[frame]) + " ms";
    if (c.exact) {
      EXPECT_EQ(differing, 0) << where;
    } else {
      EXPECT_LE(beyond_tolerance, decoded[frame].size() * (1 - kShareWithinTolerance)) << where;
    }
  }
}

const testing::ProgrammeCall& kSpiral = testing::CallNamed("RunSquareSpiral");

// The exact formats over the spiral's last squares and the whole flicker, the webm over half a
// second of the flicker, where every frame is new; the mp4, whose flicker is only approximate
// (its rate held to its level), over half a second of the first line growing, a new frame
// every 20 ms.
INSTANTIATE_TEST_SUITE_P(EveryFormat, StretchFrames,
                         ::testing::Values(StretchCase{"gif", kSpiral.start_text.c_str(),
                                                       kSpiral.end_text.c_str(), 1, true, false},
                                           StretchCase{"avi", kSpiral.start_text.c_str(),
                                                       kSpiral.end_text.c_str(), 1, true, false},
                                           StretchCase{"mp4", "105000", "105500", 2, false, false},
                                           StretchCase{"webm", "284000", "284500", 1, true, true}),
                         [](const auto& info) { return info.param.extension; });

// The whole programme in the exact formats, the report's text screen included: every frame
// decodes to the still of its instant. Long (a whole show, and a still for each of its thousands
// of frames): run by the test CaptureWholeShowExact of the long label.
class WholeShowExact : public ::testing::TestWithParam<std::string> {};

TEST_P(WholeShowExact, DISABLED_EveryFrameIsTheStillOfItsInstant) {
  ASSERT_TRUE(VideoToolsInstalled());
  const std::string extension = GetParam();
  const fs::path video = WorkRoot() / ("whole-exact." + extension);
  const Capture& recorded =
      CaptureOnce("whole-exact-" + extension, {"--time", "12:34:56.78", "--video", video.string()});
  ASSERT_EQ(recorded.run.exit_code, 0) << recorded.run.standard_error;
  const ProbedVideo probed = ProbeVideo(video);
  ASSERT_GT(probed.frame_s.size(), 4000u);
  std::vector<std::string> arguments{"--time", "12:34:56.78"};
  std::vector<std::int64_t> instants_ms;
  for (const double frame_s : probed.frame_s) {
    instants_ms.push_back(FrameInstantMs(frame_s, 0, extension == "webm"));
    arguments.insert(arguments.end(), {"--still", std::to_string(instants_ms.back())});
  }
  const Capture& stills = CaptureOnce("whole-exact-stills-" + extension, arguments);
  ASSERT_EQ(stills.run.exit_code, 0) << stills.run.standard_error;
  // Decoded one frame at a time: the whole show at once would not fit in memory.
  const std::string command = "ffmpeg -v error -nostdin -i " + ShellQuoted(video) +
                              " -fps_mode passthrough -f rawvideo -pix_fmt rgb24 -";
  std::FILE* frames = popen(command.c_str(), "r");
  ASSERT_NE(frames, nullptr);
  std::vector<std::uint8_t> bytes(640 * 480 * 3);
  std::size_t frame = 0;
  int frames_differing = 0;
  for (; std::fread(bytes.data(), 1, bytes.size(), frames) == bytes.size(); ++frame) {
    ASSERT_LT(frame, instants_ms.size());
    const std::vector<Rgb> expected =
        StillRgb(ReadPicture(stills.dir / StillName(instants_ms[frame])));
    int differing = 0;
    for (std::size_t pixel = 0; pixel < expected.size(); ++pixel) {
      const Rgb got{bytes[pixel * 3], bytes[pixel * 3 + 1], bytes[pixel * 3 + 2]};
      differing += got == expected[pixel] ? 0 : 1;
    }
    frames_differing += differing == 0 ? 0 : 1;
    EXPECT_EQ(differing, 0) << extension << " frame " << frame << " at " << instants_ms[frame]
                            << " ms";
  }
  EXPECT_EQ(pclose(frames), 0);
  EXPECT_EQ(frame, instants_ms.size());
  std::cout << extension << ": " << frame << " frames, " << frames_differing
            << " differing from the stills\n";
}

INSTANTIATE_TEST_SUITE_P(ExactFormats, WholeShowExact, ::testing::Values("gif", "avi", "webm"),
                         [](const auto& info) { return info.param; });

// During the flicker each refresh shows the next palette; a still between two refreshes shows
// the earlier one's, including at an instant the palette is written but not yet shown.
TEST(CapturePictures, StillsOfTheFlickerChangeAtEachRefreshOnly) {
  // Refreshes 17019 at 283650 ms, 17100 at 285000 ms, 17101 at 285016.667 ms.
  const Capture& capture =
      CaptureOnce("flicker-refreshes",
                  {"--time", "12:34:56.78", "--still", "283650", "--still", "283660", "--still",
                   "285000", "--still", "285016", "--still", "285017", "--still", "285033"});
  ASSERT_EQ(capture.run.exit_code, 0) << capture.run.standard_error;
  const auto shown = [&capture](std::int64_t ms) {
    return StillRgb(ReadPicture(capture.dir / StillName(ms)));
  };
  EXPECT_TRUE(shown(283660) == shown(283650));
  EXPECT_TRUE(shown(285016) == shown(285000));
  EXPECT_FALSE(shown(285017) == shown(285016));
  EXPECT_TRUE(shown(285033) == shown(285017));
  EXPECT_FALSE(shown(285000) == shown(283650));
}

// The encoders' work does not follow the machine: 300 ms of the flicker, where every frame is
// new, comes out byte for byte the same on one core as on four (or as many as there are).
TEST(CaptureVideoBytes, OneCommandLineGivesTheSameFileOnAnyNumberOfCores) {
  ASSERT_TRUE(VideoToolsInstalled());
  if (!OnPath("taskset")) GTEST_SKIP() << "taskset is missing";
  const int cores = std::min(4, static_cast<int>(std::thread::hardware_concurrency()));
  if (cores < 2) GTEST_SKIP() << "one core only";
  for (const std::string extension : {"mp4", "mkv", "webm"}) {
    std::vector<std::string> files;
    for (const std::string& cpus :
         std::vector<std::string>{"0", "0-" + std::to_string(cores - 1)}) {
      const fs::path video = WorkRoot() / ("cores-" + cpus + "." + extension);
      const std::string command =
          "taskset -c " + cpus + " " + ShellQuoted(INTRO_CAPTURE_PROGRAM) +
          " --time 12:34:56.78 --out " + ShellQuoted(WorkRoot() / ("cores-" + cpus)) +
          " --from 284000 --to 284300 --video " + ShellQuoted(video) + " </dev/null";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
      files.push_back(ReadFile(video));
    }
    ASSERT_FALSE(files[0].empty());
    EXPECT_TRUE(files[0] == files[1])
        << extension << ": " << files[0].size() << " bytes on one core, " << files[1].size()
        << " on " << cores;
  }
}

// At the display's 60 Hz, at the surface's own size, which keeps the encoding short.
TEST(CaptureVideoLength, TheWholeProgrammeLastsAsLongAsItsTimelineInFramesOnTheRefreshGrid) {
  ASSERT_TRUE(VideoToolsInstalled());
  constexpr int kRefreshHz = 60;
  const fs::path video = WorkRoot() / "whole.mp4";
  const Capture& capture =
      CaptureOnce("whole", {"--time", "12:34:56.78", "--scale", "1", "--video", video.string()});
  ASSERT_EQ(capture.run.exit_code, 0) << capture.run.standard_error;
  const std::vector<TimelineRow> rows = ReadTimeline(capture.dir);
  ASSERT_EQ(rows.size(), 18u);
  EXPECT_NEAR(rows[17].end_ms / 1000, kProgrammeS, 0.000001);
  const ProbedVideo probed = ProbeVideo(video);
  EXPECT_EQ(probed.width, 640);
  EXPECT_NEAR(probed.DurationS(), kProgrammeS, 0.001);
  ASSERT_TRUE(probed.StreamDurationS().has_value());
  EXPECT_NEAR(*probed.StreamDurationS(), kProgrammeS, 0.000001);
  // Every frame at a refresh of the display, k / 60 s, and far fewer than one per refresh.
  ASSERT_FALSE(probed.frame_s.empty());
  EXPECT_EQ(probed.frame_s.front(), 0);
  EXPECT_LT(probed.frame_s.size(), static_cast<std::size_t>(kProgrammeS * kRefreshHz / 2));
  for (const double frame_s : probed.frame_s) {
    EXPECT_NEAR(frame_s * kRefreshHz, std::round(frame_s * kRefreshHz), 0.001) << frame_s;
  }
}

// The mp4 keeps to the level it is tagged with, High 4.2: no second holds more than its
// 62.5 Mbit, in the palette flicker (a new picture at every refresh for 4 s) either; and no key
// frame is followed by more than 2 s of frames, in the first line's growth too (a new picture
// every 20 ms for 6 s, longer than the encoder's own 250 frames between key frames), so that a
// seek decodes little.
struct LevelCase {
  const char* from_ms;
  const char* to_ms;
};

void PrintTo(const LevelCase& stretch, std::ostream* out) {
  *out << stretch.from_ms << " to " << stretch.to_ms;
}

class CaptureVideoLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(CaptureVideoLevel, TheMp4KeepsToItsLevelWithAKeyFrameEvery2s) {
  ASSERT_TRUE(VideoToolsInstalled());
  const auto& [from_ms, to_ms] = GetParam();
  const fs::path video = WorkRoot() / ("level-" + std::string(from_ms) + ".mp4");
  const Capture& capture = CaptureOnce(
      "level-" + std::string(from_ms),
      {"--time", "12:34:56.78", "--from", from_ms, "--to", to_ms, "--video", video.string()});
  ASSERT_EQ(capture.run.exit_code, 0) << capture.run.standard_error;
  const fs::path facts = video.string() + ".level";
  ASSERT_TRUE(
      RunInto("ffprobe -v error -select_streams v:0 -show_entries stream=profile,level "
              "-of csv=p=0 " +
                  ShellQuoted(video),
              facts));
  EXPECT_EQ(ReadFile(facts), "High,42\n");
  const fs::path packets = video.string() + ".packets";
  ASSERT_TRUE(
      RunInto("ffprobe -v error -select_streams v:0 -show_entries packet=pts_time,size,flags "
              "-of csv=p=0 " +
                  ShellQuoted(video),
              packets));
  struct Packet {
    double at_s;
    std::int64_t bytes;
    bool key;
  };
  std::vector<Packet> read;
  for (const std::string& line : Lines(ReadFile(packets))) {
    std::istringstream fields(line);
    std::string at, bytes, flags;
    std::getline(fields, at, ',');
    std::getline(fields, bytes, ',');
    std::getline(fields, flags, ',');
    read.push_back({std::stod(at), std::stoll(bytes), flags.find('K') != std::string::npos});
  }
  ASSERT_GT(read.size(), 240u);
  std::sort(read.begin(), read.end(),
            [](const Packet& a, const Packet& b) { return a.at_s < b.at_s; });
  std::int64_t peak_bits = 0;
  double key_at_s = -1;
  std::size_t window_start = 0;
  std::int64_t window_bytes = 0;
  for (const Packet& packet : read) {
    window_bytes += packet.bytes;
    while (read[window_start].at_s <= packet.at_s - 1.0)
      window_bytes -= read[window_start++].bytes;
    peak_bits = std::max(peak_bits, window_bytes * 8);
    if (packet.key) key_at_s = packet.at_s;
    ASSERT_GE(key_at_s, 0);
    EXPECT_LE(packet.at_s - key_at_s, 2.0) << packet.at_s;
  }
  EXPECT_LE(peak_bits, 62'500'000);
  std::cout << "peak " << peak_bits << " bits in a second, " << read.size() << " frames\n";
}

INSTANTIATE_TEST_SUITE_P(FlickerAndLineGrowth, CaptureVideoLevel,
                         ::testing::Values(LevelCase{"282000", "287000"},
                                           LevelCase{"104000", "110000"}),
                         [](const auto& info) {
                           return std::string("from_") + info.param.from_ms;
                         });

// A converter that keeps only frames keeps the whole stretch: ffmpeg, making 60 frames a
// second of H.264 from each format, ends within a frame of the programme's end, though the
// credits' last picture stands from 309.133 s on (the avi's conversion came out 2 s long, the
// mp4's 10 s short, when the held picture was the last frame).
TEST(CaptureVideoLength, AConvertedVideoKeepsTheWholeStretch) {
  ASSERT_TRUE(VideoToolsInstalled());
  constexpr double kFromS = 305;
  for (const char* extension : {"avi", "mp4", "webm", "gif"}) {
    const fs::path video = WorkRoot() / ("credits-end." + std::string(extension));
    const Capture& capture =
        CaptureOnce(std::string("credits-end-") + extension,
                    {"--time", "12:34:56.78", "--from", "305000", "--video", video.string()});
    ASSERT_EQ(capture.run.exit_code, 0) << capture.run.standard_error;
    const fs::path converted = video.string() + ".converted.mp4";
    const fs::path errors = video.string() + ".converted.errors";
    ASSERT_EQ(std::system(("ffmpeg -v error -nostdin -y -i " + ShellQuoted(video) +
                           " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -r 60 " +
                           ShellQuoted(converted) + " 2>" + ShellQuoted(errors))
                              .c_str()),
              0)
        << ReadFile(errors);
    EXPECT_NEAR(ProbeVideo(converted).DurationS(), kProgrammeS - kFromS, 1.0 / 60) << extension;
  }
}

TEST(CaptureVideoLength, GraphicsOnlyBeginsWithTheCentreDotAtTheEndOfTheReport) {
  ASSERT_TRUE(VideoToolsInstalled());
  const fs::path video = WorkRoot() / "graphics.gif";
  const Capture& capture = CaptureOnce(
      "graphics", {"--time", "12:34:56.78", "--fps", "5", "--graphics-only", "--video", video});
  ASSERT_EQ(capture.run.exit_code, 0) << capture.run.standard_error;
  const std::vector<TimelineRow> rows = ReadTimeline(capture.dir);
  ASSERT_EQ(rows.size(), 18u);
  const ProbedVideo probed = ProbeVideo(video);
  EXPECT_NEAR(probed.DurationS(), (rows[17].end_ms - rows[0].end_ms) / 1000, 0.02);
  const std::vector<RgbFrame> first = DecodeFrames(video, probed, {0});
  ASSERT_EQ(first.size(), 1u);
  std::vector<Rgb> dot(640 * 480, Rgb{0, 0, 0});
  dot[240 * 640 + 320] = Rgb{170, 0, 0};
  EXPECT_TRUE(first[0] == dot);
}

}  // namespace
}  // namespace intro::capture
