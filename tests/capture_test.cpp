// intro-capture: its command line, read by ParseCaptureArguments and refused by the built program
// before anything is written; the files a capture writes, their shapes and their bytes; stills
// taken inside pauses; the PNG format read back with libpng; and, where ffmpeg is at hand, the
// video.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/surface.h"
#include "tools/capture_options.h"

namespace intro::capture {
namespace {

namespace fs = std::filesystem;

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

TEST(CaptureArguments, ChoosesTheVideoFormatByExtension) {
  const std::vector<std::pair<std::string_view, VideoFormat>> cases{
      {"show.mp4", VideoFormat::kMp4},
      {"a.b/show.webm", VideoFormat::kWebm},
      {"show.mkv", VideoFormat::kMkv},
      {"show.gif", VideoFormat::kGif}};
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
  static const std::vector<BadUsage> cases{{{"--bogus"}, "--bogus"},
                                           {{"stray"}, "stray"},
                                           {{"-o", "dir"}, "-o"},
                                           {{"--out"}, "--out"},
                                           {{"--out", ""}, "--out"},
                                           {{"--fps", "30", "--time"}, "--time"},
                                           {{"--time", "24:00:00.00"}, "--time"},
                                           {{"--time", "12:60:00.00"}, "--time"},
                                           {{"--time", "12:00:60.00"}, "--time"},
                                           {{"--time", "1:00:00.00"}, "--time"},
                                           {{"--time", "12:00:00"}, "--time"},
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
                                           {{"--video", "show.avi"}, "--video"},
                                           {{"--video", "show"}, "--video"},
                                           {{"--video", ".mp4"}, "--video"},
                                           {{"--help", "--fps", "0"}, "--fps"}};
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

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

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

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char ch : text)
    quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

bool OnPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Every test process works in a directory of its own, removed when it ends.
const fs::path& WorkRoot() {
  static const fs::path root = [] {
    const fs::path made =
        fs::temp_directory_path() / ("intro-capture-test-" + std::to_string(getpid()));
    fs::remove_all(made);
    fs::create_directories(made);
    return made;
  }();
  return root;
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

// Instants inside ShowTitleCard, which begins 116580 ms after the start (103150 ms of report,
// 1000 ms of centre dot, 320 x 20 ms of line growth and 201 x 30 ms of bars) and lasts 12000 ms:
// 3000 ms into the 6000 ms pause after the title; the instant that pause ends and the byline is
// drawn; and 2500 ms before its closing 5000 ms pause ends.
constexpr std::int64_t kTitleCardStartMs = 116580;
constexpr std::int64_t kTitleOnlyStillMs = kTitleCardStartMs + 3000;
constexpr std::int64_t kBylineDrawnStillMs = kTitleCardStartMs + 6000;
constexpr std::int64_t kFinishedTitleStillMs = kTitleCardStartMs + 9500;

std::string StillName(std::int64_t ms) {
  return "still-" + std::to_string(ms) + ".png";
}

const Capture& NoonCapture(const std::string& name = "noon") {
  return CaptureOnce(name, {"--time", "12:34:56.78", "--still", std::to_string(kTitleOnlyStillMs),
                            "--still", std::to_string(kFinishedTitleStillMs), "--still",
                            std::to_string(kBylineDrawnStillMs)});
}

TEST(CaptureProgram, BadUsageExitsWithTwoAndWritesNothing) {
  for (const BadUsage& bad : BadUsages()) {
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
  EXPECT_EQ(files_compared, 23);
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

TEST(CaptureProgram, ReportPausesFollowOneAnotherWithTheCursorDuringEach) {
  const std::vector<std::string> lines = Lines(ReadFile(NoonCapture().dir / "report-pauses.tsv"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "start_ms\tms\tcolumn\trow");
  // 3 report lines, 80 spinner frames, 12 lead-ins, 91 dots, "Done..." and the warning.
  ASSERT_EQ(lines.size(), 1u + 188u);
  EXPECT_EQ(lines[1], "0\t3000\t1\t2");
  EXPECT_EQ(lines[4], "10000\t100\t2\t4");
  EXPECT_EQ(lines[84], "18000\t2000\t1\t4");
  EXPECT_EQ(lines[85], "20000\t600\t1\t5");
  EXPECT_EQ(lines.back(), "98150\t5000\t1\t18");
  std::int64_t expected_start_ms = 0;
  for (std::size_t at = 1; at < lines.size(); ++at) {
    const std::vector<std::string> fields = Fields(lines[at]);
    ASSERT_EQ(fields.size(), 4u) << lines[at];
    EXPECT_EQ(std::stoll(fields[0]), expected_start_ms) << lines[at];
    expected_start_ms += std::stoll(fields[1]);
  }
  EXPECT_EQ(expected_start_ms, 103150);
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

TEST(CaptureProgram, TimelineHasTheReportAndTheSeventeenSceneCallsInOrder) {
  const std::vector<TimelineRow> rows = ReadTimeline(NoonCapture().dir);
  const std::vector<std::string> names{
      "StartupReport", "ShowCentreDot", "GrowCentreLine",  "SplitToFrame",    "ShowTitleCard",
      "RunFountain",   "CloseFrame",    "RunBouncingLine", "ShowCaptionCard", "RunLineSnakes",
      "WipeToBlack",   "RunLineSnakes", "WipeToBlack",     "ShowCaptionCard", "RunSquareSpiral",
      "WipeToBlack",   "ShowCredits",   "WipeToBlack"};
  ASSERT_EQ(rows.size(), names.size());
  for (std::size_t call = 0; call < rows.size(); ++call) {
    EXPECT_EQ(rows[call].call, static_cast<int>(call));
    EXPECT_EQ(rows[call].name, names[call]);
    EXPECT_LE(rows[call].start_ms, rows[call].end_ms) << names[call];
    // Nothing takes time between calls: starting graphics is instant.
    if (call > 0) {
      EXPECT_EQ(rows[call].start_ms, rows[call - 1].end_ms) << names[call];
    }
  }
  EXPECT_EQ(rows[0].start_ms, 0);
  EXPECT_EQ(rows[0].end_ms, 103150);
  EXPECT_EQ(rows[1].end_ms - rows[1].start_ms, 1000);
  EXPECT_EQ(rows[4].start_ms, kTitleCardStartMs);
  EXPECT_EQ(rows[4].end_ms - rows[4].start_ms, 12000);
  EXPECT_EQ(rows[16].end_ms - rows[16].start_ms, 33000);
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

TEST(CapturePictures, StillsShowWhatThePauseShows) {
  const Capture& capture = NoonCapture();
  const IndexedPicture title_only = ReadPicture(capture.dir / StillName(kTitleOnlyStillMs));
  const IndexedPicture byline_drawn = ReadPicture(capture.dir / StillName(kBylineDrawnStillMs));
  const IndexedPicture finished = ReadPicture(capture.dir / StillName(kFinishedTitleStillMs));
  const IndexedPicture title_card = ReadPicture(capture.dir / "scene-04.png");
  ASSERT_EQ(title_only.pixels.size(), 640u * 480u);
  ASSERT_EQ(byline_drawn.pixels.size(), 640u * 480u);
  // The title and underline (y 180 to 215) stand; the byline (y 250 to 265) and the notice
  // (y 270 to 285) are still to come.
  EXPECT_GT(LitPixels(title_only, 180, 215), 0);
  EXPECT_EQ(LitPixels(title_only, 250, 265), 0);
  // At the instant the first pause ends the byline drawn then is in the still; the notice, a
  // second later, is not.
  EXPECT_GT(LitPixels(byline_drawn, 250, 265), 0);
  EXPECT_EQ(LitPixels(byline_drawn, 270, 285), 0);
  // The card's closing pause shows the finished card, as the call leaves it.
  EXPECT_TRUE(finished.pixels == title_card.pixels);
  EXPECT_EQ(finished.palette, title_card.palette);
}

TEST(CaptureProgram, AStillOutsideTheGraphicsPhaseFailsButTheRestIsWritten) {
  const Capture& capture =
      CaptureOnce("outside", {"--time", "12:34:56.78", "--still", "5", "--still",
                              std::to_string(kTitleOnlyStillMs), "--still", "400000000"});
  EXPECT_EQ(capture.run.exit_code, 1);
  EXPECT_TRUE(capture.run.standard_output.empty());
  const std::vector<std::string> lines = Lines(capture.run.standard_error);
  ASSERT_EQ(lines.size(), 2u) << capture.run.standard_error;
  EXPECT_NE(lines[0].find(" 5 ms"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(" 400000000 ms"), std::string::npos) << lines[1];
  EXPECT_TRUE(fs::exists(capture.dir / StillName(kTitleOnlyStillMs)));
  EXPECT_FALSE(fs::exists(capture.dir / "still-5.png"));
  EXPECT_FALSE(fs::exists(capture.dir / "still-400000000.png"));
  EXPECT_TRUE(fs::exists(capture.dir / "scene-17.png"));
  EXPECT_TRUE(fs::exists(capture.dir / "timeline.tsv"));
}

TEST(CaptureProgram, AnOutputThatCannotBeWrittenFailsWithOneNamingIt) {
  // A file where the directory should go, and a directory where a picture should go.
  const fs::path file_in_the_way = WorkRoot() / "file-in-the-way";
  std::ofstream(file_in_the_way) << "not a directory";
  const fs::path picture_blocked = WorkRoot() / "picture-blocked";
  fs::create_directories(picture_blocked / "scene-03.png");
  const std::vector<std::pair<fs::path, fs::path>> cases{
      {file_in_the_way / "capture", file_in_the_way / "capture"},
      {picture_blocked, picture_blocked / "scene-03.png"}};
  for (const auto& [out_dir, named] : cases) {
    const ProgramRun run = RunProgram({"--out", out_dir.string()}, WorkRoot());
    EXPECT_EQ(run.exit_code, 1) << out_dir;
    EXPECT_NE(run.standard_error.find(named.string()), std::string::npos) << run.standard_error;
    EXPECT_TRUE(run.standard_output.empty());
  }
}

// --- The video, where ffmpeg is at hand ---

// A low rate keeps the encoding short: every refresh of the graphics phase is still a frame.
TEST(CaptureVideo, AnMp4IsH264InYuv420pAtTwiceTheSize) {
  if (!OnPath("ffmpeg") || !OnPath("ffprobe")) GTEST_SKIP() << "ffmpeg or ffprobe is not on PATH";
  constexpr int kRefreshHz = 5;
  const fs::path video = WorkRoot() / "show.mp4";
  const Capture& capture = CaptureOnce(
      "video",
      {"--time", "12:34:56.78", "--fps", std::to_string(kRefreshHz), "--video", video.string()});
  ASSERT_EQ(capture.run.exit_code, 0) << capture.run.standard_error;
  EXPECT_TRUE(capture.run.standard_output.empty());
  ASSERT_TRUE(fs::exists(video));
  const fs::path probe = WorkRoot() / "probe.txt";
  const std::string command =
      "ffprobe -v error -select_streams v:0 -show_entries "
      "stream=codec_name,pix_fmt,width,height,nb_frames -of default=noprint_wrappers=1 " +
      ShellQuoted(video) + " >" + ShellQuoted(probe);
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string report = ReadFile(probe);
  EXPECT_NE(report.find("codec_name=h264\n"), std::string::npos) << report;
  EXPECT_NE(report.find("pix_fmt=yuv420p\n"), std::string::npos) << report;
  EXPECT_NE(report.find("width=1280\n"), std::string::npos) << report;
  EXPECT_NE(report.find("height=960\n"), std::string::npos) << report;
  // Refresh k falls at k / 5 s, a whole number of ms; the graphics phase runs from the end of
  // the report to the end of the last wipe.
  const std::vector<TimelineRow> rows = ReadTimeline(capture.dir);
  ASSERT_EQ(rows.size(), 18u);
  const auto first_refresh_at_or_after = [](double ms) {
    return static_cast<std::int64_t>(std::ceil(std::llround(ms) * kRefreshHz / 1000.0));
  };
  const std::int64_t frames =
      first_refresh_at_or_after(rows[17].end_ms) - first_refresh_at_or_after(rows[0].end_ms);
  EXPECT_NE(report.find("nb_frames=" + std::to_string(frames) + "\n"), std::string::npos)
      << report << " wanted " << frames << " frames";
}

class RemoveWorkRoot : public ::testing::Environment {
 public:
  void TearDown() override { fs::remove_all(WorkRoot()); }
};

const auto* const kRemoveWorkRoot = ::testing::AddGlobalTestEnvironment(new RemoveWorkRoot);

}  // namespace
}  // namespace intro::capture
