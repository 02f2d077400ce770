// intro's command line: the show reads no options, but answers the two every program answers,
// --help and --version, and then ends without playing. On Windows the help is Windows' own: it
// answers -h and /? as well, and speaks of the console and the window only.
#pragma once

#include <string_view>
#include <vector>

namespace intro {

enum class ProgramRequest { kShow, kHelp, kVersion };

// Whose conventions the command line follows: the Linux program's or intro.exe's.
enum class CommandLineHost { kPosix, kWindows };
#ifdef _WIN32
inline constexpr CommandLineHost kThisHost = CommandLineHost::kWindows;
#else
inline constexpr CommandLineHost kThisHost = CommandLineHost::kPosix;
#endif

// `arguments` are the command line without the program name. The first of the help's options and
// --version decides; every other argument is ignored, as the show always ignored its arguments.
ProgramRequest ReadCommandLine(const std::vector<std::string_view>& arguments,
                               CommandLineHost host);

// What --help and --version print, each ending with a newline.
std::string_view HelpText(CommandLineHost host);
std::string_view VersionText();

}  // namespace intro
