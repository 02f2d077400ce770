// Keeps the README and the pages of docs/ true: every relative link resolves (files and
// headings), the pictures and the animated preview are what the commands given for them make,
// the capture tool's options and the displays are the same in --help, the manual pages and the
// pages, and the figures a program can measure (the programme's length, its timeline, the web
// page's size) match what the pages state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../capture_support.h"

namespace intro::docs {
namespace {

namespace fs = std::filesystem;
using testing::DecodeFrames;
using testing::ProbedVideo;
using testing::ProbeVideo;
using testing::ReadFile;
using testing::RgbFrame;
using testing::RunInto;
using testing::ShellQuoted;
using testing::VideoToolsInstalled;
using testing::WorkRoot;

const fs::path kProject = INTRO_PROJECT_DIR;

// --- Markdown, as GitHub renders it ---

struct Link {
  std::string path;    // empty: the page itself
  std::string anchor;  // empty: the whole page
  int line = 0;
};

bool IsFence(const std::string& line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first != std::string::npos && line.compare(first, 3, "```") == 0;
}

// The line without its code spans, whose text is never a link.
std::string WithoutCodeSpans(const std::string& line) {
  std::string kept;
  bool in_code = false;
  for (const char ch : line) {
    if (ch == '`') {
      in_code = !in_code;
    } else if (!in_code) {
      kept += ch;
    }
  }
  return kept;
}

// The links and pictures of a page that lead within the project: those with no scheme.
std::vector<Link> RelativeLinks(const std::string& markdown) {
  // Markdown's links and pictures, and HTML's, as in a row of pictures.
  static const std::regex kLink(R"re((?:\]\(([^()\s]+)\))|(?:(?:src|href)="([^"]+)"))re");
  static const std::regex kScheme(R"(^[A-Za-z][A-Za-z0-9+.-]*:)");
  std::vector<Link> links;
  std::istringstream lines(markdown);
  bool in_fence = false;
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    if (IsFence(line)) in_fence = !in_fence;
    if (in_fence || IsFence(line)) continue;
    const std::string text = WithoutCodeSpans(line);
    for (auto found = std::sregex_iterator(text.begin(), text.end(), kLink);
         found != std::sregex_iterator(); ++found) {
      const std::string target = (*found)[1].matched ? (*found)[1] : (*found)[2];
      if (std::regex_search(target, kScheme)) continue;
      const std::size_t hash = target.find('#');
      links.push_back({target.substr(0, hash),
                       hash == std::string::npos ? "" : target.substr(hash + 1), number});
    }
  }
  return links;
}

// The anchor GitHub gives a heading: lower case, punctuation dropped, spaces made hyphens.
std::string HeadingAnchor(const std::string& heading) {
  std::string anchor;
  for (const char ch : heading) {
    const auto byte = static_cast<unsigned char>(ch);
    if (std::isalnum(byte) || ch == '-' || ch == '_' || byte >= 0x80) {
      anchor += static_cast<char>(std::tolower(byte));
    } else if (ch == ' ') {
      anchor += '-';
    }
  }
  return anchor;
}

// The anchors of every heading of a page, outside code blocks; a repeated one gets "-1", "-2"...
std::set<std::string> HeadingAnchors(const std::string& markdown) {
  static const std::regex kHeading(R"(^#{1,6}\s+(.*?)\s*#*\s*$)");
  std::set<std::string> anchors;
  std::map<std::string, int> seen;
  std::istringstream lines(markdown);
  bool in_fence = false;
  for (std::string line; std::getline(lines, line);) {
    if (IsFence(line)) in_fence = !in_fence;
    std::smatch heading;
    if (in_fence || !std::regex_match(line, heading, kHeading)) continue;
    const std::string anchor = HeadingAnchor(heading[1]);
    const int repeats = seen[anchor]++;
    anchors.insert(repeats == 0 ? anchor : anchor + "-" + std::to_string(repeats));
  }
  return anchors;
}

TEST(DocsMarkdown, FindsTheLinksThatLeadWithinTheProject) {
  struct Case {
    std::string markdown;
    std::vector<std::pair<std::string, std::string>> links;  // path, anchor
  };
  const std::vector<Case> cases{
      {"See [the code](docs/code.md) and ![a picture](docs/a.png).",
       {{"docs/code.md", ""}, {"docs/a.png", ""}}},
      {"[keys](../README.md#keys-and-exit-codes) and [here](#the-pacing)",
       {{"../README.md", "keys-and-exit-codes"}, {"", "the-pacing"}}},
      {"[web](https://example.org/a.md) [mail](mailto:a@b.c)", {}},
      {"`[not](a-link.md)` but [this](one.md)", {{"one.md", ""}}},
      {"```\n[inside](a-fence.md)\n```\n[after](it.md)", {{"it.md", ""}}},
      {"| [a](x.md) | [b](y.md#z) |", {{"x.md", ""}, {"y.md", "z"}}},
      {"<img src=\"docs/a.gif\" width=\"256\"> <a href=\"https://example.org\">x</a>",
       {{"docs/a.gif", ""}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> found;
    for (const Link& link : RelativeLinks(c.markdown))
      found.emplace_back(link.path, link.anchor);
    EXPECT_EQ(found, c.links) << c.markdown;
  }
}

TEST(DocsMarkdown, NamesHeadingsAsGitHubDoes) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Keys and exit codes", "keys-and-exit-codes"},
      {"Choosing the display: `INTRO_DISPLAY`", "choosing-the-display-intro_display"},
      {"The terminal display's encoders", "the-terminal-displays-encoders"},
      {"Recording: stills, the timeline and videos", "recording-stills-the-timeline-and-videos"},
      {"A 640x480 window (SDL2)", "a-640x480-window-sdl2"},
  };
  for (const auto& [heading, anchor] : cases)
    EXPECT_EQ(HeadingAnchor(heading), anchor) << heading;
  EXPECT_EQ(HeadingAnchors("# Title\n## Notes ##\n```\n# a shell comment\n```\n### Notes\n"),
            (std::set<std::string>{"title", "notes", "notes-1"}));
}

std::vector<fs::path> Pages() {
  std::vector<fs::path> pages{kProject / "README.md"};
  for (const auto& entry : fs::directory_iterator(kProject / "docs"))
    if (entry.path().extension() == ".md") pages.push_back(entry.path());
  std::sort(pages.begin(), pages.end());
  return pages;
}

TEST(DocsLinks, EveryRelativeLinkOfTheReadmeAndTheDocsResolves) {
  for (const fs::path& page : Pages()) {
    for (const Link& link : RelativeLinks(ReadFile(page))) {
      const fs::path target = link.path.empty() ? page : page.parent_path() / link.path;
      const std::string where = page.filename().string() + ":" + std::to_string(link.line) + ": " +
                                link.path + (link.anchor.empty() ? "" : "#" + link.anchor);
      ASSERT_TRUE(fs::exists(target)) << where;
      if (link.anchor.empty()) continue;
      ASSERT_EQ(target.extension(), ".md") << where;
      EXPECT_TRUE(HeadingAnchors(ReadFile(target)).count(link.anchor)) << where;
    }
  }
}

// The code spans of a page outside its code blocks.
std::vector<std::string> CodeSpans(const std::string& markdown) {
  std::vector<std::string> spans;
  std::istringstream lines(markdown);
  bool in_fence = false;
  for (std::string line; std::getline(lines, line);) {
    if (IsFence(line)) in_fence = !in_fence;
    if (in_fence || IsFence(line)) continue;
    static const std::regex kSpan("`([^`]+)`");
    for (auto found = std::sregex_iterator(line.begin(), line.end(), kSpan);
         found != std::sregex_iterator(); ++found)
      spans.push_back((*found)[1]);
  }
  return spans;
}

// A code span that names a file or folder of the sources: a relative path, not one the build
// makes, written from the project's root, from src/ or from src/backends/.
bool NamesASourcePath(const std::string& span) {
  static const std::regex kPath(R"([A-Za-z0-9_.-]+(/[A-Za-z0-9_.-]+)+/?)");
  return std::regex_match(span, kPath) && !span.starts_with("build");
}

TEST(DocsMarkdown, TellsTheSourcePathsAPageNames) {
  const std::vector<std::pair<std::string, bool>> cases{
      {"src/backends/backend.h", true},
      {"backends/posix/displays/sdl_window/", true},
      {"posix/display.h", true},
      {".ci/run", true},
      {"build-web/intro.html", false},
      {"/usr/games", false},
      {"tests/*_test.cpp", false},
      {"xterm -ti vt340", false},
      {"backend.h", false},
  };
  for (const auto& [span, names_path] : cases)
    EXPECT_EQ(NamesASourcePath(span), names_path) << span;
}

TEST(DocsLinks, EveryFileAndFolderAndEveryQualifiedNameThePagesNameExists) {
  std::string sources;
  for (const auto& entry : fs::recursive_directory_iterator(kProject / "src"))
    if (entry.is_regular_file()) sources += ReadFile(entry.path());
  static const std::regex kQualifiedName(R"([a-z_]+::([A-Za-z_][A-Za-z0-9_]*))");
  for (const fs::path& page : Pages()) {
    for (const std::string& span : CodeSpans(ReadFile(page))) {
      std::smatch name;
      if (std::regex_match(span, name, kQualifiedName)) {
        EXPECT_NE(sources.find(name[1]), std::string::npos) << page.filename() << " names " << span;
      }
      if (!NamesASourcePath(span)) continue;
      EXPECT_TRUE(fs::exists(kProject / span) || fs::exists(kProject / "src" / span) ||
                  fs::exists(kProject / "src/backends" / span))
          << page.filename() << " names " << span;
    }
  }
}

// --- What the pages say of the programs ---

// Every "--option" a text names.
std::set<std::string> OptionsNamed(const std::string& text) {
  static const std::regex kOption(R"(--[a-z][a-z-]*[a-z])");
  std::set<std::string> options;
  for (auto found = std::sregex_iterator(text.begin(), text.end(), kOption);
       found != std::sregex_iterator(); ++found)
    options.insert(found->str());
  return options;
}

std::string Output(const std::string& command) {
  const fs::path output = WorkRoot() / "output";
  EXPECT_TRUE(RunInto(command, output)) << command << "\n" << ReadFile(output);
  return ReadFile(output);
}

// The manual pages are held to --help by the package's checks.
TEST(DocsAgree, TheCaptureToolsOptionsAreTheSameInItsHelpAndTheRecordingPage) {
  const std::set<std::string> help =
      OptionsNamed(Output(ShellQuoted(INTRO_CAPTURE_PROGRAM) + " --help"));
  EXPECT_TRUE(help.count("--video") && help.count("--still")) << "no options read from --help";
  EXPECT_EQ(OptionsNamed(ReadFile(kProject / "docs/recording.md")), help);
}

// The text of `text` from the first line holding `from` up to the next line holding `to`.
std::string Section(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t begin = text.find(from);
  if (begin == std::string::npos) return "";
  const std::size_t end = text.find(to, text.find('\n', begin));
  return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  for (auto match = std::sregex_iterator(text.begin(), text.end(), pattern);
       match != std::sregex_iterator(); ++match)
    found.insert((*match)[1]);
  return found;
}

TEST(DocsAgree, TheDisplaysIntroDisplayNamesAreTheSameInHelpTheManualAndTheTerminalPage) {
  // In --help, one line: "INTRO_DISPLAY=window, sixel, kitty or blocks chooses the display."
  std::smatch listed;
  const std::string help = Output(ShellQuoted(INTRO_PROGRAM) + " --help");
  ASSERT_TRUE(std::regex_search(help, listed, std::regex(R"(INTRO_DISPLAY=([a-z, ]+) chooses)")));
  const std::string names = std::regex_replace(std::string(listed[1]), std::regex(" or "), ", ");
  const std::set<std::string> in_help = Matches(names, std::regex("([a-z]+)"));
  // In the manual, each display is a tagged paragraph under the variable's description.
  const std::set<std::string> manual =
      Matches(Section(ReadFile(kProject / "packaging/intro.6demo"), "chooses the display", ".PP"),
              std::regex(R"(\.TP\n\.B ([a-z]+)\n)"));
  const std::set<std::string> page =
      Matches(Section(ReadFile(kProject / "docs/terminal.md"), "## Choosing the display", "\n## "),
              std::regex(R"(\n\| `([a-z]+)` \|)"));
  EXPECT_EQ(manual, (std::set<std::string>{"window", "sixel", "kitty", "blocks"}));
  EXPECT_EQ(in_help, manual);
  EXPECT_EQ(page, manual);
}

TEST(DocsAgree, TheVideoFormatsAreTheSameInTheCaptureToolsHelpAndTheRecordingPage) {
  const std::string help = Output(ShellQuoted(INTRO_CAPTURE_PROGRAM) + " --help");
  const std::set<std::string> in_help = Matches(Section(help, "  --video FILE", "\n  --"),
                                                std::regex(R"([\s,(](\.[a-z][a-z0-9]*)\b)"));
  EXPECT_TRUE(in_help.count(".mp4") && in_help.count(".gif")) << "no formats read from --help";
  // On the page, each format is a bullet of its own: "- `.webm`: ...", "- `.mp4` ... or `.mkv`".
  const std::set<std::string> on_page =
      Matches(Section(ReadFile(kProject / "docs/recording.md"), "## Videos", "\n## "),
              std::regex(R"(`(\.[a-z0-9]+)`)"));
  EXPECT_EQ(on_page, in_help);
}

// --- The pictures, the preview and the timeline ---

// The value following `option` in a command line, if it is there.
std::optional<std::string> OptionValue(const std::string& command, const std::string& option) {
  std::smatch value;
  if (!std::regex_search(command, value, std::regex(option + R"(\s+(\S+))"))) return {};
  return value[1];
}

// The shell commands of a page's code blocks, continued lines joined.
std::vector<std::string> Commands(const std::string& markdown) {
  std::vector<std::string> commands;
  std::istringstream lines(markdown);
  bool in_fence = false;
  std::string command;
  for (std::string line; std::getline(lines, line);) {
    if (IsFence(line)) {
      in_fence = !in_fence;
      continue;
    }
    if (!in_fence) continue;
    command += line;
    if (!command.empty() && command.back() == '\\') {
      command.pop_back();
      continue;
    }
    commands.push_back(command);
    command.clear();
  }
  return commands;
}

struct PictureRecipe {
  std::string start_time;
  std::map<std::string, std::int64_t> still_ms_of_picture;  // docs/NAME.png: the still it is
  std::string preview;                                      // docs/NAME.gif
  std::int64_t preview_from_ms = 0;
  std::int64_t preview_to_ms = 0;
};

// The recipe of the pictures, as the recording page gives it.
PictureRecipe RecipeOfThePictures() {
  const std::string section =
      Section(ReadFile(kProject / "docs/recording.md"), "## The pictures in these pages", "\n## ");
  PictureRecipe recipe;
  static const std::regex kCopy(R"(cp capture/still-(\d+)\.png docs/(\S+\.png))");
  for (const std::string& command : Commands(section)) {
    if (const auto time = OptionValue(command, "--time")) recipe.start_time = *time;
    std::smatch copy;
    if (std::regex_search(command, copy, kCopy))
      recipe.still_ms_of_picture[copy[2]] = std::stoll(copy[1]);
    const auto video = OptionValue(command, "--video");
    if (video && video->starts_with("docs/")) {
      recipe.preview = video->substr(5);
      recipe.preview_from_ms = std::stoll(OptionValue(command, "--from").value_or("0"));
      recipe.preview_to_ms = std::stoll(OptionValue(command, "--to").value_or("0"));
    }
  }
  return recipe;
}

// A copy of docs/NAME in the work directory, where reading it back leaves its side files.
fs::path WorkCopyOfDocsFile(const std::string& name) {
  const fs::path copy = WorkRoot() / ("docs-" + name);
  fs::copy_file(kProject / "docs" / name, copy, fs::copy_options::overwrite_existing);
  return copy;
}

RgbFrame DecodePicture(const fs::path& picture) {
  ProbedVideo size;
  size.width = kSurfaceWidthPx;
  size.height = kSurfaceHeightPx;
  const std::vector<RgbFrame> decoded = DecodeFrames(picture, size, {0});
  return decoded.empty() ? RgbFrame() : decoded.front();
}

int PixelsDiffering(const RgbFrame& one, const RgbFrame& other) {
  if (one.size() != other.size()) return -1;
  int differing = 0;
  for (std::size_t pixel = 0; pixel < one.size(); ++pixel)
    differing += one[pixel] == other[pixel] ? 0 : 1;
  return differing;
}

struct Timeline {
  std::vector<std::pair<std::string, std::string>> calls;  // start_ms, end_ms as written
  double report_end_ms = 0;
  double end_ms = 0;
};

Timeline ReadTimeline(const fs::path& tsv) {
  Timeline timeline;
  std::istringstream lines(ReadFile(tsv));
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string call, name, start_ms, end_ms;
    if (!(fields >> call >> name >> start_ms >> end_ms)) continue;
    timeline.calls.emplace_back(start_ms, end_ms);
    if (name == "StartupReport") timeline.report_end_ms = std::stod(end_ms);
    timeline.end_ms = std::stod(end_ms);
  }
  return timeline;
}

// Four frames spread over a video, each standing 40 ms or more before the next; fewer when the
// video holds fewer such frames.
std::vector<int> FramesToCompare(const std::vector<double>& frame_s) {
  std::vector<int> standing;
  for (std::size_t frame = 0; frame + 1 < frame_s.size(); ++frame)
    if (frame_s[frame + 1] - frame_s[frame] >= 0.040 - 1e-9) standing.push_back(frame);
  std::vector<int> chosen;
  if (standing.empty()) return chosen;
  for (const std::size_t quarter : {0, 1, 2, 3})
    chosen.push_back(standing[quarter * (standing.size() - 1) / 3]);
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  return chosen;
}

// One capture of the show at the pictures' start time, with the stills of the pictures and of
// the chosen frames of the preview.
class DocsPictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    recipe_ = new PictureRecipe(RecipeOfThePictures());
    if (!VideoToolsInstalled()) return;
    preview_ = new ProbedVideo(ProbeVideo(WorkCopyOfDocsFile(recipe_->preview)));
    preview_frames_ = FramesToCompare(preview_->frame_s);
    std::string command = ShellQuoted(INTRO_CAPTURE_PROGRAM) + " --time " +
                          ShellQuoted(recipe_->start_time) + " --out " +
                          ShellQuoted(CaptureDir().string());
    for (const auto& [picture, still_ms] : recipe_->still_ms_of_picture)
      command += " --still " + std::to_string(still_ms);
    for (const int frame : preview_frames_)
      command += " --still " + std::to_string(FrameStillMs(frame));
    captured_ = RunInto(command, WorkRoot() / "capture.log");
  }

  static fs::path CaptureDir() { return WorkRoot() / "capture"; }
  static fs::path Still(std::int64_t ms) {
    return CaptureDir() / ("still-" + std::to_string(ms) + ".png");
  }
  // A frame shows the screen as of the last refresh at or before its instant; 10 ms into a frame
  // that stands 40 ms or more, no refresh has brought anything new since.
  static std::int64_t FrameStillMs(int frame) {
    return recipe_->preview_from_ms + std::llround(preview_->frame_s[frame] * 1000) + 10;
  }

  void SetUp() override {
    ASSERT_TRUE(VideoToolsInstalled());
    ASSERT_TRUE(captured_) << ReadFile(WorkRoot() / "capture.log");
  }

  static inline PictureRecipe* recipe_ = nullptr;
  static inline ProbedVideo* preview_ = nullptr;
  static inline std::vector<int> preview_frames_;
  static inline bool captured_ = false;
};

TEST_F(DocsPictures, ThePicturesAreTheStillsTheirCommandsMake) {
  ASSERT_FALSE(recipe_->start_time.empty());
  ASSERT_EQ(recipe_->still_ms_of_picture.size(), 2u);
  for (const auto& [picture, still_ms] : recipe_->still_ms_of_picture) {
    EXPECT_EQ(
        PixelsDiffering(DecodePicture(WorkCopyOfDocsFile(picture)), DecodePicture(Still(still_ms))),
        0)
        << picture << " against the still at " << still_ms << " ms";
  }
}

TEST_F(DocsPictures, ThePreviewIsASmallGifShowingTheStillsOfItsStretch) {
  const fs::path preview = WorkRoot() / ("docs-" + recipe_->preview);
  ASSERT_EQ(preview.extension(), ".gif");
  EXPECT_LE(fs::file_size(preview), 1'000'000u);
  EXPECT_NEAR(preview_->DurationS() * 1000, recipe_->preview_to_ms - recipe_->preview_from_ms, 20);
  ASSERT_EQ(preview_frames_.size(), 4u) << "the preview holds too few frames";
  const std::vector<RgbFrame> frames = DecodeFrames(preview, *preview_, preview_frames_);
  ASSERT_EQ(frames.size(), preview_frames_.size());
  for (std::size_t chosen = 0; chosen < frames.size(); ++chosen) {
    const std::int64_t still_ms = FrameStillMs(preview_frames_[chosen]);
    EXPECT_EQ(PixelsDiffering(frames[chosen], DecodePicture(Still(still_ms))), 0)
        << "frame " << preview_frames_[chosen] << " against the still at " << still_ms << " ms";
  }
}

// The timeline's table on the recording page runs from 0 to the end of the programme, each row
// starting where the one before ends, on instants where calls begin and end.
TEST_F(DocsPictures, TheTimelineAndTheLengthsThePagesStateAreTheCapturedOnes) {
  const Timeline timeline = ReadTimeline(CaptureDir() / "timeline.tsv");
  ASSERT_FALSE(timeline.calls.empty());
  std::set<std::string> starts, ends;
  for (const auto& [start_ms, end_ms] : timeline.calls) {
    starts.insert(start_ms);
    ends.insert(end_ms);
  }
  const std::string table =
      Section(ReadFile(kProject / "docs/recording.md"), "| calls | start_ms | end_ms |", "\n\n");
  static const std::regex kRow(R"(\n\| [^|]+ \| ([0-9.]+) \| ([0-9.]+) \|)");
  std::string previous_end = "0";
  int rows = 0;
  for (auto row = std::sregex_iterator(table.begin(), table.end(), kRow);
       row != std::sregex_iterator(); ++row, ++rows) {
    EXPECT_EQ((*row)[1], previous_end) << row->str();
    EXPECT_TRUE(starts.count((*row)[1])) << row->str();
    EXPECT_TRUE(ends.count((*row)[2])) << row->str();
    previous_end = (*row)[2];
  }
  EXPECT_GT(rows, 0) << "no timeline table on the recording page";
  EXPECT_EQ(previous_end, timeline.calls.back().second);

  // The lengths in whole seconds: the report's, the graphics show's, the programme's.
  const long report_s = std::lround(timeline.report_end_ms / 1000);
  const long graphics_s = std::lround((timeline.end_ms - timeline.report_end_ms) / 1000);
  const long programme_s = std::lround(timeline.end_ms / 1000);
  const std::string readme = ReadFile(kProject / "README.md");
  const std::string manual = ReadFile(kProject / "packaging/intro.6demo");
  const std::string capture_manual = ReadFile(kProject / "packaging/intro-capture.1");
  const std::vector<std::pair<std::string, std::string>> stated{
      {readme, "start-up report** in the terminal you start it from (about " +
                   std::to_string(report_s) + " s)"},
      {readme, "16 colours (about " + std::to_string(graphics_s) + " s)"},
      {manual, "About " + std::to_string(report_s) + " seconds of mock hardware detection"},
      {manual, "About " + std::to_string(graphics_s) + " seconds of 640"},
      {capture_manual, "about " + std::to_string(programme_s) + " seconds of virtual time"},
  };
  for (const auto& [text, phrase] : stated)
    EXPECT_NE(text.find(phrase), std::string::npos) << phrase;
}

// --- The web page ---

TEST(DocsWebPage, TheSizeTheWebPageStatesIsTheBuiltPagesWithinThreePercent) {
  const fs::path page = INTRO_WEB_PAGE;
  ASSERT_TRUE(fs::exists(page)) << page << " is not built (scripts/build-web)";
  std::smatch stated;
  const std::string text = ReadFile(kProject / "docs/web.md");
  ASSERT_TRUE(std::regex_search(text, stated, std::regex(R"(in one file of about (\d+) KB)")));
  const double stated_bytes = std::stod(stated[1]) * 1000;
  const auto built_bytes = static_cast<double>(fs::file_size(page));
  EXPECT_LE(std::abs(built_bytes - stated_bytes), stated_bytes * 0.03)
      << "the page is " << built_bytes << " bytes; docs/web.md says " << stated[1] << " KB";
}

}  // namespace
}  // namespace intro::docs
