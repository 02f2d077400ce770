// intro's command line: which argument asks for the help or the version, and that everything
// else leaves the show to play.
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
};

// The case's name, not its bytes (pointers among them), so that ctest's name for it stays the
// same from run to run.
void PrintTo(const CommandLineCase& command_line, std::ostream* out) {
  *out << command_line.name;
}

class CommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, ReadsTheRequest) {
  EXPECT_EQ(ReadCommandLine(GetParam().arguments), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    testing::Values(
        CommandLineCase{"NoArguments", {}, ProgramRequest::kShow},
        CommandLineCase{"Help", {"--help"}, ProgramRequest::kHelp},
        CommandLineCase{"Version", {"--version"}, ProgramRequest::kVersion},
        CommandLineCase{"OthersIgnored", {"-x", "file", "--", "-h"}, ProgramRequest::kShow},
        CommandLineCase{"HelpAfterOthers", {"-x", "--help"}, ProgramRequest::kHelp},
        CommandLineCase{"FirstOfTheTwoDecides", {"--version", "--help"}, ProgramRequest::kVersion},
        CommandLineCase{
            "NoAbbreviations", {"--hel", "--versions", "--help=x"}, ProgramRequest::kShow}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

TEST(CommandLineTexts, HelpNamesItsOptionsAndVersionTheProgram) {
  const std::string_view help = HelpText();
  EXPECT_TRUE(help.starts_with("usage: intro [--help] [--version]\n"));
  EXPECT_NE(help.find("--help "), std::string_view::npos);
  EXPECT_NE(help.find("--version "), std::string_view::npos);
  EXPECT_TRUE(help.ends_with("\n"));
  EXPECT_EQ(VersionText(), "intro " INTRO_VERSION "\n");
}

}  // namespace
}  // namespace intro
