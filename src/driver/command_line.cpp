// intro's command line and the texts of --help and --version.
#include "driver/command_line.h"

namespace intro {
namespace {

// Turns the arguments into one request and supplies the fixed texts that answer it.
// ReadCommandLine puts each argument to AsksForHelp and stops at the first that decides; the
// caller then prints HelpText or VersionText, or plays the show. Nothing here prints or keeps
// state, and the host comes in as a parameter, so one build can give either host's answers.
bool AsksForHelp(std::string_view argument, CommandLineHost host) {
  if (argument == "--help") return true;
  return host == CommandLineHost::kWindows && (argument == "-h" || argument == "/?");
}

}  // namespace

ProgramRequest ReadCommandLine(const std::vector<std::string_view>& arguments,
                               CommandLineHost host) {
  for (std::string_view argument : arguments) {
    // The order of the arguments settles it: "--version --help" gives kVersion, "x --help
    // --version" gives kHelp. Spellings must match whole and in case, and on kPosix "-h" passes as
    // an unknown argument.
    if (AsksForHelp(argument, host)) return ProgramRequest::kHelp;
    if (argument == "--version") return ProgramRequest::kVersion;
  }
  // Also the answer to an empty list.
  return ProgramRequest::kShow;
}

// Both texts are string literals, so the view stays valid for the whole run. They repeat by hand
// the spellings tested above and the codes given to ExitProgram; change them together.
std::string_view HelpText(CommandLineHost host) {
  if (host == CommandLineHost::kWindows) {
    // Within 79 columns, so that an 80-column console wraps none of it.
    return "usage: intro.exe [--help | -h | /?] [--version]\n"
           "\n"
           "Plays a self-running PC intro of about five and a half minutes: a mock\n"
           "start-up report in this console, then a 640x480, 16-colour graphics show in a\n"
           "window. Other arguments are ignored.\n"
           "\n"
           "  --help, -h, /?  show this help\n"
           "  --version       show the version\n"
           "\n"
           "Keys:\n"
           "  F11, Alt+Enter  the window takes the whole screen, and gives it back\n"
           "  Esc             leaves the whole screen\n"
           "  Ctrl+C          ends the show, in the console or in the window; so does\n"
           "                  closing the window or the console\n"
           "\n"
           "Exit codes: 0 when the whole programme played, 1 when no window could be\n"
           "opened, 255 when the show was ended early.\n";
  }
  return "usage: intro [--help] [--version]\n"
         "\n"
         "Plays a self-running PC intro of about five and a half minutes: a mock\n"
         "start-up report in this terminal, then a 640x480, 16-colour graphics show in a\n"
         "window, or in the terminal when it shows sixel or kitty graphics. Other\n"
         "arguments are ignored.\n"
         "\n"
         "  --help     show this help\n"
         "  --version  show the version\n"
         "\n"
         "Keys: F11 or Alt+Enter switch the window to the whole screen and back, Esc\n"
         "leaves the whole screen; Ctrl+C, in the terminal or the window, ends the show.\n"
         "INTRO_DISPLAY=window, sixel, kitty or blocks chooses the display.\n"
         "Exit status: 0 when the whole programme played, 1 when graphics could not\n"
         "start, 255 on a break. More in the manual page: man 6demo intro\n";
}

std::string_view VersionText() {
  // INTRO_VERSION must expand to a string literal, since it is joined to its neighbours at compile
  // time.
  return "intro " INTRO_VERSION "\n";
}

}  // namespace intro
