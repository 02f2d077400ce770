// Keeps the program's layout honest, folder by folder: the scenes and the report reach the
// machine only through the interface of the graphics surface and the console; the machine's
// operations use no system or window library and nothing above them; a backend reaches the rest
// only through the contract and the shared-state headers; only backends and the capture tool end
// the process themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The standard headers code outside the backends and the capture tool may use: none of them
// reaches the clock, the terminal or signals (ending the process is looked for apart).
const std::set<std::string> kPlainStandardHeaders = {
    "algorithm", "array",   "bit",    "cmath",   "cstddef", "cstdint",
    "cstdlib",   "numbers", "string", "utility", "vector",  "string_view"};

// The interface the show is written against.
const std::set<std::string> kInterfaceHeaders = {"machine/graph.h", "machine/console.h",
                                                 "machine/pause.h", "machine/random.h"};

// What a backend may include from outside its own folder; a display also finds there where its
// changed tiles and its picture lie.
const std::set<std::string> kBackendHeaders = {"backends/backend.h",
                                               "machine/surface.h",
                                               "machine/early_end.h",
                                               "machine/machine_state.h",
                                               "machine/scene_calls.h",
                                               "machine/system_time.h",
                                               "machine/time_of_day.h",
                                               "machine/changed_tiles.h",
                                               "backends/shared/picture_layout.h",
                                               "backends/shared/pacing/pacing.h",
                                               "backends/shared/pacing/show_clock.h",
                                               "backends/shared/pacing/time_units.h",
                                               "backends/shared/window_keys.h"};

// What the Linux program's windows share, which they alone include.
const std::set<std::string> kWindowCommonHeaders = {
    "backends/posix/display.h", "backends/posix/displays/window_common/window_picture.h",
    "backends/posix/displays/window_common/quiet_stderr.h"};

// Windows' own headers, which only the Windows program's folder includes.
const std::set<std::string> kWindowsHeaders = {"windows.h", "timeapi.h",         "mmsystem.h",
                                               "dwmapi.h",  "shellscalingapi.h", "winuser.h"};
const std::string kWindowsFolder = "backends/windows";

struct FolderRule {
  // The folder, relative to src/; a rule for "backends/*" holds for every folder within backends/
  // that has no rule of its own.
  std::string folder;
  // Project headers it may include besides those of its own folder.
  std::set<std::string> project_headers;
  // Empty: any system header.
  std::set<std::string> system_headers;
  bool may_end_process;
};

std::set<std::string> Union(std::set<std::string> a, const std::set<std::string>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

const std::vector<FolderRule>& Rules() {
  static const std::vector<FolderRule> rules = {
      {"scenes", kInterfaceHeaders, kPlainStandardHeaders, false},
      {"report", {"machine/console.h", "machine/pause.h"}, kPlainStandardHeaders, false},
      {"driver",
       Union(kInterfaceHeaders,
             {"machine/exit.h", "machine/scene_calls.h", "backends/backend.h",
              "report/startup_report.h", "scenes/caption_cards.h", "scenes/scenes.h"}),
       // main prints the texts of --help and --version.
       Union(kPlainStandardHeaders, {"cstdio"}), false},
      // The machine's operations include one another and the contract they are written on; the
      // system's time of day and the signal-safe flag type are the only system services they
      // touch.
      {"machine",
       {"backends/backend.h"},
       Union(kPlainStandardHeaders, {"csignal", "ctime"}),
       false},
      // The contract names only the machine's time of day.
      {"backends", {"machine/time_of_day.h"}, kPlainStandardHeaders, false},
      // The pacing is arithmetic and bookkeeping on the times a backend hands it: it reads no
      // clock and waits for nothing.
      {"backends/shared/pacing", {}, kPlainStandardHeaders, false},
      // The picture layout is arithmetic on the surface's colour numbers and the palette.
      {"backends/shared",
       {"machine/changed_tiles.h", "machine/surface.h", "machine/graph.h"},
       kPlainStandardHeaders,
       false},
      // A display of the Linux program plugs into it through its seam.
      {"backends/*", Union(kBackendHeaders, {"backends/posix/display.h"}), {}, true},
      // The Linux program's windows lay out and convert the picture alike.
      {"backends/posix/displays/sdl_window",
       Union(kBackendHeaders, kWindowCommonHeaders),
       {},
       true},
      {"backends/posix/displays/wayland",
       Union(kBackendHeaders, kWindowCommonHeaders),
       {},
       true},
      // The Windows program is a backend of its own, the only one that includes Windows' headers.
      {"backends/windows", kBackendHeaders, {}, true},
      // The capture tool draws the report's text screen with the show's own glyphs.
      {"capture",
       {"backends/backend.h", "machine/surface.h", "machine/machine_state.h",
        "backends/shared/pacing/pacing.h", "backends/shared/pacing/time_units.h",
        "machine/console.h", "machine/font.h", "machine/system_time.h", "machine/time_of_day.h",
        "backends/virtual/virtual_machine.h", "driver/show.h"},
       {},
       true},
  };
  return rules;
}

const FolderRule* RuleFor(const std::string& folder) {
  for (const FolderRule& rule : Rules()) {
    if (rule.folder == folder) return &rule;
  }
  if (folder.starts_with("backends/")) return RuleFor("backends/*");
  return nullptr;
}

TEST(Layout, EachFolderIncludesOnlyWhatItsRuleAllows) {
  const std::regex include(R"(#\s*include\s*([<"])([^>"]+)[>"])");
  const std::regex ends_process(R"(\b(std::)?(exit|_Exit|quick_exit|abort)\s*\()");
  const fs::path source_root = INTRO_SOURCE_DIR;
  std::set<std::string> folders_seen;
  for (const auto& entry : fs::recursive_directory_iterator(source_root)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), source_root);
    if (relative.extension() != ".h" && relative.extension() != ".cpp") continue;
    const std::string folder = relative.parent_path().generic_string();
    const FolderRule* rule = RuleFor(folder);
    ASSERT_NE(rule, nullptr) << relative << " lies in a folder no rule covers";
    folders_seen.insert(rule->folder);
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    const std::string contents = text.str();
    for (auto it = std::sregex_iterator(contents.begin(), contents.end(), include);
         it != std::sregex_iterator(); ++it) {
      const std::string header = (*it)[2];
      if ((*it)[1] == "<") {
        EXPECT_TRUE(folder == kWindowsFolder || !kWindowsHeaders.contains(header))
            << relative << " includes <" << header << ">, which only " << kWindowsFolder << " may";
        EXPECT_TRUE(rule->system_headers.empty() || rule->system_headers.contains(header))
            << relative << " includes <" << header << ">";
      } else {
        const bool own_folder = fs::path(header).parent_path().generic_string() == folder;
        EXPECT_TRUE(own_folder || rule->project_headers.contains(header))
            << relative << " includes \"" << header << "\"";
      }
    }
    std::smatch match;
    EXPECT_TRUE(rule->may_end_process || !std::regex_search(contents, match, ends_process))
        << relative << " ends the process with " << match.str();
  }
  // Every rule applies to files that exist, so a moved folder cannot leave its rule behind.
  EXPECT_EQ(folders_seen.size(), Rules().size());
}

}  // namespace
