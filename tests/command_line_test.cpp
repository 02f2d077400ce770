// intro's command line: which argument asks for the help or the version on each host, that
// everything else leaves the show to play, and that intro.exe's help is written for Windows.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace intro {
namespace {

struct CommandLineCase {
  std::string name;
  std::vector<std::string_view> arguments;
  ProgramRequest expected;
  // What intro.exe makes of the same arguments.
  ProgramRequest expected_on_windows;
};

// The case's name, not its bytes (pointers among them), so that ctest's name for it stays the
// same from run to run.
void PrintTo(const CommandLineCase& command_line, std::ostream* out) {
  *out << command_line.name;
}

class CommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, ReadsTheRequest) {
  EXPECT_EQ(ReadCommandLine(GetParam().arguments, CommandLineHost::kPosix), GetParam().expected);
  EXPECT_EQ(ReadCommandLine(GetParam().arguments, CommandLineHost::kWindows),
            GetParam().expected_on_windows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    testing::Values(
        CommandLineCase{"NoArguments", {}, ProgramRequest::kShow, ProgramRequest::kShow},
        CommandLineCase{"Help", {"--help"}, ProgramRequest::kHelp, ProgramRequest::kHelp},
        CommandLineCase{
            "Version", {"--version"}, ProgramRequest::kVersion, ProgramRequest::kVersion},
        // A Windows user's first tries; the Linux program has always ignored them.
        CommandLineCase{"DashH", {"-h"}, ProgramRequest::kShow, ProgramRequest::kHelp},
        CommandLineCase{"SlashQuestionMark", {"/?"}, ProgramRequest::kShow, ProgramRequest::kHelp},
        CommandLineCase{"OthersIgnored",
                        {"-x", "file", "--", "/h", "-?", "/help", "-H"},
                        ProgramRequest::kShow,
                        ProgramRequest::kShow},
        CommandLineCase{
            "HelpAfterOthers", {"-x", "--help"}, ProgramRequest::kHelp, ProgramRequest::kHelp},
        CommandLineCase{"FirstOfTheTwoDecides",
                        {"--version", "--help"},
                        ProgramRequest::kVersion,
                        ProgramRequest::kVersion},
        CommandLineCase{"WindowsHelpBeforeVersion",
                        {"/?", "--version"},
                        ProgramRequest::kVersion,
                        ProgramRequest::kHelp},
        CommandLineCase{"NoAbbreviations",
                        {"--hel", "--versions", "--help=x", "/?x", "-help"},
                        ProgramRequest::kShow,
                        ProgramRequest::kShow}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

TEST(CommandLineTexts, HelpNamesItsOptionsAndVersionTheProgram) {
  const std::string_view help = HelpText(CommandLineHost::kPosix);
  EXPECT_TRUE(help.starts_with("usage: intro [--help] [--version]\n"));
  EXPECT_NE(help.find("--help "), std::string_view::npos);
  EXPECT_NE(help.find("--version "), std::string_view::npos);
  EXPECT_TRUE(help.ends_with("\n"));
  EXPECT_EQ(VersionText(), "intro " INTRO_VERSION "\n");
}

// Each help fits an 80-column terminal or console without a wrap.
TEST(CommandLineTexts, EveryHelpLineFitsEightyColumns) {
  for (const CommandLineHost host : {CommandLineHost::kPosix, CommandLineHost::kWindows}) {
    const std::string help(HelpText(host));
    std::size_t line_start = 0;
    for (std::size_t line_end = help.find('\n'); line_end != std::string::npos;
         line_start = line_end + 1, line_end = help.find('\n', line_start)) {
      EXPECT_LE(line_end - line_start, 79u) << help.substr(line_start, line_end - line_start);
    }
  }
}

// intro.exe's help names what a Windows user can do
// and what the exit codes mean, and nothing of the Linux program's (its terminal displays, its
// display variable, its manual page).
TEST(CommandLineTexts, WindowsHelpIsWindowsOwn) {
  const std::string help(HelpText(CommandLineHost::kWindows));
  EXPECT_TRUE(help.starts_with("usage: intro.exe [--help | -h | /?] [--version]\n"));
  EXPECT_TRUE(help.ends_with("\n"));
  for (const char* named :
       {"--help, -h, /?", "--version", "window", "console", "F11", "Alt+Enter", "Esc", "Ctrl+C",
        "closing the window or the console", "0 when", "1 when", "255 when"}) {
    EXPECT_NE(help.find(named), std::string::npos) << named;
  }
  for (const char* foreign : {"terminal", "sixel", "kitty", "INTRO_DISPLAY", "man "}) {
    EXPECT_EQ(help.find(foreign), std::string::npos) << foreign;
  }
}

}  // namespace
}  // namespace intro
