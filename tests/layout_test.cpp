// Keeps the program's layout honest: only the platform and the capture tool touch the window
// library, the clock library, the terminal or the process exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(Layout, OnlyThePlatformAndTheToolsTouchTheSystemDirectly) {
  const std::regex forbidden(
      R"(#\s*include\s*[<"](SDL[^>"]*|chrono|termios\.h|unistd\.h|signal\.h|csignal)[>"])"
      R"(|\b(std::)?(exit|_Exit|quick_exit|abort)\s*\()");
  const fs::path source_root = INTRO_SOURCE_DIR;
  int files_read = 0;
  for (const auto& entry : fs::recursive_directory_iterator(source_root)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), source_root);
    const std::string top = relative.begin()->string();
    if (top == "platform" || top == "tools") continue;
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    ++files_read;
    std::smatch match;
    const std::string contents = text.str();
    EXPECT_FALSE(std::regex_search(contents, match, forbidden))
        << relative << " uses " << match.str();
  }
  EXPECT_GT(files_read, 0);
}

}  // namespace
